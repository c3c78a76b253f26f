// The preview and its container: the prescan painted at the current zoom and
// scroll position, the other frames and the preview area, the marching-ants
// border of the current frame, scrolling, zoom steps, hand panning, the
// highlight and shadow pickers, the shortcut menu and the paper-size frames.
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>

#include "window_seam.h"
#include "command_ids.h"
#include "ui_actions.h"
#include "ui_dialogs.h"
#include "value_access.h"
#include "ui_joblist.h"
#include "ui_procs.h"
#include "ui_preview.h"
#include "ui_rulers.h"
#include "ui_windows.h"
#include "uivalue.h"
#include "value_ids.h"
#include "text_ids.h"

// The preview's pixels per inch at 100 % zoom, set when the rulers are laid
// out.
unsigned short g_viewDpi;
// Held at 1 only while Job_New runs for a new-frame press, and set back to 0 as soon as it
// returns, whether or not a job came back.
int g_pvwCreatingJob;

namespace {

// The single instance g_pvw is shared by the window procedure, the mouse handlers and the drawing.
// zoom, currentJob, showRuler and rulerWidth are a cache that ReadState refreshes from the value
// store, so they are only as fresh as its last call.
struct PreviewState {
  int zoom = 100;
  ScanJob* currentJob = nullptr;
  int showRuler = 0;
  int rulerWidth = 0;
  // Whether the marquee timer runs. WM_CREATE and message 1039 start it, while 1040 and WM_DESTROY
  // kill it; the flag keeps SetTimer and KillTimer from being repeated.
  int marqueeOn = 0;
  // Runs 0 to 7 and steps by one on each Pvw_DrawMarquee.
  int marqueePhase = 0;
  // Created at WM_CREATE unless one already exists, deleted at WM_DESTROY; Pvw_DrawPreviewArea
  // uses the black stock pen while it is null.
  HPEN areaPen = nullptr;
  // 1 from press to release for the pickers, and for the hand only above 100 %; the frame tracking
  // reads and sets it through Pvw_IsDragging and Pvw_SetDragging.
  int dragging = 0;
  // The last client point of a hand drag; each move scrolls by its distance from here.
  POINT panPoint{};
  // Restored whenever a picker leaves the prescan area or is released off the image; at release
  // the opposite level also bounds the picked one.
  int saved[3][4] = {};  // highlight, shadow, gamma at the press of a picker
} g_pvw;

// Adds 0.5 and truncates, so halves round up for values of 0 or more; a negative value truncates
// toward zero, e.g. -2.7 becomes -2.2 and then -2.
int Round(double v) { return static_cast<int>(v + 0.5); }

// A zoom of 0 (a setting that was never written) counts as 100 %, and one
// outside the steps is brought into them, so that no division meets 0.
int ZoomOf(int value) { return value <= 0 ? 100 : std::clamp(value, 100, 800); }

// With colour matching on, the mode preview DIB is used, else the plain preview DIB; null when the
// store holds none.
HGLOBAL PreviewImage() {
  HGLOBAL image = nullptr;
  UIValue_Get(ValueInt(kValColorMatch) ? kValModePreviewDib : kValPreviewDib, &image);
  return image;
}

// Called before each paint, on a hand press and a zoom step, at WM_CREATE and on message 1043.
void ReadState() {
  g_pvw.zoom = ZoomOf(ValueInt(kValZoomPercent));
  UIValue_Get(kValCurrentJob, &g_pvw.currentJob);
  g_pvw.showRuler = ValueInt(kValShowRuler);
  g_pvw.rulerWidth = ValueInt(kValRulerWidth);
}

// The ruler strip's width along the left and top in client pixels, 0 while rulers are hidden; it
// uses the cached values.
int RulerMargin() { return g_pvw.showRuler ? g_pvw.rulerWidth : 0; }

// Only the two corners are mapped and the result is not normalised, so a frame with swapped
// corners stays swapped.
RECT FrameToClient(const RECT& frame) {
  POINT a{frame.left, frame.top}, b{frame.right, frame.bottom};
  Pvw_ScannerToClient(&a);
  Pvw_ScannerToClient(&b);
  return RECT{a.x, a.y, b.x, b.y};
}

// The client area less the ruler strip when rulersShown is set; the width comes from the store,
// not the cache. Example: a client of 600 by 400 with a ruler width of 20 gives 580 by 380.
void ClientExtent(HWND wnd, int rulersShown, int* width, int* height) {
  RECT r{};
  GetClientRect(wnd, &r);
  const int margin = rulersShown ? ValueInt(kValRulerWidth) : 0;
  *width = r.right - margin;
  *height = r.bottom - margin;
}

void ToolFaces(int zoom) {
  UIHandleBlock& b = g_uiHandles;
  // The zoom-out tool replaces its disabled face above 100 %, and the
  // zoom-in tool gives way to its disabled face at 800 %.
  if (b.tools[8].wnd) ShowWindow(b.tools[8].wnd, zoom > 100 ? SW_SHOW : SW_HIDE);
  if (b.buttons[kButtonZoomOutLookAlike].wnd)
    ShowWindow(b.buttons[kButtonZoomOutLookAlike].wnd, zoom > 100 ? SW_HIDE : SW_SHOW);
  if (b.tools[3].wnd) ShowWindow(b.tools[3].wnd, zoom >= 800 ? SW_HIDE : SW_SHOW);
  if (b.buttons[kButtonZoomInLookAlike].wnd)
    ShowWindow(b.buttons[kButtonZoomInLookAlike].wnd, zoom >= 800 ? SW_SHOW : SW_HIDE);
}

// Returns the distance actually moved so the caller scrolls the content by that much. The upper
// bound max(lo, hi) keeps std::clamp's bounds ordered. Example: range 0..300, position 280, delta
// 50 gives position 300 and returns 20.
int ScrollBy(HWND wnd, int bar, int delta) {
  int lo = 0, hi = 0;
  GetScrollRange(wnd, bar, &lo, &hi);
  const int old = GetScrollPos(wnd, bar);
  const int next = std::clamp(old + delta, lo, std::max(lo, hi));
  if (next != old) SetScrollPos(wnd, bar, next, TRUE);
  return next - old;
}

// Line steps are a tenth of the client extent and page steps a third: a client 600 wide steps 60
// and 200. The thumb position is read as a signed short.
void OnScroll(HWND wnd, int bar, WPARAM wParam) {
  RECT r{};
  GetClientRect(wnd, &r);
  const int extent = bar == SB_HORZ ? r.right : r.bottom;
  int lo = 0, hi = 0;
  GetScrollRange(wnd, bar, &lo, &hi);
  const int old = GetScrollPos(wnd, bar);
  int pos = old;
  switch (LOWORD(wParam)) {
    case SB_LINEUP: pos -= extent / 10; break;
    case SB_LINEDOWN: pos += extent / 10; break;
    case SB_PAGEUP: pos -= extent / 3; break;
    case SB_PAGEDOWN: pos += extent / 3; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: pos = static_cast<short>(HIWORD(wParam)); break;
    case SB_TOP: pos = std::min(lo, hi); break;
    case SB_BOTTOM: pos = hi; break;
    // The end of a scroll moves nothing; it invalidates and repaints at once.
    case SB_ENDSCROLL:
      Pvw_Invalidate(0x30, 1);
      UpdateWindow(wnd);
      return;
    default: return;
  }
  // The content scrolls by the clamped difference, so a request past either end scrolls only up to
  // it.
  pos = std::clamp(pos, lo, std::max(lo, hi));
  SetScrollPos(wnd, bar, pos, TRUE);
  if (bar == SB_HORZ)
    Pvw_ScrollContent(wnd, pos - old, 0);
  else
    Pvw_ScrollContent(wnd, 0, pos - old);
}

void Paint(HWND wnd) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(wnd, &ps);
  HGLOBAL image = PreviewImage();
  if (image) {
    // The image lies where the preview's coordinates put it (the frames,
    // the magnifier and the pickers use the same margin), so the pixel under
    // the pointer is the one sampled.
    const int margin = RulerMargin();
    // The drawn rectangle starts as the update rectangle and the source is the same rectangle
    // shifted into image pixels.
    RECT dst = ps.rcPaint;
    // For a position-dependent rendering, the rectangle is stretched left and up to the ruler
    // margin, so the rendering starts from the image's first column and row on every paint.
    if (Pvw_PaintsFromOrigin()) {
      dst.left = std::min<LONG>(dst.left, margin);
      dst.top = std::min<LONG>(dst.top, margin);
    }
    RECT origin{};
    UIValue_Get(kValPrescanArea, &origin);
    // View pixels per inch at the current zoom: 96 at 200 % gives 192.
    const int t = g_viewDpi * g_pvw.zoom / 100;
    // The client-to-image offset is the scroll position, less the prescan area's left edge in
    // zoomed view pixels, less the margin. Example: g_viewDpi 96, zoom 200 and an area starting
    // one inch in give 192; with scroll 300 and margin 20, ox is 88. Client x 20 then shows image
    // x 108, which is 300 - 192.
    const int ox = GetScrollPos(wnd, SB_HORZ) -
                   Round(g_viewDpi * g_pvw.zoom * origin.left / double{kBedUnitsPerInch} / 100) - margin;
    const int oy = GetScrollPos(wnd, SB_VERT) -
                   Round(g_viewDpi * g_pvw.zoom * origin.top / double{kBedUnitsPerInch} / 100) - margin;
    RECT src = dst;
    OffsetRect(&src, ox, oy);
    Pvw_PaintImage(dc, image, t, &src, &dst);
  } else {
    // Without an image the update area is filled white, and the frames are still drawn over it.
    FillRect(dc, &ps.rcPaint, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  }
  // The image comes first so that the frames, the lens area and the preview area are drawn over
  // it.
  Pvw_DrawOtherFrames(dc);
  Pvw_DrawHighLensArea(dc);
  // The preview area's outline is drawn only at 100 %.
  if (g_pvw.zoom <= 100) {
    RECT area{};
    UIValue_Get(kValPreviewArea, &area);
    Pvw_DrawPreviewArea(dc, &area);
  }
  EndPaint(wnd, &ps);
}

// The two show/hide items are rebuilt on each opening, so they match the windows' state at the
// click.
void ShortcutMenu(HWND wnd, POINT p) {
  HMENU menu = g_uiHandles.shortcutMenu;
  HWND main = g_uiHandles.mainWnd;
  if (!menu || !main) return;
  // The focus item for the scan control is greyed while the main window is minimised. The label's
  // text id, not a string, is passed as the owner-draw item data.
  const bool iconic = IsIconic(main) != FALSE;
  EnableMenuItem(menu, CMD_FOCUS_SCAN_CONTROL, MF_BYCOMMAND | (iconic ? MF_GRAYED : MF_ENABLED));
  ModifyMenuA(menu, CMD_SHOW_SCAN_CONTROL, MF_BYCOMMAND | MF_OWNERDRAW, CMD_SHOW_SCAN_CONTROL,
              reinterpret_cast<LPCSTR>(
                  static_cast<ULONG_PTR>(iconic ? kTxtMenuShortcutShowScanControl : kTxtMenuShortcutHideScanControl)));
  HWND list = JobList_Window();
  // The job list counts as shown only when its window exists and is not minimised.
  const bool listShown = list && !IsIconic(list);
  EnableMenuItem(menu, CMD_FOCUS_JOB_LIST, MF_BYCOMMAND | (listShown ? MF_ENABLED : MF_GRAYED));
  ModifyMenuA(menu, CMD_SHOW_JOB_LIST, MF_BYCOMMAND | MF_OWNERDRAW, CMD_SHOW_JOB_LIST,
              reinterpret_cast<LPCSTR>(
                  static_cast<ULONG_PTR>(listShown ? kTxtMenuShortcutHideJobList : kTxtMenuShortcutShowJobList)));
  ClientToScreen(wnd, &p);
  // The chosen command goes to the main window, not to the preview.
  TrackPopupMenu(menu, TPM_RIGHTBUTTON, p.x, p.y, 0, main, nullptr);
}

void OnPalette(HWND wnd, UINT msg, WPARAM wParam, LRESULT* result) {
  *result = 0;
  if (msg == WM_PALETTEISCHANGING) {
    // While another window's palette changes, the preview's client is cleared to white; its own
    // change does nothing here.
    if (reinterpret_cast<HWND>(wParam) == wnd) return;
    HDC dc = GetDC(wnd);
    RECT r{};
    GetClientRect(wnd, &r);
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    ReleaseDC(wnd, dc);
    return;
  }
  // A change this window caused itself is ignored, so realizing the palette does not answer
  // itself.
  if (msg == WM_PALETTECHANGED && reinterpret_cast<HWND>(wParam) == wnd) return;
  HPALETTE palette = nullptr;
  UIValue_Get(kValDisplayPalette, &palette);
  // Realization needs both an image and a palette. The result is the count of changed entries, 0
  // otherwise, and any change repaints the whole window.
  if (!PreviewImage() || !palette) return;
  HDC dc = GetDC(wnd);
  HPALETTE old = SelectPalette(dc, palette, FALSE);
  const UINT changed = RealizePalette(dc);
  SelectPalette(dc, old, FALSE);
  ReleaseDC(wnd, dc);
  if (changed) InvalidateRect(wnd, nullptr, TRUE);
  *result = static_cast<LRESULT>(changed);
}

// ---- pickers ----

POINT ToImage(POINT p) {
  Pvw_ClientToDib(&p);
  return p;
}

// In scanner-bed coordinates; PtInRect leaves out the right and bottom edges.
bool InPrescanArea(POINT client) {
  Pvw_ClientToScanner(&client);
  RECT area{};
  UIValue_Get(kValPrescanArea, &area);
  return PtInRect(&area, client) != FALSE;
}

// Only the tone channel's byte of the sample is used: channel 1 takes the red byte, 3 the blue,
// any other the green. Every other entry takes the default of highlight 255, shadow 0 and gamma
// 100. Example: a highlight pick of 0 stores 1, and a shadow pick of 255 stores 254.
void PreviewPickedLevel(int tool, POINT image) {
  HGLOBAL dib = nullptr;
  UIValue_Get(kValPreviewDib, &dib);
  // Without a preview DIB the stored levels stay as they are.
  if (!dib) return;
  const DWORD s = Pvw_SampleDibPixel(image.x, image.y, dib, ValueInt(kValScanMode));
  const int channel = UI_ToneChannel();
  const int d = channel == 1 ? (s >> 16) & 0xFF : channel == 3 ? s & 0xFF : (s >> 8) & 0xFF;
  int highlight[4] = {255, 255, 255, 255}, shadow[4] = {0, 0, 0, 0};
  const int gamma[4] = {100, 100, 100, 100};
  // The previewed pair keeps the highlight above the shadow.
  if (tool == kToolHighlight)
    highlight[0] = std::max(d, 1);
  else
    shadow[0] = std::min(d, 254);
  UIValue_Set(kValHighlight, highlight);
  UIValue_Set(kValShadow, shadow);
  UIValue_Set(kValGamma, gamma);
}

void ReleasePicker(int tool, POINT client) {
  // The drag and the capture end before sampling, so every path out of this function has them
  // ended.
  g_pvw.dragging = 0;
  ReleaseCapture();
  HGLOBAL dib = nullptr;
  UIValue_Get(kValPreviewDib, &dib);
  const int mode = ValueInt(kValScanMode);
  const POINT image = ToImage(client);
  const DWORD s = dib ? Pvw_SampleDibPixel(image.x, image.y, dib, mode) : 0;
  // Per the header, a sample whose top byte is not 255 lies outside the image.
  if (!dib || !Pvw_SampleValid(s)) {
    // Nothing is picked outside the image: the values of the press return.
    UIValue_Set(kValHighlight, g_pvw.saved[0]);
    UIValue_Set(kValShadow, g_pvw.saved[1]);
    UIValue_Set(kValGamma, g_pvw.saved[2]);
    return;
  }
  const int R = (s >> 16) & 0xFF, G = (s >> 8) & 0xFF, B = s & 0xFF;
  const bool high = tool == kToolHighlight;
  // levels starts from the picked level's saved values, so channels the pick does not touch keep
  // them.
  int* mine = g_pvw.saved[high ? 0 : 1];
  int levels[4];
  memcpy(levels, mine, sizeof levels);
  // In colour modes, tone channel 0 takes all three colours and sets entry 0 to the extreme of its
  // level; channels 1 to 3 take only their own colour. Other modes take only the green byte into
  // entry 0.
  if (UI_IsColourScanMode(mode)) {
    switch (UI_ToneChannel()) {
      case 0: levels[0] = high ? 255 : 0, levels[1] = R, levels[2] = G, levels[3] = B; break;
      case 1: levels[1] = R; break;
      case 2: levels[2] = G; break;
      default: levels[3] = B; break;
    }
  } else {
    levels[0] = G;
  }
  // A highlight at or below its shadow would make the levels table divide
  // by zero: the picked level stays one step clear of the other one.
  const int* other = g_pvw.saved[high ? 1 : 0];
  // Example: a highlight red of 40 against a saved shadow red of 50 becomes max(40, 51) = 51.
  for (int c = 0; c < 4; ++c)
    levels[c] =
        high ? std::max(levels[c], std::min(other[c] + 1, 255)) : std::min(levels[c], std::max(other[c] - 1, 0));
  // A level still not clear of the other one, as a highlight against a shadow of 255 is, falls
  // back to its saved value.
  for (int c = 0; c < 4; ++c)
    if (high ? levels[c] <= other[c] : levels[c] >= other[c]) levels[c] = mine[c];
  // The opposite level and the gamma return to their saved values, which undoes the defaults
  // PreviewPickedLevel stored during the drag.
  UIValue_Set(high ? kValHighlight : kValShadow, levels);
  UIValue_Set(high ? kValShadow : kValHighlight, g_pvw.saved[high ? 1 : 0]);
  UIValue_Set(kValGamma, g_pvw.saved[2]);
  ScanJob* job = CurrentJob();
  // A pick turns off the job's autoAdjust and redraws the first check box cleared.
  if (job && job->autoAdjust) {
    job->autoAdjust = 0;
    if (HWND toggle = g_uiHandles.checkBoxes[0].wnd) {
      SetWindowLongA(toggle, kLongState, 0);
      InvalidateRect(toggle, nullptr, TRUE);
      UpdateWindow(toggle);
    }
  }
}

// ---- mouse ----

void OnMouseMove(HWND wnd, WPARAM wParam, LPARAM lParam) {
  // The coordinates are read as signed shorts, so points left of or above the client under capture
  // come out negative.
  const POINT p{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  RECT client{};
  GetClientRect(wnd, &client);
  if (PtInRect(&client, p)) UI_TrackHelpTip(wnd);
  const int tool = ValueInt(kValToolMode);
  const bool picker = tool == kToolHighlight || tool == kToolShadow;
  // The magnifier and the rulers follow the pointer, except during a drag other than a picker's.
  if (!g_pvw.dragging || picker) {
    Pvw_UpdateMagnifier();
    if (g_uiHandles.magnifier) SendMessageA(g_uiHandles.magnifier, 1041, 0, lParam);
    if (g_uiHandles.xRuler) SendMessageA(g_uiHandles.xRuler, 1031, static_cast<WPARAM>(p.x), p.x);
    if (g_uiHandles.yRuler) SendMessageA(g_uiHandles.yRuler, 1031, static_cast<WPARAM>(p.y), p.y);
  }
  if (g_pvw.dragging && tool == kToolHand) {
    // If the zoom has fallen to 100 % during the drag, the drag ends and the cursor is freed.
    if (g_pvw.zoom <= 100) {
      g_pvw.dragging = 0;
      ClipCursor(nullptr);
      return;
    }
    // The delta is the last point minus the current one, so the content follows the pointer.
    // Example: panPoint.x 200 and p.x 230 scroll by -30. The content then moves by the amounts
    // actually scrolled.
    const int dx = ScrollBy(wnd, SB_HORZ, g_pvw.panPoint.x - p.x);
    const int dy = ScrollBy(wnd, SB_VERT, g_pvw.panPoint.y - p.y);
    Pvw_Invalidate(0x30, 1);
    Pvw_ScrollContent(wnd, dx, dy);
    g_pvw.panPoint = p;
    return;
  }
  // Inside the prescan area the sampled level is previewed; outside it the saved levels return.
  if (g_pvw.dragging && picker) {
    if (InPrescanArea(p)) {
      PreviewPickedLevel(tool, ToImage(p));
    } else {
      UIValue_Set(kValHighlight, g_pvw.saved[0]);
      UIValue_Set(kValShadow, g_pvw.saved[1]);
      UIValue_Set(kValGamma, g_pvw.saved[2]);
    }
    return;
  }
  if (!g_pvw.dragging && tool == kToolFrame) {
    const int hit = Pvw_HitTest(wnd, p);
    // On the slide tray, hit codes 11 through 18 leave the cursor as it is.
    if (ValueInt(kValSource) == SRC_SLIDE_TRAY && hit >= 11 && hit <= 18) return;
    Pvw_UpdateHoverCursor(wnd, p);
    return;
  }
  if (g_pvw.dragging && (tool == kToolFrame || tool == kToolNewFrame)) Pvw_TrackFrame(wnd, kTrackMove, p, wParam);
}

void OnButtonDown(HWND wnd, WPARAM wParam, LPARAM lParam) {
  const POINT p{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  const int tool = ValueInt(kValToolMode);
  switch (tool) {
    case kToolFrame:
      // The current job is re-read so the tracking works on the job current at the press.
      UIValue_Get(kValCurrentJob, &g_pvw.currentJob);
      Pvw_TrackFrame(wnd, kTrackDown, p, wParam);
      break;
    case kToolNewFrame: {
      UI_SetTimer(-1);
      if (!JobList_Window()) JobList_Open();
      // The old current frame loses its marquee and gets a plain outline, like the other frames,
      // before the new job takes its place.
      Pvw_EraseMarquee(wnd);
      RECT frame{};
      UIValue_Get(kValFrame, &frame);
      HDC dc = GetDC(wnd);
      const RECT client = FrameToClient(frame);
      Pvw_DrawFrame(dc, &client);
      ReleaseDC(wnd, dc);
      g_pvwCreatingJob = 1;
      ScanJob* job = Job_New(0);
      g_pvwCreatingJob = 0;
      // If no job is made, the press does nothing more.
      if (!job) return;
      // The new job's frame is empty until the tracking sizes it.
      job->frame = RECT{0, 0, 0, 0};
      g_pvw.currentJob = job;
      Pvw_TrackFrame(wnd, kTrackDown, p, wParam);
      break;
    }
    case kToolHand:
      UI_SetToolCursor(7);
      ReadState();
      // Only above 100 % does a hand press start a drag. The cursor is clipped to the client less
      // the ruler strip, mapped to screen coordinates.
      if (g_pvw.zoom > 100) {
        RECT r{};
        GetClientRect(wnd, &r);
        r.left += RulerMargin();
        r.top += RulerMargin();
        MapWindowPoints(wnd, nullptr, reinterpret_cast<POINT*>(&r), 2);
        ClipCursor(&r);
        g_pvw.dragging = 1;
        g_pvw.panPoint = p;
      }
      break;
    case kToolZoomIn:
    // The zoom-in tool with Shift zooms out; the zoom-out tool always zooms out.
    case kToolZoomOut: Pvw_ZoomStep(wnd, p.x, p.y, tool == kToolZoomIn && !(wParam & MK_SHIFT)); break;
    case kToolHighlight:
    case kToolShadow:
      // Capture keeps the release coming here even off the window. The levels are saved before the
      // preview overwrites them.
      SetCapture(wnd);
      g_pvw.dragging = 1;
      UIValue_Get(kValHighlight, g_pvw.saved[0]);
      UIValue_Get(kValShadow, g_pvw.saved[1]);
      UIValue_Get(kValGamma, g_pvw.saved[2]);
      PreviewPickedLevel(tool, ToImage(p));
      break;
    default: break;
  }
}

void OnButtonUp(HWND wnd, WPARAM wParam, LPARAM lParam) {
  const POINT p{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  const int tool = ValueInt(kValToolMode);
  switch (tool) {
    case kToolHighlight:
    case kToolShadow:
      if (g_pvw.dragging) ReleasePicker(tool, p);
      break;
    case kToolHand:
      UI_SetToolCursor(2);
      if (g_pvw.dragging) {
        g_pvw.dragging = 0;
        ClipCursor(nullptr);
      }
      break;
    case kToolFrame:
    // The frame tools get every release, dragging or not.
    case kToolNewFrame: Pvw_TrackFrame(wnd, kTrackUp, p, wParam); break;
    default: break;
  }
}

}  // namespace

// True for the 256-colour and 12-bit colour modes; RGB only on a display of 8 bits per pixel or
// fewer; false for every other mode.
bool Pvw_PaintsFromOrigin(void) {
  const int mode = ValueInt(kValScanMode);
  if (mode == MODE_256COLOR || mode == MODE_12BIT_COLOR) return true;
  if (mode != MODE_RGB) return false;
  HDC dc = GetDC(nullptr);
  const int bits = GetDeviceCaps(dc, BITSPIXEL);
  ReleaseDC(nullptr, dc);
  return bits <= 8;
}

// Each range is the image extent at pixelsPerInch plus the ruler margin less the full client
// extent. Example: two inches at 192 give 384; plus 20, less a client of 300, gives 104. A
// negative result becomes 0.
void Pvw_SetScrollRanges(HWND wnd, int pixelsPerInch, int rulersShown) {
  if (!wnd) return;
  int width = 0, height = 0;
  ClientExtent(wnd, 0, &width, &height);
  const int margin = rulersShown ? ValueInt(kValRulerWidth) : 0;
  const int w = Round(pixelsPerInch * ValueInt(kValScanAreaWidth) / double{kBedUnitsPerInch}) + margin - width;
  const int h = Round(pixelsPerInch * ValueInt(kValScanAreaHeight) / double{kBedUnitsPerInch}) + margin - height;
  SetScrollRange(wnd, SB_HORZ, 0, std::max(0, w), TRUE);
  SetScrollRange(wnd, SB_VERT, 0, std::max(0, h), TRUE);
}

// The ranges are set first, so the positions below are clamped to the new zoom's ranges.
int Pvw_ZoomAt(HWND wnd, int x, int y, int zoom, int rulersShown) {
  if (!wnd) return 0;
  zoom = ZoomOf(zoom);
  Pvw_SetScrollRanges(wnd, g_viewDpi * zoom / 100, rulersShown);
  int width = 0, height = 0;
  ClientExtent(wnd, rulersShown, &width, &height);
  // The prescan resolution is that of the image itself; before a prescan
  // (or for an image without one) the point is taken as already in view
  // pixels at 100 %.
  const int dpi = Dib_GetDpi(PreviewDib());
  const double perDpi = dpi > 0 ? static_cast<double>(g_viewDpi) / dpi : 1.0;
  RECT origin{};
  UIValue_Get(kValPrescanArea, &origin);
  const double v = g_viewDpi;
  // The point in view pixels at 100 %, plus the area's left edge, is scaled by zoom/100, less half
  // the visible width, which centres the point. Example: perDpi 1, x 100, edge 0, zoom 200 and
  // width 400 give 200 - 200 = 0.
  const int sx = static_cast<int>(zoom * (perDpi * x * 0.01 + v * origin.left * 0.01 / kBedUnitsPerInch) - width * 0.5);
  const int sy = static_cast<int>(zoom * (perDpi * y * 0.01 + v * origin.top * 0.01 / kBedUnitsPerInch) - height * 0.5);
  int lo = 0, hi = 0;
  GetScrollRange(wnd, SB_HORZ, &lo, &hi);
  SetScrollPos(wnd, SB_HORZ, std::clamp(std::max(0, sx), lo, std::max(lo, hi)), TRUE);
  GetScrollRange(wnd, SB_VERT, &lo, &hi);
  SetScrollPos(wnd, SB_VERT, std::clamp(std::max(0, sy), lo, std::max(lo, hi)), TRUE);
  return 0;
}

int Pvw_ZoomStep(HWND wnd, int x, int y, bool in) {
  ReadState();
  // The conversions read the stored zoom: it holds a step before they do.
  if (ValueInt(kValZoomPercent) != g_pvw.zoom) UIValue_Set(kValZoomPercent, &g_pvw.zoom);
  // The clicked point in prescan-image pixels; without an image, in view
  // pixels at 100 %, the unit Pvw_ZoomAt then takes it in.
  POINT p{x, y};
  if (Dib_GetDpi(PreviewDib()) > 0) {
    Pvw_ClientToDib(&p);
  } else {
    Pvw_ClientToScanner(&p);
    RECT origin{};
    UIValue_Get(kValPrescanArea, &origin);
    p.x = Round((p.x - origin.left) * g_viewDpi / double{kBedUnitsPerInch});
    p.y = Round((p.y - origin.top) * g_viewDpi / double{kBedUnitsPerInch});
  }
  int zoom = g_pvw.zoom;
  if (in) {
    // At 800 % a zoom-in changes nothing and returns at once, without a repaint.
    if (zoom >= 800) return zoom;
    // Steps run 100, 200, 300 and on up to 800.
    zoom = zoom == 100 ? 200 : zoom + 100;
    ShowScrollBar(wnd, SB_BOTH, TRUE);
  } else {
    if (zoom <= 100) return zoom;
    // Back to 100 % the scroll positions reset and the bars hide; Pvw_ZoomAt is not called at 100
    // %.
    if (zoom == 200) {
      zoom = 100;
      SetScrollPos(wnd, SB_HORZ, 0, FALSE);
      SetScrollPos(wnd, SB_VERT, 0, FALSE);
      ShowScrollBar(wnd, SB_BOTH, FALSE);
    } else {
      zoom -= 100;
    }
  }
  g_pvw.zoom = zoom;
  ToolFaces(zoom);
  UIValue_Set(kValZoomPercent, &zoom);
  if (zoom > 100) Pvw_ZoomAt(wnd, p.x, p.y, zoom, g_pvw.showRuler);
  Pvw_Invalidate(0x31, 1);
  return zoom;
}

// A position-dependent rendering is repainted whole, since shifted pixels would no longer line up
// with the pattern.
void Pvw_ScrollContent(HWND wnd, int dx, int dy) {
  if (!dx && !dy) return;
  if (Pvw_PaintsFromOrigin()) {
    InvalidateRect(wnd, nullptr, FALSE);
    UpdateWindow(wnd);
    return;
  }
  RECT r{};
  GetClientRect(wnd, &r);
  if (ValueInt(kValShowRuler)) {
    // The moved area begins one pixel inside the ruler strip.
    r.left += ValueInt(kValRulerWidth) - 1;
    r.top += ValueInt(kValRulerWidth) - 1;
  }
  ScrollWindow(wnd, -dx, -dy, &r, &r);
  RECT strip = r;
  // Only the strips that scrolling uncovered are repainted. Example: dx 30 in a client 600 wide
  // repaints x 570 to 600; dx -30 repaints the first 30 columns.
  if (dx > 0) strip.left = std::max(r.left, r.right - dx);
  if (dx < 0) strip.right = std::min(r.right, r.left - dx);
  if (dx) InvalidateRect(wnd, &strip, FALSE);
  strip = r;
  if (dy > 0) strip.top = std::max(r.top, r.bottom - dy);
  if (dy < 0) strip.bottom = std::min(r.bottom, r.top - dy);
  if (dy) InvalidateRect(wnd, &strip, FALSE);
  UpdateWindow(wnd);
}

// ---- drawing ----

void Pvw_DrawFrame(HDC dc, const RECT* frame) {
  if (!dc || !frame) return;
  // With a black pen, R2_MERGEPENNOT leaves the inverse of each pixel, so drawing twice restores
  // the outline's pixels. The null brush leaves the inside untouched.
  const int rop = SetROP2(dc, R2_MERGEPENNOT);
  HGDIOBJ pen = SelectObject(dc, GetStockObject(BLACK_PEN));
  HGDIOBJ brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  Rectangle(dc, frame->left, frame->top, frame->right, frame->bottom);
  SelectObject(dc, brush);
  SelectObject(dc, pen);
  SetROP2(dc, rop);
}

void Pvw_DrawOtherFrames(HDC dc) {
  ScanJob* current = CurrentJob();
  // Walks g_jobList through next and draws every job except the current one.
  for (ScanJob* job = g_jobList; job; job = job->next) {
    if (job == current) continue;
    const RECT r = FrameToClient(job->frame);
    Pvw_DrawFrame(dc, &r);
  }
}

void Pvw_DrawPreviewArea(HDC dc, const RECT* area) {
  if (!dc || !area) return;
  const RECT r = FrameToClient(*area);
  // R2_NOTXORPEN makes the outline's colour depend on the pixels under it, and a second draw
  // restores them.
  const int rop = SetROP2(dc, R2_NOTXORPEN);
  HGDIOBJ pen = SelectObject(dc, g_pvw.areaPen ? static_cast<HGDIOBJ>(g_pvw.areaPen) : GetStockObject(BLACK_PEN));
  HGDIOBJ brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  Rectangle(dc, r.left, r.top, r.right, r.bottom);
  SelectObject(dc, brush);
  SelectObject(dc, pen);
  SetROP2(dc, rop);
}

void Pvw_DrawHighLensArea(HDC dc) {
  RECT lens{};
  UIValue_Get(kValHighLensArea, &lens);
  // An empty lens area draws nothing. The dashed pen is created and deleted on each call.
  if (IsRectEmpty(&lens)) return;
  const RECT r = FrameToClient(lens);
  HPEN red = CreatePen(PS_DASH, 1, RGB(255, 0, 0));
  const int rop = SetROP2(dc, R2_COPYPEN);
  HGDIOBJ pen = SelectObject(dc, red);
  HGDIOBJ brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  Rectangle(dc, r.left, r.top, r.right, r.bottom);
  SelectObject(dc, brush);
  SelectObject(dc, pen);
  SetROP2(dc, rop);
  DeleteObject(red);
}

void Pvw_DrawMarquee(HWND wnd) {
  ScanJob* job = CurrentJob();
  if (!wnd || !job) return;
  const RECT f = FrameToClient(job->frame);
  RECT client{}, cut{};
  GetClientRect(wnd, &client);
  // A frame wholly outside the client draws nothing.
  if (!IntersectRect(&cut, &f, &client)) return;
  HDC dc = GetDC(wnd);
  // The clip keeps the ants on the frame's own edge pixels.
  HRGN clip = CreateRectRgn(f.left, f.top, f.right, f.bottom);
  SelectClipRgn(dc, clip);
  const COLORREF yellow = RGB(255, 255, 0), blue = RGB(0, 0, 255);
  const int phase = g_pvw.marqueePhase;
  // Walks one edge from its corner: the pattern of eight (four yellow, four
  // blue) starts `phase` pixels into its period, so the ants march.
  auto edge = [&](int x, int y, int stepX, int stepY, int count) {
    for (int i = 0; i < count; ++i) {
      // Example: at phase 0, pixels 0 to 3 are yellow and 4 to 7 blue. At phase 1, pixel 0 is blue
      // and 1 to 4 are yellow, so the pattern moves one pixel each tick.
      const int k = (i + 8 - phase) % 8;
      SetPixel(dc, x + i * stepX, y + i * stepY, k < 4 ? yellow : blue);
    }
  };
  const int w = f.right - f.left, h = f.bottom - f.top;
  // The edges run top, right, bottom and left, each starting where the last ended, so the pattern
  // travels round the frame.
  edge(f.left, f.top, 1, 0, w);
  edge(f.right - 1, f.top, 0, 1, h);
  edge(f.right - 1, f.bottom - 1, -1, 0, w);
  edge(f.left, f.bottom - 1, 0, -1, h);
  g_pvw.marqueePhase = (g_pvw.marqueePhase + 1) % 8;
  SelectClipRgn(dc, nullptr);
  DeleteObject(clip);
  ReleaseDC(wnd, dc);
}

void Pvw_EraseMarquee(HWND wnd) {
  ScanJob* job = CurrentJob();
  if (!wnd || !job) return;
  const RECT f = FrameToClient(job->frame);
  const RECT strips[4] = {{f.left, f.top, f.right, f.top + 1},
                          {f.right - 1, f.top, f.right, f.bottom},
                          {f.left, f.bottom - 1, f.right, f.bottom},
                          {f.left, f.top, f.left + 1, f.bottom}};
  // The four one-pixel edges are invalidated and repainted at once, so the paint draws back what
  // the ants covered.
  for (const RECT& s : strips) InvalidateRect(wnd, &s, TRUE);
  UpdateWindow(wnd);
}

int Pvw_SetPaperSize(int index) {
  struct Paper {
    int left, right, bottom;
  };
  // Each entry is a left edge, right edge and bottom in frame units, with the top at 0.
  static const Paper kEdge[5] = {
      {0, 10200, 13200}, {0, 9960, 14040}, {0, 7020, 9960}, {0, 8340, 11880}, {0, 6360, 8400}};
  // These are the same widths centred about 5100. Example: entry 2 runs 1590 to 8610, which is
  // 7020 wide, like 0 to 7020.
  static const Paper kCentred[5] = {
      {0, 10200, 13200}, {120, 10080, 14040}, {1590, 8610, 9960}, {930, 9270, 11880}, {1920, 8280, 8400}};
  UI_RebuildToneAndRedraw(1);
  ScanJob* job = CurrentJob();
  // Without a current job or for an index outside 0..4, the frame stays as it is, yet the readouts
  // still update and 1 is returned.
  if (job && index >= 0 && index < 5) {
    const Paper& p = (Dev_Caps().probeBits & QX_PROBE_QUALITY_GAMMAS) ? kEdge[index] : kCentred[index];
    job->frame = RECT{p.left, 0, p.right, p.bottom};
  }
  UI_UpdateImageSizeText();
  UI_UpdateFrameSizeText();
  // Message 1039 restarts the marquee timer if it is stopped.
  if (g_uiHandles.preview) SendMessageA(g_uiHandles.preview, 1039, 0, 0);
  return 1;
}

LRESULT CALLBACK Pvw_WndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE: {
      // The window is stored in the value store before anything else is set up.
      UIValue_Set(kValPreviewWnd, &wnd);
      // A new window starts from a fresh border and no drag, whatever the
      // window before it in this process left.
      g_pvw.marqueePhase = 0;
      g_pvw.dragging = 0;
      SetTimer(wnd, kMarqueeTimerId, kMarqueePeriod, nullptr);
      g_pvw.marqueeOn = 1;
      ReadState();
      UI_RefreshControls();
      if (!g_pvw.areaPen) g_pvw.areaPen = CreatePen(PS_SOLID, 2, RGB(180, 0, 0));
      if (g_pvw.zoom <= 100) ShowScrollBar(wnd, SB_BOTH, FALSE);
      return 0;
    }
    // Falls through to 1040 to stop the timer; only WM_DESTROY also ends a drag and resets the
    // tracking.
    case WM_DESTROY:
      if (g_pvw.areaPen) DeleteObject(g_pvw.areaPen);
      g_pvw.areaPen = nullptr;
      [[fallthrough]];
    case 1040:
      if (g_pvw.marqueeOn) {
        KillTimer(wnd, kMarqueeTimerId);
        g_pvw.marqueeOn = 0;
      }
      if (msg == WM_DESTROY) {
        g_pvw.dragging = 0;
        Pvw_ResetTracking();
      }
      return 0;
    case 1039:
      if (!g_pvw.marqueeOn) {
        SetTimer(wnd, kMarqueeTimerId, kMarqueePeriod, nullptr);
        g_pvw.marqueeOn = 1;
      }
      return 0;
    case 1043:
      ReadState();
      // The whole client repaints without erasing.
      InvalidateRect(wnd, nullptr, FALSE);
      return 0;
    case WM_SIZE:
      // The scroll bars came or went: the rulers end where the client does.
      Rul_FitToPreview();
      return 0;
    // Answering 1 skips the erase; the paint draws the image or a white fill itself.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT:
      ReadState();
      Paint(wnd);
      return 0;
    case WM_TIMER:
      if (wParam == kMarqueeTimerId) Pvw_DrawMarquee(wnd);
      return 0;
    case WM_HSCROLL: OnScroll(wnd, SB_HORZ, wParam); return 0;
    case WM_VSCROLL: OnScroll(wnd, SB_VERT, wParam); return 0;
    case WM_KEYDOWN:
      // The zoom-in tool takes another cursor while Shift is down, matching the Shift zoom-out of
      // a press.
      if (wParam == VK_SHIFT && ValueInt(kValToolMode) == kToolZoomIn) UI_SetToolCursor(6);
      return 0;
    case WM_CHAR: return 0;
    case WM_KEYUP:
      if (wParam == VK_SHIFT) {
        const int tool = ValueInt(kValToolMode);
        if (tool == kToolZoomIn || tool == kToolZoomOut) UI_SetToolCursor(tool);
      }
      return 0;
    case WM_MOUSEMOVE: OnMouseMove(wnd, wParam, lParam); return 0;
    case WM_LBUTTONDOWN: OnButtonDown(wnd, wParam, lParam); return 0;
    case WM_LBUTTONUP: OnButtonUp(wnd, wParam, lParam); return 0;
    case WM_LBUTTONDBLCLK: {
      // The info dialog opens only when the double-click lands on the job already current.
      if (ValueInt(kValToolMode) != kToolFrame) return 0;
      POINT p{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      Pvw_ClientToScanner(&p);
      ScanJob* before = CurrentJob();
      ScanJob* hit = Job_HitTest(p.x, p.y);
      if (hit && hit == before) JobList_ShowInfoDialog();
      return 0;
    }
    case WM_RBUTTONDOWN: {
      const int tool = ValueInt(kValToolMode);
      // The zoom tools ignore the right button; other tools open the shortcut menu.
      if (tool == kToolZoomIn || tool == kToolZoomOut) return 0;
      ShortcutMenu(wnd, POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
      return 0;
    }
    case WM_QUERYNEWPALETTE:
    case WM_PALETTECHANGED:
    case WM_PALETTEISCHANGING: {
      LRESULT result = 0;
      OnPalette(wnd, msg, wParam, &result);
      return result;
    }
    default: return DefWindowProcA(wnd, msg, wParam, lParam);
  }
}

// ---- the container ----

namespace {

// The preview's place in the container: under the readouts along its top,
// as the window is laid out when it is built.
enum { kPreviewTop = 34, kContainerMinWidth = 254, kPreviewMinHeight = 64 };

}  // namespace

LRESULT CALLBACK Pvw_ContainerWndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_SIZE: {
      const int w = LOWORD(lParam), h = HIWORD(lParam);
      if (g_uiHandles.preview)
        MoveWindow(g_uiHandles.preview, 0, kPreviewTop, std::max(0, w - 1), std::max(0, h - kPreviewTop), FALSE);
      Rul_CreateWindows();
      return 0;
    }
    case WM_WINDOWPOSCHANGING: {
      auto* pos = reinterpret_cast<WINDOWPOS*>(lParam);
      // Room for the readouts, the rulers and a preview strip; a larger
      // minimum would push the container out of the main window.
      if (pos && !(pos->flags & SWP_NOSIZE)) {
        pos->cx = std::max(pos->cx, static_cast<int>(kContainerMinWidth));
        // Example: a ruler width of 20 gives a minimum height of 34 + 20 + 64 = 118, and the width
        // never drops below 254.
        pos->cy = std::max(pos->cy, kPreviewTop + ValueInt(kValRulerWidth) + kPreviewMinHeight);
      }
      return 0;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // Only validates the update area; the readouts redraw themselves.
      BeginPaint(wnd, &ps);
      EndPaint(wnd, &ps);
      UI_UpdateFrameSizeText();
      UI_UpdateFreeMemoryText();
      UI_UpdateImageSizeText();
      return 0;
    }
    case WM_GETFONT: {
      HFONT font = nullptr;
      UIValue_Get(kValUiFont, &font);
      return reinterpret_cast<LRESULT>(font);
    }
    case WM_KEYDOWN:
      if (wParam == VK_F1) {
        // The topic of the panel shown; the container's own help context is
        // none, so it is not passed as the control.
        const int context = g_panelState >= 0 && g_panelState <= 3 ? 100 + 10 * g_panelState : 0;
        UI_ShowHelp(nullptr, 0, context);
      }
      return 0;
    case WM_KEYUP:
      // Key-ups are forwarded so a Shift release restores the preview's cursor.
      if (g_uiHandles.preview) SendMessageA(g_uiHandles.preview, msg, wParam, lParam);
      return 0;
    case WM_SYSKEYDOWN:
      // Alt with J or S acts as the scan button, and Alt with P as the prescan button.
      if (wParam == 'J' || wParam == 'S')
        return UI_DoAction(kActButton, kButtonScan, g_uiHandles.buttons[kButtonScan].wnd);
      if (wParam == 'P') return UI_DoAction(kActButton, kButtonPrescan, g_uiHandles.buttons[kButtonPrescan].wnd);
      return DefWindowProcA(wnd, msg, wParam, lParam);
    case WM_MOUSEMOVE: {
      RECT r{};
      GetClientRect(wnd, &r);
      const POINT p{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      if (PtInRect(&r, p)) UI_TrackHelpTip(wnd);
      return 0;
    }
    case WM_QUERYNEWPALETTE:
    case WM_PALETTEISCHANGING:
    case WM_PALETTECHANGED: return g_uiHandles.preview ? SendMessageA(g_uiHandles.preview, msg, wParam, lParam) : 0;
    default: return DefWindowProcA(wnd, msg, wParam, lParam);
  }
}

// The zoom the preview shows, for the frame editing.
int Pvw_CurrentZoom(void) { return ZoomOf(ValueInt(kValZoomPercent)); }
// These accessors expose g_pvw's drag flag and frame mapping to the frame editing.
int Pvw_IsDragging(void) { return g_pvw.dragging; }
void Pvw_SetDragging(int on) { g_pvw.dragging = on; }
RECT Pvw_FrameToClient(const RECT& frame) { return FrameToClient(frame); }
