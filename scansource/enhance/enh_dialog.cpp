// The Enhancement dialog: three samples of the framed prescan (the Original
// and two that the pages adjust), the curve tables the tone-curve page draws,
// the delayed repaint of the samples and the main preview, OK and Cancel.
#include <string.h>

#include <algorithm>
#include <initializer_list>

#include "window_seam.h"
#include "enhance.h"
#include "tabdialog.h"
#include "text_ids.h"
#include "ui_dialogs.h"
#include "ui_procs.h"
#include "uivalue.h"
#include "value_ids.h"

// Index 0 is the Original; 1 and 2 are the samples the pages adjust, and g_enh.current indexes
// this array.
EnhSample g_enhSamples[kEnhSamples];
EnhDialogState g_enh;
// One global block per channel, allocated in Enh_InitSamples and freed by FreeCurveTables. A null
// table pointer means the block is absent, and the curve page checks for it before use.
HGLOBAL g_enhCurveHandles[4];
uint16_t* g_enhCurveTables[4];

namespace {

// Pane controls are numbered from kPaneFirst, one for each sample in order.
enum { kPaneFirst = 400, kRepaintMs = 500 };

// The sample's field that value `id` of the store holds; null for others.
void* Field(EnhSample& s, int id) {
  switch (id) {
    case kValHighlight: return s.highlight;
    case kValShadow: return s.shadow;
    case kValGamma: return s.gamma;
    case kValOutputHigh: return s.outputHigh;
    case kValOutputLow: return s.outputLow;
    case kValKnots: return &s.knots;
    case kValBalance: return s.balance;
    case kValAdjust: return s.adjust;
    case kValWheelPoints: return s.wheelPoints;
    default: return nullptr;
  }
}

// Pushes the sample's fields for the listed ids into the value store. An id without a field passes
// null.
void Store(EnhSample& s, std::initializer_list<int> ids) {
  for (int id : ids) UIValue_Set(id, Field(s, id));
}

// Copies every setting while keeping the destination's own image and pane rectangles.
void CopyParams(EnhSample& to, const EnhSample& from) {
  const RECT image = to.image, pane = to.pane;
  to = from;
  to.image = image, to.pane = pane;
}

void FreeCurveTables() {
  for (int c = 0; c < 4; ++c) {
    void* p = g_enhCurveTables[c];
    Mem_FreeGlobal(&g_enhCurveHandles[c], &p);
    g_enhCurveTables[c] = nullptr;
  }
}

// Every change pushes the repaint 500 ms later, so a run of quick changes repaints only once.
void RestartRepaintTimer(HWND dialog) {
  if (g_enh.timerRunning) KillTimer(dialog, kEnhRepaintTimer);
  SetTimer(dialog, kEnhRepaintTimer, kRepaintMs, nullptr);
  g_enh.timerRunning = 1;
}

void InvalidateImage(HWND dialog, int sample) { InvalidateRect(dialog, &g_enhSamples[sample].image, FALSE); }

// Each pane gets a sunken border, black along the top and left and white along the bottom and
// right. The current sample's border is drawn all red.
void PaintFrames(HWND dialog, HDC dc) {
  HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
  HGDIOBJ old = SelectObject(dc, GetStockObject(BLACK_PEN));
  for (int i = 0; i < kEnhSamples; ++i) {
    const RECT r = Enh_ControlRect(dialog, kPaneFirst + i);
    const bool current = i == g_enh.current;
    SelectObject(dc, current ? red : GetStockObject(BLACK_PEN));
    MoveToEx(dc, r.left, r.bottom, nullptr);
    LineTo(dc, r.left, r.top);
    LineTo(dc, r.right - 1, r.top);
    SelectObject(dc, current ? red : GetStockObject(WHITE_PEN));
    MoveToEx(dc, r.left, r.bottom, nullptr);
    LineTo(dc, r.right - 1, r.bottom);
    LineTo(dc, r.right - 1, r.top);
  }
  SelectObject(dc, old);
  DeleteObject(red);
}

// BeginPaint and EndPaint only validate the update region; the samples are then painted through
// GetDC. The current sample is painted last. Each Enh_PaintSample stores its own values, so the
// store ends with the current sample's values. The other adjusted sample is painted only after
// sample 2 has been visited.
void Paint(HWND dialog) {
  PAINTSTRUCT ps;
  BeginPaint(dialog, &ps);
  EndPaint(dialog, &ps);
  HDC dc = GetDC(dialog);
  Enh_PaintSample(dc, 0);
  if (g_enh.sample2Visited) Enh_PaintSample(dc, g_enh.current == 1 ? 2 : 1);
  Enh_PaintSample(dc, g_enh.current);
  PaintFrames(dialog, dc);
  ReleaseDC(dialog, dc);
}

// current is set to 0 before Enh_ApplyParams(7000), so all nine values come from sample 0. The
// curve tables, tone tables and preview follow sample 0, and closing lets WM_DESTROY free the
// tables. Result 2 ends the dialog.
void Cancel(HWND dialog) {
  g_enh.current = 0;
  Enh_ApplyParams(dialog, 7000);
  Enh_EvaluateCurveTables(g_enhSamples[0]);
  KillTimer(dialog, kEnhRepaintTimer);
  g_enh.timerRunning = 0;
  Img_BuildToneTables(256, Img_ToneFlagsForScan(1), 1);
  Pvw_Invalidate(1, 0);
  g_enh.closing = 1;
  EndDialog(dialog, 2);
}

LRESULT PageProc(HWND dialog, UINT pageId, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (pageId) {
    case kEnhLevelsPage: return Enh_LevelsPageProc(dialog, message, wParam, lParam);
    case kEnhCurvePage: return Enh_CurvePageProc(dialog, message, wParam, lParam);
    default: return Tab_DefPageProc(dialog, message, wParam, lParam);
  }
}

bool Inside(const RECT& r, POINT p) { return PtInRect(&r, p) != 0; }

}  // namespace

