// The image-file library "FELDROS.DLL", loaded from the Windows folder for
// each job saved to a file, with its one entry `FileFormat`.
//
// The caller creates the file (OpenFile with OF_CREATE | OF_READWRITE) and
// passes its handle; the library writes the image through that handle. Op 1
// begins the image, op 2 adds one strip, op 3 finishes it; 0 means success.
// Address and handle fields are 32-bit tokens of the layer's token table.
#pragma once

#include "winhost/types.h"

WH_BEGIN_C

#define FELDROS_LIBRARY_NAME "FELDROS.DLL"

#define FELDROS_OP_BEGIN 1
#define FELDROS_OP_STRIP 2
#define FELDROS_OP_FINISH 3

// File types (begin record +128).
#define FELDROS_TYPE_BMP 0
#define FELDROS_TYPE_TIFF 1
#define FELDROS_TYPE_PCX 2
#define FELDROS_TYPE_PSD 3
#define FELDROS_TYPE_TGA 4
#define FELDROS_TYPE_JPEG 5

// Pixel types (begin record +140); note these are not the TWAIN TWPT_* values.
#define FELDROS_PT_BW 0
#define FELDROS_PT_GRAY 1
#define FELDROS_PT_PALETTE 2
#define FELDROS_PT_RGB 3
#define FELDROS_PT_CMYK 4
#define FELDROS_PT_OTHER (-1)

#pragma pack(push, 1)

typedef struct FeldrosBegin {
  char path[128];
  uint16_t fileType;  // FELDROS_TYPE_*
  uint16_t reserved130;
  uint32_t width;     // pixels, after rotation
  uint32_t length;    // lines, after rotation
  int16_t pixelType;  // FELDROS_PT_*
  uint16_t bitsPerPixel;
  uint16_t bitsPerSample;
  uint16_t unset146;
  uint32_t xResolution, yResolution;  // whole dpi
  uint16_t reserved156;
  uint16_t jpegQuality;  // 1..5 for JPEG, else 0
  uint16_t paletteCount;
  uint16_t reserved162;
  uint32_t palette;      // token of a global block of RGBQUADs, or 0
  uint32_t orientation;  // 0 upright, 2 reversed, 1 rows and columns exchanged
} FeldrosBegin;

// One strip, from the strip's memory-transfer record.
typedef struct FeldrosStrip {
  uint32_t xOffset, yOffset;
  uint32_t bytesWritten;
  uint32_t bytesPerRow;
  uint32_t orientation;
  uint32_t data;  // token of the strip's bytes
} FeldrosStrip;

#pragma pack(pop)

// op 1: params -> FeldrosBegin; op 2: FeldrosStrip; op 3: a u32 0.
typedef int32_t(WINAPI* PFN_FileFormat)(uint32_t op, HFILE file, void* params);

WH_END_C

#ifdef __cplusplus
static_assert(sizeof(FeldrosBegin) == 172 && offsetof(FeldrosBegin, fileType) == 128 &&
              offsetof(FeldrosBegin, width) == 132 && offsetof(FeldrosBegin, pixelType) == 140 &&
              offsetof(FeldrosBegin, xResolution) == 148 && offsetof(FeldrosBegin, jpegQuality) == 158 &&
              offsetof(FeldrosBegin, paletteCount) == 160 && offsetof(FeldrosBegin, palette) == 164 &&
              offsetof(FeldrosBegin, orientation) == 168);
static_assert(sizeof(FeldrosStrip) == 24 && offsetof(FeldrosStrip, data) == 20);
#endif
