// Line operations on the strips of the strip reader.
#include "img/img_line.h"
#include "command_ids.h"

#include <string.h>

#include "job_predicates.h"
#include "joblist.h"
#include "tone_sets.h"
#include "uivalue.h"
#include "value_ids.h"
#include "dev/dev_scanner.h"
#include "img/tone_state.h"

namespace {

int CurrentScanMode() {
  int32_t mode = MODE_RGB;
  UIValue_Get(kValScanMode, &mode);
  return mode;
}

void SwapBytes(uint8_t* a, uint8_t* b, int count) {
  for (int i = 0; i < count; ++i) {
    const uint8_t t = a[i];
    a[i] = b[i];
    b[i] = t;
  }
}

// Each line mirrored unit by unit. The number of swaps counts from the
// middle of the line, so an odd middle unit is swapped with itself.
void MirrorLines(uint8_t* data, int w, int h, int u) {
  if (w < u) return;  // no whole unit in a line
  int swaps;
  if (u == 4) {
    swaps = (w / 2 + 3) / 4;
  } else if (u == 3) {
    swaps = (w / 2 + 2) / 3;
  } else {
    swaps = w / 2;
  }
  for (int r = 0; r < h; ++r) {
    uint8_t* line = data + static_cast<size_t>(r) * w;
    for (int i = 0; i < swaps; ++i) {
      uint8_t* left = line + i * u;
      uint8_t* right = line + (w - u) - i * u;
      if (left != right) SwapBytes(left, right, u);
    }
  }
}

void FlipLines(uint8_t* data, int w, int h) {
  for (int i = 0; i < h / 2; ++i) {
    SwapBytes(data + static_cast<size_t>(i) * w, data + static_cast<size_t>(h - 1 - i) * w, w);
  }
}

enum class Turn { kClockwise, kCounterClockwise, kMainDiagonal, kAntiDiagonal };

// A quarter turn through a work block of the strip's size: P lines of H
// pixels each at the start of the buffer, the rest zero.
int QuarterTurn(uint8_t* data, int w, int h, int colourMode, Turn turn) {
  if (!data || w <= 0 || h <= 0) return 1;
  const int u = Img_PixelUnit(colourMode);
  const int p = w / u;
  const size_t size = static_cast<size_t>(w) * h;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
  if (!block) return 0;
  uint8_t* work = static_cast<uint8_t*>(GlobalLock(block));
  if (!work) {
    GlobalFree(block);
    return 0;
  }
  const size_t outLine = static_cast<size_t>(h) * u;
  for (int r = 0; r < h; ++r) {
    const uint8_t* in = data + static_cast<size_t>(r) * w;
    for (int c = 0; c < p; ++c) {
      size_t line, pixel;
      if (turn == Turn::kCounterClockwise) {
        line = p - 1 - c;
        pixel = r;
      } else {
        line = c;
        pixel = h - 1 - r;
      }
      memcpy(work + line * outLine + pixel * u, in + static_cast<size_t>(c) * u, u);
    }
  }
  // The diagonal mirrors are a clockwise turn followed by a line mirror
  // (main diagonal) or a flip (anti-diagonal) of the turned block.
  if (turn == Turn::kMainDiagonal) MirrorLines(work, static_cast<int>(outLine), p, u);
  if (turn == Turn::kAntiDiagonal) FlipLines(work, static_cast<int>(outLine), p);
  memcpy(data, work, size);
  GlobalUnlock(block);
  GlobalFree(block);
  return 1;
}

}  // namespace

int Img_PixelUnit(int colourMode) {
  const int scanMode = CurrentScanMode();
  // Palette scans hold 8-bit indexes by the time they are turned.
  if (scanMode == MODE_256COLOR) return 1;
  if (colourMode == 6) return scanMode == MODE_CMYK ? 4 : 3;
  return 1;
}

