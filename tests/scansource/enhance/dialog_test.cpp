// The Enhancement dialog opened from the scan window and driven as a user
// drives it: markers dragged, levels typed, samples chosen, knots added,
// curve files saved and loaded, the histogram dialog read, OK and Cancel.
#include <string.h>

#include "command_ids.h"
#include "enh_fixture.h"
#include "tab_internal.h"
#include "dev/dev_scanner.h"
#include "cfg/uivalue_state.h"
#include "window_seam.h"

namespace {

enum { kShadowEdit = 421, kGammaEdit = 422, kHighlightEdit = 423, kOutLowEdit = 425, kOutHighEdit = 426 };

class DialogTest : public EnhTest {
 protected:
  static void ClickTabOf(HWND dialog, int column) {
    const RECT r = Tab_SlotRect(Tab_StateOf(dialog), 0, column);
    Send(dialog, WM_LBUTTONDOWN, (r.left + r.right) / 2, (r.top + r.bottom) / 2, MK_LBUTTON);
    Send(dialog, WM_LBUTTONUP, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  static void ClickSample(HWND dialog, int sample) {
    const RECT& r = g_enhSamples[sample].pane;
    Send(dialog, WM_LBUTTONDOWN, (r.left + r.right) / 2, (r.top + r.bottom) / 2, MK_LBUTTON);
    Send(dialog, WM_LBUTTONUP, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  static std::vector<COLORREF> SamplePixels(HWND dialog, int sample) {
    return Pixels(dialog, g_enhSamples[sample].image);
  }
  std::vector<COLORREF> PreviewPixels() const {
    RECT r{};
    GetClientRect(g_uiHandles.preview, &r);
    return Pixels(g_uiHandles.preview, r);
  }
  // Waits on the virtual clock; the next step runs after the timers fired.
  void Wait(DWORD ms) {
    Step([ms](HWND) { WhClock_Advance(ms); });
  }
};

TEST_F(DialogTest, AUserAdjustsLevelsAndCurvesAndTheScanFollows) {
  ScanJob* job = g_settings.currentJob;
  Prescan();
  ASSERT_NE(g_previewDib, nullptr);
  std::vector<COLORREF> sample1, preview;
  Step([&](HWND dialog) {
    // The page opens on the channel chosen last in the process: the master.
    Command(dialog, kEnhMaster);
    // The levels page with the frame's histogram.
    ASSERT_NE(Control(dialog, kHighlightEdit), nullptr);
    EXPECT_EQ(Text(dialog, kHighlightEdit), "255");
    const uint32_t* t = static_cast<uint32_t*>(GlobalLock(g_histogramSets[0].table[0]));
    EXPECT_GT(t[255], 100u);
    GlobalUnlock(g_histogramSets[0].table[0]);
    Shot(dialog, "levels_page.png");
    sample1 = SamplePixels(dialog, 1);
    preview = PreviewPixels();
    EXPECT_EQ(sample1, SamplePixels(dialog, 0)) << "the samples start alike";
    // The highlight marker dragged to 150.
    DragMarker(dialog, 427, 255, 150);
    EXPECT_EQ(Text(dialog, kHighlightEdit), "150");
    EXPECT_EQ(g_enhSamples[1].highlight[0], 150);
    EXPECT_EQ(job->highlight[0], 150);
    EXPECT_EQ(g_enhSamples[0].highlight[0], 255);
  });
  Wait(600);
  Step([&](HWND dialog) {
    EXPECT_NE(SamplePixels(dialog, 1), sample1) << "Sample 1 shows the new highlight";
    EXPECT_NE(PreviewPixels(), preview) << "and so does the preview";
    EXPECT_NE(SamplePixels(dialog, 1), SamplePixels(dialog, 0));
    // A highlight typed into its field.
    HWND edit = Control(dialog, kHighlightEdit);
    SetFocus(edit);
    SendMessageA(edit, EM_SETSEL, 0, -1);
    WhInput_Type("200");
  });
  Step([&](HWND dialog) {
    EXPECT_EQ(Text(dialog, kHighlightEdit), "200");
    EXPECT_EQ(job->highlight[0], 150) << "stored only after the pause";
  });
  Wait(1300);
  Step([&](HWND) {
    EXPECT_EQ(g_enhSamples[1].highlight[0], 200);
    EXPECT_EQ(job->highlight[0], 200);
  });
  // The tone-curve page: a knot added and dragged.
  Step([&](HWND dialog) { ClickTabOf(dialog, 1); });
  Step([&](HWND dialog) {
    ASSERT_NE(Control(dialog, 430), nullptr);
    RECT g = Rect(dialog, 430);
    const int side = std::min(g.right - g.left, g.bottom - g.top);
    const int x = g.left + side / 4, y = g.top + side / 2;
    Send(dialog, WM_LBUTTONDOWN, x, y, MK_LBUTTON);
    Send(dialog, WM_MOUSEMOVE, x + 4, y - side / 4, MK_LBUTTON);
    Send(dialog, WM_LBUTTONUP, x + 4, y - side / 4);
    EXPECT_EQ(job->knots.knotCount[0], 3);
    EXPECT_EQ(job->knots.knotX[0][1], (side / 4 + 4) * 255 / side);
    EXPECT_EQ(job->knots.knotY[0][1], (side / 2 + side / 4) * 255 / side);
    Shot(dialog, "curve_page.png");
    // Saved: the bytes of the format.
    WhFileDlg_Push("C:\\TONE.CRV");
    Command(dialog, kEnhSave);
    uint8_t expected[600];
    const size_t n = Crv_Encode(job->knots, expected, sizeof expected);
    EXPECT_EQ(n, 4u + 14u + 10u + 10u + 10u + 10u);
    EXPECT_EQ(ReadWinFile("C:\\TONE.CRV"), std::string(reinterpret_cast<char*>(expected), n));
    // Reset makes the curves straight; loading brings the knot back.
    Command(dialog, kEnhReset);
    EXPECT_EQ(job->knots.knotCount[0], 2);
    WhFileDlg_Push("C:\\TONE.CRV");
    Command(dialog, kEnhLoad);
    EXPECT_EQ(job->knots.knotCount[0], 3);
    EXPECT_EQ(g_enhSamples[1].knots.knotX[0][1], (side / 4 + 4) * 255 / side);
  });
  WhUi_PushClick(kEnhOk);
  OpenAdvanced();
  EXPECT_EQ(job->highlight[0], 200);
  EXPECT_EQ(job->knots.knotCount[0], 3);

  // Scan: the image follows the settings the dialog left.
  WhInput_Wait(1000);
  WhInput_ClickWindow(g_uiHandles.buttons[kButtonScan].wnd, 10, 10);
  Pump();
  ASSERT_EQ(State(), kDsXferReady);
  const ScannedImage image = Transfer();
  ASSERT_EQ(image.lastRc, TWRC_XFERDONE) << image.lastCc;
  // The scanner applied the highlight and shadow; the tables of the scan
  // (rebuilt here, since the preview has rebuilt them for the display since)
  // apply the curve and the output levels.
  EXPECT_EQ(g_scanner.windowBlock.levels[0], 200);
  EXPECT_EQ(g_scanner.windowBlock.levels[1], 0);
  Img_BuildToneTables(256, Img_ToneFlagsForScan(0), 0);
  ASSERT_EQ(image.info.BitsPerPixel, 24);
  int mismatches = 0, changed = 0;
  for (int j = 0; j < image.info.ImageLength; j += 3)
    for (int i = 0; i < image.info.ImageWidth; i += 3)
      for (int c = 0; c < 3; ++c) {
        if (image.At(0, j, 3 * i + c) != Expected(c, i, j)) ++mismatches;
        if (image.At(0, j, 3 * i + c) != Untoned(c, i, j)) ++changed;
      }
  EXPECT_EQ(mismatches, 0);
  EXPECT_GT(changed, 0);
  int left = -1;
  EndXfer(&left);
}

TEST_F(DialogTest, CancelPutsBackWhatBothSamplesChanged) {
  Prescan();
  ScanJob* job = g_settings.currentJob;
  const ScanJob before = *job;
  Step([&](HWND dialog) {
    // The page opens on the channel chosen last in the process: the master.
    Command(dialog, kEnhMaster);
    EXPECT_FALSE(g_enh.sample2Visited);
    DragMarker(dialog, 427, 0, 60);  // shadow of Sample 1
    EXPECT_EQ(job->shadow[0], 60);
    ClickSample(dialog, 2);
    EXPECT_EQ(g_enh.current, 2);
    EXPECT_TRUE(g_enh.sample2Visited);
    EXPECT_EQ(job->shadow[0], 0) << "Sample 2 still has the Original's settings";
    EXPECT_EQ(Text(dialog, kShadowEdit), "0");
    const int high = LevelAt(dialog, 428, 200);
    DragMarker(dialog, 428, 255, 200);  // output high of Sample 2
    EXPECT_EQ(job->outputHigh[0], high);
    ClickSample(dialog, 1);
    EXPECT_EQ(Text(dialog, kShadowEdit), "60") << "the page shows Sample 1 again";
    EXPECT_EQ(job->shadow[0], 60);
    EXPECT_EQ(job->outputHigh[0], 255);
    // A double-click on Sample 1 does nothing; on the Original it copies it.
    const RECT& s1 = g_enhSamples[1].image;
    Send(dialog, WM_LBUTTONDBLCLK, s1.left + 2, s1.top + 2);
    EXPECT_EQ(g_enhSamples[1].shadow[0], 60);
    const RECT& o = g_enhSamples[0].image;
    Send(dialog, WM_LBUTTONDBLCLK, o.left + 2, o.top + 2);
    EXPECT_EQ(g_enhSamples[1].shadow[0], 0);
    EXPECT_EQ(Text(dialog, kShadowEdit), "0");
    DragMarker(dialog, 427, 0, 30);
    EXPECT_EQ(job->shadow[0], 30);
  });
  WhUi_PushClick(kEnhCancel);
  OpenAdvanced();
  EXPECT_EQ(memcmp(job->shadow, before.shadow, sizeof before.shadow), 0);
  EXPECT_EQ(memcmp(job->outputHigh, before.outputHigh, sizeof before.outputHigh), 0);
  EXPECT_EQ(memcmp(&job->knots, &before.knots, sizeof before.knots), 0);
  EXPECT_EQ(g_enh.initialised, 0);
  for (HGLOBAL h : g_enhCurveHandles) EXPECT_EQ(h, nullptr);
}

TEST_F(DialogTest, TheHistogramDialogReadsAUniformFrameAndRanges) {
  MakePreview(8, 120, 80, 100, [](int, int) { return 100u; });
  Step([&](HWND dialog) { Command(dialog, kEnhHistogram); });
  Step([&](HWND dialog) {
    EXPECT_EQ(Text(dialog, 565), "100.00");
    EXPECT_EQ(Text(dialog, 566), "0.00");
    EXPECT_EQ(Text(dialog, 567), "100");
    const RECT pane = Rect(dialog, kEnhHistogramPane);
    const RECT inner{pane.left + 2, pane.top + 2, pane.right - 2, pane.bottom - 2};
    const int y = (pane.top + pane.bottom) / 2;
    const auto x = [&](int level) {
      int at = inner.left + (inner.right - inner.left) * level / 256;
      while (Enh_LevelFromSliderPos(inner, at) < level) ++at;
      return at;
    };
    Send(dialog, WM_MOUSEMOVE, x(50), y);
    EXPECT_EQ(Text(dialog, 568), "50");
    EXPECT_EQ(Text(dialog, 569), "0.00%");
    Send(dialog, WM_LBUTTONDOWN, x(90), y, MK_LBUTTON);
    EXPECT_EQ(Text(dialog, 568), "90..90");
    Send(dialog, WM_MOUSEMOVE, x(120), y, MK_LBUTTON);
    EXPECT_EQ(Text(dialog, 568), "90..120");
    EXPECT_EQ(Text(dialog, 569), "100.00%");
    Shot(dialog, "histogram_dialog.png");
    Send(dialog, WM_LBUTTONUP, x(120), y);
    EXPECT_EQ(Text(dialog, 568), "120");
  });
  WhUi_PushClick(kEnhOk);  // the histogram dialog
  WhUi_PushClick(kEnhOk);  // the Enhancement dialog
  OpenAdvanced();
}

// The histogram dialog belongs to the Enhancement dialog that opened it:
// once it is closed, the Enhancement dialog, still open, is the active
// window again, not the scan window behind it.
TEST_F(DialogTest, TheHistogramDialogIsOwnedByTheDialogThatOpenedIt) {
  MakePreview(8, 120, 80, 100, [](int, int) { return 100u; });
  HWND enhancement = nullptr, owner = nullptr, activeAfter = nullptr;
  Step([&](HWND dialog) {
    enhancement = dialog;
    ASSERT_TRUE(IsWindowVisible(Control(dialog, kEnhHistogram)));
    ASSERT_TRUE(IsWindowEnabled(Control(dialog, kEnhHistogram)));
    // At once: a step waits for nothing the clock would bring.
    WhInput_ClickWindow(Control(dialog, kEnhHistogram), 5, 5);
  });
  Step([&](HWND dialog) {
    owner = GetWindow(dialog, GW_OWNER);
    WhInput_ClickWindow(GetDlgItem(dialog, kEnhOk), 5, 5);
  });
  Step([&](HWND dialog) {
    activeAfter = GetActiveWindow();
    EXPECT_EQ(dialog, enhancement) << "the Enhancement dialog is still open";
  });
  WhUi_PushClick(kEnhOk);  // the Enhancement dialog
  OpenAdvanced();
  ASSERT_NE(enhancement, nullptr);
  EXPECT_EQ(owner, enhancement);
  EXPECT_EQ(activeAfter, enhancement);
}

TEST_F(DialogTest, AutoOnTheMasterOfAColourPrescanSetsTheThreeColours) {
  g_settings.currentJob->scanMode = MODE_RGB;
  MakePreview(24, 60, 60, 100, [](int x, int) {
    return x < 20 ? Rgb(20, 40, 60) : x < 40 ? Rgb(120, 120, 120) : Rgb(220, 200, 180);
  });
  ScanJob* job = g_settings.currentJob;
  Step([&](HWND dialog) {
    Command(dialog, kEnhAuto);
    for (int c = 1; c < 4; ++c) {
      EXPECT_EQ(job->highlight[c], 220) << c;
      EXPECT_EQ(job->shadow[c], 19) << c;
      EXPECT_EQ(job->gamma[c], job->gamma[1]) << c;
    }
    EXPECT_EQ(job->highlight[0], 255);
    EXPECT_EQ(job->shadow[0], 0);
    EXPECT_EQ(job->gamma[0], 100);
    EXPECT_EQ(Text(dialog, kHighlightEdit), "255");
    EXPECT_EQ(Text(dialog, kGammaEdit), "1.00");
    // The red channel shows its own levels.
    Command(dialog, kEnhMaster + 1);
    EXPECT_EQ(Text(dialog, kHighlightEdit), "220");
    EXPECT_EQ(Text(dialog, kShadowEdit), "19");
  });
  WhUi_PushClick(kEnhOk);
  OpenAdvanced();
}

TEST_F(DialogTest, OutputMarkersStayInRangeAndTypedLevelsAreClamped) {
  Prescan();
  ScanJob* job = g_settings.currentJob;
  int beeps = 0;
  Step([&](HWND dialog) {
    // The page opens on the channel chosen last in the process: the master.
    Command(dialog, kEnhMaster);
    // Output low dragged past the right edge stays below output high.
    DragMarker(dialog, 428, 0, 300);
    EXPECT_EQ(job->outputLow[0], 254);
    // Output high dragged to the right edge is 255, not 256; left of the low
    // marker it stays above it.
    DragMarker(dialog, 428, 255, 256);
    EXPECT_EQ(job->outputHigh[0], 255);
    DragMarker(dialog, 428, 255, -40);
    EXPECT_EQ(job->outputHigh[0], 255);
    EXPECT_LT(job->outputLow[0], job->outputHigh[0]);
    // Typed: 300 becomes 255 with a beep; a letter beeps and shows "0".
    DragMarker(dialog, 427, 0, 10);
    ASSERT_EQ(job->shadow[0], 10);
    beeps = Events(WH_EV_BEEP);
    SetDlgItemTextA(dialog, kHighlightEdit, "300");
    SendDlgItemMessageA(dialog, kHighlightEdit, EM_SETMODIFY, 1, 0);
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(kHighlightEdit, EN_CHANGE),
                 reinterpret_cast<LPARAM>(Control(dialog, kHighlightEdit)));
    SetDlgItemTextA(dialog, kShadowEdit, "x");
    SendDlgItemMessageA(dialog, kShadowEdit, EM_SETMODIFY, 1, 0);
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(kShadowEdit, EN_CHANGE),
                 reinterpret_cast<LPARAM>(Control(dialog, kShadowEdit)));
    EXPECT_EQ(Events(WH_EV_BEEP), beeps);
  });
  Wait(1300);
  Step([&](HWND dialog) {
    EXPECT_EQ(Text(dialog, kHighlightEdit), "255");
    EXPECT_EQ(Text(dialog, kShadowEdit), "0");
    EXPECT_EQ(job->highlight[0], 255);
    EXPECT_EQ(job->shadow[0], 10) << "the letter changed nothing";
    EXPECT_EQ(Events(WH_EV_BEEP), beeps + 2);
    // A gamma is applied at once and clamped.
    SetDlgItemTextA(dialog, kGammaEdit, "12");
    SendDlgItemMessageA(dialog, kGammaEdit, EM_SETMODIFY, 1, 0);
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(kGammaEdit, EN_CHANGE),
                 reinterpret_cast<LPARAM>(Control(dialog, kGammaEdit)));
    EXPECT_EQ(Text(dialog, kGammaEdit), "10.00");
    EXPECT_GT(job->gamma[0], 500);
  });
  WhUi_PushClick(kEnhOk);
  OpenAdvanced();
}

// A frame without width or height cannot be fitted into the panes: they stay
// empty, and the pages work as usual.
TEST_F(DialogTest, AFrameWithoutExtentShowsEmptyPanes) {
  Prescan();
  ScanJob* job = g_settings.currentJob;
  job->frame.right = job->frame.left;
  const int boxes = BoxCount();
  int high = -1;
  WhUi_PushClick(IDOK);  // no image in the selected area
  Step([&](HWND dialog) {
    // The page opens on the channel chosen last in the process: the master.
    Command(dialog, kEnhMaster);
    EXPECT_EQ(BoxCount(), boxes + 1);
    for (const EnhSample& s : g_enhSamples) {
      EXPECT_EQ(s.image.right, s.image.left);
      EXPECT_EQ(s.image.bottom, s.image.top);
    }
    high = LevelAt(dialog, 427, 200);
    DragMarker(dialog, 427, 255, 200);
    EXPECT_EQ(job->highlight[0], high);
    UpdateWindow(dialog);
  });
  Wait(600);
  WhUi_PushClick(kEnhOk);
  OpenAdvanced();
  EXPECT_EQ(job->highlight[0], high);
}

TEST_F(DialogTest, AKnotDraggedOutOfTheGraphGoesAndComesBackAtThePointer) {
  Prescan();
  ScanJob* job = g_settings.currentJob;
  Step([&](HWND dialog) {
    ClickTabOf(dialog, 1);
    RECT g = Rect(dialog, 430);
    const int side = std::min(g.right - g.left, g.bottom - g.top);
    const int x = g.left + side / 2, y = g.top + side / 2;
    Send(dialog, WM_LBUTTONDOWN, x, y, MK_LBUTTON);
    EXPECT_EQ(job->knots.knotCount[0], 3);
    EXPECT_EQ(GetCapture(), dialog);
    Send(dialog, WM_MOUSEMOVE, g.left - 20, y, MK_LBUTTON);
    EXPECT_EQ(job->knots.knotCount[0], 2) << "out of the graph the knot is gone";
    Send(dialog, WM_MOUSEMOVE, g.left + side / 3, g.top + side / 4, MK_LBUTTON);
    EXPECT_EQ(job->knots.knotCount[0], 3);
    EXPECT_EQ(job->knots.knotX[0][1], (side / 3) * 255 / side);
    Send(dialog, WM_LBUTTONUP, g.left + side / 3, g.top + side / 4);
    EXPECT_EQ(GetCapture(), nullptr);
    // A full row refuses the press with a beep.
    EnhSample& s = g_enhSamples[g_enh.current];
    s.knots.knotCount[0] = 25;
    for (int i = 0; i < 25; ++i) s.knots.knotX[0][i] = static_cast<uint8_t>(i), s.knots.knotY[0][i] = 9;
    s.knots.knotX[0][24] = 255;
    const KnotBlock full = s.knots;
    const int beeps = Events(WH_EV_BEEP);
    Send(dialog, WM_LBUTTONDOWN, x, y, MK_LBUTTON);
    Send(dialog, WM_LBUTTONUP, x, y);
    EXPECT_EQ(memcmp(&s.knots, &full, sizeof full), 0);
    EXPECT_EQ(Events(WH_EV_BEEP), beeps + 1);
    // Reset makes every channel straight and stores it.
    Command(dialog, kEnhReset);
    for (int c = 0; c < 4; ++c) EXPECT_EQ(job->knots.knotCount[c], 2) << c;
  });
  WhUi_PushClick(kEnhOk);
  OpenAdvanced();
}

TEST_F(DialogTest, PagesOutsideTheTwoOpenTheLevelsPage) {
  for (int page : {7, 1}) {
    SCOPED_TRACE(page);
    bool levels = false, curves = false;
    Step([&](HWND dialog) {
      levels = Control(dialog, kHighlightEdit) != nullptr;
      curves = Control(dialog, 430) != nullptr;
    });
    WhUi_PushClick(kEnhOk);
    Enh_ShowDialog(page);
    EXPECT_EQ(levels, page != 1);
    EXPECT_EQ(curves, page == 1);
  }
}

}  // namespace
