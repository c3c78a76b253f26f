// The preview in a person's session: Preview shows the prescan through the
// tone tables, the frame tool draws the scan frame, the zoom and hand tools
// move the view, the paper sizes and the pickers change the job, and Scan
// delivers what the frame holds.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cfg/uivalue_state.h"
#include "command_ids.h"
#include "dev_blocks.h"
#include "joblist.h"
#include "pvw_coords.h"
#include "session_fixture.h"
#include "tone_sets.h"
#include "ui_procs.h"
#include "ui_preview.h"
#include "ui_rulers.h"
#include "uivalue.h"
#include "value_ids.h"
#include "text_ids.h"
#include "img/tone_state.h"
#include "window_seam.h"

namespace {

class PreviewTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    preview_ = g_uiHandles.preview;
    ASSERT_NE(preview_, nullptr);
    ASSERT_TRUE(IsWindowVisible(preview_));
  }

  void PressPreview() {
    WhInput_Wait(1000);
    WhInput_ClickWindow(g_uiHandles.buttons[kButtonPrescan].wnd, 10, 10);
    Pump();
    ASSERT_NE(g_previewDib, nullptr);
    UpdateWindow(preview_);
  }

  // Clicks the tool's button; the tools without a button of their own on
  // this layout are chosen as their buttons on the panels report them.
  void Tool(int kind) {
    HWND tool = g_uiHandles.tools[kind].wnd;
    RECT r{};
    if (tool) GetClientRect(tool, &r);
    if (tool && IsWindowVisible(tool) && r.right > 0) {
      WhInput_Wait(1000);
      WhInput_ClickWindow(tool, 5, 5);
      Pump();
    } else {
      UI_DoAction(kActTool, kind, tool);
    }
    ASSERT_EQ(g_settings.toolMode, kind);
  }

  void Drag(POINT a, POINT b, bool shift = false) {
    WhInput_Wait(1000);
    if (shift) WhInput_KeyDown(VK_SHIFT);
    WhInput_DragWindow(preview_, a.x, a.y, b.x, b.y);
    if (shift) WhInput_KeyUp(VK_SHIFT);
    Pump();
  }

  void Click(POINT p, bool shift = false) {
    WhInput_Wait(1000);
    if (shift) WhInput_KeyDown(VK_SHIFT);
    WhInput_ClickWindow(preview_, p.x, p.y);
    if (shift) WhInput_KeyUp(VK_SHIFT);
    Pump();
  }

  // The magnifier's middle cell on the main window's surface, as the
  // screen shows it.
  COLORREF MiddleCell() const {
    POINT c{26, 16};
    MapWindowPoints(g_uiHandles.magnifier, main_, &c, 1);
    return WhWindow_GetPixel(main_, c.x, c.y);
  }

  static RECT FrameInClient() { return Pvw_FrameToClient(g_settings.currentJob->frame); }

  // The prescan image's pixel (x, y) as 0x00RRGGBB (a grey image gives the
  // same level thrice).
  static uint32_t ImagePixel(int x, int y) {
    const DWORD s = Pvw_SampleDibPixel(x, y, g_previewDib, 2085);
    return s & 0x00FFFFFF;
  }

  static int Table(int set, int channel, int v) {
    const auto* t = static_cast<const uint16_t*>(GlobalLock(g_toneSets[set].table[channel]));
    const int out = std::min<int>(t[std::clamp(v, 0, 255)], 255);
    GlobalUnlock(g_toneSets[set].table[channel]);
    return out;
  }

  // The colour the preview shows for an image pixel in a colour mode.
  static COLORREF Mapped(uint32_t p) {
    const int R = (p >> 16) & 0xFF, G = (p >> 8) & 0xFF, B = p & 0xFF;
    return RGB(Table(kToneMonitorGamma, 1, Table(kToneComposite, 1, R)),
               Table(kToneMonitorGamma, 2, Table(kToneComposite, 2, G)),
               Table(kToneMonitorGamma, 3, Table(kToneComposite, 3, B)));
  }

  static std::string Text(HWND wnd) {
    char text[64] = "";
    GetWindowTextA(wnd, text, sizeof text);
    return text;
  }

  // Whether the magnifier, in front of the preview, covers the preview's
  // client point.
  bool UnderMagnifier(int x, int y) const {
    HWND magnifier = g_uiHandles.magnifier;
    if (!magnifier || !IsWindowVisible(magnifier)) return false;
    RECT r{};
    GetWindowRect(magnifier, &r);
    MapWindowPoints(nullptr, preview_, reinterpret_cast<POINT*>(&r), 2);
    return PtInRect(&r, POINT{x, y});
  }

  HWND preview_ = nullptr;
};

