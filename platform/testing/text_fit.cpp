/*
 * Finds control text that does not fit where it is drawn, or that a sibling above it covers.
 * TextFitFaults gathers the rules: a default list of opaque classes plus the caller's, and the
 * caller's owner-drawn text formats, all lowercased. Walk then visits every visible, non-empty
 * window under `top` and calls CheckOne on it. CheckOne selects the control's font, asks RoomOf
 * where and how the text is drawn, measures it, and checks the text's screen rectangle against
 * higher siblings. Each problem becomes one line, prefixed by `where`, in the returned list.
 */
#include "text_fit.h"

#include <algorithm>
#include <cstring>

#include "winhost/commctrl.h"

namespace whtest {
namespace {

// A control with any bit of this mask set clips its text on purpose, so RoomOf leaves it
// unmeasured.
constexpr DWORD kEllipsis = 0xC000;  // SS_ENDELLIPSIS, SS_PATHELLIPSIS, SS_WORDELLIPSIS

// Lowercased so that the comparisons with "static", "button" and the rule lists ignore the case
// the class was registered with; names of 64 characters or more come back cut short.
std::string ClassOf(HWND w) {
  char name[64] = "";
  GetClassNameA(w, name, sizeof name);
  std::string s = name;
  for (char& c : s) c = (char)std::tolower((unsigned char)c);
  return s;
}

// Text of 512 characters or more comes back cut short.
std::string TextOf(HWND w) {
  char text[512] = "";
  GetWindowTextA(w, text, sizeof text);
  return text;
}

// The text as drawn: "&x" shows x, "&&" one '&'.
std::string Shown(const std::string& text, bool prefix) {
  // Example: "Save && &Exit" gives "Save & Exit"; a lone '&' at the very end is kept, because the
  // skip needs a following character.
  if (!prefix) return text;
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && i + 1 < text.size()) ++i;
    out += text[i];
  }
  return out;
}

// What a control's text needs and where it lies: `room` is the part of the
// client area the control draws its text in, `flags` how (DrawText's).
struct Need {
  RECT room{};
  UINT flags = 0;
  bool measured = false;
};

