// Scans of every pixel type the source offers against the simulated
// scanner's test image, after tone mapping and orientation.
#include <stdlib.h>

#include "command_ids.h"
#include "pvw/pvw_palettes.h"
#include "scan_fixture.h"
#include "dev/dev_scanner.h"
#include "window_seam.h"

namespace {

using Modes = ScanTest;

// Declared here and defined at the end of the namespace. It gives the device's grey sample at
// output pixel (i, j) after the window's levels and before any tone table, the value the line-art
// threshold is compared with.
int Grey(const ScanTest&, int i, int j);

// The device's line width in pixels, which the simulator works out from the window block's edges,
// its x resolution and the optical resolution. Line-art rows are rounded up to whole bytes, so
// they can hold bits past this width.
int WindowPixels() {
  const ScanWindowBlock w = g_scanner.windowBlock;
  return static_cast<int>(simscanner::WindowSpan(w.left, w.right, w.xResolution, Dev_OpticalResolution()));
}

// The frame of 600 by 300 units at 1/1200 inch is half an inch by a quarter inch, so at 100 dpi
// the output is 50 by 25 pixels, the size checked below.
TEST_F(Modes, GreyDeliversTheLuminanceThroughTheMasterTable) {
  OpenForScan(MODE_GRAY);
  const ScannedImage image = Transfer();
  ASSERT_EQ(image.lastRc, TWRC_XFERDONE) << image.lastCc;
  EXPECT_EQ(image.info.PixelType, TWPT_GRAY);
  EXPECT_EQ(image.info.BitsPerPixel, 8);
  EXPECT_EQ(image.info.SamplesPerPixel, 1);
  EXPECT_EQ(image.info.XResolution.Whole, 100);
  ASSERT_EQ(image.info.ImageWidth, 50);
  ASSERT_EQ(image.info.ImageLength, 25);
  // Every byte of the single grey plane must equal Expected with channel -1, that is the luminance
  // after the composite tone table.
  for (int j = 0; j < image.info.ImageLength; ++j)
    for (int i = 0; i < image.info.ImageWidth; ++i) ASSERT_EQ(image.At(0, j, i), Expected(-1, i, j)) << i << "," << j;
}

TEST_F(Modes, ChannelGreyTakesTheSelectedChannel) {
  // The expected values use a channel select of 0x40 with sheet 0. The output is still one grey
  // sample per pixel, taken from that single channel.
  OpenForScan(MODE_GRAY_GREEN);  // green
  const ScannedImage image = Transfer();
  ASSERT_EQ(image.lastRc, TWRC_XFERDONE) << image.lastCc;
  EXPECT_EQ(image.info.PixelType, TWPT_GRAY);
  for (int j = 0; j < image.info.ImageLength; ++j)
    for (int i = 0; i < image.info.ImageWidth; ++i)
      ASSERT_EQ(image.At(0, j, i), Expected(-1, i, j, 0, 0x40)) << i << "," << j;
}

// Planar is 0, so pixels are interleaved: byte 3*i+c of a row is channel c of pixel i.
TEST_F(Modes, ColourDeliversRedGreenBluePixels) {
  OpenForScan(MODE_RGB);
  const ScannedImage image = Transfer();
  ASSERT_EQ(image.lastRc, TWRC_XFERDONE) << image.lastCc;
  EXPECT_EQ(image.info.PixelType, TWPT_RGB);
  EXPECT_EQ(image.info.BitsPerPixel, 24);
  EXPECT_EQ(image.info.SamplesPerPixel, 3);
  EXPECT_EQ(image.info.BitsPerSample[0], 8);
  EXPECT_EQ(image.info.BitsPerSample[2], 8);
  EXPECT_EQ(image.info.Planar, 0);
  for (int j = 0; j < image.info.ImageLength; ++j)
    for (int i = 0; i < image.info.ImageWidth; ++i)
      for (int c = 0; c < 3; ++c) ASSERT_EQ(image.At(0, j, 3 * i + c), Expected(c, i, j)) << i << "," << j << "," << c;
}

// Pixel i sits in byte i/8 at bit 7-i%8. For example, pixel 10 is bit 5 (mask 0x20) of byte 1.
TEST_F(Modes, LineArtPacksThresholdedBitsMostSignificantFirst) {
  OpenForScan(MODE_LINEART);
  const ScannedImage image = Transfer();
  ASSERT_EQ(image.lastRc, TWRC_XFERDONE) << image.lastCc;
  EXPECT_EQ(image.info.PixelType, TWPT_BW);
  EXPECT_EQ(image.info.BitsPerPixel, 1);
  // The row size rounds up to whole bytes: 50 pixels need (50+7)/8 = 7 bytes.
  ASSERT_EQ(image.rowBytes, (image.info.ImageWidth + 7) / 8);
  for (int j = 0; j < image.info.ImageLength; ++j) {
    for (int i = 0; i < image.info.ImageWidth; ++i) {
      const int bit = (image.At(0, j, i / 8) >> (7 - i % 8)) & 1;
      // The device's line is whole bytes; the bits past its pixels are 0.
      if (i >= WindowPixels()) {
        ASSERT_EQ(bit, 0) << i;
        continue;
      }
      // A bit is 1 when the grey sample is at or above the window block's threshold.
      ASSERT_EQ(bit, Grey(*this, i, j) >= g_scanner.windowBlock.threshold ? 1 : 0) << i << "," << j;
    }
  }
}

// The job is set up by hand rather than with OpenForScan, because the invert flag has to be on the
// job before Enable builds the window.
TEST_F(Modes, LineArtInvertFlagInvertsTheBits) {
  ASSERT_EQ(Open(), TWRC_SUCCESS);
  ScanJob* job = g_settings.currentJob;
  job->scanMode = MODE_LINEART;
  job->frame = RECT{1200, 1200, 1800, 1500};
  job->dpiCode = RES_DPI_100;
  job->invert = 1;
  ASSERT_EQ(Enable(), TWRC_SUCCESS);
  const ScannedImage image = Transfer();
  ASSERT_EQ(image.lastRc, TWRC_XFERDONE) << image.lastCc;
  for (int j = 0; j < image.info.ImageLength; ++j) {
    for (int i = 0; i < WindowPixels(); ++i) {
      const int bit = (image.At(0, j, i / 8) >> (7 - i % 8)) & 1;
      // The device's brightness for an inverted line art is negated; the
      // threshold decides the device bit and the host inverts it.
      ASSERT_EQ(bit, Grey(*this, i, j) >= g_scanner.windowBlock.threshold ? 0 : 1) << i << "," << j;
    }
  }
}

// The inversion that reaches the line art is the job's effective one: the
// application class that asks for inverted line art gets the opposite of
// the flag, and the class that reads its own page inverts again.
TEST_F(Modes, LineArtFollowsTheEffectiveInversionOfTheApplicationsClass) {
  // Each case gives the product name put into the application identity, the job's invert flag, and
  // whether the delivered bits come out opposite to the threshold result.
  struct Case {
    const char* product;
    int invert;
    bool inverted;
  } cases[] = {
      {"TestApp", 0, false},           {"TestApp", 1, true},  {"Caere Application", 0, true},
      {"Caere Application", 1, false}, {"OmniPage", 0, true},
  };
  // Each case opens with its own application identity and closes again at the end, so the next
  // case starts from a closed source.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.product << " invert " << c.invert);
    app_ = AppIdentity(1, c.product);
    ASSERT_EQ(Open(), TWRC_SUCCESS);
    ScanJob* job = g_settings.currentJob;
    job->scanMode = MODE_LINEART;
    job->frame = RECT{1200, 1200, 1800, 1500};
    job->dpiCode = RES_DPI_100;
    job->invert = c.invert;
    ASSERT_EQ(Enable(), TWRC_SUCCESS);
    const ScannedImage image = Transfer();
    ASSERT_EQ(image.lastRc, TWRC_XFERDONE) << image.lastCc;
    for (int j = 0; j < image.info.ImageLength; ++j) {
      for (int i = 0; i < WindowPixels(); ++i) {
        const int bit = (image.At(0, j, i / 8) >> (7 - i % 8)) & 1;
        const int on = Grey(*this, i, j) >= g_scanner.windowBlock.threshold ? 1 : 0;
        // Tracing the table: the first name with invert 1 gives inverted bits, the second name
        // with invert 0 also gives inverted bits, and the second name with invert 1 gives plain
        // ones.
        ASSERT_EQ(bit, c.inverted ? 1 - on : on) << i << "," << j;
      }
    }
    ASSERT_EQ(Disable(), TWRC_SUCCESS);
    ASSERT_EQ(Close(), TWRC_SUCCESS);
  }
}

