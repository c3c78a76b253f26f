// The driver's settings block, PrivateDevMode: 1625 bytes, the first write of
// every job. The public device-mode part (220 bytes) is followed by the
// driver's private part. Fields are read at fixed offsets, little-endian.
#pragma once

#include <cstring>

#include "winhost/win32.h"

constexpr DWORD kDevModeSize = 1625;
constexpr WORD kPublicDevModeSize = 220;
constexpr WORD kDriverExtraSize = kDevModeSize - kPublicDevModeSize;

struct PrivateDevMode {
  BYTE raw[kDevModeSize];

  // Offsets of the fields the library reads.
  enum : DWORD {
    ofsDeviceName = 0,  // 32 wide characters
    // The public part's own sizes: never read, and set to the block's
    // layout in the copy handed to the printer DC of the nested job.
    ofsSize = 68,
    ofsDriverExtra = 70,
    ofsOrientation = 76,
    ofsScale = 84,
    ofsCopies = 86,
    ofsOhpMedia = 334,
    ofsOhpInterleave = 336,
    ofsOverlayAskMode = 360,
    ofsTextOutCapture = 624,
    ofsTextOutMode = 626,
    ofsWatermarkSizeSnap = 628,
    ofsBookletOn = 632,
    ofsNoClipToPage = 634,
    ofsOverlayName = 640,  // 260 ANSI bytes
    ofsOverlayMode = 900,
    ofsManualDuplex = 902,
    ofsInstructionPage = 904,
    ofsSecondPassOrder = 906,
    ofsPageOrder = 914,
    ofsCollate = 916,
    ofsDeviceCopies = 994,
    ofsBSheetFirst = 996,
    ofsAskOverlayPrint = 998,
    ofsBookletKind = 1000,
    ofsFirstSheetVariant = 1002,
    ofsWatermarkOn = 1004,
    ofsWatermarkText = 1006,  // 80 ANSI bytes
    ofsWatermarkSize = 1086,
    ofsWatermarkAngle = 1088,
    ofsNestedJob = 1090,
    ofsWatermarkFace = 1092,  // 32 ANSI bytes
    ofsWatermarkOffsetX = 1124,
    ofsWatermarkOffsetY = 1126,
    ofsWatermarkOutline = 1130,
    ofsWatermarkFirstPage = 1132,
    ofsWatermarkColor = 1134,
    ofsWatermarkWeight = 1140,
    ofsWatermarkItalic = 1144,
    ofsUserId = 1407,  // ANSI, up to the end of the block
    ofsBookletBinding = 1581,
  };
  static constexpr DWORD kDeviceNameChars = 32;
  static constexpr DWORD kWatermarkTextBytes = 80;
  static constexpr DWORD kWatermarkFaceBytes = 32;

  WORD Word(DWORD offset) const { return static_cast<WORD>(raw[offset] | (raw[offset + 1] << 8)); }
  SHORT Short(DWORD offset) const { return static_cast<SHORT>(Word(offset)); }
  DWORD Dword(DWORD offset) const { return Word(offset) | (static_cast<DWORD>(Word(offset + 2)) << 16); }
  void SetWord(DWORD offset, WORD value) {
    raw[offset] = static_cast<BYTE>(value);
    raw[offset + 1] = static_cast<BYTE>(value >> 8);
  }

  SHORT dmOrientation() const { return Short(ofsOrientation); }
  SHORT dmCopies() const { return Short(ofsCopies); }
  WORD OhpMedia() const { return Word(ofsOhpMedia); }
  SHORT OhpInterleave() const { return Short(ofsOhpInterleave); }
  WORD TextOutCapture() const { return Word(ofsTextOutCapture); }
  WORD TextOutMode() const { return Word(ofsTextOutMode); }
  WORD BookletOn() const { return Word(ofsBookletOn); }
  WORD OverlayMode() const { return Word(ofsOverlayMode); }
  WORD ManualDuplex() const { return Word(ofsManualDuplex); }
  SHORT InstructionPage() const { return Short(ofsInstructionPage); }
  WORD SecondPassOrder() const { return Word(ofsSecondPassOrder); }
  WORD BookletBinding() const { return Word(ofsBookletBinding); }
  WORD PageOrder() const { return Word(ofsPageOrder); }
  WORD Collate() const { return Word(ofsCollate); }
  WORD DeviceCopies() const { return Word(ofsDeviceCopies); }
  WORD BSheetFirst() const { return Word(ofsBSheetFirst); }
  WORD AskOverlayPrint() const { return Word(ofsAskOverlayPrint); }
  WORD BookletKind() const { return Word(ofsBookletKind); }
  WORD FirstSheetVariant() const { return Word(ofsFirstSheetVariant); }
  WORD WatermarkOn() const { return Word(ofsWatermarkOn); }
  WORD NestedJob() const { return Word(ofsNestedJob); }
  WORD WatermarkFirstPage() const { return Word(ofsWatermarkFirstPage); }
  WORD WatermarkSizeSnap() const { return Word(ofsWatermarkSizeSnap); }
  WORD NoClipToPage() const { return Word(ofsNoClipToPage); }
  SHORT WatermarkSize() const { return Short(ofsWatermarkSize); }
  SHORT WatermarkAngle() const { return Short(ofsWatermarkAngle); }
  SHORT WatermarkOffsetX() const { return Short(ofsWatermarkOffsetX); }
  SHORT WatermarkOffsetY() const { return Short(ofsWatermarkOffsetY); }
  WORD WatermarkOutline() const { return Word(ofsWatermarkOutline); }
  COLORREF WatermarkColor() const { return Dword(ofsWatermarkColor); }
  LONG WatermarkWeight() const { return static_cast<LONG>(Dword(ofsWatermarkWeight)); }
  BYTE WatermarkItalic() const { return raw[ofsWatermarkItalic]; }
  // A zero-terminated copy of an ANSI field of `bytes` bytes (a field that
  // fills its bytes without a terminator ends there).
  void AnsiField(DWORD offset, DWORD bytes, char* out) const {
    DWORD n = 0;
    while (n < bytes && raw[offset + n] != 0) {
      out[n] = static_cast<char>(raw[offset + n]);
      ++n;
    }
    out[n] = 0;
  }

  // The printer name, as stored: up to 32 wide characters, not always terminated.
  WCHAR DeviceNameChar(DWORD index) const {
    DWORD at = ofsDeviceName + 2 * index;
    return static_cast<WCHAR>(raw[at] | (raw[at + 1] << 8));
  }
  // The user id as a string: the bytes up to the first zero or the end of the block.
  DWORD UserIdLength() const {
    DWORD n = 0;
    while (ofsUserId + n < kDevModeSize && raw[ofsUserId + n] != 0) ++n;
    return n;
  }
  const char* UserIdBytes() const { return reinterpret_cast<const char*>(raw + ofsUserId); }
};
static_assert(sizeof(PrivateDevMode) == kDevModeSize);

// Collated copies that the library makes itself by repeating the pages.
inline bool CollatedHere(const PrivateDevMode& dm) {
  return dm.Collate() == 1 && dm.dmCopies() > 1 && dm.DeviceCopies() == 0;
}