// The preview paints the prescan, every pixel the image pixel under it mapped
// through the composite and the monitor-gamma tables (at a step boundary the
// neighbour's, as whole-pixel scaling rounds there).
TEST_F(PreviewTest, PreviewShowsThePrescanThroughTheCompositeAndMonitorTables) {
  UI_OnCommand(MODE_RGB);
  PressPreview();
  ASSERT_EQ(g_settings.currentJob->scanMode, MODE_RGB);
  InvalidateRect(preview_, nullptr, FALSE);
  UpdateWindow(preview_);
  RECT client{};
  GetClientRect(preview_, &client);
  int checked = 0, mismatches = 0;
  const RECT area = Pvw_FrameToClient(g_settings.prescanArea);
  for (int y = std::max<LONG>(area.top, 0) + 2; y < std::min(area.bottom, client.bottom) - 2; y += 9)
    for (int x = std::max<LONG>(area.left, 0) + 2; x < std::min(area.right, client.right) - 2; x += 7) {
      if (UnderMagnifier(x, y)) continue;
      POINT p{x, y};
      Pvw_ClientToDib(&p);
      const COLORREF shown = WhWindow_GetPixel(preview_, x, y);
      bool any = false;
      for (int dy = -1; dy <= 1 && !any; ++dy)
        for (int dx = -1; dx <= 1 && !any; ++dx) any = shown == Mapped(ImagePixel(p.x + dx, p.y + dy));
      ++checked;
      if (!any && mismatches < 5)
        ADD_FAILURE() << x << "," << y << " img " << p.x << "," << p.y << " shown " << std::hex << shown << " want "
                      << Mapped(ImagePixel(p.x, p.y)) << " raw " << ImagePixel(p.x, p.y);
      if (!any) ++mismatches;
    }
  EXPECT_GT(checked, 50);
  EXPECT_EQ(mismatches, 0);
  EXPECT_TRUE(WhWindow_Screenshot(main_, (RootDir() + "/preview.png").c_str()));
}

// With the frame tool a rectangle drawn outside the frame becomes the frame:
// the job's frame is the rectangle in 1/1200 inch, the size readouts follow,
// and the border marches once its timer runs.
TEST_F(PreviewTest, TheFrameToolDrawsTheFrameAndItsBorderMarches) {
  PressPreview();
  Tool(kToolFrame);
  const std::string width = Text(g_uiHandles.texts[5].wnd), height = Text(g_uiHandles.texts[6].wnd);
  const RECT before = FrameInClient();
  const POINT a{before.left + 10, before.bottom + 12}, b{before.left + 70, before.bottom + 52};
  ASSERT_EQ(Pvw_HitTest(preview_, a), 10);
  Drag(a, b);
  POINT ca = a, cb = b;
  Pvw_ClientToScanner(&ca);
  Pvw_ClientToScanner(&cb);
  const RECT f = g_settings.currentJob->frame;
  EXPECT_EQ(f.left, ca.x);
  EXPECT_EQ(f.top, ca.y);
  EXPECT_EQ(f.right, cb.x);
  EXPECT_EQ(f.bottom, cb.y);
  EXPECT_NE(Text(g_uiHandles.texts[5].wnd), width);
  EXPECT_NE(Text(g_uiHandles.texts[6].wnd), height);
  EXPECT_EQ(g_settings.jobCount, 1);

  // The border: yellow and blue runs of four along the top edge.
  WhClock_Advance(600);
  Pump();
  const RECT r = FrameInClient();
  int yellow = 0, blue = 0;
  for (int x = r.left; x < r.left + 16; ++x) {
    const COLORREF c = WhWindow_GetPixel(preview_, x, r.top);
    yellow += c == RGB(255, 255, 0);
    blue += c == RGB(0, 0, 255);
  }
  EXPECT_EQ(yellow, 8);
  EXPECT_EQ(blue, 8);
  std::vector<COLORREF> earlier, later;
  for (int x = r.left; x < r.left + 16; ++x) earlier.push_back(WhWindow_GetPixel(preview_, x, r.top));
  WhClock_Advance(500);
  Pump();
  for (int x = r.left; x < r.left + 16; ++x) later.push_back(WhWindow_GetPixel(preview_, x, r.top));
  for (size_t i = 0; i + 1 < earlier.size(); ++i)
    EXPECT_EQ(later[i + 1], earlier[i]) << "the pattern moved on by one pixel at " << i;
  EXPECT_TRUE(WhWindow_Screenshot(main_, (RootDir() + "/frame.png").c_str()));
}

// A window built again in the same process starts its border where the
// first window started it: the marching pattern of its first step is that of
// the first window's first step, however far the first one marched.
TEST_F(PreviewTest, AReopenedWindowStartsItsBorderAfresh) {
  auto firstStep = [this] {
    std::vector<COLORREF> out;
    WhClock_Advance(600);
    Pump();
    const RECT r = FrameInClient();
    for (int x = r.left; x < r.left + 16; ++x) out.push_back(WhWindow_GetPixel(preview_, x, r.top));
    return out;
  };
  const std::vector<COLORREF> first = firstStep();
  // Three more steps: the phase is no longer that of a fresh border.
  WhClock_Advance(1500);
  Pump();
  ASSERT_EQ(Disable(), TWRC_SUCCESS);
  ASSERT_EQ(Close(), TWRC_SUCCESS);
  ASSERT_EQ(Open(), TWRC_SUCCESS) << Cc();
  ASSERT_EQ(Enable(1), TWRC_SUCCESS) << Cc();
  Pump();
  preview_ = g_uiHandles.preview;
  ASSERT_NE(preview_, nullptr);
  EXPECT_EQ(firstStep(), first);
}