// Returns the control's rectangle in the dialog's client coordinates, or an empty rectangle when
// the control does not exist.
RECT Enh_ControlRect(HWND dialog, int id) {
  RECT r{};
  if (HWND control = GetDlgItem(dialog, id)) {
    GetWindowRect(control, &r);
    Win_RectScreenToClient(dialog, &r);
  }
  return r;
}

// For the WM_CTLCOLOR messages, wParam is the control's device context. Text is drawn
// transparently over a light grey stock brush.
bool Enh_GreyBackground(UINT message, WPARAM wParam, LRESULT* result) {
  if (message != WM_CTLCOLORBTN && message != WM_CTLCOLORDLG && message != WM_CTLCOLORSTATIC) return false;
  SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
  *result = reinterpret_cast<LRESULT>(GetStockObject(LTGRAY_BRUSH));
  return true;
}

// The three channel buttons after kEnhMaster are enabled only in colour mode; the master button
// always stays enabled.
void Enh_EnableChannelButtons(HWND dialog, int channel) {
  const BOOL colour = Job_IsColorMode() ? TRUE : FALSE;
  for (int i = 1; i < 4; ++i)
    if (HWND b = GetDlgItem(dialog, kEnhMaster + i)) EnableWindow(b, colour);
  CheckRadioButton(dialog, kEnhMaster, kEnhMaster + 3, kEnhMaster + channel);
}

void Enh_EvaluateCurveTables(const EnhSample& sample) {
  for (int c = 0; c < 4; ++c)
    if (g_enhCurveTables[c]) Crv_Evaluate(g_enhCurveTables[c], sample.knots, c, 1);
}

int Enh_ShowDialog(int page) {
  HWND owner = nullptr;
  UIValue_Get(kValMainWnd, &owner);
  HINSTANCE instance = nullptr;
  UIValue_Get(kValInstance, &instance);
  // The resource lists two pages; any other request opens the first.
  const int initial = page == 1 ? 1 : 0;
  TabbedDialogParams params{kTabbedDialogParamsSize, instance, MAKEINTRESOURCEA(kEnhDialogId), owner, initial,
                            Enh_DialogCallback,      0};
  Tab_DialogBox(&params);
  // A dialog that could not open (no curve tables) leaves nothing behind.
  if (g_enh.initialised && !g_enh.closing) FreeCurveTables();
  g_enh.initialised = g_enh.closing = g_enh.timerRunning = 0;
  return 1;
}

