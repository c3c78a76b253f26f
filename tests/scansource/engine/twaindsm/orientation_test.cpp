// The orientation a job keeps in the working settings, as an application
// meets it through the stand-in manager: every transfer (memory, native,
// file) turns the image by the orientation in force, which is none for line
// art, for the application class that takes its images unturned and for
// deep samples kept for the application; the image information says the
// size of what arrives.
#include "manager_fixture.h"

using namespace twaindsm_test;

namespace {

class OrientationTest : public ManagerTest {
 protected:
  // The working settings: one colour job at 75 dpi with this orientation
  // code and high bit depth.
  void SaveJob(int rotation, int deep = 0) {
    std::ofstream ini(MapPath("C:\\WINDOWS\\kvds32.ini"), std::ios::binary);
    ini << "[Zentro]\r\nSettingVer=300\r\n[user]\r\nUScMd1=2081\r\nURes11=2143\r\nURotFlip1=" << rotation
        << "\r\nUMBit1=" << deep << "\r\n";
  }
  // One image by each transfer of an enable without the window; every kind
  // must bring the same image, which is returned with its information.
  Image EveryTransfer(TW_IMAGEINFO* info) {
    Enable();
    *info = Info();
    const Image memory = Memory();
    EndAndDisable();
    Enable();
    EXPECT_EQ(Native(), memory) << "native";
    EndAndDisable();
    const std::string out = RootDir() + "/page.bmp";
    Enable();
    EXPECT_EQ(File(out), memory) << "file";
    EndAndDisable();
    return memory;
  }
  // A scan of the saved job with `pixelType` set (or none, -1).
  Image Scan(const char* product, int rotation, int pixelType, TW_IMAGEINFO* info, int deep = 0) {
    SaveJob(rotation, deep);
    strcpy(app_.ProductName, product);
    Open();
    if (pixelType >= 0) {
      EXPECT_EQ(SetOne(ICAP_PIXELTYPE, TWTY_UINT16, static_cast<TW_UINT32>(pixelType)), TWRC_SUCCESS) << Cc();
    }
    const Image image = EveryTransfer(info);
    Close();
    return image;
  }
};

// The image turned clockwise: the source's bottom row becomes the first
// column.
Image TurnedClockwise(const Image& in) {
  Image out{in.height, in.width, in.bits, {}};
  const int px = in.bits / 8;
  out.rows.assign(static_cast<size_t>(out.RowBytes()) * out.height, 0);
  for (int r = 0; r < in.height; ++r)
    for (int c = 0; c < in.width; ++c)
      memcpy(&out.rows[static_cast<size_t>(c) * out.RowBytes() + static_cast<size_t>(in.height - 1 - r) * px],
             &in.rows[static_cast<size_t>(r) * in.RowBytes() + static_cast<size_t>(c) * px], px);
  return out;
}

// A colour job saved with a quarter turn, scanned by an application that
// asks for black and white: line art is never turned, so the image is the
// one the same job gives unturned, 80 x 37 for one inch by half an inch.
TEST_F(OrientationTest, LineArtOfATurnedJobArrivesUnturned) {
  TW_IMAGEINFO plain{}, turned{};
  const Image expected = Scan("ManagerTest", 0, TWPT_BW, &plain);
  const Image image = Scan("ManagerTest", 1, TWPT_BW, &turned);
  EXPECT_EQ(turned.PixelType, TWPT_BW);
  EXPECT_EQ(turned.ImageWidth, 80);
  EXPECT_EQ(turned.ImageLength, 37);
  EXPECT_EQ(image, expected);
}

// The same quarter turn does turn a grey image for an ordinary application,
// and does not for the class of application that takes its images as
// scanned.
TEST_F(OrientationTest, AGreyImageIsTurnedExceptForTheClassThatTakesItAsScanned) {
  TW_IMAGEINFO plain{}, turned{}, asScanned{};
  const Image unturned = Scan("ManagerTest", 0, TWPT_GRAY, &plain);
  ASSERT_EQ(plain.ImageWidth, 75);
  ASSERT_EQ(plain.ImageLength, 37);
  const Image image = Scan("ManagerTest", 1, TWPT_GRAY, &turned);
  EXPECT_EQ(turned.ImageWidth, 37);
  EXPECT_EQ(turned.ImageLength, 75);
  EXPECT_EQ(image, TurnedClockwise(unturned));
  const Image xscan = Scan("Xscan Module", 1, TWPT_GRAY, &asScanned);
  EXPECT_EQ(asScanned.ImageWidth, 75);
  EXPECT_EQ(asScanned.ImageLength, 37);
  EXPECT_EQ(xscan, unturned);
}

// Deep colour samples kept for the first class of application (48 bits a
// pixel) are not turned: the orientation in force is none.
TEST_F(OrientationTest, DeepSamplesKeptForTheApplicationArriveUnturned) {
  ASSERT_TRUE(SimScanner_Set("input_bits", "12"));
  strcpy(app_.ProductName, "Photoshop");
  // The record is packed: its fields are copied out before they are compared.
  int bits[2] = {}, widths[2] = {}, lengths[2] = {};
  Image images[2];
  for (int rotation = 0; rotation < 2; ++rotation) {
    SaveJob(rotation, 1);
    Open();
    Enable();
    const TW_IMAGEINFO info = Info();
    bits[rotation] = info.BitsPerPixel;
    widths[rotation] = info.ImageWidth;
    lengths[rotation] = info.ImageLength;
    images[rotation] = Memory();
    EndAndDisable();
    Close();
  }
  ASSERT_EQ(bits[0], 48);
  EXPECT_EQ(bits[1], 48);
  EXPECT_EQ(widths[1], widths[0]);
  EXPECT_EQ(lengths[1], lengths[0]);
  EXPECT_EQ(images[1], images[0]);
}

}  // namespace
