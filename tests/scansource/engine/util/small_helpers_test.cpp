// Slider arithmetic, the numeric text filter and the thin memory, text,
// path and rectangle helpers.
#include <gtest/gtest.h>

#include <string>

#include "command_ids.h"
#include "ctl_slider.h"
#include "engine_fixture.h"
#include "txt_helpers.h"
#include "util/util_path.h"
#include "win_helpers.h"
#include "window_seam.h"

namespace {

// The slider's value and range are written into and read back from the window itself (see
// ValueAndRangeLongs), so the test class reserves 36 bytes of extra window data.
class SliderTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.cbWndExtra = 36;
    wc.lpszClassName = "SliderTestWnd";
    ASSERT_NE(RegisterClassA(&wc), 0);
    // A 244-pixel slider: a 200-pixel track from x = 21.
    slider_ = CreateWindowExA(0, "SliderTestWnd", "", WS_POPUP | WS_VISIBLE, 0, 0, 244, 20, nullptr, nullptr, nullptr,
                              nullptr);
    ASSERT_NE(slider_, nullptr);
    job_ = MakeCurrentJob();
    job_->scanMode = MODE_RGB;
    // slider_ is registered as quickEdits[0], the highlight slider of the master channel, with
    // highlight 200 and shadow 20. Steps keep the highlight at least shadow+1 (21) and a shadow
    // slider at most highlight-1 (199).
    g_settings.currentChannel = 3;
    job_->highlight[0] = 200;
    job_->shadow[0] = 20;
    g_uiHandles.quickEdits[0].slider = slider_;
  }
  void TearDown() override {
    // The global handle block is reset before the window is destroyed so no later test finds a
    // dead slider in it.
    g_uiHandles = UIHandleBlock{};
    DestroyWindow(slider_);
    EngineTest::TearDown();
  }
  HWND slider_ = nullptr;
  ScanJob* job_ = nullptr;
};

TEST_F(SliderTest, ValueAndRangeLongs) {
  Ctl_SetRange(slider_, 1, 255, 0);
  int min = 0, max = 0;
  Ctl_GetRange(slider_, &min, &max);
  EXPECT_EQ(min, 1);
  EXPECT_EQ(max, 255);
  // Ctl_SetValue clamps to the range and returns the previous value. The first call returns 0
  // because nothing was set, and the second returns the 255 that the clamp left behind.
  EXPECT_EQ(Ctl_SetValue(slider_, 300, 0), 0);
  EXPECT_EQ(Ctl_GetValue(slider_), 255);
  EXPECT_EQ(Ctl_SetValue(slider_, -4, 1), 255);
  EXPECT_EQ(Ctl_GetValue(slider_), 1);
}

TEST_F(SliderTest, StepsKeepHighlightAboveShadow) {
  // This handle is only compared against the registered sliders and is never used as a window, so
  // any distinct value works.
  HWND shadowSlider = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x777));
  g_uiHandles.quickEdits[1].slider = shadowSlider;
  const struct {
    const char* what;
    HWND slider;
    int value, kind, given, expected;
  } kSteps[] = {
      {"one down", nullptr, 100, kStepDown, 0, 99},
      {"five down at the bottom", nullptr, 3, kStepDownFive, 0, 1},
      {"five up at the top", nullptr, 253, kStepUpFive, 0, 255},
      {"highlight down onto the shadow", slider_, 21, kStepDown, 0, 21},
      {"highlight five down past the shadow", slider_, 24, kStepDownFive, 0, 21},
      {"highlight dragged below the shadow", slider_, 100, kStepDragTo, 5, 21},
      {"highlight to its minimum", slider_, 100, kStepToMin, 0, 21},
      {"shadow up onto the highlight", shadowSlider, 199, kStepUp, 0, 199},
      {"shadow set above the highlight", shadowSlider, 50, kStepToValue, 230, 199},
      {"shadow to its maximum", shadowSlider, 50, kStepToMax, 0, 199},
      {"plain maximum", nullptr, 50, kStepToMax, 0, 255},
  };
  for (const auto& s : kSteps) {
    int value = s.value;
    // MAKELONG puts the step kind in the low word and the given value in the high word; 1 means
    // the step was handled.
    EXPECT_EQ(Ctl_StepSliderValue(&value, 1, 255, MAKELONG(s.kind, s.given), s.slider), 1) << s.what;
    EXPECT_EQ(value, s.expected) << s.what;
  }
  int value = 7;
  // Kind 8 is not handled: the call returns 0 and leaves the value as it was.
  EXPECT_EQ(Ctl_StepSliderValue(&value, 1, 255, 8, nullptr), 0);
  EXPECT_EQ(value, 7);
  // In line art the first slider is brightness and has no partner.
  job_->scanMode = MODE_LINEART;
  value = 21;
  Ctl_StepSliderValue(&value, 1, 255, kStepDownFive, slider_);
  EXPECT_EQ(value, 16);
}

