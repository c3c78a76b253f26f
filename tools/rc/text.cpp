/*
 * Turns script bytes into UTF-16: code page 65001 goes through a private UTF-8 decoder, and any
 * other code page maps each byte to one code unit, with bytes 0x80-0x9F replaced from the table
 * where it has an entry.
 */
#include "text.h"

namespace rc {
namespace {

// Windows-1252 bytes 0x80-0x9F; zero marks the bytes the code page leaves undefined.
const char16_t kCp1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                  0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

std::u16string DecodeUtf8(const std::string& s) {
  std::u16string out;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // Starts as U+FFFD, so a byte that leads no sequence (a lone continuation byte, or 0xF8 and
    // above) is consumed alone as a replacement character.
    char32_t cp = 0xFFFD;
    size_t len = 1;
    if (c < 0x80) {
      cp = c;
    } else if ((c & 0xE0) == 0xC0) {
      len = 2;
    } else if ((c & 0xF0) == 0xE0) {
      len = 3;
    } else if ((c & 0xF8) == 0xF0) {
      len = 4;
    }
    if (len > 1) {
      if (i + len > s.size()) {
        len = 1;
      } else {
        // 0x7F >> len keeps the lead byte's payload bits: 0x1F for two bytes, 0x0F for three, 0x07
        // for four.
        cp = c & (0x7F >> len);
        for (size_t k = 1; k < len; ++k) {
          unsigned char t = static_cast<unsigned char>(s[i + k]);
          if ((t & 0xC0) != 0x80) {
            cp = 0xFFFD;
            // Consumes only the bytes before the bad one, so that byte is read again as the start
            // of the next character.
            len = k;
            break;
          }
          cp = (cp << 6) | (t & 0x3F);
        }
      }
    }
    i += len;
    // Above the BMP a surrogate pair is written: U+1F600 gives 0xF600 after the subtraction, then
    // 0xD83D and 0xDE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

}  // namespace

std::u16string Decode(const std::string& bytes, unsigned codePage) {
  if (codePage == 65001) return DecodeUtf8(bytes);
  std::u16string out;
  out.reserve(bytes.size());
  for (char ch : bytes) {
    unsigned char c = static_cast<unsigned char>(ch);
    char16_t w = c;
    if (c >= 0x80 && c < 0xA0 && kCp1252High[c - 0x80]) w = kCp1252High[c - 0x80];
    out.push_back(w);
  }
  return out;
}

}  // namespace rc