// A caller's DrawnText for the class wins over the built-in rules: it gets the whole client area
// and the caller's format.
Need RoomOf(HWND w, const std::string& cls, DWORD style, int line, const DrawnText* own) {
  Need n;
  RECT c{};
  GetClientRect(w, &c);
  if (own) {
    n.room = c;
    n.flags = own->format;
    n.measured = true;
    return n;
  }
  if (cls == "static") {
    DWORD type = style & SS_TYPEMASK;
    if (style & kEllipsis) return n;  // cut on purpose
    UINT align = type == SS_CENTER ? DT_CENTER : type == SS_RIGHT ? DT_RIGHT : DT_LEFT;
    // Example: SS_RIGHT gives DT_RIGHT | DT_WORDBREAK, so the text may wrap inside the client
    // area.
    if (type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT)
      n.flags = align | DT_WORDBREAK;
    else if (type == SS_SIMPLE || type == SS_LEFTNOWORDWRAP)
      n.flags = DT_LEFT | DT_SINGLELINE;
    else
      return n;  // pictures, frames, owner-drawn
    if (style & SS_NOPREFIX) n.flags |= DT_NOPREFIX;
    n.room = c;
    n.measured = true;
    return n;
  }
  // Any other class, and buttons that show a bitmap or icon, are left unmeasured.
  if (cls != "button" || (style & (BS_BITMAP | BS_ICON))) return n;
  UINT type = style & BS_TYPEMASK;
  UINT multi = (style & BS_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE;
  switch (type) {
    case BS_PUSHBUTTON:
    case BS_DEFPUSHBUTTON:
      // Inside the 3-D frame and the focus rectangle.
      n.room = RECT{c.left + 3, c.top + 3, c.right - 3, c.bottom - 3};
      n.flags = DT_CENTER | multi;
      break;
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
    case BS_3STATE:
    case BS_AUTO3STATE: {
      // Beside the 13-pixel box and its gap.
      const int box = 13 + 4;
      // Example: for a client area 100 wide, the text gets x 17..100, or 0..83 with BS_LEFTTEXT.
      n.room = (style & BS_LEFTTEXT) ? RECT{c.left, c.top, c.right - box, c.bottom}
                                     : RECT{c.left + box, c.top, c.right, c.bottom};
      n.flags = ((style & BS_LEFTTEXT) ? DT_RIGHT : DT_LEFT) | multi;
      break;
    }
    case BS_GROUPBOX:
      // The caption sits in the frame's top line, inset from both ends.
      n.room = RECT{c.left + 8, c.top, c.right - 8, c.top + line};
      n.flags = DT_LEFT | DT_SINGLELINE;
      break;
    default: return n;  // owner-drawn and the rest
  }
  n.measured = true;
  return n;
}

struct Rules {
  std::vector<std::string> opaque;
  std::vector<DrawnText> drawn;
};

void CheckOne(HWND w, const std::string& where, const Rules& rules, std::vector<std::string>& faults) {
  const std::string cls = ClassOf(w);
  const DWORD style = (DWORD)GetWindowLongA(w, GWL_STYLE);
  const int id = GetDlgCtrlID(w);
  const DrawnText* own = nullptr;
  // When several entries name the class, the last one is used.
  for (const DrawnText& d : rules.drawn)
    if (d.cls == cls) own = &d;
  HFONT font = own ? own->font : (HFONT)SendMessageA(w, WM_GETFONT, 0, 0);
  HDC dc = GetDC(w);
  // Falls back to SYSTEM_FONT when the control reports no font; `old` is put back at the end.
  HGDIOBJ old = SelectObject(dc, font ? (HGDIOBJ)font : GetStockObject(SYSTEM_FONT));
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  auto say = [&](const std::string& text, const std::string& what) {
    faults.push_back(where + ": control " + std::to_string(id) + " (" + cls + ") \"" + text + "\": " + what);
  };
  // Tab controls have no single text. Each tab fails when its caption is wider than its rectangle
  // less 6 pixels, or when the tab runs past the client area's right edge.
  if (cls == "systabcontrol32") {
    RECT c{};
    GetClientRect(w, &c);
    int count = (int)SendMessageA(w, TCM_GETITEMCOUNT, 0, 0);
    for (int i = 0; i < count; ++i) {
      char text[128] = "";
      TCITEMA item{};
      item.mask = TCIF_TEXT;
      item.pszText = text;
      item.cchTextMax = sizeof text;
      RECT r{};
      if (!SendMessageA(w, TCM_GETITEMA, (WPARAM)i, (LPARAM)&item) ||
          !SendMessageA(w, TCM_GETITEMRECT, (WPARAM)i, (LPARAM)&r))
        continue;
      std::string shown = Shown(text, true);
      SIZE size{};
      GetTextExtentPoint32A(dc, shown.c_str(), (int)shown.size(), &size);
      if (size.cx > r.right - r.left - 6 || r.right > c.right)
        say(shown, "tab " + std::to_string(i) + " at x " + std::to_string(r.left) + ".." + std::to_string(r.right) +
                       " of " + std::to_string(c.right) + " for " + std::to_string(size.cx) + " pixels of text");
    }
  } else if (std::string text = TextOf(w); !text.empty()) {
    Need n = RoomOf(w, cls, style, (int)tm.tmHeight, own);
    if (n.measured) {
      std::string shown = Shown(text, !(n.flags & DT_NOPREFIX));
      int width = n.room.right - n.room.left, height = n.room.bottom - n.room.top;
      RECT need{0, 0, std::max(1, width), 0};
      // The alignment bits are dropped because only the size matters here; the width of at least 1
      // gives word wrapping something to break against.
      DrawTextA(dc, text.c_str(), (int)text.size(), &need, (n.flags & ~(DT_CENTER | DT_RIGHT)) | DT_CALCRECT);
      int needW = need.right - need.left, needH = need.bottom - need.top;
      // For a single line, the extent of the shown text, with prefixes removed, replaces
      // DrawText's result.
      if (n.flags & DT_SINGLELINE) {
        SIZE size{};
        GetTextExtentPoint32A(dc, shown.c_str(), (int)shown.size(), &size);
        needW = size.cx, needH = size.cy;
      }
      // Example: text needing 120x16 in a 100x20 room is reported as "120x16 pixels of text in
      // 100x20".
      if (needW > width || needH > height) {
        say(shown, std::to_string(needW) + "x" + std::to_string(needH) + " pixels of text in " + std::to_string(width) +
                       "x" + std::to_string(height));
      } else {
        // Where the text lies on the screen, by its alignment.
        RECT ink = n.room;
        // Example: with a room 100 wide and text 60 wide, centred text starts 20 pixels in.
        if (n.flags & DT_CENTER)
          ink.left += (width - needW) / 2;
        else if (n.flags & DT_RIGHT)
          ink.left = ink.right - needW;
        ink.right = ink.left + needW;
        ink.bottom = ink.top + needH;
        // Single-line button and owner-drawn text is centred vertically; a group box caption stays
        // on the frame's top line.
        if ((own || cls == "button") && (n.flags & DT_SINGLELINE) && (own || (style & BS_TYPEMASK) != BS_GROUPBOX))
          OffsetRect(&ink, 0, (height - needH) / 2);
        // Screen coordinates, so that the box can be compared with the siblings' window
        // rectangles.
        MapWindowPoints(w, nullptr, (POINT*)&ink, 2);
        // From here on, `own` names the control's screen rectangle rather than the DrawnText
        // pointer.
        RECT own{};
        GetWindowRect(w, &own);
        // A sibling above the control that hides part of the text (not a
        // group box around it, nor a window that holds the whole control).
        for (HWND s = GetWindow(w, GW_HWNDFIRST); s && s != w; s = GetWindow(s, GW_HWNDNEXT)) {
          if (!IsWindowVisible(s)) continue;
          DWORD ss = (DWORD)GetWindowLongA(s, GWL_STYLE);
          std::string sc = ClassOf(s);
          if (sc == "button" && (ss & BS_TYPEMASK) == BS_GROUPBOX) continue;
          // Only classes in the opaque list can hide text.
          if (std::find(rules.opaque.begin(), rules.opaque.end(), sc) == rules.opaque.end()) continue;
          RECT sr{}, both{};
          GetWindowRect(s, &sr);
          // A sibling that encloses the whole control is taken as its container, not as a cover.
          if (sr.left <= own.left && sr.top <= own.top && sr.right >= own.right && sr.bottom >= own.bottom) continue;
          if (IntersectRect(&both, &ink, &sr))
            say(shown, "runs under control " + std::to_string(GetDlgCtrlID(s)) + " (" + ClassOf(s) + "): text at x " +
                           std::to_string(ink.left) + ".." + std::to_string(ink.right) + ", control at x " +
                           std::to_string(sr.left) + ".." + std::to_string(sr.right));
        }
      }
    }
  }
  // The font is put back before the DC is released.
  SelectObject(dc, old);
  ReleaseDC(w, dc);
}

void Walk(HWND w, const std::string& where, const Rules& rules, std::vector<std::string>& faults) {
  // A hidden window is skipped together with all its children.
  if (!IsWindowVisible(w)) return;
  RECT r{};
  GetWindowRect(w, &r);
  if (r.right <= r.left || r.bottom <= r.top) return;  // an empty window shows nothing
  CheckOne(w, where, rules, faults);
  for (HWND c = GetWindow(w, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) Walk(c, where, rules, faults);
}

std::string Lower(std::string s) {
  for (char& c : s) c = (char)std::tolower((unsigned char)c);
  return s;
}

}  // namespace

std::vector<std::string> TextFitFaults(HWND top, const std::string& where, const std::vector<std::string>& opaque,
                                       const std::vector<DrawnText>& drawn) {
  // The system's controls that fill their whole window when they paint.
  Rules rules;
  rules.opaque = {"button",          "combobox",         "edit", "listbox", "scrollbar", "syslistview32",
                  "systabcontrol32", "msctls_progress32"};
  for (const std::string& c : opaque) rules.opaque.push_back(Lower(c));
  // The rule is copied by value, so lowercasing its class leaves the caller's list untouched.
  for (DrawnText d : drawn) {
    d.cls = Lower(d.cls);
    rules.drawn.push_back(d);
  }
  std::vector<std::string> faults;
  Walk(top, where, rules, faults);
  return faults;
}

}  // namespace whtest