// Returns 0 when a curve table cannot be allocated, and by then every table is freed. Each image
// rectangle is its pane inset by 1 pixel.
int Enh_InitSamples(HWND dialog) {
  for (int i = 0; i < kEnhSamples; ++i) {
    EnhSample& s = g_enhSamples[i];
    s.pane = Enh_ControlRect(dialog, kPaneFirst + i);
    s.image = s.pane;
    InflateRect(&s.image, -1, -1);
  }
  RECT frame{};
  UIValue_Get(kValFrame, &frame);
  HGLOBAL image = nullptr;
  UIValue_Get(kValPreviewDib, &image);
  Enh_ComputeHistogram(&g_histogramSets[0], 1, image, 0, frame);
  POINT a{frame.left, frame.top}, b{frame.right, frame.bottom};
  Pvw_ScannerToClient(&a);
  Pvw_ScannerToClient(&b);
  const long fw = b.x - a.x, fh = b.y - a.y;
  const long pw = g_enhSamples[0].image.right - g_enhSamples[0].image.left;
  const long ph = g_enhSamples[0].image.bottom - g_enhSamples[0].image.top;
  if (fw <= 0 || fh <= 0 || pw <= 0 || ph <= 0) {
    // A frame without extent cannot be fitted: the panes stay empty.
    for (EnhSample& s : g_enhSamples) s.image.right = s.image.left, s.image.bottom = s.image.top;
  } else {
    long w, h;
    // The frame is fitted into the pane at its own aspect and centred. For example, with a pane
    // 100×80 and a frame 200×100, 1.25 < 2, so w = 100, h = 100 × 100 / 200 = 50, and the top
    // moves down by (80 − 50) / 2 = 15.
    if (static_cast<double>(fh) / ph < static_cast<double>(fw) / pw) {
      h = static_cast<long>(static_cast<unsigned long>(fh) * pw / fw), w = pw;
      for (EnhSample& s : g_enhSamples) s.image.top += ((s.image.bottom - s.image.top) - h) >> 1;
    } else {
      w = static_cast<long>(static_cast<unsigned long>(fw) * ph / fh), h = ph;
      for (EnhSample& s : g_enhSamples) s.image.left += ((s.image.right - s.image.left) - w) >> 1;
    }
    for (EnhSample& s : g_enhSamples) {
      // The width is rounded down to a multiple of 4 pixels.
      s.image.right = s.image.left + (w & ~3L);
      s.image.bottom = s.image.top + h;
    }
  }
  EnhSample& o = g_enhSamples[0];
  // The Original starts from the values now in the store; samples 1 and 2 are then copied from it.
  for (int id : {kValHighlight, kValShadow, kValGamma, kValOutputHigh, kValOutputLow, kValKnots, kValBalance,
                 kValAdjust, kValWheelPoints})
    UIValue_Get(id, Field(o, id));
  for (int c = 0; c < 4; ++c) {
    void* p = nullptr;
    if (!Mem_AllocGlobal(&g_enhCurveHandles[c], &p, kToneTableBytes)) {
      FreeCurveTables();
      return 0;
    }
    g_enhCurveTables[c] = static_cast<uint16_t*>(p);
    // A curve that cannot be drawn or edited (no knots, or a row the page
    // could not hold) starts as the straight line.
    if (Crv_MakeEditable(&o.knots, c)) {
      for (int i = 0; i < 256; ++i) g_enhCurveTables[c][i] = static_cast<uint16_t>(i);
    } else {
      Crv_Evaluate(g_enhCurveTables[c], o.knots, c, 1);
    }
  }
  CopyParams(g_enhSamples[1], o);
  CopyParams(g_enhSamples[2], o);
  // The pane controls would paint their own background over the images the
  // dialog paints into their rectangles: while there is an image to show
  // they are hidden and serve only for their rectangles.
  const bool images = image && g_enhSamples[0].image.right > g_enhSamples[0].image.left;
  for (int i = 0; i < kEnhSamples; ++i)
    if (HWND pane = GetDlgItem(dialog, kPaneFirst + i)) ShowWindow(pane, images ? SW_HIDE : SW_SHOW);
  return 1;
}