// The magnifier is hidden while there is no prescan to look into. After
// Preview it stands on the screen, above the preview it lies on, through
// repaints, zoom steps and scrolling of the preview, and its middle cell shows
// the prescan pixel under the pointer, mapped as the preview maps it.
TEST_F(PreviewTest, TheMagnifierShowsThePixelUnderThePointerAboveThePreview) {
  HWND magnifier = g_uiHandles.magnifier;
  ASSERT_NE(magnifier, nullptr);
  EXPECT_FALSE(IsWindowVisible(magnifier)) << "nothing to magnify before a prescan";
  UI_OnCommand(MODE_RGB);
  PressPreview();
  ASSERT_TRUE(IsWindowVisible(magnifier));
  const RECT area = Pvw_FrameToClient(g_settings.prescanArea);
  const POINT points[2] = {{area.left + 40, area.top + 50}, {area.left + 90, area.top + 120}};
  for (int step = 0; step < 3; ++step) {
    SCOPED_TRACE(step == 0 ? "at 100 %" : step == 1 ? "zoomed in" : "zoomed in and scrolled");
    if (step == 1) {
      Tool(kToolZoomIn);
      Click(POINT{120, 150});
      ASSERT_EQ(g_settings.zoomPercent, 200);
      Tool(kToolFrame);
    }
    if (step == 2) {
      SendMessageA(preview_, WM_VSCROLL, SB_PAGEDOWN, 0);
      Pump();
    }
    for (const POINT at : points) {
      WhInput_Wait(1000);
      WhInput_MoveToWindow(preview_, at.x, at.y);
      Pump();
      // The preview repaints under it; the magnifier stays in front.
      InvalidateRect(preview_, nullptr, TRUE);
      UpdateWindow(preview_);
      POINT image = at;
      Pvw_ClientToDib(&image);
      EXPECT_EQ(MiddleCell(), Pvw_MagnifiedColor(ImagePixel(image.x, image.y), MODE_RGB))
          << "the pixel at " << at.x << "," << at.y;
    }
  }
  EXPECT_TRUE(WhWindow_Screenshot(main_, ShotPath("preview_magnifier.png").c_str()));
}

// A new image type chosen from its popup reaches the magnifier at once: its
// middle cell shows the pixel under the pointer as the new type maps it,
// while the pointer rests.
TEST_F(PreviewTest, TheMagnifierFollowsANewImageTypeWithoutAMouseMove) {
  HWND magnifier = g_uiHandles.magnifier;
  Choose(1, MODE_RGB);
  PressPreview();
  ASSERT_TRUE(IsWindowVisible(magnifier));
  // A point whose pixel is coloured: colour and grey show it differently.
  const RECT area = Pvw_FrameToClient(g_settings.prescanArea);
  POINT at{-1, -1};
  for (int y = area.top + 5; y < area.bottom - 5 && at.x < 0; y += 7)
    for (int x = area.left + 5; x < area.right - 5 && at.x < 0; x += 7) {
      POINT image{x, y};
      Pvw_ClientToDib(&image);
      const DWORD p = ImagePixel(image.x, image.y);
      if (Pvw_MagnifiedColor(p, MODE_RGB) != Pvw_MagnifiedColor(p, MODE_GRAY)) at = POINT{x, y};
    }
  ASSERT_GE(at.x, 0) << "the prescan has a coloured pixel";
  POINT image = at;
  Pvw_ClientToDib(&image);
  WhInput_Wait(1000);
  WhInput_MoveToWindow(preview_, at.x, at.y);
  Pump();
  ASSERT_EQ(MiddleCell(), Pvw_MagnifiedColor(ImagePixel(image.x, image.y), MODE_RGB));
  Choose(1, MODE_GRAY);
  ASSERT_EQ(g_settings.currentJob->scanMode, MODE_GRAY);
  EXPECT_EQ(MiddleCell(), Pvw_MagnifiedColor(ImagePixel(image.x, image.y), MODE_GRAY));
}

TEST_F(PreviewTest, ShiftKeepsTheAspectWhileACornerIsDragged) {
  PressPreview();
  Tool(kToolFrame);
  Drag(POINT{30, 40}, POINT{90, 70});
  const RECT r = FrameInClient();
  const double aspect = double(r.right - r.left) / (r.bottom - r.top);
  Drag(POINT{r.right, r.bottom}, POINT{r.right + 40, r.bottom + 5}, true);
  const RECT s = FrameInClient();
  EXPECT_EQ(s.left, r.left);
  EXPECT_EQ(s.top, r.top);
  EXPECT_GT(s.right - s.left, r.right - r.left);
  EXPECT_NEAR(double(s.right - s.left) / (s.bottom - s.top), aspect, 0.1);
  // Without Shift the corner follows the pointer alone.
  Drag(POINT{s.right, s.bottom}, POINT{s.right + 10, s.bottom - 10});
  const RECT u = FrameInClient();
  EXPECT_NEAR(u.right, s.right + 10, 1);
  EXPECT_NEAR(u.bottom, s.bottom - 10, 1);
}

