// The classic 3-D look, icons and cursors, and bitmaps and icons from the
// program's resources.
#include <cstring>

#include "gdi_test_util.h"

using gditest::SurfaceDc;

namespace {

// ---- a resource blob of this program: bitmap 1, icon group 2 (icon 3) ----
std::vector<unsigned char> g_blob;
// Values are written little-endian, low byte first.
void Put16(unsigned v) { g_blob.push_back((unsigned char)v), g_blob.push_back((unsigned char)(v >> 8)); }
void Put32(unsigned v) { Put16(v & 0xFFFF), Put16(v >> 16); }
// Pads the blob with zeros to a multiple of 4 bytes.
void Align() {
  while (g_blob.size() % 4) g_blob.push_back(0);
}
// Writes one resource entry. It puts the data length, then a header length patched in afterwards,
// then type and name each after a 0xFFFF word and four more fields, then the data. The header and
// the data are each padded to 4 bytes.
void Entry(unsigned type, unsigned name, const std::vector<unsigned char>& data) {
  size_t start = g_blob.size();
  Put32((unsigned)data.size());
  Put32(0);
  Put16(0xFFFF), Put16(type), Put16(0xFFFF), Put16(name);
  Align();
  Put32(0), Put16(0x1030), Put16(0x0409), Put32(0), Put32(0);
  // Only the low byte of the header length is patched, so a header must stay under 256 bytes.
  g_blob[start + 4] = (unsigned char)(g_blob.size() - start);
  g_blob.insert(g_blob.end(), data.begin(), data.end());
  Align();
}
std::vector<unsigned char> Header(int w, int h, int bpp, int colors) {
  // A bottom-up BI_RGB header with the given size, depth and colour-table count.
  BITMAPINFOHEADER bh{sizeof bh, w, h, 1, (WORD)bpp, BI_RGB, 0, 0, 0, (DWORD)colors, 0};
  std::vector<unsigned char> v((unsigned char*)&bh, (unsigned char*)&bh + sizeof bh);
  return v;
}
// constructor(101) runs Register before main, so the blob is registered before any test loads from
// it.
void __attribute__((constructor(101))) Register() {
  // The first entry carries no data.
  Entry(0, 0, {});
  // Bitmap 1: 2 x 1, 24-bit: red, blue.
  auto bm = Header(2, 1, 24, 0);
  // Pixels are stored blue, green, red: (0,0,255) is red and (255,0,0) is blue. The last two bytes
  // pad the row to 8 bytes.
  for (unsigned char b : {0, 0, 255, 255, 0, 0, 0, 0}) bm.push_back(b);
  Entry(2, 1, bm);
  // Icon 3: 2 x 2, 24-bit colour over a 1-bit AND mask; the right column transparent.
  auto ic = Header(2, 4, 24, 0);
  for (int row = 0; row < 2; ++row)
    for (unsigned char b : {0, 255, 0, 0, 255, 0, 0, 0}) ic.push_back(b);  // green, green (XOR: black on the right)
  for (unsigned char b : {0x40, 0, 0, 0, 0x40, 0, 0, 0}) ic.push_back(b);  // AND: 0 1
  // Zeroing bytes 3..5 of each 8-byte row makes that row's right pixel black; under mask bit 1 it
  // then leaves the destination unchanged.
  ic[sizeof(BITMAPINFOHEADER) + 3] = 0, ic[sizeof(BITMAPINFOHEADER) + 4] = 0, ic[sizeof(BITMAPINFOHEADER) + 5] = 0;
  ic[sizeof(BITMAPINFOHEADER) + 8 + 3] = 0, ic[sizeof(BITMAPINFOHEADER) + 8 + 4] = 0,
                                    ic[sizeof(BITMAPINFOHEADER) + 8 + 5] = 0;
  Entry(3, 3, ic);
  std::vector<unsigned char> dir{0, 0, 1, 0, 1, 0, 2, 2, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 3, 0};
  unsigned size = (unsigned)ic.size();
  // The four bytes at offset 14 of the group's raw directory take the icon's length, so they track
  // any change to ic.
  std::memcpy(&dir[14], &size, 4);
  Entry(14, 2, dir);
  WhModule_RegisterResources((const void*)&Register, g_blob.data(), g_blob.size());
}

class UiDrawTest : public WinhostTest {};

TEST_F(UiDrawTest, RaisedAndSunkenEdges) {
  SurfaceDc s(6, 6);
  RECT r{0, 0, 6, 6};
  // The raised edge paints two one-pixel rings and BF_MIDDLE fills the inside. BF_ADJUST shrinks r
  // by both rings, from 0..6 to 2..4.
  EXPECT_TRUE(DrawEdge(s.dc, &r, EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_ADJUST));
  EXPECT_EQ(2, r.left);
  EXPECT_EQ(4, r.right);
  // ToColor turns a surface pixel into a COLORREF to compare with GetSysColor. The outer ring is
  // light at top-left and dark shadow at bottom-right; the inner ring uses highlight and shadow.
  EXPECT_EQ(GetSysColor(COLOR_3DLIGHT), wh::gdi::ToColor(s.At(0, 0)));
  EXPECT_EQ(GetSysColor(COLOR_3DDKSHADOW), wh::gdi::ToColor(s.At(5, 5)));
  EXPECT_EQ(GetSysColor(COLOR_BTNHIGHLIGHT), wh::gdi::ToColor(s.At(1, 1)));
  EXPECT_EQ(GetSysColor(COLOR_BTNSHADOW), wh::gdi::ToColor(s.At(4, 4)));
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), wh::gdi::ToColor(s.At(2, 2)));
  SurfaceDc k(4, 4);
  RECT q{0, 0, 4, 4};
  DrawEdge(k.dc, &q, EDGE_SUNKEN, BF_RECT);
  // Sunken swaps the sides: shadow outside at top-left, dark shadow inside it, highlight outside
  // at bottom-right.
  EXPECT_EQ(GetSysColor(COLOR_BTNSHADOW), wh::gdi::ToColor(k.At(0, 0)));
  EXPECT_EQ(GetSysColor(COLOR_3DDKSHADOW), wh::gdi::ToColor(k.At(1, 1)));
  EXPECT_EQ(GetSysColor(COLOR_BTNHIGHLIGHT), wh::gdi::ToColor(k.At(3, 3)));
  EXPECT_EQ(0, q.left);  // no BF_ADJUST
}