int Img_ApplyToneLine(uint8_t* data, int bytesPerLine, int lines, int colourMode, int channelSelect, int bgr) {
  if (colourMode == 0 || colourMode == 1) return 1;
  const bool device =
      Job_IsNegativeSource() && g_scanner.runKind != kRunFromBatchFile && g_scanner.runKind != kRunFromTempFile;
  const ToneTableSet& set = g_toneSets[device ? kToneDeviceGamma : kToneComposite];
  const uint16_t* t[4] = {};
  bool locked = true;
  for (int c = 0; c < 4; ++c) {
    t[c] = set.table[c] ? static_cast<const uint16_t*>(GlobalLock(set.table[c])) : nullptr;
    if (!t[c]) locked = false;
  }
  if (locked && data && bytesPerLine > 0 && lines > 0) {
    const size_t size = static_cast<size_t>(bytesPerLine) * lines;
    if (colourMode == 2) {
      for (size_t i = 0; i < size; ++i) data[i] = static_cast<uint8_t>(t[0][data[i]]);
    } else if (colourMode == 6) {
      if (bytesPerLine > 1) {
        // Whole pixels, the lines taken as one run; a line whose length is
        // not a multiple of three still stops the run at the strip's end.
        const uint16_t* order[3] = {t[1], t[2], t[3]};
        if (bgr) {
          order[0] = t[3];
          order[2] = t[1];
        }
        size_t run = static_cast<size_t>((bytesPerLine + 1) / 3) * 3 * lines;
        if (run > size) run = size;
        size_t i = 0;
        for (; i + 3 <= run; i += 3) {
          data[i] = static_cast<uint8_t>(order[0][data[i]]);
          data[i + 1] = static_cast<uint8_t>(order[1][data[i + 1]]);
          data[i + 2] = static_cast<uint8_t>(order[2][data[i + 2]]);
        }
        for (; i < run; ++i) data[i] = static_cast<uint8_t>(order[i % 3][data[i]]);
      }
    } else {
      const int select = channelSelect & 0xFF;
      const int c = select == 0x80 ? 1 : select == 0x40 ? 2 : select == 0x20 ? 3 : 0;
      for (size_t i = 0; i < size; ++i) data[i] = static_cast<uint8_t>(t[c][data[i]]);
    }
  }
  for (int c = 0; c < 4; ++c) {
    if (t[c]) GlobalUnlock(set.table[c]);
  }
  return locked ? 1 : 0;
}

int Img_InvertLines(uint8_t* data, uint16_t bytesPerLine, uint16_t lines) {
  if (!data) return 1;
  const size_t size = static_cast<size_t>(bytesPerLine) * lines;
  for (size_t i = 0; i < size; ++i) data[i] = static_cast<uint8_t>(~data[i]);
  return 1;
}

int Img_CropLines(uint8_t* data, int inBytesPerLine, int outBytesPerLine, int lines) {
  if (!data || outBytesPerLine <= 0 || outBytesPerLine >= inBytesPerLine) return 1;
  for (int r = 1; r < lines; ++r) {
    memmove(data + static_cast<size_t>(r) * outBytesPerLine, data + static_cast<size_t>(r) * inBytesPerLine,
            outBytesPerLine);
  }
  return 1;
}

int Img_RotateClockwise(uint8_t* data, int bytesPerLine, int lines, int colourMode) {
  return QuarterTurn(data, bytesPerLine, lines, colourMode, Turn::kClockwise);
}

int Img_RotateCounterClockwise(uint8_t* data, int bytesPerLine, int lines, int colourMode) {
  return QuarterTurn(data, bytesPerLine, lines, colourMode, Turn::kCounterClockwise);
}

int Img_MirrorMainDiagonal(uint8_t* data, int bytesPerLine, int lines, int colourMode) {
  return QuarterTurn(data, bytesPerLine, lines, colourMode, Turn::kMainDiagonal);
}

int Img_MirrorAntiDiagonal(uint8_t* data, int bytesPerLine, int lines, int colourMode) {
  return QuarterTurn(data, bytesPerLine, lines, colourMode, Turn::kAntiDiagonal);
}

int Img_Rotate180(uint8_t* data, int bytesPerLine, int lines, int colourMode) {
  if (!data || bytesPerLine <= 0 || lines <= 0) return 1;
  // The whole strip reversed unit by unit.
  const size_t u = Img_PixelUnit(colourMode);
  const size_t units = static_cast<size_t>(bytesPerLine) * lines / u;
  for (size_t i = 0; i < units / 2; ++i) SwapBytes(data + i * u, data + (units - 1 - i) * u, static_cast<int>(u));
  return 1;
}

int Img_MirrorHorizontal(uint8_t* data, uint16_t bytesPerLine, uint16_t lines, int colourMode) {
  if (!data) return 1;
  MirrorLines(data, bytesPerLine, lines, Img_PixelUnit(colourMode));
  return 1;
}

int Img_FlipVertical(uint8_t* data, int bytesPerLine, int lines) {
  if (!data || bytesPerLine <= 0 || lines <= 0) return 1;
  FlipLines(data, bytesPerLine, lines);
  return 1;
}