// Zoom in at a point: 200 %, scroll bars, the point near the centre; the hand
// tool then pans; zooming out from 200 % returns to the origin.
TEST_F(PreviewTest, ZoomInAtAPointAndPanWithTheHand) {
  PressPreview();
  Tool(kToolZoomIn);
  RECT client{};
  GetClientRect(preview_, &client);
  Click(POINT{60, 200});
  EXPECT_EQ(g_settings.zoomPercent, 200);
  int lo = 0, hiX = 0, hiY = 0;
  GetScrollRange(preview_, SB_HORZ, &lo, &hiX);
  EXPECT_GT(hiX, 0);
  GetScrollRange(preview_, SB_VERT, &lo, &hiY);
  EXPECT_GT(hiY, 0);
  const int sx = GetScrollPos(preview_, SB_HORZ), sy = GetScrollPos(preview_, SB_VERT);
  EXPECT_GT(sy, 0) << "a low point scrolls the view down";
  EXPECT_TRUE(IsWindowVisible(g_uiHandles.tools[8].wnd)) << "the zoom-out tool replaces its disabled face";

  Tool(kToolHand);
  Drag(POINT{120, 200}, POINT{100, 170});
  EXPECT_EQ(GetScrollPos(preview_, SB_HORZ), std::min(sx + 20, hiX));
  EXPECT_EQ(GetScrollPos(preview_, SB_VERT), std::min(sy + 30, hiY));
  RECT clip{};
  GetClipCursor(&clip);
  EXPECT_GE(clip.right - clip.left, GetSystemMetrics(SM_CXSCREEN)) << "the cursor is free again";

  Tool(kToolZoomOut);
  Click(POINT{100, 100});
  EXPECT_EQ(g_settings.zoomPercent, 100);
  EXPECT_EQ(GetScrollPos(preview_, SB_HORZ), 0);
  EXPECT_EQ(GetScrollPos(preview_, SB_VERT), 0);
  Click(POINT{100, 100});
  EXPECT_EQ(g_settings.zoomPercent, 100) << "no step below 100 %";
}

TEST_F(PreviewTest, ZoomStopsAt800AndShiftZoomsOut) {
  Tool(kToolZoomIn);
  for (int i = 0; i < 9; ++i) Click(POINT{80, 80});
  EXPECT_EQ(g_settings.zoomPercent, 800);
  EXPECT_FALSE(IsWindowVisible(g_uiHandles.tools[3].wnd));
  EXPECT_TRUE(IsWindowVisible(g_uiHandles.buttons[kButtonZoomInLookAlike].wnd));
  Click(POINT{80, 80}, true);
  EXPECT_EQ(g_settings.zoomPercent, 700);
}

// Zooming before any prescan (no image resolution) centres the clicked point
// without dividing by it; a stored zoom of 0 counts as 100 %.
TEST_F(PreviewTest, ZoomWithoutAnImageOrWithAZeroZoomStaysFinite) {
  ASSERT_EQ(g_previewDib, nullptr);
  g_settings.zoomPercent = 0;
  SendMessageA(preview_, 1043, 0, 0);
  EXPECT_EQ(Pvw_ZoomStep(preview_, 100, 300, true), 200);
  int lo = 0, hi = 0;
  GetScrollRange(preview_, SB_VERT, &lo, &hi);
  EXPECT_GT(GetScrollPos(preview_, SB_VERT), 0) << "the low point moved the view down";
  EXPECT_LE(GetScrollPos(preview_, SB_VERT), hi);
  EXPECT_EQ(Pvw_ZoomAt(preview_, 10, 10, 0, 1), 0);
}

TEST_F(PreviewTest, PaperSizesGiveTheirFrames) {
  const bool edge = (Dev_Caps().probeBits & QX_PROBE_QUALITY_GAMMAS) != 0;
  ASSERT_EQ(UI_OnCommand(AREA_A4), 1);
  const RECT a4 = g_settings.currentJob->frame;
  EXPECT_EQ(a4.left, edge ? 0 : 120);
  EXPECT_EQ(a4.top, 0);
  EXPECT_EQ(a4.right, edge ? 9960 : 10080);
  EXPECT_EQ(a4.bottom, 14040);
  UI_OnCommand(AREA_LETTER);
  EXPECT_EQ(g_settings.currentJob->frame.right, 10200);
  EXPECT_EQ(g_settings.currentJob->frame.bottom, 13200);
}

// The shadow picker: the level under the pointer becomes the shadow; a
// level at or above the highlight is kept below it.
TEST_F(PreviewTest, TheShadowPickerTakesTheLevelUnderThePointerBelowTheHighlight) {
  UI_OnCommand(MODE_GRAY);
  PressPreview();
  Tool(kToolShadow);
  ScanJob* job = g_settings.currentJob;
  const RECT area = Pvw_FrameToClient(g_settings.prescanArea);
  const POINT at{(area.left + area.right) / 2, (area.top + area.bottom) / 2};
  POINT image = at;
  Pvw_ClientToDib(&image);
  const int level = (Pvw_SampleDibPixel(image.x, image.y, g_previewDib, MODE_GRAY) >> 8) & 0xFF;
  job->highlight[0] = 255;
  Click(at);
  EXPECT_EQ(job->shadow[0], std::min(level, 254));
  EXPECT_EQ(job->highlight[0], 255);
  // A highlight below the picked level: the shadow stays under it.
  job->highlight[0] = 3;
  job->shadow[0] = 0;
  Click(at);
  EXPECT_LT(job->shadow[0], job->highlight[0]);
}

// The highlight picker cannot store a highlight at or below the shadow.
TEST_F(PreviewTest, TheHighlightPickerKeepsTheHighlightAboveTheShadow) {
  UI_OnCommand(MODE_GRAY);
  PressPreview();
  Tool(kToolHighlight);
  ScanJob* job = g_settings.currentJob;
  const RECT area = Pvw_FrameToClient(g_settings.prescanArea);
  const POINT at{area.left + 3, area.top + 3};
  job->shadow[0] = 254;
  job->highlight[0] = 255;
  Click(at);
  EXPECT_GT(job->highlight[0], job->shadow[0]);
}

