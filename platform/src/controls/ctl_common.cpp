// What the control classes share: notifications to the parent, fonts given
// with WM_SETFONT, and repainting.
#include <algorithm>

#include "dialog/dlg_internal.h"
#include "user/scroll_internal.h"
#include "winhost/gdi.h"

namespace wh::dlg {
namespace {
// One record per control, made by SetControlFont and read by ControlFont, holding the font that
// WM_SETFONT gave it; ForgetControl drops it.
struct ControlCommon {
  HFONT font = nullptr;
};
StateMap<ControlCommon> g_common;
}  // namespace

// A child window's parent, or else its owner, so popups such as an open combo list still reach the
// window they belong to.
HWND ParentOf(HWND control) {
  HWND p = GetParent(control);
  return p ? p : (HWND)GetWindowLongPtrA(control, GWL_HWNDPARENT);
}

// The control's ID goes in the low word and the notification code in the high word; with no parent
// nothing is sent and the result is 0.
LRESULT NotifyParent(HWND control, WORD code) {
  HWND parent = ParentOf(control);
  if (!parent) return 0;
  return SendMessageA(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), code), (LPARAM)control);
}

// hwndFrom and idFrom are filled in before the parent check, so the caller's header is set even
// when nothing is sent.
LRESULT NotifyParentNm(HWND control, NMHDR* header) {
  HWND parent = ParentOf(control);
  header->hwndFrom = control;
  header->idFrom = (UINT_PTR)GetDlgCtrlID(control);
  if (!parent) return 0;
  return SendMessageA(parent, WM_NOTIFY, header->idFrom, (LPARAM)header);
}

POINT LParamPoint(LPARAM lp) { return POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}; }

HFONT ControlFont(HWND control) {
  ControlCommon* c = g_common.Get(control);
  return c ? c->font : nullptr;
}

// Make creates the record on the first call, so a font can be kept before any other state exists.
void SetControlFont(HWND control, HFONT font) { g_common.Make(control)->font = font; }

void ForgetControl(HWND control) { g_common.Drop(control); }

// Skips windows already destroyed, since a notification sent just before may have destroyed the
// control; FALSE leaves the background unerased.
void Redraw(HWND control) {
  if (IsWindow(control)) InvalidateRect(control, nullptr, FALSE);
}

void SyncListBar(HWND control, int top, int count, int rows) {
  // The range runs from 0 to count-1 with a page of at least one row, so an empty list gives the
  // range 0 to 0.
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, count - 1), (UINT)std::max(1, rows), top, 0};
  SetScrollInfo(control, SB_VERT, &si, TRUE);
}

namespace {
// The top row is kept so the last page stays full: count 20 and rows 8 allow tops 0 to 12; with
// fewer items than rows the top is 0.
int ClampTop(int top, int count, int rows) { return std::max(0, std::min(top, count - std::max(1, rows))); }
}  // namespace

int ScrolledTop(HWND control, WPARAM wp, int top, int count, int rows) {
  switch (LOWORD(wp)) {
    case SB_LINEUP: top -= 1; break;
    case SB_LINEDOWN: top += 1; break;
    case SB_PAGEUP: top -= std::max(1, rows); break;
    case SB_PAGEDOWN: top += std::max(1, rows); break;
    case SB_TOP: top = 0; break;
    // Overshoots on purpose; ClampTop brings it back to the last full page.
    case SB_BOTTOM: top = count; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
      SCROLLINFO si{sizeof si, SIF_TRACKPOS, 0, 0, 0, 0, 0};
      // Uses the 32-bit track position when the bar reports it, else the 16-bit position in the
      // high word.
      top = GetScrollInfo(control, SB_VERT, &si) ? si.nTrackPos : HIWORD(wp);
      break;
    }
    default: break;
  }
  return ClampTop(top, count, rows);
}

int WheelTop(WPARAM wp, int top, int count, int rows) {
  return ClampTop(top + wh::scroll::WheelLines(wp), count, rows);
}

HBRUSH ControlColors(HWND control, HDC dc, UINT msg) {
  // Edits and lists on the window colour, everything else on the button face.
  bool window = msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX;
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  SetBkColor(dc, GetSysColor(window ? COLOR_WINDOW : COLOR_BTNFACE));
  SetBkMode(dc, OPAQUE);
  HWND parent = ParentOf(control);
  HBRUSH brush = parent ? (HBRUSH)SendMessageA(parent, msg, (WPARAM)dc, (LPARAM)control) : nullptr;
  // A parent that answers with nothing, or with a handle that is not a brush, gets the system
  // brush for the same colour.
  if (!brush || GetObjectType(brush) != OBJ_BRUSH) brush = GetSysColorBrush(window ? COLOR_WINDOW : COLOR_BTNFACE);
  return brush;
}

HGDIOBJ SelectControlFont(HWND control, HDC dc) {
  HFONT font = ControlFont(control);
  // Returns null when there is nothing to select, so callers restore the old font only when one
  // was replaced.
  if (!font || GetObjectType(font) != OBJ_FONT) return nullptr;
  return SelectObject(dc, font);
}

// Begins painting and selects the control's font; the destructor puts back the old font and ends
// painting.
ControlPaint::ControlPaint(HWND control) : h_(control) {
  BeginPaint(control, &ps_);
  GetClientRect(control, &client_);
  if (ps_.hdc) oldFont_ = SelectControlFont(control, ps_.hdc);
}

ControlPaint::~ControlPaint() {
  if (ps_.hdc && oldFont_) SelectObject(ps_.hdc, oldFont_);
  EndPaint(h_, &ps_);
}

void DrawControlText(HDC dc, const std::string& text, RECT r, UINT format, bool disabled) {
  if (text.empty()) return;
  if (!disabled) {
    DrawTextA(dc, text.c_str(), (int)text.size(), &r, format);
    return;
  }
  // Disabled text is embossed: the highlight copy is drawn one pixel down and right, then the
  // shadow copy over it. The old colour and mode are restored afterwards.
  int mode = SetBkMode(dc, TRANSPARENT);
  COLORREF color = SetTextColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
  RECT lit = r;
  OffsetRect(&lit, 1, 1);
  DrawTextA(dc, text.c_str(), (int)text.size(), &lit, format);
  SetTextColor(dc, GetSysColor(COLOR_BTNSHADOW));
  DrawTextA(dc, text.c_str(), (int)text.size(), &r, format);
  SetTextColor(dc, color);
  SetBkMode(dc, mode);
}

void FillSys(HDC dc, const RECT& r, int colorIndex) { FillRect(dc, &r, GetSysColorBrush(colorIndex)); }

int LineHeight(HDC dc) {
  TEXTMETRICA tm{};
  return GetTextMetricsA(dc, &tm) ? (int)tm.tmHeight : 13;
}

int TextWidth(HDC dc, const std::string& text) {
  SIZE size{};
  if (text.empty() || !GetTextExtentPoint32A(dc, text.c_str(), (int)text.size(), &size)) return 0;
  return (int)size.cx;
}

}  // namespace wh::dlg

namespace wh::dlg {

int ControlTextWidth(HWND control, const std::string& text) {
  // A memory DC measures text with the control's font without needing the control's own DC.
  HDC dc = CreateCompatibleDC(nullptr);
  if (!dc) return 0;
  HGDIOBJ old = SelectControlFont(control, dc);
  int w = TextWidth(dc, text);
  if (old) SelectObject(dc, old);
  DeleteDC(dc);
  return w;
}

}  // namespace wh::dlg