// Two pixels go in each byte, the left one in the high nibble: samples 0xA7 and 0x3C pack to 0xA3.
// A 50-pixel row is 25 bytes.
TEST_F(Modes, SixteenGreysPackTwoPixelsAByte) {
  OpenForScan(MODE_16GRAY);
  const ScannedImage image = Transfer();
  ASSERT_EQ(image.lastRc, TWRC_XFERDONE) << image.lastCc;
  EXPECT_EQ(image.info.PixelType, TWPT_GRAY);
  EXPECT_EQ(image.info.BitsPerPixel, 4);
  ASSERT_EQ(image.rowBytes, image.info.ImageWidth / 2);
  for (int j = 0; j < image.info.ImageLength; ++j)
    for (int i = 0; i + 1 < image.info.ImageWidth; i += 2)
      ASSERT_EQ(image.At(0, j, i / 2), (Expected(-1, i, j) & 0xF0) | (Expected(-1, i + 1, j) >> 4)) << i << "," << j;
}

// Two pixels fill three bytes as R0G0, B0R1 and G1B1, each sample reduced to its high nibble.
TEST_F(Modes, TwelveBitColourPacksHighNibbles) {
  OpenForScan(MODE_12BIT_COLOR);
  const ScannedImage image = Transfer();
  ASSERT_EQ(image.lastRc, TWRC_XFERDONE) << image.lastCc;
  EXPECT_EQ(image.info.PixelType, TWPT_RGB);
  EXPECT_EQ(image.info.BitsPerPixel, 12);
  EXPECT_EQ(image.info.BitsPerSample[0], 4);
  for (int j = 0; j < image.info.ImageLength; ++j) {
    for (int i = 0; i + 1 < image.info.ImageWidth; i += 2) {
      // The byte offset of a pixel pair: pixels 4 and 5 start at byte 4/2*3 = 6.
      const int at = i / 2 * 3;
      SCOPED_TRACE(testing::Message() << i << "," << j);
      ASSERT_EQ(image.At(0, j, at), (Expected(0, i, j) & 0xF0) | (Expected(1, i, j) >> 4));
      ASSERT_EQ(image.At(0, j, at + 1), (Expected(2, i, j) & 0xF0) | (Expected(0, i + 1, j) >> 4));
      ASSERT_EQ(image.At(0, j, at + 2), (Expected(1, i + 1, j) & 0xF0) | (Expected(2, i + 1, j) >> 4));
    }
  }
}

