// The display palette for the preview: the colour cube for colour images,
// black and white for line art, grey levels for anything else.
#include "pvw/pvw_palettes.h"
#include "job_predicates.h"
#include "tone_sets.h"
#include "uivalue.h"
#include "unit_codes.h"
#include "value_ids.h"

namespace {

// Bits per pixel of a packed DIB; 0 for a block that holds no header.
int DibBits(HGLOBAL dib) {
  if (GlobalSize(dib) < sizeof(BITMAPINFOHEADER)) return 0;
  const BITMAPINFOHEADER* header = static_cast<const BITMAPINFOHEADER*>(GlobalLock(dib));
  if (!header) return 0;
  const int bits = header->biSize >= sizeof(BITMAPINFOHEADER) ? header->biBitCount : 0;
  GlobalUnlock(dib);
  return bits;
}

}  // namespace

int Img_UpdateDisplayPalette(void) {
  HGLOBAL preview = nullptr;
  UIValue_Get(kValPreviewDib, &preview);
  int32_t colorPreview = 0;
  UIValue_Get(kValColorPreview, &colorPreview);
  bool cube = false;
  if (Job_IsColorMode()) cube = preview ? DibBits(preview) > 8 : colorPreview != 0;

  HPALETTE palette;
  if (cube) {
    palette = Pvw_CreateCubePalette();
  } else if (UI_IsLineArt()) {
    palette = Pvw_CreateMonoPalette();
  } else {
    palette = Pvw_CreateGrayPalette();
  }
  HPALETTE old = nullptr;
  UIValue_Get(kValDisplayPalette, &old);
  if (!palette) {
    UIValue_Set(kValDisplayPalette, &old);
    return 0;
  }
  UIValue_Set(kValDisplayPalette, &palette);
  if (old) DeleteObject(old);
  return 0;
}