// The sample's values, without the wheel points, go to the store and the tone tables are rebuilt
// before the preview image is painted. e is the smaller of the two axis scales of the frame
// against r2. The source is offset by the frame's position inside the prescan area, converted
// through kBedUnitsPerInch.
void Enh_PaintSample(HDC dc, int n) {
  EnhSample& s = g_enhSamples[n];
  Store(s, {kValHighlight, kValShadow, kValGamma, kValOutputHigh, kValOutputLow, kValKnots, kValBalance, kValAdjust});
  Img_BuildToneTables(256, Img_ToneFlagsForScan(1), 1);
  HGLOBAL image = nullptr;
  RECT prescan{}, frame{};
  UIValue_Get(kValPreviewDib, &image);
  UIValue_Get(kValPrescanArea, &prescan);
  UIValue_Get(kValFrame, &frame);
  RECT r = s.image;
  const long rw = r.right - r.left, rh = r.bottom - r.top;
  const long fw = frame.right - frame.left, fh = frame.bottom - frame.top;
  // An empty pane or a frame without extent shows nothing.
  if (rw <= 0 || rh <= 0 || fw <= 0 || fh <= 0) return;
  if (rw * fh >= rh * fw) {
    const long h = static_cast<long>(static_cast<double>(rw) * fh / fw);
    r.top += (rh - h) / 2;
    r.bottom = r.top + h;
  } else if (fw < fh) {
    const long w = static_cast<long>(static_cast<double>(rh) * fw / fh);
    r.left += (rw - w) / 2;
    r.right = r.left + w;
  }
  RECT r2{0, 0, r.right - r.left, r.bottom - r.top};
  const float k = 0.00083333335f;
  const int e =
      static_cast<int>(std::min(static_cast<float>(r2.right) / (fw * k), static_cast<float>(r2.bottom) / (fh * k)));
  if (e <= 0) return;
  OffsetRect(&r2, e * (frame.left - prescan.left) / kBedUnitsPerInch, e * (frame.top - prescan.top) / kBedUnitsPerInch);
  if (image) Pvw_PaintImage(dc, image, e, &r2, &r);
}

// 7000 stores all nine values. kValAdjust also stores the wheel points, and each other listed id
// stores only itself. Any id, even one that stores nothing, restarts the repaint timer.
void Enh_ApplyParams(HWND dialog, int id) {
  EnhSample& s = Enh_CurrentSample();
  switch (id) {
    case 7000:
      Store(s, {kValBalance, kValAdjust, kValWheelPoints, kValKnots, kValHighlight, kValShadow, kValGamma,
                kValOutputHigh, kValOutputLow});
      break;
    case kValAdjust: Store(s, {kValAdjust, kValWheelPoints}); break;
    case kValBalance:
    case kValKnots:
    case kValHighlight:
    case kValShadow:
    case kValGamma:
    case kValOutputHigh:
    case kValOutputLow: Store(s, {id}); break;
    default: break;
  }
  RestartRepaintTimer(dialog);
}

int Enh_OpenHistogramDialog(HWND owner) {
  HINSTANCE instance = nullptr;
  UIValue_Get(kValInstance, &instance);
  // Owned by the dialog that opens it, so that closing it brings that
  // dialog back to the front, not the scan window behind it.
  if (!owner) UIValue_Get(kValMainWnd, &owner);
  Loc_DialogBox(instance, "IDD_HISTOGRAM", owner, Enh_HistogramDlgProc);
  return 1;
}

