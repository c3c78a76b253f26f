// Script text: code pages and string literals.
#pragma once

#include <string>

namespace rc {

// Turns bytes of the script's code page into UTF-16. Code page 65001 is read
// as UTF-8. Every other code page is read through the Windows-1252 table, with
// the five bytes that table leaves undefined kept as the same code unit, so
// that every byte maps to exactly one code unit and the layer's own ANSI
// conversion gives back the bytes the script wrote. Text in a double-byte
// code page such as 949 (a Korean face name) therefore passes through byte for
// byte instead of being re-encoded.
std::u16string Decode(const std::string& bytes, unsigned codePage);

}  // namespace rc
