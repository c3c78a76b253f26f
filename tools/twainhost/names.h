// TWAIN names and numbers for the command line and the printed results.
#pragma once

#include <stdint.h>

#include <string>

// Parses a name of the group ("DG_CONTROL"), or a number (decimal or 0x...).
bool ParseTwainValue(const std::string& text, const char* prefix, uint32_t* value);
// The standard's name of a code, or "" when it has none here.
const char* TwainName(const char* prefix, uint32_t value);