// A click with the new-frame tool that draws nothing leaves the job list as
// it was; a rectangle with no height is not kept either.
TEST_F(PreviewTest, ANewFrameWithoutWidthOrHeightIsNotKept) {
  PressPreview();
  Tool(kToolNewFrame);
  ASSERT_EQ(g_settings.jobCount, 1);
  Click(POINT{60, 60});
  EXPECT_EQ(g_settings.jobCount, 1);
  Tool(kToolNewFrame);
  Drag(POINT{40, 60}, POINT{120, 60});
  EXPECT_EQ(g_settings.jobCount, 1) << "a flat rectangle is no frame";
  Tool(kToolNewFrame);
  Drag(POINT{40, 60}, POINT{120, 100});
  EXPECT_EQ(g_settings.jobCount, 2);
  EXPECT_EQ(g_settings.toolMode, kToolFrame) << "the frame tool is selected again";
}

// Scan after drawing the frame: the image is the frame at the resolution.
TEST_F(PreviewTest, ScanAfterDrawingTheFrameDeliversTheFramedImage) {
  UI_OnCommand(MODE_GRAY);
  Choose(2, RES_DPI_150);
  PressPreview();
  Tool(kToolFrame);
  Drag(POINT{40, 50}, POINT{110, 95});
  const RECT f = g_settings.currentJob->frame;
  WhInput_Wait(1000);
  WhInput_ClickWindow(g_uiHandles.buttons[kButtonScan].wnd, 10, 10);
  Pump();
  ASSERT_EQ(g_readyNotices, 1);
  const ScannedImage image = Transfer();
  ASSERT_EQ(image.lastRc, TWRC_XFERDONE) << image.lastCc;
  EXPECT_EQ(image.info.ImageWidth, (f.right - f.left) * 150 / 1200);
  EXPECT_EQ(image.info.ImageLength, (f.bottom - f.top) * 150 / 1200);
  int mismatches = 0;
  for (int j = 0; j < image.info.ImageLength; j += 5)
    for (int i = 0; i < image.info.ImageWidth; i += 5)
      if (image.At(0, j, i) != Expected(-1, i, j)) ++mismatches;
  EXPECT_EQ(mismatches, 0);
  int left = -1;
  ASSERT_EQ(EndXfer(&left), TWRC_SUCCESS);
  EXPECT_EQ(left, 0);
}

class PaletteDisplayTest : public PreviewTest {
 protected:
  void BeforeOpen() override { WhProfile_SetScreen(1024, 768, 8); }
  void TearDown() override {
    PreviewTest::TearDown();
    WhProfile_SetScreen(1024, 768, 24);
  }
};

TEST_F(PaletteDisplayTest, AColourPrescanIsDitheredToTheCubePalette) {
  UI_OnCommand(MODE_RGB);
  PressPreview();
  const RECT area = Pvw_FrameToClient(g_settings.prescanArea);
  RECT client{};
  GetClientRect(preview_, &client);
  int checked = 0, offCube = 0;
  std::vector<COLORREF> seen;
  // The outlines of the preview area and of the frame are drawn in their
  // own colours over the image.
  const RECT outlines[2] = {Pvw_FrameToClient(g_settings.previewArea), FrameInClient()};
  auto onOutline = [&](int x, int y) {
    for (const RECT& o : outlines) {
      const bool nearX = abs(x - o.left) <= 2 || abs(x - o.right) <= 2;
      const bool nearY = abs(y - o.top) <= 2 || abs(y - o.bottom) <= 2;
      if (nearX || nearY) return true;
    }
    return false;
  };
  for (int y = std::max<LONG>(area.top, 0) + 1; y < std::min(area.bottom, client.bottom) - 1; y += 5)
    for (int x = std::max<LONG>(area.left, 0) + 1; x < std::min(area.right, client.right) - 1; x += 3) {
      if (onOutline(x, y) || UnderMagnifier(x, y)) continue;
      const COLORREF c = WhWindow_GetPixel(preview_, x, y);
      ++checked;
      for (int k = 0; k < 3; ++k) offCube += ((c >> (8 * k)) & 0xFF) % 51 != 0;
      if (std::find(seen.begin(), seen.end(), c) == seen.end()) seen.push_back(c);
    }
  EXPECT_GT(checked, 100);
  EXPECT_EQ(offCube, 0);
  EXPECT_GT(seen.size(), 4u) << "the dithering mixes several cube colours";
}

}  // namespace

