/*
 * Tests how Img_UpdateDisplayPalette picks a display palette from the scan mode,
 * g_prefs.colorPreview and the bit depth of the preview DIB. The expected entry counts are 216,
 * 256 or 2. It stores each new palette under kValDisplayPalette and deletes the one it replaces.
 * The fixture deletes whatever palette remains and clears both UI values before freeing its DIBs.
 */
#include <gtest/gtest.h>

#include "command_ids.h"
#include "tone_fixture.h"
#include "value_ids.h"
#include "cfg/uivalue_state.h"

namespace {

class PaletteTest : public ToneTest {
 protected:
  void TearDown() override {
    // Both stored handles are cleared before the DIBs are freed, so no stored value names a freed
    // block.
    HPALETTE none = nullptr;
    HPALETTE current = nullptr;
    UIValue_Get(kValDisplayPalette, &current);
    if (current) DeleteObject(current);
    UIValue_Set(kValDisplayPalette, &none);
    HGLOBAL noDib = nullptr;
    UIValue_Set(kValPreviewDib, &noDib);
    for (HGLOBAL h : dibs_) GlobalFree(h);
    ToneTest::TearDown();
  }
  // A preview image of the given depth (the header is all that is read).
  HGLOBAL Dib(int bits) {
    // Four bytes after the header; only the header fields set below are read.
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(BITMAPINFOHEADER) + 4);
    BITMAPINFOHEADER* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(h));
    header->biSize = sizeof(BITMAPINFOHEADER);
    header->biWidth = 1;
    header->biHeight = 1;
    header->biPlanes = 1;
    header->biBitCount = static_cast<WORD>(bits);
    GlobalUnlock(h);
    dibs_.push_back(h);
    return h;
  }
  static int Entries(HPALETTE palette) {
    WORD count = 0;
    // GetObjectA on a palette with a WORD buffer yields its entry count. A null palette or a
    // failed call gives 0.
    if (!palette || GetObjectA(palette, sizeof count, &count) == 0) return 0;
    return count;
  }
  static HPALETTE Current() {
    HPALETTE p = nullptr;
    UIValue_Get(kValDisplayPalette, &p);
    return p;
  }

 private:
  std::vector<HGLOBAL> dibs_;
};

// The cube for colour work shown in colour, black and white for line art,
// grey for the rest.
TEST_F(PaletteTest, ChoiceByModeAndPreview) {
  struct Case {
    int scanMode, previewBits, colorPreview, entries;
  };
  // A 24-bit preview gets the cube even with colorPreview off. An 8-bit preview gets 256 entries
  // even with it on. With no preview, colorPreview decides. Line art always gets 2.
  const Case cases[] = {
      {MODE_RGB, 24, 0, 216},         {MODE_RGB, 8, 1, 256},   {MODE_RGB, 0, 1, 216},   {MODE_RGB, 0, 0, 256},
      {MODE_12BIT_COLOR, 24, 0, 216}, {MODE_GRAY, 24, 1, 256}, {MODE_LINEART, 0, 1, 2}, {MODE_LINEART, 1, 0, 2},
      {MODE_256COLOR, 0, 1, 216},     {MODE_CMYK, 32, 0, 216},
  };
  for (const Case& c : cases) {
    job->scanMode = c.scanMode;
    g_prefs.colorPreview = c.colorPreview;
    HGLOBAL dib = c.previewBits ? Dib(c.previewBits) : nullptr;
    UIValue_Set(kValPreviewDib, &dib);
    HPALETTE before = Current();
    EXPECT_EQ(Img_UpdateDisplayPalette(), 0);
    const HPALETTE now = Current();
    EXPECT_EQ(Entries(now), c.entries) << c.scanMode << " " << c.previewBits << " " << c.colorPreview;
    // Every call makes a new palette. GetObjectType returns 0 for the replaced one, showing it was
    // deleted.
    EXPECT_NE(now, before);
    // The palette it replaced is gone.
    if (before) {
      EXPECT_EQ(GetObjectType(before), 0u);
    }
  }
}

TEST_F(PaletteTest, KeepsThePaletteWhenNoneCanBeMade) {
  // Colour work shown in colour: the cube.
  job->scanMode = MODE_RGB;
  g_prefs.colorPreview = 1;
  ASSERT_EQ(Img_UpdateDisplayPalette(), 0);
  const HPALETTE first = Current();
  ASSERT_NE(first, nullptr);
  // If CreatePalette fails, the call still returns 0 and keeps the earlier 216-entry cube.
  Fault("CreatePalette");
  EXPECT_EQ(Img_UpdateDisplayPalette(), 0);
  EXPECT_EQ(Current(), first);
  EXPECT_EQ(Entries(first), 216);
}

}  // namespace
