// The Scale dialog and the scanner-information dialog in a person's session,
// and the ids by which a script finds the window's own controls.
#include <stdio.h>
#include <string.h>

#include <string>

#include "command_ids.h"
#include "dev_blocks.h"
#include "joblist.h"
#include "loc_table.h"
#include "session_fixture.h"
#include "uivalue.h"
#include "value_ids.h"
#include "text_ids.h"
#include "window_seam.h"

namespace {

std::string g_text[4];

struct Typed {
  int id;
  const char* text;
};

void WINAPI Type(HWND dialog, void* data) {
  const auto* t = static_cast<const Typed*>(data);
  HWND edit = GetDlgItem(dialog, t->id);
  SetWindowTextA(edit, t->text);
  SendMessageA(edit, EM_SETMODIFY, TRUE, 0);
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(t->id, EN_CHANGE), reinterpret_cast<LPARAM>(edit));
}

void WINAPI ReadScaleEdits(HWND dialog, void*) {
  char text[32] = "";
  GetDlgItemTextA(dialog, 242, text, sizeof text);
  g_text[0] = text;
  GetDlgItemTextA(dialog, 247, text, sizeof text);
  g_text[1] = text;
}

class ScaleDialogTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    job_ = g_settings.currentJob;
    ASSERT_NE(job_, nullptr);
    job_->frame = RECT{0, 0, 2400, 1200};
  }
  ScanJob* job_ = nullptr;
};

// A width over 400 % is cut to 400 as it is typed; with the lock on the
// height follows in the same step; OK stores the custom scale.
TEST_F(ScaleDialogTest, TypedWidthIsCutTo400AndTheLockedHeightFollows) {
  job_->scaleLock = 1;
  static const Typed tooWide{242, "401"};
  WhUi_PushStep(Type, const_cast<Typed*>(&tooWide));
  WhUi_PushClick(IDOK);  // device message 51, when it is a box
  WhUi_PushStep(ReadScaleEdits, nullptr);
  WhUi_PushClick(kTxtDlgButtonCancel);
  Dlg_ShowScale();
  EXPECT_EQ(g_text[0], "400");
  EXPECT_EQ(g_text[1], "400") << "the locked height keeps the frame's aspect";

  static const Typed half{242, "50"};
  WhUi_PushStep(Type, const_cast<Typed*>(&half));
  WhUi_PushStep(ReadScaleEdits, nullptr);
  WhUi_PushClick(kTxtDlgButtonOK);
  EXPECT_EQ(UI_OnCommand(SCALE_CUSTOM), 1);
  EXPECT_EQ(g_text[1], "50");
  EXPECT_EQ(job_->scaleId, SCALE_CUSTOM);
  EXPECT_FLOAT_EQ(job_->scaleX, 50.0f);
  EXPECT_FLOAT_EQ(job_->scaleY, 50.0f);
}

// A percentage whose output resolution passes the device's maximum is
// refused at OK and cut to the largest allowed.
TEST_F(ScaleDialogTest, AnOutputResolutionAboveTheMaximumIsRefusedAndCut) {
  job_->scaleLock = 0;
  job_->dpiCode = RES_DPI_1400;  // the highest resolution of the list
  const int r = Job_GetOutputResolution(job_);
  int maximum = 0;
  UIValue_Get(kValMaxOutputDpi, &maximum);
  ASSERT_GT(r, 0);
  const int allowed = maximum * 100 / r;
  ASSERT_LT(allowed, 400) << "the test needs a resolution that 400 % passes the maximum at";
  char wide[16];
  snprintf(wide, sizeof wide, "%d", allowed + 20);
  static Typed tooMuch{242, nullptr};
  tooMuch.text = wide;
  WhUi_PushStep(Type, &tooMuch);
  WhUi_PushClick(kTxtDlgButtonOK);
  WhUi_PushClick(IDOK);  // the refusal
  WhUi_PushStep(ReadScaleEdits, nullptr);
  WhUi_PushClick(kTxtDlgButtonCancel);
  const int boxes = BoxCount();
  Dlg_ShowScale();
  ASSERT_GE(BoxCount(), boxes + 1);
  char refusal[256] = "";
  Loc_GetString(kTxtPopScaleOutOfRange, refusal, sizeof refusal);
  EXPECT_STREQ(Box(BoxCount() - 1).text, refusal);
  EXPECT_EQ(atoi(g_text[0].c_str()), allowed);
}

// The limit is checked on the output resolution of the scale with its
// fraction: a custom 400.4 % (as a setting file holds it) at 600 dpi is
// 2402 dpi, above a maximum of 2400, and choosing 600 dpi resets the scale.
TEST_F(ScaleDialogTest, AFractionOfAPercentAboveTheMaximumIsRefused) {
  job_->scaleId = SCALE_CUSTOM;
  job_->scaleX = job_->scaleY = 400.4f;
  job_->widthUnit = job_->heightUnit = 6;  // percent
  job_->dpiCode = RES_DPI_300;
  int maximum = 0;
  UIValue_Get(kValMaxOutputDpi, &maximum);
  ASSERT_EQ(maximum, 2400);
  Choose(2, RES_DPI_600);
  ASSERT_EQ(job_->dpiCode, RES_DPI_600);
  ASSERT_EQ(Job_GetOutputResolution(job_), 600);
  EXPECT_EQ(job_->scaleId, SCALE_100) << "400.4 % at 600 dpi passes the maximum";
}

