// Strings and code pages. The ANSI code page is converted with the 1252
// table (bytes 0x80-0x9F carry the typographic characters, the rest is
// Latin-1) whatever the profile reports: byte strings of other code pages
// pass through the A functions unchanged, and only the A<->W conversions
// interpret them.
#include <cstdarg>
#include <cstring>

#include "internal.h"

namespace {
// Indexed by byte minus 0x80 for the bytes 0x80-0x9F; FromAnsi reads it forward and ToAnsiChar
// searches it for the first match.
const char16_t k1252[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                            0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                            0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Every other byte keeps its value as the code unit, so each byte gives exactly one unit.
char16_t FromAnsi(unsigned char c) { return c >= 0x80 && c < 0xA0 ? k1252[c - 0x80] : (char16_t)c; }

bool ToAnsiChar(char16_t w, char& out) {
  // A unit in 0x80-0x9F or above 0xFF converts only if the table holds it; on false the callers
  // substitute '?' or a default character.
  if (w < 0x80 || (w >= 0xA0 && w <= 0xFF)) {
    out = (char)w;
    return true;
  }
  for (int i = 0; i < 32; i++)
    if (k1252[i] == w) {
      out = (char)(0x80 + i);
      return true;
    }
  return false;
}

// Upper and lower case of the 1252 letters.
unsigned char UpperA(unsigned char c) {
  if (c >= 'a' && c <= 'z') return (unsigned char)(c - 32);
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return (unsigned char)(c - 32);
  // Bytes 0x9A, 0x9C and 0x9E pair with the bytes 0x10 below them, and 0xFF with 0x9F; each step
  // is mirrored in LowerA.
  if (c == 0x9A || c == 0x9C || c == 0x9E) return (unsigned char)(c - 0x10);
  if (c == 0xFF) return 0x9F;
  return c;
}
unsigned char LowerA(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return (unsigned char)(c + 32);
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return (unsigned char)(c + 32);
  if (c == 0x8A || c == 0x8C || c == 0x8E) return (unsigned char)(c + 0x10);
  if (c == 0x9F) return 0xFF;
  return c;
}
// Units from 0x100 up pass unchanged; only smaller ones go through the byte rules.
char16_t UpperW(char16_t c) { return c < 0x100 ? (char16_t)UpperA((unsigned char)c) : c; }
char16_t LowerW(char16_t c) { return c < 0x100 ? (char16_t)LowerA((unsigned char)c) : c; }
bool IsLowerW(char16_t c) { return UpperW(c) != c; }

// Word collation as a consistent total order: strings compare without regard
// to case first; when they differ only in case, the first differing position
// decides, the lower-case letter sorting first.
template <class C, class Fold>
int Collate(const C* a, const C* b, bool ignoreCase, Fold fold) {
  if (!a) a = reinterpret_cast<const C*>(u"");
  if (!b) b = reinterpret_cast<const C*>(u"");
  int caseTie = 0;
  size_t i = 0;
  for (;; i++) {
    // Folded values compare as plain numbers: lstrcmpiA("Z", "_") compares 0x7A with 0x5F and
    // returns 1.
    unsigned ca = (unsigned)fold(a[i]), cb = (unsigned)fold(b[i]);
    if (ca != cb) return ca < cb ? -1 : 1;
    if (!a[i]) break;
    // Only the first case difference counts: "apple" against "Apple" gives -1 from position 0, and
    // later differences cannot change it.
    if (!caseTie && a[i] != b[i]) caseTie = IsLowerW((char16_t)(std::make_unsigned_t<C>)a[i]) ? -1 : 1;
  }
  // So lstrcmpiA("a", "A") is 0 while lstrcmpA("a", "A") gives -1.
  return ignoreCase ? 0 : caseTie;
}

unsigned FoldA(char c) { return LowerA((unsigned char)c); }
unsigned FoldW(WCHAR c) { return LowerW(c); }

// wsprintf: %[-][0][width][.precision][h|l]{d i u x X s S c C %}, at most 1024 characters.
template <class C>
int Format(C* out, const C* fmt, va_list ap, bool wide) {
  std::basic_string<C> s;
  const size_t kMax = 1024;
  // Format characters stop being taken once 1024 units are produced; a last field may pass that
  // and is trimmed below.
  for (size_t i = 0; fmt[i] && s.size() < kMax; i++) {
    if (fmt[i] != '%') {
      s += fmt[i];
      continue;
    }
    i++;
    bool left = false, zero = false;
    while (fmt[i] == '-' || fmt[i] == '0' || fmt[i] == '#') {
      if (fmt[i] == '-') left = true;
      if (fmt[i] == '0') zero = true;
      i++;
    }
    int width = 0, precision = -1;
    while (fmt[i] >= '0' && fmt[i] <= '9') width = width * 10 + (fmt[i++] - '0');
    if (fmt[i] == '.') {
      i++;
      precision = 0;
      while (fmt[i] >= '0' && fmt[i] <= '9') precision = precision * 10 + (fmt[i++] - '0');
    }
    char size = 0;
    if (fmt[i] == 'l' || fmt[i] == 'h') size = (char)fmt[i++];
    std::basic_string<C> field;
    char conv = (char)fmt[i];
    bool numeric = false;
    switch (conv) {
      case 'd':
      case 'i': {
        // With 'h' the int is cut to 16 bits and sign-extended: 70000 prints as 4464.
        long v = size == 'h' ? (short)va_arg(ap, int) : (long)va_arg(ap, int);
        for (char ch : std::to_string(v)) field += (C)ch;
        numeric = true;
        break;
      }
      case 'u':
      case 'x':
      case 'X': {
        unsigned v = va_arg(ap, unsigned);
        // %hx of 0x12345 gives 2345.
        if (size == 'h') v &= 0xFFFF;
        char buf[16];
        snprintf(buf, sizeof buf, conv == 'u' ? "%u" : conv == 'x' ? "%x" : "%X", v);
        for (char* p = buf; *p; p++) field += (C)*p;
        numeric = true;
        break;
      }
      case 'c':
      case 'C': {
        int v = va_arg(ap, int);
        field += (C)(wide ? (WCHAR)v : (char)v);
        break;
      }
      case 's':
      case 'S': {
        // %s is the function's own width, %S the other; h and l force narrow and wide.
        bool argWide = size == 'l' ? true : size == 'h' ? false : ((conv == 's') == wide);
        if (argWide) {
          const WCHAR* p = va_arg(ap, const WCHAR*);
          if (!p) p = u"(null)";
          // Precision limits the characters taken; a unit with no 1252 byte becomes '?'.
          for (size_t k = 0; p[k] && (precision < 0 || (int)k < precision); k++) {
            if constexpr (sizeof(C) == 1) {
              char ch;
              field += ToAnsiChar(p[k], ch) ? ch : '?';
            } else {
              field += p[k];
            }
          }
        } else {
          const char* p = va_arg(ap, const char*);
          if (!p) p = "(null)";
          for (size_t k = 0; p[k] && (precision < 0 || (int)k < precision); k++) {
            if constexpr (sizeof(C) == 1)
              field += p[k];
            else
              field += FromAnsi((unsigned char)p[k]);
          }
        }
        break;
      }
      case '%': field += (C)'%'; break;
      // The format ended after '%' or its flags, width or size; stepping back lets the loop's
      // increment land on the terminator.
      case 0: i--; break;
      default: field += (C)conv; break;
    }
    // Precision adds zeros after any sign: %.3d of -7 gives -007.
    if (numeric && precision > 0) {
      size_t sign = !field.empty() && field[0] == '-' ? 1 : 0;
      while ((int)(field.size() - sign) < precision) field.insert(sign, 1, (C)'0');
    }
    // '-' pads spaces on the right, '0' pads a number with zeros after its sign, else spaces go on
    // the left: %05d of -42 gives -0042.
    while ((int)field.size() < width) {
      if (left)
        field += (C)' ';
      else if (zero && numeric) {
        size_t sign = !field.empty() && field[0] == '-' ? 1 : 0;
        field.insert(sign, 1, (C)'0');
      } else
        field.insert(0, 1, (C)' ');
    }
    s += field;
  }
  // The result is cut to 1024 units, so out receives up to 1025 with the terminator, which the
  // returned count excludes.
  if (s.size() > kMax) s.resize(kMax);
  memcpy(out, s.c_str(), (s.size() + 1) * sizeof(C));
  return (int)s.size();
}
}  // namespace

namespace wh {

size_t WLen(const WCHAR* s) {
  size_t n = 0;
  if (s)
    while (s[n]) n++;
  return n;
}

// A negative len reads up to the terminator; otherwise exactly len bytes are taken, each becoming
// one unit.
std::u16string ToWide(const char* s, int len) {
  std::u16string w;
  if (!s) return w;
  size_t n = len < 0 ? strlen(s) : (size_t)len;
  for (size_t i = 0; i < n; i++) w += FromAnsi((unsigned char)s[i]);
  return w;
}

// Same length rule as ToWide; a unit with no 1252 byte becomes '?'.
std::string ToAnsi(const WCHAR* s, int len) {
  std::string a;
  if (!s) return a;
  size_t n = len < 0 ? WLen(s) : (size_t)len;
  for (size_t i = 0; i < n; i++) {
    char ch;
    a += ToAnsiChar(s[i], ch) ? ch : '?';
  }
  return a;
}

}  // namespace wh

extern "C" {

WH_EXPORT int WINAPI lstrlenA(LPCSTR s) { return s ? (int)strlen(s) : 0; }
WH_EXPORT int WINAPI lstrlenW(LPCWSTR s) { return (int)wh::WLen(s); }
// Null arguments compare as empty strings.
WH_EXPORT int WINAPI lstrcmpA(LPCSTR a, LPCSTR b) { return Collate(a ? a : "", b ? b : "", false, FoldA); }
WH_EXPORT int WINAPI lstrcmpiA(LPCSTR a, LPCSTR b) { return Collate(a ? a : "", b ? b : "", true, FoldA); }
WH_EXPORT int WINAPI lstrcmpW(LPCWSTR a, LPCWSTR b) { return Collate(a ? a : u"", b ? b : u"", false, FoldW); }
WH_EXPORT int WINAPI lstrcmpiW(LPCWSTR a, LPCWSTR b) { return Collate(a ? a : u"", b ? b : u"", true, FoldW); }

WH_EXPORT LPSTR WINAPI lstrcpyA(LPSTR dst, LPCSTR src) {
  if (!dst) return nullptr;
  return strcpy(dst, src ? src : "");
}
WH_EXPORT LPSTR WINAPI lstrcpynA(LPSTR dst, LPCSTR src, int size) {
  // At most size - 1 characters are copied and a terminator always follows: size 4 with "hello"
  // gives "hel"; a size of 0 or less writes nothing.
  if (!dst || size <= 0) return dst;
  int i = 0;
  for (; src && i < size - 1 && src[i]; i++) dst[i] = src[i];
  dst[i] = 0;
  return dst;
}
WH_EXPORT LPSTR WINAPI lstrcatA(LPSTR dst, LPCSTR src) {
  if (!dst) return nullptr;
  return strcat(dst, src ? src : "");
}
WH_EXPORT LPWSTR WINAPI lstrcpyW(LPWSTR dst, LPCWSTR src) {
  if (!dst) return nullptr;
  size_t n = wh::WLen(src);
  // memmove copies correctly even when the two ranges overlap; a null src gives an empty string.
  if (n) memmove(dst, src, n * sizeof(WCHAR));
  dst[n] = 0;
  return dst;
}
WH_EXPORT LPWSTR WINAPI lstrcpynW(LPWSTR dst, LPCWSTR src, int size) {
  if (!dst || size <= 0) return dst;
  int i = 0;
  for (; src && i < size - 1 && src[i]; i++) dst[i] = src[i];
  dst[i] = 0;
  return dst;
}
WH_EXPORT LPWSTR WINAPI lstrcatW(LPWSTR dst, LPCWSTR src) {
  if (!dst) return nullptr;
  lstrcpyW(dst + wh::WLen(dst), src);
  return dst;
}

// A pointer whose high word is zero carries one character in its low word.
WH_EXPORT LPSTR WINAPI CharUpperA(LPSTR s) {
  // The converted character comes back in the returned value; nothing is written.
  if (IS_INTRESOURCE(s)) return (LPSTR)(ULONG_PTR)UpperA((unsigned char)(ULONG_PTR)s);
  for (char* p = s; *p; p++) *p = (char)UpperA((unsigned char)*p);
  return s;
}
WH_EXPORT LPWSTR WINAPI CharUpperW(LPWSTR s) {
  if (IS_INTRESOURCE(s)) return (LPWSTR)(ULONG_PTR)UpperW((WCHAR)(ULONG_PTR)s);
  for (WCHAR* p = s; *p; p++) *p = UpperW(*p);
  return s;
}
WH_EXPORT LPSTR WINAPI CharLowerA(LPSTR s) {
  if (IS_INTRESOURCE(s)) return (LPSTR)(ULONG_PTR)LowerA((unsigned char)(ULONG_PTR)s);
  for (char* p = s; *p; p++) *p = (char)LowerA((unsigned char)*p);
  return s;
}
WH_EXPORT LPSTR WINAPI CharNextA(LPCSTR s) {
  if (!s) return nullptr;
  // At the terminator the same pointer comes back, so a walk never passes the end.
  return const_cast<LPSTR>(*s ? s + 1 : s);
}

WH_EXPORT int wsprintfA(LPSTR out, LPCSTR format, ...) {
  if (!out || !format) return 0;
  va_list ap;
  va_start(ap, format);
  int n = Format<char>(out, format, ap, false);
  va_end(ap);
  return n;
}
WH_EXPORT int wsprintfW(LPWSTR out, LPCWSTR format, ...) {
  if (!out || !format) return 0;
  va_list ap;
  va_start(ap, format);
  int n = Format<WCHAR>(out, format, ap, true);
  va_end(ap);
  return n;
}

WH_EXPORT int WINAPI MultiByteToWideChar(UINT codePage, DWORD, LPCSTR src, int srcLen, LPWSTR dst, int dstLen) {
  // When the fault point of this name fires, the call fails as for a bad parameter.
  if (WhFault_Check("MultiByteToWideChar")) {
    wh::SetError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (!src || dstLen < 0) {
    wh::SetError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // A negative srcLen converts and counts the terminator too: "ab" gives 3 units.
  size_t n = srcLen < 0 ? strlen(src) + 1 : (size_t)srcLen;
  std::u16string w;
  // Only 65001 is decoded as UTF-8; any other code page goes through the 1252 table.
  if (codePage == 65001) {  // UTF-8
    for (size_t i = 0; i < n;) {
      unsigned char c = (unsigned char)src[i];
      unsigned cp = c, extra = 0;
      if (c >= 0xF0)
        cp = c & 7, extra = 3;
      else if (c >= 0xE0)
        cp = c & 15, extra = 2;
      else if (c >= 0xC0)
        cp = c & 31, extra = 1;
      i++;
      // Each continuation byte adds six bits; a sequence cut off by the end of the input keeps the
      // bits it has.
      for (unsigned k = 0; k < extra && i < n; k++, i++) cp = (cp << 6) | ((unsigned char)src[i] & 0x3F);
      // Above the basic plane a surrogate pair follows: 0x1F600 less 0x10000 is 0xF600, giving
      // 0xD83D then 0xDE00.
      if (cp >= 0x10000) {
        cp -= 0x10000;
        w += (char16_t)(0xD800 + (cp >> 10));
        w += (char16_t)(0xDC00 + (cp & 0x3FF));
      } else {
        w += (char16_t)cp;
      }
    }
  } else {
    for (size_t i = 0; i < n; i++) w += FromAnsi((unsigned char)src[i]);
  }
  // A dstLen of 0 asks for the size only and writes nothing; the output is terminated only when a
  // counted terminator was converted with it.
  if (dstLen == 0) return (int)w.size();
  if ((int)w.size() > dstLen || !dst) {
    wh::SetError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  if (!w.empty()) memcpy(dst, w.data(), w.size() * sizeof(WCHAR));
  return (int)w.size();
}

WH_EXPORT int WINAPI WideCharToMultiByte(UINT codePage, DWORD, LPCWSTR src, int srcLen, LPSTR dst, int dstLen,
                                         LPCSTR defaultChar, LPBOOL usedDefault) {
  if (!src || dstLen < 0) {
    wh::SetError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  size_t n = srcLen < 0 ? wh::WLen(src) + 1 : (size_t)srcLen;
  std::string a;
  bool used = false;
  // Only the first character of defaultChar is used; a null or empty one means '?'.
  char def = defaultChar && *defaultChar ? *defaultChar : '?';
  for (size_t i = 0; i < n; i++) {
    char16_t c = src[i];
    if (codePage == 65001) {
      unsigned cp = c;
      // A high surrogate joins the next unit into one code point; at the end of the input it is
      // encoded alone.
      if (c >= 0xD800 && c < 0xDC00 && i + 1 < n) cp = 0x10000 + ((c - 0xD800) << 10) + (src[++i] - 0xDC00);
      // The lead byte holds the top bits and each following byte six: 0xE9 becomes 0xC3 0xA9.
      if (cp < 0x80)
        a += (char)cp;
      else if (cp < 0x800)
        a += (char)(0xC0 | (cp >> 6)), a += (char)(0x80 | (cp & 0x3F));
      else if (cp < 0x10000)
        a += (char)(0xE0 | (cp >> 12)), a += (char)(0x80 | ((cp >> 6) & 0x3F)), a += (char)(0x80 | (cp & 0x3F));
      else
        a += (char)(0xF0 | (cp >> 18)), a += (char)(0x80 | ((cp >> 12) & 0x3F)), a += (char)(0x80 | ((cp >> 6) & 0x3F)),
            a += (char)(0x80 | (cp & 0x3F));
      // The UTF-8 path never uses the default character, so usedDefault comes back FALSE for it.
      continue;
    }
    char ch;
    if (ToAnsiChar(c, ch)) {
      a += ch;
    } else {
      a += def;
      used = true;
    }
  }
  if (usedDefault) *usedDefault = used;
  if (dstLen == 0) return (int)a.size();
  if ((int)a.size() > dstLen || !dst) {
    wh::SetError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  memcpy(dst, a.data(), a.size());
  return (int)a.size();
}

WH_EXPORT int WINAPI MulDiv(int number, int numerator, int denominator) {
  if (denominator == 0) return -1;
  // The 64-bit product cannot overflow before the division.
  long long p = (long long)number * numerator;
  long long d = denominator;
  bool negative = (p < 0) != (d < 0);
  unsigned long long ap = p < 0 ? -(unsigned long long)p : (unsigned long long)p;
  unsigned long long ad = d < 0 ? -(unsigned long long)d : (unsigned long long)d;
  // Adding half the divisor to the magnitude rounds half away from zero: MulDiv(5, 1, 2) is 3 and
  // MulDiv(-5, 1, 2) is -3.
  unsigned long long q = (ap + ad / 2) / ad;  // half rounds away from zero
  long long r = negative ? -(long long)q : (long long)q;
  // A quotient outside int's range returns -1, as a zero denominator does.
  if (r > 0x7FFFFFFFLL || r < -0x80000000LL) return -1;
  return (int)r;
}

}  // extern "C"