namespace {

std::vector<int> Steps(const std::vector<int>& labels) {
  std::vector<int> out;
  for (size_t i = 1; i < labels.size(); ++i) out.push_back(labels[i] - labels[i - 1]);
  return out;
}

void Repaint(HWND wnd) {
  InvalidateRect(wnd, nullptr, TRUE);
  UpdateWindow(wnd);
}

// The rulers label every fifth centimetre-tick in millimetres at 100 % and
// every second at 200 %; the pixel unit labels output pixels; a drawn frame
// moves the markers to its edges.
TEST_F(PreviewTest, RulersFollowTheUnitTheZoomAndTheFrame) {
  HWND x = g_uiHandles.xRuler, y = g_uiHandles.yRuler;
  ASSERT_TRUE(IsWindowVisible(x));
  ASSERT_TRUE(IsWindowVisible(y));
  UI_OnCommand(CMD_UNIT_MM);
  Repaint(x);
  ASSERT_GE(Rul_DrawnLabels(x).size(), 2u);
  EXPECT_EQ(Rul_DrawnLabels(x).front(), 50);
  for (int step : Steps(Rul_DrawnLabels(x))) EXPECT_EQ(step, 50);
  Tool(kToolZoomIn);
  Click(POINT{60, 100});
  ASSERT_EQ(g_settings.zoomPercent, 200);
  Repaint(x);
  ASSERT_GE(Rul_DrawnLabels(x).size(), 2u);
  for (int step : Steps(Rul_DrawnLabels(x))) EXPECT_EQ(step, 20);
  Tool(kToolZoomOut);
  Click(POINT{60, 100});

  SendMessageA(x, 1027, CMD_UNIT_PIXEL, 300);
  ASSERT_GE(Rul_DrawnLabels(x).size(), 2u);
  EXPECT_EQ(Rul_DrawnLabels(x)[0], 600);
  EXPECT_EQ(Rul_DrawnLabels(x)[1], 1200);
  // A unit the ruler does not know changes nothing.
  SendMessageA(x, 1027, 2999, 0);
  Repaint(x);
  EXPECT_EQ(Rul_DrawnLabels(x)[0], 600);

  Tool(kToolFrame);
  Drag(POINT{40, 50}, POINT{110, 95});
  const RECT f = Pvw_FrameToClient(g_settings.currentJob->frame);
  int a = 0, b = 0;
  Rul_Markers(x, &a, &b);
  EXPECT_NEAR(a, f.left, 1);
  EXPECT_NEAR(b, f.right - 1, 1);
  Rul_Markers(y, &a, &b);
  EXPECT_NEAR(a, f.top, 1);
  EXPECT_NEAR(b, f.bottom - 1, 1);
  // The pointer alone moves both markers of a ruler to it.
  WhInput_Wait(1000);
  WhInput_MoveToWindow(preview_, 77, 88);
  Pump();
  Rul_Markers(x, &a, &b);
  EXPECT_EQ(a, 77);
  EXPECT_EQ(b, 77);
  // The markers are red lines across the ruler.
  RECT rc{};
  GetClientRect(x, &rc);
  EXPECT_EQ(WhWindow_GetPixel(x, 77, rc.bottom / 2), RGB(255, 0, 0));
}

// A zoom below 100 % (or 0, never written) reaches the rulers as 100 %: the
// tick step stays positive, and the paint ends.
TEST_F(PreviewTest, RulersTakeAZoomBelow100As100) {
  HWND x = g_uiHandles.xRuler;
  UI_OnCommand(CMD_UNIT_MM);
  for (int zoom : {0, 50, 99}) {
    SCOPED_TRACE(zoom);
    g_settings.zoomPercent = zoom;
    SendMessageA(x, 1026, static_cast<WPARAM>(zoom), 0);
    ASSERT_GE(Rul_DrawnLabels(x).size(), 2u);
    for (int step : Steps(Rul_DrawnLabels(x))) EXPECT_EQ(step, 50);
  }
}

// The pixel unit labels each ruler with its own half of the packed output
// size (x in the low word, y in the high one), not the packed number.
TEST_F(PreviewTest, PixelRulersBuiltAfreshLabelTheirOwnOutputResolution) {
  UI_OnCommand(CMD_UNIT_PIXEL);
  Rul_CreateWindows();
  int packed = 0;
  UIValue_Get(kValOutputDpi, &packed);
  ASSERT_NE(LOWORD(packed), 0);
  HWND x = g_uiHandles.xRuler, y = g_uiHandles.yRuler;
  Repaint(x);
  Repaint(y);
  ASSERT_FALSE(Rul_DrawnLabels(x).empty());
  ASSERT_FALSE(Rul_DrawnLabels(y).empty());
  EXPECT_EQ(Rul_DrawnLabels(x)[0] % LOWORD(packed), 0);
  EXPECT_EQ(Rul_DrawnLabels(x)[0] / LOWORD(packed), 2);
  EXPECT_EQ(Rul_DrawnLabels(y)[0] / HIWORD(packed), 2);
}

}  // namespace

