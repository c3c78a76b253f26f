// Packed DIBs and BMP files: the kept prescan image written at teardown and
// read back by the next scan window, the release of a preview image with the
// display palette, and the header arithmetic the preview code shares.
//
// A packed DIB is one moveable global block: a 40-byte BITMAPINFOHEADER, the
// colour table (RGBQUAD entries) and the pixel rows, bottom-up, each padded to
// a multiple of 4 bytes. A BMP file is the 14-byte file header followed by
// that block as it lies in memory.
#pragma once

#include "winhost/win32.h"

// Reads a BMP (or headerless DIB) file that fits the scan area from the
// prescan area's top-left corner (Dib_CheckFits), then its image
// (Dib_ReadFile), and stores where it lies: the preview resolution (value
// 7105) and the prescan area's right and bottom (value 7127), only once the
// image is read. The file is closed on every path; null on any failure,
// with the settings unchanged.
HGLOBAL Dib_Load(LPCSTR path);

// Writes the block as a BMP file. 1, or 0 when the handle is null, the file
// cannot be created, the block cannot be locked or a write falls short.
int Dib_Save(LPCSTR path, HGLOBAL dib);

// Frees the block the variable holds (when any), clears the variable, deletes
// the display palette (value 7009) when there is one and stores a null one.
void Dib_FreePreview(HGLOBAL* handle);

// The preview images freed through Dib_FreePreview: the one shown (value
// 7007) and the two kept by scan mode. A prescan frees all three slots, held
// or not, so that the display palette always goes (heldOnly 0); the window's
// teardown frees only those held (heldOnly 1).
void Dib_FreePreviews(int heldOnly);
// A change of printer profile: the image kept for CMYK scans is freed through
// Dib_FreePreview, and the images kept by mode are cleared (value 7430 stored
// null).
void Dib_FreeCmykPreview(void);

// The size in bytes of a header's colour table: the colour count times 3
// after a 12-byte BITMAPCOREHEADER, times 4 after a BITMAPINFOHEADER.
int Dib_PaletteBytes(const void* header);

// The colour count of a header: for a BITMAPCOREHEADER (core set) from the
// bit count alone (1, 4, 8 bits: 2, 16, 256; else 0); for a BITMAPINFOHEADER
// biClrUsed when not 0, else the same rule.
WORD Dib_ColorCount(const void* header, int core);

// Where an image lies on the bed: the resolution it was made at and the
// prescan area it covers, in bed units (1/kBedUnitsPerInch inch).
struct DibFit {
  int dpi;
  RECT area;
};

// 1 when the open file holds a 40-byte-header DIB with equal, non-zero
// resolutions that fits a bed of bedWidth x bedHeight bed units from the
// top-left corner of fit->area; it then gives the image's resolution and the
// area's right and bottom in *fit and seeks the file to its start. 0
// otherwise, with *fit unchanged. Reads the file only.
int Dib_CheckFits(HFILE file, int bedWidth, int bedHeight, DibFit* fit);

// Reads the DIB at the file's position into a new block. The file is closed on
// every path; null when the headers are short or not a plain 40-byte-header
// DIB, or the block cannot be had.
HGLOBAL Dib_ReadFile(HFILE file);
