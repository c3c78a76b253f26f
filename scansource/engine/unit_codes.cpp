/*
 * Maps the UI's numeric choice codes to device values: scan mode to colour mode, file-type
 * permission and channel mask, filter to filter code, descreen choice to lines per inch, and
 * source to source code. Colour mode feeds UI_BitDepthOf, which takes the bit depth from the UI
 * value store and the device's capability word. UI_IsLineArt chains the two from the current
 * scan-mode value. CurrentInt is the one reader of UI values here.
 */
#include "unit_codes.h"

#include "dev_blocks.h"
#include "uivalue.h"

// The value starts at the fallback, and UIValue_Get's result is ignored, so whatever that call
// leaves in it is returned.
static int CurrentInt(int id, int fallback) {
  int value = fallback;
  UIValue_Get(id, &value);
  return value;
}

int UI_ColorModeOf(int scanMode) {
  switch (scanMode) {
    case 2084: case 2091: case 2092: case 2093: case 2094: case 2097: case 2098:
      return 0;
    case 2082: case 2087: case 2096:
      return 6;
    case 2081:
      // Bits 2-3 of the option byte at 40 equal to 01: a three-pass device.
      return (Dev_CapsU8(40) & 0x0C) == 0x04 ? 5 : 6;
    default:
      return 2;
  }
}

int UI_BitDepthOf(int colourMode) {
  if (colourMode == 0 || colourMode == 1) return 1;
  // The device's depth flags count only when UI value 7423 reads 1; otherwise any colour mode
  // other than 0 or 1 gives 8.
  if (CurrentInt(7423, 0) != 1) return 8;
  const int flags = Dev_CapsU16(12);
  // The 12-bit flag is tested before the 10-bit one, so a device with both answers 12.
  if (flags & 0x800) return 12;
  if (flags & 0x200) return 10;
  return 8;
}

// With the fallback 0, UI_ColorModeOf(0) takes the default 2, and the depth is then at least 8, so
// the answer is 0.
int UI_IsLineArt(void) { return UI_BitDepthOf(UI_ColorModeOf(CurrentInt(7209, 0))) == 1; }

int UI_FilterCodeOf(int filter) {
  switch (filter) {
    case 2224: return 4;
    case 2225: return 5;
    case 2226: return 2;
    case 2227: return 3;
    case 2232: case 2233: case 2234: case 2235: return 6;
    default: return 0;
  }
}

int UI_DescreenLpiOf(int descreen) {
  switch (descreen) {
    case 2212: return 175;
    case 2213: return 133;
    case 2214: return 85;
    case 2217: case 2218: case 2219: {
      // The zeroed array makes a failed read answer 0; otherwise the three user choices index 0 to
      // 2, as 2218 reads user[1].
      int user[9] = {};
      if (UIValue_Get(7229, user) != 0) return 0;
      return user[descreen - 2217];
    }
    default:
      return 0;
  }
}

int UI_SourceCodeOf(int source) {
  switch (source) {
    case 2104: return 1;
    case 2102: case 2105: return 2;
    case 2103: case 2111: case 2113: case 2114: case 2115: case 2116: return 3;
    default: return 0;
  }
}

int UI_ChannelSelectOf(int scanMode) {
  switch (scanMode) {
    case 2088: case 2091: return 0x80;
    case 2089: case 2092: return 0x40;
    case 2090: case 2093: return 0x20;
    default: return 0;
  }
}

int Job_IsFileTypeAllowed(int scanMode, int fileType) {
  // File types outside 0 to 5 are refused for every scan mode, before the mode is looked at.
  if (fileType < 0 || fileType > 5) return 0;
  switch (scanMode) {
    case 2081: case 2083: case 2088: case 2089: case 2090: case 2095:
      return 1;
    case 2082:
      return fileType == 1 || fileType == 3;
    case 2084: case 2091: case 2092: case 2093: case 2094: case 2097: case 2098:
      return fileType <= 3;
    case 2087: case 2096:
      return fileType <= 4;
    default:
      return 0;
  }
}
