// The single-line "edit" class: caret and selection, typing, Backspace and
// Delete, cut, copy and paste, the typing limit, number-only and read-only
// edits, and the change notices (EN_UPDATE before a change is shown,
// EN_CHANGE after) for typing and for WM_SETTEXT alike.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "dialog/dlg_internal.h"
#include "winhost/gdi.h"

namespace wh::dlg {
namespace {

// EM_LIMITTEXT 0 lifts the limit to the largest; before any EM_LIMITTEXT a
// person can type 32,767 characters, as into Windows' edits.
constexpr size_t kNoLimit = 0x7FFFFFFE;
constexpr size_t kDefaultLimit = 32767;

struct EditState {
  std::string text;
  size_t anchor = 0, caret = 0;  // the selection runs between them
  size_t limit = kDefaultLimit;
  bool modified = false;
  bool focus = false;
  bool mouseDown = false;
  char password = 0;
  std::string undo;
  bool canUndo = false;
  size_t scroll = 0;  // the first character shown
  // The view follows the caret after the user's keys, clicks and edits;
  // WM_SETTEXT and EM_SETSEL leave it where it is (from the first character
  // after a new text) until then, or until EM_SCROLLCARET.
  bool follow = true;
};
StateMap<EditState> g_edits;

// The text that cut, copy and paste share in this process.
std::recursive_mutex g_clipMutex;
std::string& Clip() {
  static auto* s = new std::string;
  return *s;
}

DWORD Style(HWND h) { return (DWORD)GetWindowLongA(h, GWL_STYLE); }

size_t SelLo(const EditState* s) { return std::min(s->anchor, s->caret); }
size_t SelHi(const EditState* s) { return std::max(s->anchor, s->caret); }

std::string Cased(HWND h, std::string t) {
  DWORD st = Style(h);
  for (char& c : t) {
    if (st & ES_UPPERCASE)
      c = (char)toupper((unsigned char)c);
    else if (st & ES_LOWERCASE)
      c = (char)tolower((unsigned char)c);
  }
  return t;
}

void Notify(HWND h, WORD code) { NotifyParent(h, code); }

// The text changed: the window text follows, then the notices go out.
void AfterChange(HWND h) {
  EditState* s = g_edits.Get(h);
  if (!s) return;
  DefWindowProcA(h, WM_SETTEXT, 0, (LPARAM)s->text.c_str());
  Notify(h, EN_UPDATE);
  if (!IsWindow(h)) return;
  Redraw(h);
  Notify(h, EN_CHANGE);
}

// Replaces the selection with `in` for the user (typing, paste, replace):
// cut to the limit; answers false when nothing of it fits.
bool ReplaceSel(HWND h, const std::string& in, bool userEdit, bool beepWhenFull) {
  EditState* s = g_edits.Get(h);
  if (!s) return false;
  std::string add = Cased(h, in);
  size_t lo = SelLo(s), hi = SelHi(s);
  size_t room = s->text.size() - (hi - lo) >= s->limit ? 0 : s->limit - (s->text.size() - (hi - lo));
  bool cut = add.size() > room;
  if (cut) add.resize(room);
  if (add.empty() && lo == hi) {
    if (cut) {
      if (beepWhenFull) MessageBeep(0);
      Notify(h, EN_MAXTEXT);
    }
    return false;
  }
  s->undo = s->text;
  s->canUndo = true;
  s->text.replace(lo, hi - lo, add);
  s->anchor = s->caret = lo + add.size();
  if (userEdit) s->modified = true;
  AfterChange(h);
  if (cut && IsWindow(h)) Notify(h, EN_MAXTEXT);
  return true;
}

void DeleteRange(HWND h, size_t lo, size_t hi) {
  EditState* s = g_edits.Get(h);
  if (!s || lo >= hi) return;
  s->undo = s->text;
  s->canUndo = true;
  s->text.erase(lo, hi - lo);
  s->anchor = s->caret = lo;
  s->modified = true;
  AfterChange(h);
}

bool ReadOnly(HWND h) { return (Style(h) & ES_READONLY) != 0; }

void Copy(EditState* s) {
  if (SelLo(s) == SelHi(s) || s->password) return;
  std::lock_guard<std::recursive_mutex> lock(g_clipMutex);
  Clip() = s->text.substr(SelLo(s), SelHi(s) - SelLo(s));
}

void Paste(HWND h) {
  std::string t;
  {
    std::lock_guard<std::recursive_mutex> lock(g_clipMutex);
    t = Clip();
  }
  // One line: a pasted text ends at its first line break.
  size_t nl = t.find_first_of("\r\n");
  if (nl != std::string::npos) t.resize(nl);
  if (Style(h) & ES_NUMBER)
    for (char c : t)
      if (!isdigit((unsigned char)c)) {
        MessageBeep(0);
        return;
      }
  ReplaceSel(h, t, true, true);
}

void MoveCaret(EditState* s, size_t to, bool extend) {
  s->caret = std::min(to, s->text.size());
  if (!extend) s->anchor = s->caret;
}

std::string Shown(const EditState* s) { return s->password ? std::string(s->text.size(), s->password) : s->text; }

constexpr int kMargin = 2;  // between the edge and the text

// Widths of every prefix of the shown text in the control's font, summed
// character by character (a text's width is its characters' advances), so
// that a long text (32,767 characters) costs one measure per character; the
// bytes inside a double-byte character lie where the character begins.
std::vector<int> PrefixWidths(HWND h, HDC dc, const std::string& shown) {
  std::vector<int> x(shown.size() + 1, 0);
  HDC own = dc ? dc : GetDC(h);
  if (!own) return x;
  HGDIOBJ old = dc ? nullptr : SelectControlFont(h, own);
  for (size_t i = 0; i < shown.size();) {
    size_t next = std::min((size_t)(CharNextA(shown.c_str() + i) - shown.c_str()), shown.size());
    if (next <= i) next = i + 1;
    for (size_t k = i + 1; k < next; ++k) x[k] = x[i];
    x[next] = x[i] + TextWidth(own, shown.substr(i, next - i));
    i = next;
  }
  if (old) SelectObject(own, old);
  if (!dc) ReleaseDC(h, own);
  return x;
}

// The left end of the text in client pixels (scrolled, or placed by ES_CENTER / ES_RIGHT).
int TextOrigin(HWND h, const EditState* s, const std::vector<int>& x, int width) {
  int total = x.back();
  size_t first = std::min(s->scroll, x.size() - 1);
  if (first == 0 && total <= width - 2 * kMargin) {
    if (Style(h) & ES_CENTER) return (width - total) / 2;
    if (Style(h) & ES_RIGHT) return width - kMargin - total;
  }
  return kMargin - x[first];
}

// Keeps the caret inside the visible part of the text.
void ScrollToCaret(EditState* s, const std::vector<int>& x, int width) {
  size_t caret = std::min(s->caret, x.size() - 1);
  if (s->scroll > caret) s->scroll = caret;
  while (s->scroll < caret && x[caret] - x[s->scroll] > width - 2 * kMargin - 1) ++s->scroll;
  if (s->scroll >= x.size()) s->scroll = x.size() - 1;
}

size_t PointToIndex(HWND h, EditState* s, LPARAM lp) {
  std::string shown = Shown(s);
  std::vector<int> x = PrefixWidths(h, nullptr, shown);
  RECT r{};
  GetClientRect(h, &r);
  int px = GET_X_LPARAM(lp) - TextOrigin(h, s, x, r.right);
  // The nearest boundary between characters.
  size_t best = 0;
  for (size_t i = 0; i < x.size(); ++i)
    if (std::abs(x[i] - px) < std::abs(x[best] - px)) best = i;
  return best;
}

void Paint(HWND h, EditState* s) {
  POINT caretAt{-1, -1};
  {
    ControlPaint p(h);
    HDC dc = p.dc();
    if (!dc || !s) return;
    RECT r = p.client();
    bool enabled = IsWindowEnabled(h) != FALSE;
    HBRUSH brush = ControlColors(h, dc, ReadOnly(h) || !enabled ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
    FillRect(dc, &r, brush);
    std::string shown = Shown(s);
    std::vector<int> x = PrefixWidths(h, dc, shown);
    if (s->follow) ScrollToCaret(s, x, r.right);
    s->scroll = std::min(s->scroll, x.size() - 1);
    int line = LineHeight(dc);
    int top = std::max(0, (r.bottom - line) / 2);
    int origin = TextOrigin(h, s, x, r.right);
    RECT clip{kMargin - 1, 0, r.right - kMargin + 1, r.bottom};
    IntersectClipRect(dc, clip.left, clip.top, clip.right, clip.bottom);
    SetBkMode(dc, TRANSPARENT);
    if (!enabled) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    size_t lo = std::min(SelLo(s), shown.size()), hi = std::min(SelHi(s), shown.size());
    bool showSel = lo < hi && (s->focus || (Style(h) & ES_NOHIDESEL));
    if (!showSel) lo = hi = shown.size();
    if (lo > 0) TextOutA(dc, origin, top, shown.c_str(), (int)lo);
    if (hi < shown.size()) TextOutA(dc, origin + x[hi], top, shown.c_str() + hi, (int)(shown.size() - hi));
    if (showSel) {
      RECT sel{origin + x[lo], top, origin + x[hi], top + line};
      FillSys(dc, sel, COLOR_HIGHLIGHT);
      COLORREF old = SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
      TextOutA(dc, origin + x[lo], top, shown.c_str() + lo, (int)(hi - lo));
      SetTextColor(dc, old);
    }
    caretAt = POINT{origin + x[std::min(s->caret, shown.size())], top};
  }
  if (s->focus && caretAt.x >= 0) SetCaretPos(std::max(0, caretAt.x - 1), caretAt.y);
}

// ---- one helper per message (or group), in the order EditProc dispatches them ----

LRESULT OnCreate(HWND h, EditState* s, LPARAM lp) {
  auto* cs = reinterpret_cast<CREATESTRUCTA*>(lp);
  if (cs && cs->lpszName && (uintptr_t)cs->lpszName > 0xFFFF) s->text = Cased(h, cs->lpszName);
  DefWindowProcA(h, WM_SETTEXT, 0, (LPARAM)s->text.c_str());
  return 0;
}

LRESULT OnSetText(HWND h, EditState* s, LPARAM lp) {
  s->text = Cased(h, lp ? reinterpret_cast<const char*>(lp) : "");  // the typing limit does not apply
  s->anchor = s->caret = 0;
  s->scroll = 0;
  s->follow = false;
  s->modified = false;
  s->canUndo = false;
  AfterChange(h);
  return TRUE;
}

// Ctrl+X, Shift+Delete and WM_CUT: the selection goes to the clipboard text and out of the edit.
void Cut(HWND h, EditState* s) {
  Copy(s);
  DeleteRange(h, SelLo(s), SelHi(s));
}

// Typed characters, Backspace and the Ctrl+C / Ctrl+V / Ctrl+X characters.
LRESULT OnChar(HWND h, EditState* s, unsigned char ch) {
  if (ch == 3) {  // Ctrl+C
    Copy(s);
    return 0;
  }
  if (ReadOnly(h)) {
    if (ch >= ' ' || ch == 8 || ch == 22 || ch == 24) MessageBeep(0);
    return 0;
  }
  if (ch == 22) {  // Ctrl+V
    Paste(h);
  } else if (ch == 24) {  // Ctrl+X
    Cut(h, s);
  } else if (ch == 8) {  // Backspace
    if (SelLo(s) != SelHi(s))
      DeleteRange(h, SelLo(s), SelHi(s));
    else if (s->caret > 0)
      DeleteRange(h, s->caret - 1, s->caret);
  } else if (ch >= ' ') {
    if ((Style(h) & ES_NUMBER) && !isdigit(ch)) {
      MessageBeep(0);
      return 0;
    }
    ReplaceSel(h, std::string(1, (char)ch), true, true);
  }
  return 0;
}

// The caret keys (Shift extends the selection), Delete and the Insert combinations.
LRESULT OnKeyDown(HWND h, EditState* s, WPARAM key) {
  bool shift = Pressed(WH_UI_SHIFT);
  switch (key) {
    case VK_LEFT:
      if (!shift && SelLo(s) != SelHi(s))
        MoveCaret(s, SelLo(s), false);
      else
        MoveCaret(s, s->caret ? s->caret - 1 : 0, shift);
      break;
    case VK_RIGHT:
      if (!shift && SelLo(s) != SelHi(s))
        MoveCaret(s, SelHi(s), false);
      else
        MoveCaret(s, s->caret + 1, shift);
      break;
    case VK_HOME: MoveCaret(s, 0, shift); break;
    case VK_END: MoveCaret(s, s->text.size(), shift); break;
    case VK_DELETE:
      if (ReadOnly(h)) break;
      if (shift) {  // Shift+Delete cuts
        Cut(h, s);
      } else if (SelLo(s) != SelHi(s)) {
        DeleteRange(h, SelLo(s), SelHi(s));
      } else if (s->caret < s->text.size()) {
        DeleteRange(h, s->caret, s->caret + 1);
      }
      break;
    case VK_INSERT:
      if (shift && !ReadOnly(h))
        Paste(h);
      else if (Pressed(WH_UI_CONTROL))
        Copy(s);
      break;
    default: return 0;
  }
  Redraw(h);
  return 0;
}

LRESULT GetSel(EditState* s, WPARAM wp, LPARAM lp) {
  DWORD lo = (DWORD)SelLo(s), hi = (DWORD)SelHi(s);
  if (wp) *reinterpret_cast<DWORD*>(wp) = lo;
  if (lp) *reinterpret_cast<DWORD*>(lp) = hi;
  return (LRESULT)(DWORD)MAKELONG(std::min<DWORD>(lo, 0xFFFF), std::min<DWORD>(hi, 0xFFFF));
}

LRESULT SetSel(HWND h, EditState* s, WPARAM wp, LPARAM lp) {
  long start = (long)(int)wp, end = (long)(int)lp;
  size_t len = s->text.size();
  if (start < 0) {  // no selection: the caret stays where it is
    s->anchor = s->caret;
  } else {
    size_t a = std::min((size_t)start, len);
    size_t b = end < 0 ? len : std::min((size_t)end, len);
    s->anchor = a;
    s->caret = b;
  }
  Redraw(h);
  return 0;
}

LRESULT OnReplaceSel(HWND h, EditState* s, bool canUndo, LPARAM lp) {
  if (ReadOnly(h)) return 0;
  std::string t = lp ? reinterpret_cast<const char*>(lp) : "";
  if (!ReplaceSel(h, t, true, false) && !t.empty()) return 0;
  if ((s = g_edits.Get(h)) && !canUndo) s->canUndo = false;
  return 0;
}

LRESULT SetReadOnly(HWND h, bool on) {
  DWORD st = Style(h);
  SetWindowLongA(h, GWL_STYLE, (LONG)(on ? st | ES_READONLY : st & ~(DWORD)ES_READONLY));
  Redraw(h);
  return TRUE;
}

LRESULT GetLine(EditState* s, LPARAM lp) {
  if (!lp) return 0;
  WORD size;
  memcpy(&size, reinterpret_cast<void*>(lp), sizeof size);
  size_t n = std::min<size_t>(size, s->text.size());
  memcpy(reinterpret_cast<char*>(lp), s->text.data(), n);  // not NUL-terminated, as documented
  return (LRESULT)n;
}

LRESULT Undo(HWND h, EditState* s) {
  if (!s->canUndo) return FALSE;
  std::swap(s->text, s->undo);
  s->anchor = s->caret = s->text.size();
  s->modified = true;
  AfterChange(h);
  return TRUE;
}

LRESULT OnSetFocus(HWND h, EditState* s) {
  s->focus = true;
  // The caret: a line as high as the font's characters.
  int cw, lh;
  FontMetrics(ControlFont(h), &cw, &lh);
  CreateCaret(h, nullptr, 1, lh);
  ShowCaret(h);
  Redraw(h);
  Notify(h, EN_SETFOCUS);
  return 0;
}

LRESULT OnKillFocus(HWND h, EditState* s) {
  s->focus = false;
  s->mouseDown = false;
  DestroyCaret();
  Redraw(h);
  Notify(h, EN_KILLFOCUS);
  return 0;
}

// ---- the mouse: a click places the caret, a drag selects, a double click selects a word ----

LRESULT OnButtonDown(HWND h, EditState* s, WPARAM wp, LPARAM lp) {
  if (GetFocus() != h) SetFocus(h);
  if (!(s = g_edits.Get(h))) return 0;
  MoveCaret(s, PointToIndex(h, s, lp), (wp & MK_SHIFT) != 0);
  s->mouseDown = true;
  Redraw(h);
  return 0;
}

LRESULT OnMouseMove(HWND h, EditState* s, LPARAM lp) {
  if (s->mouseDown) {
    MoveCaret(s, PointToIndex(h, s, lp), true);
    Redraw(h);
  }
  return 0;
}

LRESULT OnDoubleClick(HWND h, EditState* s, LPARAM lp) {
  // The word under the point.
  size_t at = PointToIndex(h, s, lp), lo = at, hi = at;
  while (lo > 0 && s->text[lo - 1] != ' ') --lo;
  while (hi < s->text.size() && s->text[hi] != ' ') ++hi;
  s->anchor = lo;
  s->caret = hi;
  Redraw(h);
  return 0;
}

LRESULT CALLBACK EditProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  EditState* s = g_edits.Get(h);
  if (!s && msg != WM_NCDESTROY) s = g_edits.Make(h);
  switch (msg) {
    case WM_KEYDOWN:
      if (s && wp != VK_SHIFT && wp != VK_CONTROL && wp != VK_MENU) s->follow = true;
      break;
    case WM_CHAR:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case EM_REPLACESEL:
    case WM_CUT:
    case WM_PASTE:
    case WM_CLEAR:
    case EM_UNDO:
      if (s) s->follow = true;
      break;
    case EM_SETSEL:
      if (s) s->follow = false;
      break;
  }
  switch (msg) {
    case WM_CREATE: return OnCreate(h, s, lp);
    case WM_GETDLGCODE: return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    // The text.
    case WM_SETTEXT: return OnSetText(h, s, lp);
    case WM_GETTEXT: return lp && wp ? (LRESULT)CopyOut(s->text, reinterpret_cast<char*>(lp), (DWORD)wp) : 0;
    case WM_GETTEXTLENGTH: return (LRESULT)s->text.size();
    case WM_CHAR: return OnChar(h, s, (unsigned char)wp);
    case WM_KEYDOWN: return OnKeyDown(h, s, wp);
    // The selection and the edit messages.
    case EM_GETSEL: return GetSel(s, wp, lp);
    case EM_SETSEL: return SetSel(h, s, wp, lp);
    case EM_REPLACESEL: return OnReplaceSel(h, s, wp != 0, lp);
    case EM_GETMODIFY: return s->modified ? TRUE : FALSE;
    case EM_SETMODIFY: s->modified = wp != 0; return 0;
    case EM_LIMITTEXT: s->limit = wp ? std::min<size_t>(wp, kNoLimit) : kNoLimit; return 0;
    case EM_GETLIMITTEXT: return (LRESULT)s->limit;
    case EM_SETREADONLY: return SetReadOnly(h, wp != 0);
    case EM_SCROLLCARET:
      s->follow = true;
      Redraw(h);
      return TRUE;
    case EM_GETLINECOUNT: return 1;
    case EM_LINELENGTH: return (LRESULT)s->text.size();
    case EM_GETLINE: return GetLine(s, lp);
    case EM_SETPASSWORDCHAR:
      s->password = (char)wp;
      Redraw(h);
      return 0;
    case EM_GETPASSWORDCHAR: return (LRESULT)(unsigned char)s->password;
    case EM_CANUNDO: return s->canUndo ? TRUE : FALSE;
    case EM_EMPTYUNDOBUFFER: s->canUndo = false; return 0;
    case EM_UNDO: return Undo(h, s);
    // The clipboard.
    case WM_CUT:
      if (!ReadOnly(h)) Cut(h, s);
      return 0;
    case WM_COPY: Copy(s); return 0;
    case WM_PASTE:
      if (!ReadOnly(h)) Paste(h);
      return 0;
    case WM_CLEAR:
      if (!ReadOnly(h)) DeleteRange(h, SelLo(s), SelHi(s));
      return 0;
    // The focus and the mouse.
    case WM_SETFOCUS: return OnSetFocus(h, s);
    case WM_KILLFOCUS: return OnKillFocus(h, s);
    case WM_LBUTTONDOWN: return OnButtonDown(h, s, wp, lp);
    case WM_MOUSEMOVE: return OnMouseMove(h, s, lp);
    case WM_LBUTTONUP: s->mouseDown = false; return 0;
    case WM_LBUTTONDBLCLK: return OnDoubleClick(h, s, lp);
    // The font and painting.
    case WM_ENABLE: Redraw(h); return 0;
    case WM_PAINT: Paint(h, s); return 0;
  }
  return ControlDefault(g_edits, h, msg, wp, lp);
}

}  // namespace

void RegisterEdit() { RegisterControlClass("Edit", EditProc, CS_DBLCLKS); }

}  // namespace wh::dlg
