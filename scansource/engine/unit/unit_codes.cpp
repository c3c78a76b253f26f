/*
 * Translates the current job's settings into the small numeric codes and bit depths of the scan:
 * colour mode, bit depth, filter, descreen ruling, light source, channel bits and allowed file
 * types. Most are fixed switches. The RGB colour mode follows the device's colour method, and the
 * bit depth follows the high-bit-depth value and the device's output depth flags. The ruling of
 * the user descreen entries is read from the value store.
 */
#include "unit_codes.h"
#include "command_ids.h"

#include "dev_blocks.h"
#include "uivalue.h"
#include "value_ids.h"

// UIValue_Get writes nothing when it fails, so an unknown id or a missing job leaves the fallback
// in place.
static int CurrentInt(int id, int fallback) {
  int value = fallback;
  UIValue_Get(id, &value);
  return value;
}

// Example: RGB gives 5 on a three-pass device and 6 otherwise. Modes not listed, the gray modes
// among them, give 2.
int UI_ColorModeOf(int scanMode) {
  switch (scanMode) {
    case MODE_LINEART:
    case MODE_LINEART_RED:
    case MODE_LINEART_GREEN:
    case MODE_LINEART_BLUE:
    case MODE_HALFTONE:
    case MODE_FAX_STANDARD:
    case MODE_FAX_FINE: return 0;
    case MODE_CMYK:
    case MODE_256COLOR:
    case MODE_12BIT_COLOR: return 6;
    case MODE_RGB:
      // Bits 2-3 of the option byte at 40 equal to 01: a three-pass device.
      return (Dev_Caps().colorBits & QX_COLOR_METHOD_MASK) == QX_COLOR_3PASS ? 5 : 6;
    default: return 2;
  }
}

// Colour modes 0 and 1 are one bit deep. Otherwise the depth is 8 unless high bit depth is on;
// then flag 0x800 is checked before 0x200, so a device with both gives 12.
int UI_BitDepthOf(int colourMode) {
  if (colourMode == 0 || colourMode == 1) return 1;
  if (CurrentInt(kValHighBitDepth, 0) != 1) return 8;
  const int flags = Dev_Caps().outputDepthFlags;
  if (flags & 0x800) return 12;
  if (flags & 0x200) return 10;
  return 8;
}

int UI_IsLineArt(void) { return UI_BitDepthOf(UI_ColorModeOf(CurrentInt(kValScanMode, 0))) == 1; }

int UI_FilterCodeOf(int filter) {
  switch (filter) {
    case FILTER_SHARPEN: return 4;
    case FILTER_SHARPEN_MORE: return 5;
    case FILTER_BLUR: return 2;
    case FILTER_BLUR_MORE: return 3;
    case FILTER_USM_HIGH:
    case FILTER_USM_MEDIUM:
    case FILTER_USM_LOW:
    case FILTER_USM_CUSTOM: return 6;
    default: return 0;
  }
}

// The user entries index the stored descreen values from DESCREEN_USER1, so DESCREEN_USER2 reads
// entry 1. With no current job the read fails and 0 is returned.
int UI_DescreenLpiOf(int descreen) {
  switch (descreen) {
    case DESCREEN_ART_PRINT: return 175;
    case DESCREEN_MAGAZINE: return 133;
    case DESCREEN_NEWSPAPER: return 85;
    case DESCREEN_USER1:
    case DESCREEN_USER2:
    case DESCREEN_USER3: {
      int user[9] = {};
      if (UIValue_Get(kValDescreenUser, user) != 0) return 0;
      return user[descreen - DESCREEN_USER1];
    }
    default: return 0;
  }
}

int UI_SourceCodeOf(int source) {
  switch (source) {
    case SRC_FEEDER: return 1;
    case SRC_TRANSMISSIVE:
    case SRC_SLIDE_TRAY: return 2;
    case SRC_NEGATIVE:
    case SRC_NEGATIVE_DEFAULT:
    case SRC_NEGATIVE_AGFA:
    case SRC_NEGATIVE_FUJI:
    case SRC_NEGATIVE_KODAK:
    case SRC_NEGATIVE_KONICA: return 3;
    default: return 0;
  }
}

int UI_ChannelSelectOf(int scanMode) {
  switch (scanMode) {
    case MODE_GRAY_RED:
    case MODE_LINEART_RED: return 0x80;
    case MODE_GRAY_GREEN:
    case MODE_LINEART_GREEN: return 0x40;
    case MODE_GRAY_BLUE:
    case MODE_LINEART_BLUE: return 0x20;
    default: return 0;
  }
}

// File types run 0-5. CMYK allows only 1 and 3, the one-bit modes 0-3, 256-colour and 12-bit 0-4,
// and RGB and the gray modes allow all six.
int Job_IsFileTypeAllowed(int scanMode, int fileType) {
  if (fileType < 0 || fileType > 5) return 0;
  switch (scanMode) {
    case MODE_RGB:
    case MODE_GRAY:
    case MODE_GRAY_RED:
    case MODE_GRAY_GREEN:
    case MODE_GRAY_BLUE:
    case MODE_16GRAY: return 1;
    case MODE_CMYK: return fileType == 1 || fileType == 3;
    case MODE_LINEART:
    case MODE_LINEART_RED:
    case MODE_LINEART_GREEN:
    case MODE_LINEART_BLUE:
    case MODE_HALFTONE:
    case MODE_FAX_STANDARD:
    case MODE_FAX_FINE: return fileType <= 3;
    case MODE_256COLOR:
    case MODE_12BIT_COLOR: return fileType <= 4;
    default: return 0;
  }
}