// Background colour messages are answered first. Every message not returned early goes on to the
// page procedure.
LRESULT CALLBACK Enh_DialogCallback(HWND dialog, UINT pageId, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT brush = 0;
  if (Enh_GreyBackground(message, wParam, &brush)) return brush;
  switch (message) {
    case WM_INITDIALOG:
      // The initialised flag keeps the samples, timer and cursor from being set up again by later
      // WM_INITDIALOG messages; the dialog opens on sample 1.
      if (!g_enh.initialised) {
        Loc_SetWindowText(dialog, kTxtDlgEnhancement);
        g_enh.initialised = 1;
        g_enh.sample2Visited = 0;
        g_enh.current = g_enh.pageSample = 1;
        if (!Enh_InitSamples(dialog)) {
          // Without its curve tables the dialog cannot work: it closes at once
          // and leaves the job's settings as they were.
          g_enh.current = 0;
          g_enh.closing = 1;
          EndDialog(dialog, 2);
          return 0;
        }
        if (!g_enh.timerRunning) {
          SetTimer(dialog, kEnhRepaintTimer, kRepaintMs, nullptr);
          g_enh.timerRunning = 1;
        }
        g_enh.dragCursor = Win_LoadCursor(MAKEINTRESOURCEA(751));
      }
      break;
    case WM_PAINT: Paint(dialog); break;
    case WM_LBUTTONDOWN: {
      const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      // Only the two adjusted samples can be chosen; a click on the Original selects nothing.
      if (Inside(g_enhSamples[1].pane, p)) {
        g_enh.current = 1;
      } else if (Inside(g_enhSamples[2].pane, p)) {
        g_enh.current = 2;
        g_enh.sample2Visited = 1;
      }
      // pageSample changes only on the curve page's next click. The current sample's values and
      // curve tables are pushed at once, and the panes are invalidated inflated by 1 pixel to
      // cover their frame lines.
      if (g_enh.current != g_enh.pageSample) {
        InvalidateImage(dialog, g_enh.pageSample);
        InvalidateImage(dialog, g_enh.current);
        // The frames move with the selection.
        for (int i = 0; i < kEnhSamples; ++i) {
          RECT r = g_enhSamples[i].pane;
          InflateRect(&r, 1, 1);
          InvalidateRect(dialog, &r, FALSE);
        }
        Enh_ApplyParams(dialog, 7000);
        Enh_EvaluateCurveTables(Enh_CurrentSample());
      }
      break;
    }
    case WM_TIMER:
      // The repaint timer fires once: the current image and the preview are invalidated, then the
      // timer is killed.
      if (wParam != kEnhRepaintTimer) break;
      InvalidateImage(dialog, g_enh.current);
      Pvw_Invalidate(1, 0);
      {
        // Repaints queued meanwhile are one; the levels page's typing timer
        // still gets its tick.
        MSG m;
        MSG others[8];
        int kept = 0;
        // Up to 8 other timer messages are dispatched after the drain; any beyond 8 are discarded.
        while (PeekMessageA(&m, dialog, WM_TIMER, WM_TIMER, PM_REMOVE))
          if (m.wParam != kEnhRepaintTimer && kept < 8) others[kept++] = m;
        for (int i = 0; i < kept; ++i) DispatchMessageA(&others[i]);
      }
      KillTimer(dialog, kEnhRepaintTimer);
      g_enh.timerRunning = 0;
      return 0;
    // A double click on the Original resets the current sample to the Original's settings.
    case WM_LBUTTONDBLCLK: {
      const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      if (!Inside(g_enhSamples[0].image, p)) return 0;
      CopyParams(Enh_CurrentSample(), g_enhSamples[0]);
      Enh_ApplyParams(dialog, 7000);
      Enh_EvaluateCurveTables(Enh_CurrentSample());
      InvalidateImage(dialog, g_enh.current);
      break;
    }
    case WM_CLOSE: Cancel(dialog); return 0;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kEnhOk:
          g_enh.closing = 1;
          EndDialog(dialog, 1);
          return 0;
        case kEnhCancel: Cancel(dialog); return 0;
        case kEnhHelp: UI_ShowHelp(nullptr, 0, pageId == kEnhCurvePage ? 5080 : 5070); return 0;
        case kEnhHistogram: Enh_OpenHistogramDialog(dialog); return 0;
        default: break;
      }
      break;
    case WM_DESTROY:
      // Only a dialog ended through OK, Cancel, close or a failed start frees its tables and
      // cursor here. Otherwise Enh_ShowDialog frees them after the dialog returns.
      if (g_enh.closing) {
        g_enh.initialised = g_enh.closing = 0;
        if (g_enh.timerRunning) KillTimer(dialog, kEnhRepaintTimer);
        g_enh.timerRunning = 0;
        FreeCurveTables();
        if (g_enh.dragCursor) DestroyCursor(g_enh.dragCursor);
        g_enh.dragCursor = nullptr;
      }
      break;
    default: break;
  }
  return PageProc(dialog, pageId, message, wParam, lParam);
}