// The track is 200 pixels wide from x = 21, over a range of 0 to 200, so one pixel is one unit and
// value 100 puts the thumb at x = 121. The arrows step by 1 and the track either side of the thumb
// steps by 5. A drag sets the value from the position: 71 - 21 gives 50.
TEST_F(SliderTest, ClicksStepOrDrag) {
  Ctl_SetRange(slider_, 0, 200, 0);
  job_->highlight[0] = 255;
  job_->shadow[0] = 0;
  const struct {
    int start, x, dragging, expected;
  } kClicks[] = {
      {100, 121, 0, 100},  // on the thumb
      {100, 5, 0, 99},     // left arrow
      {100, 60, 0, 95},    // left of the thumb
      {100, 240, 0, 101},  // right arrow
      {100, 180, 0, 105},  // right of the thumb
      {100, 71, 1, 50},    // dragged to a quarter
      {100, 2, 1, 1},      // dragged onto the left arrow: the shadow is 0, so 1
  };
  for (const auto& c : kClicks) {
    Ctl_SetValue(slider_, c.start, 0);
    EXPECT_EQ(Ctl_TrackSliderClick(slider_, c.x, 10, c.dragging), 1) << c.x;
    EXPECT_EQ(Ctl_GetValue(slider_), c.expected) << c.x;
  }
  // x = 300 lies beyond the 244-pixel window and y = 25 below its 20-pixel height; both give 0.
  EXPECT_EQ(Ctl_TrackSliderClick(slider_, 300, 10, 0), 0);
  EXPECT_EQ(Ctl_TrackSliderClick(slider_, 10, 25, 1), 0);
  // The master channel's highlight dragged down to the shadow 20 stops at 21.
  job_->shadow[0] = 20;
  Ctl_SetValue(slider_, 150, 0);
  Ctl_TrackSliderClick(slider_, 21, 10, 1);
  EXPECT_EQ(Ctl_GetValue(slider_), 21);
  // A slider without a range does not divide by zero.
  Ctl_SetRange(slider_, 5, 5, 0);
  EXPECT_EQ(Ctl_TrackSliderClick(slider_, 100, 10, 1), 1);
  EXPECT_EQ(Ctl_TrackSliderClick(slider_, 100, 10, 0), 1);
  EXPECT_EQ(Ctl_GetValue(slider_), 5);
}

// Txt_FilterNumeric returns 1 only when the text comes out unchanged. Decimal mode keeps digits
// and the first dot and drops a minus sign. Integer mode keeps a leading minus and cuts the text
// at 31 characters.
TEST(NumericFilterTest, DecimalAndIntegerModes) {
  const struct {
    const char* in;
    int integerMode;
    const char* out;
    int answer;
  } kTexts[] = {
      {"12.5.3", 0, "12.53", 0},
      {"12.5", 0, "12.5", 1},
      {"-1.5", 0, "15", 0},
      {".5", 0, ".5", 1},
      {"a1.5", 0, "15", 0},
      {"", 0, "", 1},
      {"a5", 1, "05", 0},
      {"-12", 1, "-12", 1},
      {"12x3", 1, "12", 0},
      {"--1", 1, "-", 0},
      {"7", 1, "7", 1},
      {"", 1, "", 1},
      {"1234567890123456789012345678901234", 1, "1234567890123456789012345678901", 0},
  };
  for (const auto& t : kTexts) {
    char text[64];
    strcpy(text, t.in);
    EXPECT_EQ(Txt_FilterNumeric(text, t.integerMode), t.answer) << t.in;
    EXPECT_STREQ(text, t.out) << t.in;
  }
}

