/*
 * Pairs Windows global-memory allocation with its release and gives small text helpers: a
 * saturating signed integer parser, an in-place filter that keeps an edit's text numeric, and a
 * case-insensitive prefix test. Mem_AllocGlobal hands back a handle and a locked pointer that
 * Mem_FreeGlobal unlocks and frees, clearing both.
 */
#include "txt_helpers.h"

#include <limits.h>
#include <string.h>

int Mem_AllocGlobal(HGLOBAL* handle, void** pointer, size_t size) {
  *pointer = nullptr;
  *handle = GlobalAlloc(GHND, size);
  if (*handle) *pointer = GlobalLock(*handle);
  if (*pointer) return 1;
  // When the lock fails, the handle is freed, so a 0 answer leaves both handle and pointer null.
  if (*handle) GlobalFree(*handle);
  *handle = nullptr;
  return 0;
}

int Mem_FreeGlobal(HGLOBAL* handle, void** pointer) {
  if (*handle) {
    if (*pointer) GlobalUnlock(*handle);
    GlobalFree(*handle);
  }
  *handle = nullptr;
  *pointer = nullptr;
  return 1;
}

static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int Txt_ParseInt(const char* text) {
  if (!text) return 0;
  const bool negative = *text == '-';
  // Only one leading '-' is taken, with no '+' or spaces, and parsing stops at the first
  // non-digit: "12ab" gives 12, and "" gives 0.
  if (negative) ++text;
  // Digits beyond the range of int saturate rather than overflow.
  long long value = 0;
  for (; IsDigit(*text); ++text) {
    value = value * 10 + (*text - '0');
    // The cap of INT_MAX + 1 lets "-2147483648" reach INT_MIN, while the positive side is clamped
    // to INT_MAX below, as "99999999999" gives 2147483647.
    if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) value = -value;
  if (value > INT_MAX) value = INT_MAX;
  return static_cast<int>(value);
}

int Txt_FilterNumeric(char* text, int integerMode) {
  enum { kMaxLength = 31 };
  char out[kMaxLength + 1];
  size_t length = strlen(text);
  // Text longer than 31 characters is cut to 31, and the answer is 0.
  bool dropped = length > kMaxLength;
  if (dropped) length = kMaxLength;
  size_t n = 0;
  if (integerMode) {
    size_t at = 0;
    if (length) {
      if (IsDigit(text[0]) || text[0] == '-') {
        out[n++] = text[0];
      } else {
        // A first character that is neither a digit nor '-' becomes '0': "a12" ends as "012" with
        // the answer 0.
        out[n++] = '0';
        dropped = true;
      }
      at = 1;
    }
    for (; at < length; ++at) {
      // Everything from the first non-digit on is dropped: "12x3" becomes "12".
      if (!IsDigit(text[at])) {
        dropped = true;
        break;
      }
      out[n++] = text[at];
    }
  } else {
    bool point = false;
    bool otherBefore = false;
    for (size_t at = 0; at < length; ++at) {
      const char c = text[at];
      if (IsDigit(c)) {
        out[n++] = c;
      } else if (c == '.' && !point && !otherBefore) {
        out[n++] = c;
        point = true;
      } else {
        if (c != '.') otherBefore = true;
        dropped = true;
      }
    }
  }
  out[n] = '\0';
  // The result has at most as many characters as the text it came from, so it fits back into the
  // caller's buffer.
  memcpy(text, out, n + 1);
  return dropped ? 0 : 1;
}

int Txt_HasPrefixNoCase(const char* text, const char* prefix) {
  // The loop ends with the prefix, so an empty prefix answers 1. A shorter text fails on its
  // terminator, and only ASCII letters are folded.
  for (; *prefix; ++text, ++prefix) {
    char a = *text, b = *prefix;
    if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 'a' + 'A');
    if (b >= 'a' && b <= 'z') b = static_cast<char>(b - 'a' + 'A');
    if (a != b) return 0;
  }
  return 1;
}

int Util_ReturnZero(void) { return 0; }