// OK without a change on a job whose scale is already custom is a Cancel.
TEST_F(ScaleDialogTest, OkWithoutAChangeOnACustomScaleKeepsTheJob) {
  job_->scaleId = SCALE_CUSTOM;
  job_->scaleX = job_->scaleY = 75.0f;
  job_->widthUnit = job_->heightUnit = 6;  // percent
  WhUi_PushClick(kTxtDlgButtonOK);
  EXPECT_FALSE(Dlg_ShowScale());
  EXPECT_EQ(job_->scaleId, SCALE_CUSTOM);
  EXPECT_FLOAT_EQ(job_->scaleX, 75.0f);
}

void WINAPI ReadInfo(HWND dialog, void*) {
  const int ids[4] = {383, 385, 386, 387};
  for (int i = 0; i < 4; ++i) {
    char text[256] = "";
    GetDlgItemTextA(dialog, ids[i], text, sizeof text);
    g_text[i] = text;
  }
}

TEST_F(SessionTest, ScannerInformationShowsWhatTheDeviceReports) {
  WhUi_PushStep(ReadInfo, nullptr);
  WhUi_PushClick(kTxtDlgButtonOK);
  EXPECT_EQ(UI_OnCommand(CMD_SCANNER_INFO), 1);
  int maximum = 0, w = 0, h = 0;
  UIValue_Get(kValMaxOutputDpi, &maximum);
  UIValue_Get(kValScanAreaWidth, &w);
  UIValue_Get(kValScanAreaHeight, &h);
  const int r = Dev_Caps().opticalResolution;
  ASSERT_GT(r, 0);
  char inch[64] = "", dpi[64] = "", size[128], res[128];
  Loc_GetString(kTxtMenuSettingUnitInch, inch, sizeof inch);
  Loc_GetString(kTxtPopResolutionDpi, dpi, sizeof dpi);
  snprintf(size, sizeof size, "%.2f x %.2f %s ", w / double(r), h / double(r), inch);
  snprintf(res, sizeof res, "%d %s", maximum, dpi);
  EXPECT_EQ(g_text[1], size);
  EXPECT_EQ(g_text[2], res);
  EXPECT_FALSE(g_text[3].empty()) << "the scan modes the device offers";
}

// The window's own controls carry ids a script can click them by.
struct Found {
  int id;
  HWND wnd;
};
BOOL CALLBACK FindId(HWND w, LPARAM p) {
  auto* f = reinterpret_cast<Found*>(p);
  if (GetDlgCtrlID(w) == f->id && IsWindowVisible(w)) {
    f->wnd = w;
    return FALSE;
  }
  return TRUE;
}

TEST_F(SessionTest, TheWindowsControlsCanBeFoundByTheirIds) {
  const struct {
    int id;
    HWND wnd;
  } cases[] = {
      {kIdTools + 0, g_uiHandles.tools[0].wnd},
      {kIdTools + 3, g_uiHandles.tools[3].wnd},
      {kIdMenuButtons + 4, g_uiHandles.menuButtons[4].wnd},
      {kIdPreview, g_uiHandles.preview},
      {kIdXRuler, g_uiHandles.xRuler},
      {9001, g_uiHandles.buttons[kButtonPrescan].wnd},
      {9002, g_uiHandles.buttons[kButtonScan].wnd},
      {kIdTexts + 5, g_uiHandles.texts[5].wnd},
  };
  for (const auto& c : cases) {
    ASSERT_NE(c.wnd, nullptr) << c.id;
    Found f{c.id, nullptr};
    EnumChildWindows(main_, FindId, reinterpret_cast<LPARAM>(&f));
    EXPECT_EQ(f.wnd, c.wnd) << c.id;
  }
  // The rulers made again keep their ids.
  Rul_CreateWindows();
  EXPECT_EQ(GetDlgCtrlID(g_uiHandles.xRuler), kIdXRuler);
  EXPECT_EQ(GetDlgCtrlID(g_uiHandles.yRuler), kIdYRuler);
  // Clicking the zoom tool by its id selects it.
  Found zoom{kIdTools + 3, nullptr};
  EnumChildWindows(main_, FindId, reinterpret_cast<LPARAM>(&zoom));
  ASSERT_NE(zoom.wnd, nullptr);
  WhInput_Wait(1000);
  WhInput_ClickWindow(zoom.wnd, 5, 5);
  Pump();
  EXPECT_EQ(g_settings.toolMode, 3);
}

}  // namespace