TEST_F(UiDrawTest, FrameControls) {
  SurfaceDc push(20, 10), on(16, 16), off(16, 16);
  RECT r{0, 0, 20, 10};
  EXPECT_TRUE(DrawFrameControl(push.dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH));
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), wh::gdi::ToColor(push.At(10, 5)));
  RECT c{0, 0, 16, 16};
  DrawFrameControl(on.dc, &c, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED);
  DrawFrameControl(off.dc, &c, DFC_BUTTON, DFCS_BUTTONCHECK);
  // The checked box must draw a mark that the unchecked one lacks.
  EXPECT_NE(on.surface->pixels, off.surface->pixels);
  SurfaceDc arrow(16, 16);
  EXPECT_TRUE(DrawFrameControl(arrow.dc, &c, DFC_SCROLL, DFCS_SCROLLDOWN));
  EXPECT_EQ(GetSysColor(COLOR_BTNTEXT), wh::gdi::ToColor(arrow.At(8, 7)));
  // 99 is not a DFC_ type, so the call fails.
  EXPECT_FALSE(DrawFrameControl(arrow.dc, &c, 99, 0));
}

TEST_F(UiDrawTest, IconsFromBitmapsKeepTheirTransparentPart) {
  // 2 x 1: left opaque red, right transparent.
  BYTE maskBits[2] = {0x40, 0};  // 0 1
  HBITMAP mask = CreateBitmap(2, 1, 1, 1, maskBits);
  SurfaceDc screen(2, 1);
  HBITMAP color = CreateCompatibleBitmap(screen.dc, 2, 1);
  HDC mem = CreateCompatibleDC(screen.dc);
  SelectObject(mem, color);
  SetPixel(mem, 0, 0, RGB(255, 0, 0));
  SetPixel(mem, 1, 0, RGB(0, 0, 0));
  DeleteDC(mem);
  ICONINFO ii{TRUE, 0, 0, mask, color};
  HICON icon = CreateIconIndirect(&ii);
  ASSERT_NE(nullptr, icon);
  DeleteObject(mask);
  DeleteObject(color);  // the icon keeps copies
  SurfaceDc s(4, 2);
  s.surface->Set(2, 1, 0x123456);
  EXPECT_TRUE(DrawIcon(s.dc, 1, 1, icon));
  EXPECT_EQ(0xFF0000u, s.At(1, 1));
  // Mask 1 over a black colour pixel leaves what was there, so 0x123456 survives.
  EXPECT_EQ(0x123456u, s.At(2, 1));
  ICONINFO back{};
  // GetIconInfo hands back new bitmaps, which the caller deletes.
  ASSERT_TRUE(GetIconInfo(icon, &back));
  BITMAP bm{};
  GetObjectA(back.hbmColor, sizeof bm, &bm);
  EXPECT_EQ(2, bm.bmWidth);
  DeleteObject(back.hbmMask);
  DeleteObject(back.hbmColor);
  EXPECT_TRUE(DestroyIcon(icon));
  EXPECT_FALSE(DestroyIcon(icon));
}