// Txt_ParseInt reads an optional sign and digits and stops at the first other character. It gives
// 0 when no digit follows and saturates at the int limits. Txt_HasPrefixNoCase compares
// case-insensitively, and an empty prefix always matches.
TEST(TextHelpersTest, ParseAndPrefix) {
  const struct {
    const char* in;
    int value;
  } kInts[] = {{"42", 42},
               {"-17x", -17},
               {"x1", 0},
               {"", 0},
               {"-", 0},
               {"99999999999999", 2147483647},
               {"-99999999999999", -2147483647 - 1}};
  for (const auto& n : kInts) EXPECT_EQ(Txt_ParseInt(n.in), n.value) << n.in;
  EXPECT_EQ(Txt_HasPrefixNoCase("hx-5100R", "HX-5100"), 1);
  EXPECT_EQ(Txt_HasPrefixNoCase("HX", "HX-5100"), 0);
  EXPECT_EQ(Txt_HasPrefixNoCase("anything", ""), 1);
  EXPECT_EQ(Util_ReturnZero(), 0);
}

class HelpersTest : public EngineTest {};

TEST_F(HelpersTest, GlobalBlocks) {
  HGLOBAL handle = nullptr;
  void* p = nullptr;
  // The block arrives zero-filled. Freeing it clears both the handle and the pointer, and a second
  // free of the cleared pair still returns 1.
  ASSERT_EQ(Mem_AllocGlobal(&handle, &p, 128), 1);
  ASSERT_NE(p, nullptr);
  for (int i = 0; i < 128; ++i) EXPECT_EQ(static_cast<uint8_t*>(p)[i], 0);
  EXPECT_EQ(Mem_FreeGlobal(&handle, &p), 1);
  EXPECT_EQ(handle, nullptr);
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(Mem_FreeGlobal(&handle, &p), 1);
}

TEST_F(HelpersTest, PathRoots) {
  const struct {
    const char* path;
    const char* root;
  } kRoots[] = {{"C:\\DIR\\SUB\\FILE.TIF", "C:\\DIR\\"},
                {"C:\\FILE.TIF", "C:\\"},
                {"FILE.TIF", ""},
                {"\\\\SERVER\\SHARE\\X", "\\\\"},
                {"", ""}};
  // The root is the drive and first directory, or only the drive, or the two leading backslashes
  // of a share, or empty for a relative or empty path.
  for (const auto& r : kRoots) {
    char out[64];
    EXPECT_EQ(Path_GetRoot(r.path, out, sizeof out), 1);
    EXPECT_STREQ(out, r.root) << r.path;
  }
  char tiny[4];
  // An output of 4 bytes is too small for "C:\DIR\", so the call returns 0 and leaves an empty
  // string.
  EXPECT_EQ(Path_GetRoot("C:\\DIR\\X", tiny, sizeof tiny), 0);
  EXPECT_STREQ(tiny, "");
}

TEST_F(HelpersTest, Rectangles) {
  RECT r;
  // The arguments are left, top, width and height, so right is 10 + 30 and bottom is 20 + 40.
  Win_SetRectFromSize(&r, 10, 20, 30, 40);
  EXPECT_EQ(r.right, 40);
  EXPECT_EQ(r.bottom, 60);
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "RectTestWnd";
  ASSERT_NE(RegisterClassA(&wc), 0);
  HWND window =
      CreateWindowExA(0, "RectTestWnd", "", WS_POPUP | WS_VISIBLE, 100, 50, 80, 60, nullptr, nullptr, nullptr, nullptr);
  // For the 80 by 60 window the inner client rectangle ends one short of each size, at 79 and 59.
  Win_GetInnerClientRect(window, &r);
  EXPECT_EQ(r.right, 79);
  EXPECT_EQ(r.bottom, 59);
  r = RECT{0, 0, 10, 10};
  // Client-to-screen shifts by the window's position (100, 50), and screen-to-client undoes the
  // shift.
  Win_RectClientToScreen(window, &r);
  EXPECT_EQ(r.left, 100);
  EXPECT_EQ(r.bottom, 60);
  Win_RectScreenToClient(window, &r);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.bottom, 10);
  DestroyWindow(window);
}

}  // namespace
