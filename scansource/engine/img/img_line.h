// In-place operations on a strip of scanned lines (bytes per line x lines
// bytes, no gap between lines): the tone lookup, inversion, cropping and
// the seven orientations other than the upright one. Each answers 1; the
// quarter turns answer 0, leaving the strip unchanged, when their work block
// (one of the strip's size) cannot be had.
#pragma once

#include <stdint.h>

// Bytes through the tone tables by the device colour mode: nothing for line
// art and halftone (0, 1), the master table for grey (2), red, green and
// blue for colour (6; blue, green, red with `bgr` set), and for a pass of a
// three-pass scan the table of the channel that `channelSelect` names.
int Img_ApplyToneLine(uint8_t* data, int bytesPerLine, int lines, int colourMode, int channelSelect, int bgr);
int Img_InvertLines(uint8_t* data, uint16_t bytesPerLine, uint16_t lines);
// Keeps the first `outBytesPerLine` bytes of each line of `inBytesPerLine`,
// the kept lines moved together at the start of the buffer.
int Img_CropLines(uint8_t* data, int inBytesPerLine, int outBytesPerLine, int lines);

// Orientations by the job's rotation value 1-7. Pixels move as units of 1,
// 3 or 4 bytes, chosen by the device colour mode and the job's scan mode.
int Img_RotateClockwise(uint8_t* data, int bytesPerLine, int lines, int colourMode);             // 1
int Img_Rotate180(uint8_t* data, int bytesPerLine, int lines, int colourMode);                   // 2
int Img_RotateCounterClockwise(uint8_t* data, int bytesPerLine, int lines, int colourMode);      // 3
int Img_MirrorHorizontal(uint8_t* data, uint16_t bytesPerLine, uint16_t lines, int colourMode);  // 4
int Img_FlipVertical(uint8_t* data, int bytesPerLine, int lines);                                // 5
int Img_MirrorAntiDiagonal(uint8_t* data, int bytesPerLine, int lines, int colourMode);          // 6
int Img_MirrorMainDiagonal(uint8_t* data, int bytesPerLine, int lines, int colourMode);          // 7

// The bytes of one pixel for the orientation operations.
int Img_PixelUnit(int colourMode);