TEST_F(UiDrawTest, SystemIconsAndCursors) {
  HICON app = LoadIconA(nullptr, IDI_APPLICATION);
  ASSERT_NE(nullptr, app);
  // A system icon loads as the same shared handle each time.
  EXPECT_EQ(app, LoadIconA(nullptr, IDI_APPLICATION));
  EXPECT_NE(nullptr, LoadIconA(nullptr, IDI_EXCLAMATION));
  HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
  ASSERT_NE(nullptr, arrow);
  EXPECT_TRUE(DestroyCursor(arrow));
  // Destroying a shared cursor returns TRUE, but its handle stays in use.
  EXPECT_EQ(arrow, LoadCursorA(nullptr, IDC_ARROW));  // shared: still there
  ICONINFO ii{};
  ASSERT_TRUE(GetIconInfo(LoadCursorA(nullptr, IDC_CROSS), &ii));
  EXPECT_FALSE(ii.fIcon);
  EXPECT_EQ(16u, ii.xHotspot);
  DeleteObject(ii.hbmMask);
  DeleteObject(ii.hbmColor);
  SurfaceDc s(40, 40);
  DrawIcon(s.dc, 4, 4, app);
  EXPECT_EQ(0xFFFFFFu, s.At(0, 0));
  EXPECT_EQ(0x000080u, s.At(10, 9));  // the title bar
  // 5 names no system icon, so nothing loads.
  EXPECT_EQ(nullptr, LoadIconA(nullptr, MAKEINTRESOURCEA(5)));
}

TEST_F(UiDrawTest, ResourcesOfTheProgram) {
  // The null module is this program, whose resources Register supplied.
  HINSTANCE self = GetModuleHandleA(nullptr);
  HBITMAP bm = LoadBitmapA(self, MAKEINTRESOURCEA(1));
  ASSERT_NE(nullptr, bm);
  BITMAP info{};
  GetObjectA(bm, sizeof info, &info);
  EXPECT_EQ(2, info.bmWidth);
  EXPECT_EQ(1, info.bmHeight);
  SurfaceDc s(2, 1);
  HDC mem = CreateCompatibleDC(s.dc);
  HGDIOBJ old = SelectObject(mem, bm);
  EXPECT_EQ(RGB(255, 0, 0), GetPixel(mem, 0, 0));
  EXPECT_EQ(RGB(0, 0, 255), GetPixel(mem, 1, 0));
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(bm);
  EXPECT_EQ(nullptr, LoadBitmapA(self, MAKEINTRESOURCEA(77)));
  // Icon group 2 leads to icon 3 of the blob.
  HICON icon = LoadIconA(self, MAKEINTRESOURCEA(2));
  ASSERT_NE(nullptr, icon);
  SurfaceDc d(2, 2);
  d.surface->Set(1, 0, 0x0000FF);
  // Zero sizes draw the icon at its own 2 × 2 size.
  DrawIconEx(d.dc, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL);
  EXPECT_EQ(0x00FF00u, d.At(0, 0));
  EXPECT_EQ(0x0000FFu, d.At(1, 0));  // transparent
  HANDLE image = LoadImageA(self, MAKEINTRESOURCEA(1), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
  ASSERT_NE(nullptr, image);
  DIBSECTION ds{};
  // LR_CREATEDIBSECTION gives a DIB section, so GetObjectA fills a whole DIBSECTION, with pixel
  // memory behind bmBits.
  EXPECT_EQ((int)sizeof ds, GetObjectA(image, sizeof ds, &ds));
  EXPECT_NE(nullptr, ds.dsBm.bmBits);
  DeleteObject(image);
}

}  // namespace