namespace {

// The magnifier shows the 5 x 3 image pixels round the pointer, the centre
// one in cell (2, 1), through the tone tables; the readouts show the point
// and the centre pixel.
TEST_F(PreviewTest, TheMagnifierFollowsThePointer) {
  UI_OnCommand(MODE_RGB);
  PressPreview();
  HWND magnifier = g_uiHandles.magnifier;
  const RECT area = Pvw_FrameToClient(g_settings.prescanArea);
  const POINT at{(area.left + area.right) / 2, (area.top + area.bottom) / 2};
  WhInput_Wait(1000);
  WhInput_MoveToWindow(preview_, at.x, at.y);
  Pump();
  POINT image = at;
  Pvw_ClientToDib(&image);
  for (int j = 0; j < 3; ++j)
    for (int k = 0; k < 5; ++k) {
      const DWORD sample = Pvw_SampleDibPixel(image.x - 2 + k, image.y - 1 + j, g_previewDib, 2085);
      // Cell (k, j) lies one pixel in; its centre, clear of the outline.
      EXPECT_EQ(WhWindow_GetPixel(magnifier, 1 + 10 * k + 3, 1 + 10 * j + 3), Pvw_MagnifiedColor(sample, MODE_RGB))
          << k << "," << j;
    }
  const DWORD centre = Pvw_SampleDibPixel(image.x, image.y, g_previewDib, 2085);
  char red[32];
  snprintf(red, sizeof red, ":%d/", static_cast<int>((centre >> 16) & 0xFF));
  EXPECT_EQ(Text(g_uiHandles.texts[0].wnd).rfind(red, 0), 0u) << Text(g_uiHandles.texts[0].wnd);
  EXPECT_EQ(Text(g_uiHandles.texts[40].wnd), "R");
  EXPECT_EQ(Text(g_uiHandles.texts[3].wnd).rfind("X:", 0), 0u);
  EXPECT_NE(Text(g_uiHandles.texts[3].wnd), "X:0.00");
}

// The container keeps the preview where the window's layout puts it, under
// the readouts, and its minimum leaves room for the rulers; a move alone is
// no resize.
TEST_F(PreviewTest, TheContainerKeepsThePreviewUnderTheReadouts) {
  HWND container = g_uiHandles.previewContainer;
  WINDOWPOS pos{};
  pos.hwnd = container;
  pos.cx = 10;
  pos.cy = 10;
  SendMessageA(container, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
  EXPECT_GE(pos.cx, 254);
  EXPECT_GT(pos.cy, 34 + g_store.rulerWidth);
  RECT main{};
  GetClientRect(main_, &main);
  EXPECT_LT(pos.cy, main.bottom) << "the minimum fits in the window";
  WINDOWPOS move{};
  move.hwnd = container;
  move.flags = SWP_NOSIZE;
  SendMessageA(container, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&move));
  EXPECT_EQ(move.cx, 0);
  EXPECT_EQ(move.cy, 0);

  SendMessageA(container, WM_SIZE, 0, MAKELPARAM(300, 400));
  RECT r{};
  GetWindowRect(preview_, &r);
  MapWindowPoints(nullptr, container, reinterpret_cast<POINT*>(&r), 2);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, 34);
  EXPECT_EQ(r.right, 299);
  EXPECT_EQ(r.bottom, 400);
}

void WINAPI TypeHeight(HWND dialog, void*) {
  SetWindowTextA(GetDlgItem(dialog, 343), "2");
  SetWindowTextA(GetDlgItem(dialog, 342), "3");
}

// A unit factor of 0 (a setting never written) is taken as 1: the custom
// preview size does not divide by it.
TEST_F(PreviewTest, TheCustomPreviewSizeDoesNotDivideByAZeroUnitFactor) {
  g_settings.unitFactor = 0;
  WhUi_PushStep(TypeHeight, nullptr);
  WhUi_PushClick(kTxtDlgButtonOK);
  EXPECT_EQ(Dlg_ShowCustomPreview(), 1);
  EXPECT_EQ(g_settings.previewHeight, 2400);
  EXPECT_EQ(g_settings.previewWidth, 3600);
}

// A double click on the current job's frame asks for the job's information
// dialog, which this window's resources do not hold: nothing opens, the job
// stays as it is, and the window answers the next click.
TEST_F(PreviewTest, ADoubleClickOnTheCurrentFrameOpensNothingAndLeavesTheWindowWorking) {
  PressPreview();
  Tool(kToolFrame);
  Drag(POINT{40, 50}, POINT{110, 95});
  ScanJob* job = g_settings.currentJob;
  const RECT frame = job->frame;
  const int jobs = g_settings.jobCount, boxes = BoxCount();
  int windows = 0;
  EnumWindows([](HWND, LPARAM n) -> BOOL { return ++*reinterpret_cast<int*>(n), TRUE; },
              reinterpret_cast<LPARAM>(&windows));
  const RECT c = FrameInClient();
  POINT at{(c.left + c.right) / 2, (c.top + c.bottom) / 2};
  ClientToScreen(preview_, &at);
  // The preview is watched for the double click itself, so that the test
  // knows the press arrived as one.
  static WNDPROC previewProc;
  static int doubleClicks;
  doubleClicks = 0;
  previewProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(
      preview_, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        if (m == WM_LBUTTONDBLCLK) ++doubleClicks;
        return CallWindowProcA(previewProc, w, m, wp, lp);
      })));
  WhInput_Wait(1000);
  WhInput_DoubleClick(at.x, at.y);
  Pump();
  SetWindowLongPtrA(preview_, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(previewProc));
  EXPECT_EQ(doubleClicks, 1);
  int after = 0;
  EnumWindows([](HWND, LPARAM n) -> BOOL { return ++*reinterpret_cast<int*>(n), TRUE; },
              reinterpret_cast<LPARAM>(&after));
  EXPECT_EQ(after, windows) << "no window opened";
  EXPECT_EQ(BoxCount(), boxes);
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_TRUE(IsWindowEnabled(main_));
  EXPECT_EQ(g_settings.currentJob, job);
  EXPECT_EQ(g_settings.jobCount, jobs);
  EXPECT_TRUE(EqualRect(&job->frame, &frame)) << "the frame did not move";
  // The window still answers: a click on a tab shows its panel.
  ClickTab(2);
  EXPECT_EQ(g_panelState, 2);
}