TEST_F(Modes, PaletteIndicesFollowTheImageThroughThePaletteOfDatPalette8) {
  OpenForScan(MODE_256COLOR);
  TW_PALETTE8 palette{};
  // The palette is read in the enabled state, before the transfer, and is checked entry by entry
  // against g_transferPalette.
  ASSERT_EQ(Call(DG_IMAGE, DAT_PALETTE8, MSG_GET, &palette), TWRC_SUCCESS);
  EXPECT_EQ(palette.NumColors, 256);
  EXPECT_EQ(palette.PaletteType, TWPA_RGB);
  EXPECT_EQ(palette.Colors[0xFF].Channel1, 255);
  EXPECT_EQ(palette.Colors[0x1C].Channel2, 255);
  EXPECT_EQ(palette.Colors[0x02].Channel3, 170);
  // The palette the source built at open.
  for (int i = 0; i < 256; ++i) {
    ASSERT_EQ(palette.Colors[i].Channel1, g_transferPalette[i].rgbRed) << i;
    ASSERT_EQ(palette.Colors[i].Channel2, g_transferPalette[i].rgbGreen) << i;
    ASSERT_EQ(palette.Colors[i].Channel3, g_transferPalette[i].rgbBlue) << i;
  }
  const ScannedImage image = Transfer();
  ASSERT_EQ(image.lastRc, TWRC_XFERDONE) << image.lastCc;
  EXPECT_EQ(image.info.PixelType, TWPT_PALETTE);
  EXPECT_EQ(image.info.BitsPerPixel, 8);
  // Error diffusion: single pixels may be off by a palette step, the image
  // as a whole keeps its colour.
  long sum[3] = {0, 0, 0};
  // The pixel count, used to turn the summed signed error into a mean per channel.
  const int n = image.info.ImageWidth * image.info.ImageLength;
  for (int j = 0; j < image.info.ImageLength; ++j) {
    for (int i = 0; i < image.info.ImageWidth; ++i) {
      const TW_ELEMENT8& e = palette.Colors[image.At(0, j, i)];
      const int got[3] = {e.Channel1, e.Channel2, e.Channel3};
      for (int c = 0; c < 3; ++c) {
        // Each pixel may differ by up to 100 per channel, because error diffusion moves single
        // pixels to neighbouring palette levels.
        ASSERT_LE(abs(got[c] - Expected(c, i, j)), 100) << i << "," << j << "," << c;
        sum[c] += got[c] - Expected(c, i, j);
      }
    }
  }
  // The signed error summed over the image, divided by the pixel count with integer division, must
  // stay within 4 for each channel.
  for (int c = 0; c < 3; ++c) EXPECT_LE(labs(sum[c]) / n, 4) << c;
}