// Each job keeps its own orientation: a double click on a job's frame makes
// it current and the window shows that job's rotation and flips (the
// orientation toggle, the rotation popup, the flip pair shown), so that the
// next flip starts from it; the job list run then turns each image by its
// own job's orientation and leaves every job's choice as it was.
TEST_F(PreviewTest, EachJobKeepsItsOwnOrientationThroughSwitchesAndTheRun) {
  UI_OnCommand(MODE_GRAY);
  Choose(2, RES_DPI_150);
  PressPreview();
  Tool(kToolFrame);
  Drag(POINT{30, 30}, POINT{90, 60});
  ScanJob* first = g_settings.currentJob;
  Tool(kToolNewFrame);
  Drag(POINT{30, 110}, POINT{70, 170});
  ScanJob* second = g_settings.currentJob;
  ASSERT_EQ(g_settings.jobCount, 2);
  ASSERT_NE(first, second);
  const RECT f1 = first->frame, f2 = second->frame;
  ASSERT_NE(f1.right - f1.left, f1.bottom - f1.top);

  HWND rotation = g_uiHandles.menuButtons[11].wnd;
  auto button = [](int kind) { return g_uiHandles.buttons[kind].wnd; };
  auto press = [&](int kind) {
    ASSERT_TRUE(IsWindowVisible(button(kind))) << kind;
    WhInput_Wait(1000);
    WhInput_ClickWindow(button(kind), 5, 5);
    Pump();
  };
  auto pick = [&](const RECT& frame) {
    const RECT c = Pvw_FrameToClient(frame);
    WhInput_Wait(1000);
    WhInput_DoubleClickWindow(preview_, (c.left + c.right) / 2, (c.top + c.bottom) / 2);
    Pump();
  };
  struct Shown {
    int code, rotation;
    bool flipV, flipH;
  };
  auto expectShown = [&](const Shown& want) {
    // (After a prescan the orientation toggle shows 0 until a scan starts;
    // the code the transfers apply is the job's.)
    EXPECT_EQ(g_settings.currentJob->rotateFlip, want.code) << "the current job's code";
    EXPECT_EQ(GetWindowLongA(rotation, kLongExtra), ROTATE_NONE + want.rotation) << "the rotation popup";
    EXPECT_EQ(IsWindowVisible(button(kButtonVFlipOff)) != 0, want.flipV) << "the top-bottom flip pair";
    EXPECT_EQ(IsWindowVisible(button(kButtonHFlipOff)) != 0, want.flipH) << "the left-right flip pair";
  };

  ClickTab(2);
  press(kButtonVFlipOn);  // top-bottom flip of the second job
  ASSERT_EQ(second->rotateFlip, 5);
  pick(f1);
  ASSERT_EQ(g_settings.currentJob, first);
  {
    SCOPED_TRACE("the first job, as it was");
    expectShown({0, 0, false, false});
  }
  Choose(8, ROTATE_90);
  EXPECT_EQ(first->rotateFlip, 1);
  EXPECT_EQ(second->rotateFlip, 5) << "the second job keeps its flip";
  pick(f2);
  ASSERT_EQ(g_settings.currentJob, second);
  {
    SCOPED_TRACE("the second job, flipped top to bottom");
    expectShown({5, 0, true, false});
  }
  press(kButtonHFlipOn);  // and left to right: the half turn
  EXPECT_EQ(second->rotateFlip, 2);
  EXPECT_EQ(first->rotateFlip, 1);
  pick(f1);
  {
    SCOPED_TRACE("the first job, turned");
    expectShown({1, 1, false, false});
  }

  // The run takes the jobs in order; each image is turned by its own job.
  // (The main window's message 1051 goes on with the next job.)
  const int notices = g_readyNotices;
  WhInput_Wait(1000);
  WhInput_ClickWindow(button(kButtonScan), 10, 10);
  Pump();
  std::vector<ScannedImage> images;
  for (int guard = 0; guard < 4 && g_readyNotices > notices + static_cast<int>(images.size()); ++guard) {
    images.push_back(Transfer());
    EXPECT_EQ(images.back().lastRc, TWRC_XFERDONE);
    int left = -1;
    EXPECT_EQ(EndXfer(&left), TWRC_SUCCESS);
    PostMessageA(main_, 1051, 0, 0);
    Pump();
  }
  ASSERT_EQ(images.size(), 2u);
  const int w1 = (f1.right - f1.left) * 150 / 1200, h1 = (f1.bottom - f1.top) * 150 / 1200;
  const int w2 = (f2.right - f2.left) * 150 / 1200, h2 = (f2.bottom - f2.top) * 150 / 1200;
  EXPECT_EQ(static_cast<int>(images[0].info.ImageWidth), h1) << "the first job's quarter turn";
  EXPECT_EQ(static_cast<int>(images[0].info.ImageLength), w1);
  EXPECT_EQ(static_cast<int>(images[1].info.ImageWidth), w2) << "the second job's half turn";
  EXPECT_EQ(static_cast<int>(images[1].info.ImageLength), h2);
  EXPECT_EQ(first->rotateFlip, 1);
  EXPECT_EQ(second->rotateFlip, 2);
  EXPECT_EQ(g_settings.currentJob, first);
  SCOPED_TRACE("after the run");
  expectShown({1, 1, false, false});
}

}  // namespace