// Inks are 255 minus each expected RGB sample, and black is their minimum, taken out of all three.
// For example, RGB 200,100,50 gives 55,155,205, black 55, and bytes 0,100,150,55.
TEST_F(Modes, CmykTurnsEachPixelsInksFromItsColour) {
  OpenForScan(MODE_CMYK);
  const ScannedImage image = Transfer();
  ASSERT_EQ(image.lastRc, TWRC_XFERDONE) << image.lastCc;
  EXPECT_EQ(image.info.PixelType, TWPT_CMYK);
  EXPECT_EQ(image.info.SamplesPerPixel, 4);
  EXPECT_EQ(image.info.BitsPerPixel, 32);
  // The row size comes from the first tile: 4 bytes per pixel with no padding, 200 bytes for 50
  // pixels.
  const TW_UINT32 bytesPerRow = image.tiles.front().BytesPerRow;
  ASSERT_EQ(bytesPerRow, static_cast<TW_UINT32>(4 * image.info.ImageWidth));
  for (int j = 0; j < image.info.ImageLength; ++j) {
    for (int i = 0; i < image.info.ImageWidth; ++i) {
      const int c = 255 - Expected(0, i, j), m = 255 - Expected(1, i, j), y = 255 - Expected(2, i, j);
      const int k = std::min(c, std::min(m, y));
      SCOPED_TRACE(testing::Message() << i << "," << j);
      ASSERT_EQ(image.At(0, j, 4 * i), c - k);
      ASSERT_EQ(image.At(0, j, 4 * i + 1), m - k);
      ASSERT_EQ(image.At(0, j, 4 * i + 2), y - k);
      ASSERT_EQ(image.At(0, j, 4 * i + 3), k);
    }
  }
}

// With automatic adjustment the inks come from the adjusted colours: a
// CMYK scan is the conversion of the RGB scan of the same job.
TEST_F(Modes, CmykWithAutomaticAdjustmentConvertsTheAdjustedColours) {
  // The RGB scan runs first and the CMYK scan second. Each uses the same job settings with
  // autoAdjust on, in its own open, enable, disable and close cycle.
  ScannedImage scans[2];
  const int modes[2] = {MODE_RGB, MODE_CMYK};
  // This counts RGB samples that differ from Expected, which knows nothing of the adjustment.
  int adjusted = 0;  // RGB samples the adjustment changed
  for (int k = 0; k < 2; ++k) {
    ASSERT_EQ(Open(), TWRC_SUCCESS);
    ScanJob* job = g_settings.currentJob;
    job->scanMode = modes[k];
    job->frame = RECT{1200, 1200, 1800, 1500};
    job->dpiCode = RES_DPI_100;
    job->autoAdjust = 1;
    ASSERT_EQ(Enable(), TWRC_SUCCESS);
    scans[k] = Transfer();
    ASSERT_EQ(scans[k].lastRc, TWRC_XFERDONE) << scans[k].lastCc;
    // The whole image comes in one tile; 50x25 pixels at 3 or 4 bytes fit in the 65536-byte
    // buffer.
    ASSERT_EQ(scans[k].tiles.size(), 1u);
    // The k == 0 term limits the count to the RGB pass.
    for (int j = 0; k == 0 && j < scans[k].info.ImageLength; ++j)
      for (int i = 0; i < scans[k].info.ImageWidth; ++i)
        for (int c = 0; c < 3; ++c) adjusted += scans[k].At(0, j, 3 * i + c) != Expected(c, i, j);
    ASSERT_EQ(Disable(), TWRC_SUCCESS);
    ASSERT_EQ(Close(), TWRC_SUCCESS);
  }
  const ScannedImage& rgb = scans[0];
  const ScannedImage& cmyk = scans[1];
  ASSERT_EQ(cmyk.info.PixelType, TWPT_CMYK);
  ASSERT_EQ(cmyk.info.ImageWidth, rgb.info.ImageWidth);
  ASSERT_EQ(cmyk.info.ImageLength, rgb.info.ImageLength);
  for (int j = 0; j < rgb.info.ImageLength; ++j) {
    for (int i = 0; i < rgb.info.ImageWidth; ++i) {
      // This is the same conversion as the plain CMYK test, but fed from the adjusted RGB bytes
      // instead of Expected.
      const int c = 255 - rgb.At(0, j, 3 * i), m = 255 - rgb.At(0, j, 3 * i + 1), y = 255 - rgb.At(0, j, 3 * i + 2);
      const int k = std::min(c, std::min(m, y));
      SCOPED_TRACE(testing::Message() << i << "," << j);
      ASSERT_EQ(cmyk.At(0, j, 4 * i), c - k);
      ASSERT_EQ(cmyk.At(0, j, 4 * i + 1), m - k);
      ASSERT_EQ(cmyk.At(0, j, 4 * i + 2), y - k);
      ASSERT_EQ(cmyk.At(0, j, 4 * i + 3), k);
    }
  }
  // The adjustment did change the colours, or the comparison shows nothing.
  EXPECT_GT(adjusted, 0);
}

// The grey (-1) sample the simulator produces at the window's origin and resolutions, then passed
// through the window block's two level values. The fixture argument is unused.
int Grey(const ScanTest&, int i, int j) {
  const ScanWindowBlock& w = g_scanner.windowBlock;
  const uint8_t v =
      simscanner::ExpectedSample(w.left, w.top, w.xResolution, w.yResolution, Dev_OpticalResolution(), 0, -1, i, j);
  return simscanner::ApplyLevels(v, w.levels[0], w.levels[1]);
}

}  // namespace
