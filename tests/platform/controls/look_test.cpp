// How the dialog and its controls look: a sample dialog with every control
// kind, painted through the normal paint cycle, checked pixel by pixel and
// saved as a PNG in the test's root for a person to look at.
#include <algorithm>
#include <functional>
#include <string>

#include <gtest/gtest-spi.h>

#include "dialog_fixture.h"
#include "winhost/commctrl.h"
#include "winhost/gdi.h"

namespace {

constexpr int kLook = 400;

INT_PTR CALLBACK LookProc(HWND d, UINT msg, WPARAM, LPARAM) {
  if (msg != WM_INITDIALOG) return FALSE;
  SetDlgItemTextA(d, 402, "LaserJet 4");
  CheckRadioButton(d, 404, 406, 404);
  CheckDlgButton(d, 407, BST_CHECKED);
  for (const char* s : {"Letter", "A4", "Legal"}) SendDlgItemMessageA(d, 409, CB_ADDSTRING, 0, (LPARAM)s);
  SendDlgItemMessageA(d, 409, CB_SETCURSEL, 1, 0);
  for (const char* s : {"Tray 1", "Tray 2", "Manual feed", "Envelope"})
    SendDlgItemMessageA(d, 410, LB_ADDSTRING, 0, (LPARAM)s);
  SendDlgItemMessageA(d, 410, LB_SETCURSEL, 1, 0);
  SendDlgItemMessageA(d, 411, SBM_SETRANGE, 0, 10);
  SendDlgItemMessageA(d, 411, SBM_SETPOS, 3, TRUE);
  HWND tab = GetDlgItem(d, 412);
  const char* tabs[] = {"General", "Paper"};
  for (int i = 0; i < 2; ++i) {
    TCITEMA item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<char*>(tabs[i]);
    SendMessageA(tab, TCM_INSERTITEMA, (WPARAM)i, (LPARAM)&item);
  }
  SendMessageA(tab, TCM_SETCURSEL, 0, 0);
  SendDlgItemMessageA(d, 413, PBM_SETRANGE, 0, MAKELPARAM(0, 100));
  SendDlgItemMessageA(d, 413, PBM_SETPOS, 50, 0);
  HWND view = GetDlgItem(d, 414);
  SendMessageA(view, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
  const char* cols[] = {"Job", "Pages"};
  for (int i = 0; i < 2; ++i) {
    LVCOLUMNA c{};
    c.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    c.fmt = i ? LVCFMT_RIGHT : LVCFMT_LEFT;
    c.cx = i ? 50 : 100;
    c.pszText = const_cast<char*>(cols[i]);
    SendMessageA(view, LVM_INSERTCOLUMNA, (WPARAM)i, (LPARAM)&c);
  }
  const char* rows[][2] = {{"Report", "12"}, {"Letter", "1"}};
  for (int i = 0; i < 2; ++i) {
    LVITEMA it{};
    it.mask = LVIF_TEXT;
    it.iItem = i;
    it.pszText = const_cast<char*>(rows[i][0]);
    SendMessageA(view, LVM_INSERTITEMA, 0, (LPARAM)&it);
    it.iSubItem = 1;
    it.pszText = const_cast<char*>(rows[i][1]);
    SendMessageA(view, LVM_SETITEMTEXTA, (WPARAM)i, (LPARAM)&it);
  }
  LVITEMA st{};
  st.stateMask = LVIS_SELECTED;
  st.state = LVIS_SELECTED;
  SendMessageA(view, LVM_SETITEMSTATE, 0, (LPARAM)&st);
  SendDlgItemMessageA(d, 415, STM_SETICON, (WPARAM)LoadIconA(nullptr, IDI_ASTERISK), 0);
  return TRUE;
}

class LookTest : public DialogTest {
 protected:
  // The sample dialog shown and painted.
  HWND Show() {
    HWND d = CreateDialogParamA(Res(), MAKEINTRESOURCEA(kLook), nullptr, LookProc, 0);
    EXPECT_NE(d, nullptr);
    if (!d) return nullptr;
    ShowWindow(d, SW_SHOW);
    Paint();
    return d;
  }
  static void Paint() { WhUser_Pump(); }
  std::string Png(const std::string& name) const { return RootDir() + "/" + name + ".png"; }
  static COLORREF Sys(int index) { return GetSysColor(index) & 0xFFFFFF; }
  static COLORREF Pixel(HWND w, int x, int y) { return WhWindow_GetPixel(w, x, y) & 0xFFFFFF; }
  // How many pixels of a client rectangle satisfy `pred`.
  static int Count(HWND w, RECT r, const std::function<bool(COLORREF)>& pred) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x)
        if (pred(Pixel(w, x, y))) ++n;
    return n;
  }
  static int CountColor(HWND w, RECT r, COLORREF c) {
    return Count(w, r, [c](COLORREF p) { return p == c; });
  }
  static RECT Client(HWND w) {
    RECT r{};
    GetClientRect(w, &r);
    return r;
  }
};

TEST_F(LookTest, SampleDialogScreenshot) {
  HWND d = Show();
  ASSERT_NE(d, nullptr);
  ASSERT_TRUE(WhWindow_Screenshot(d, Png("print-setup").c_str()));
  // The body is the button face.
  EXPECT_EQ(Pixel(d, 2, 2), Sys(COLOR_BTNFACE));
  DestroyWindow(d);
}

bool Dark(COLORREF c) { return GetRValue(c) < 0x40 && GetGValue(c) < 0x40 && GetBValue(c) < 0x40; }

TEST_F(LookTest, DefaultButtonHasTheDarkFrame) {
  HWND d = Show();
  ASSERT_NE(d, nullptr);
  HWND ok = GetDlgItem(d, IDOK), cancel = GetDlgItem(d, IDCANCEL);
  RECT r = Client(ok);
  EXPECT_EQ(Pixel(ok, 0, r.bottom / 2), Sys(COLOR_WINDOWFRAME));
  EXPECT_EQ(Pixel(ok, r.right / 2, 0), Sys(COLOR_WINDOWFRAME));
  EXPECT_NE(Pixel(cancel, 0, r.bottom / 2), Sys(COLOR_WINDOWFRAME));  // the raised edge's light side
  // The default look moves with the default id.
  SendMessageA(d, DM_SETDEFID, IDCANCEL, 0);
  Paint();
  EXPECT_EQ(Pixel(cancel, 0, r.bottom / 2), Sys(COLOR_WINDOWFRAME));
  EXPECT_NE(Pixel(ok, 0, r.bottom / 2), Sys(COLOR_WINDOWFRAME));
  DestroyWindow(d);
}

TEST_F(LookTest, FocusRectangleFollowsTheFocus) {
  HWND d = Show();
  ASSERT_NE(d, nullptr);
  HWND cancel = GetDlgItem(d, IDCANCEL), duplex = GetDlgItem(d, 407);
  RECT r = Client(cancel);
  // The focus rectangle's top line, above the text: a focused push button is
  // the default one, so it lies inside the default frame, a pixel further in.
  RECT row{5, 4, r.right - 5, 5};
  auto notFace = [](COLORREF c) { return c != Sys(COLOR_BTNFACE); };
  EXPECT_EQ(Count(cancel, row, notFace), 0);
  SetFocus(cancel);
  Paint();
  EXPECT_EQ(Pixel(cancel, r.right / 2, 0), Sys(COLOR_WINDOWFRAME)) << "the focused push button has no default frame";
  int dots = Count(cancel, row, notFace);
  EXPECT_GT(dots, (row.right - row.left) / 3);  // dotted: about every other pixel
  EXPECT_LT(dots, (row.right - row.left) * 2 / 3);
  // A check box draws it around its text.
  RECT box = Client(duplex);
  auto around = [&] { return Count(duplex, RECT{17, 0, box.right, box.bottom}, notFace); };
  int unfocused = around();
  SetFocus(duplex);
  Paint();
  EXPECT_GT(around(), unfocused + 10);
  EXPECT_EQ(Count(cancel, row, notFace), 0);  // gone from the button
  DestroyWindow(d);
}

TEST_F(LookTest, CheckMarksAndRadioDots) {
  HWND d = Show();
  ASSERT_NE(d, nullptr);
  struct Case {
    int id;
    bool marked;
  } cases[] = {{407, true}, {408, false}, {404, true}, {405, false}};
  for (const auto& c : cases) {
    HWND b = GetDlgItem(d, c.id);
    RECT r = Client(b);
    int top = (r.bottom - 13) / 2;
    RECT inside{3, top + 3, 10, top + 10};  // inside the 13-pixel box or circle
    int dark = Count(b, inside, Dark);
    if (c.marked) {
      EXPECT_GT(dark, 4) << c.id;
    } else {
      EXPECT_EQ(dark, 0) << c.id;
      EXPECT_EQ(Pixel(b, 6, top + 6), Sys(COLOR_WINDOW)) << c.id;
    }
  }
  // Clicking changes the picture too.
  SendDlgItemMessageA(d, 408, BM_CLICK, 0, 0);
  Paint();
  HWND collate = GetDlgItem(d, 408);
  int top = (Client(collate).bottom - 13) / 2;
  EXPECT_GT(Count(collate, RECT{3, top + 3, 10, top + 10}, Dark), 4);
  DestroyWindow(d);
}

TEST_F(LookTest, SelectedListItemIsHighlighted) {
  HWND d = Show();
  ASSERT_NE(d, nullptr);
  HWND list = GetDlgItem(d, 410);
  int ih = (int)SendMessageA(list, LB_GETITEMHEIGHT, 0, 0);
  ASSERT_GT(ih, 8);
  int x = Client(list).right - 3;
  EXPECT_EQ(Pixel(list, x, ih + ih / 2), Sys(COLOR_HIGHLIGHT));
  EXPECT_EQ(Pixel(list, x, ih / 2), Sys(COLOR_WINDOW));
  EXPECT_GT(CountColor(list, RECT{0, ih, x, 2 * ih}, Sys(COLOR_HIGHLIGHTTEXT)), 10);  // the text on it
  SendMessageA(list, LB_SETCURSEL, 2, 0);
  Paint();
  EXPECT_EQ(Pixel(list, x, ih + ih / 2), Sys(COLOR_WINDOW));
  EXPECT_EQ(Pixel(list, x, 2 * ih + ih / 2), Sys(COLOR_HIGHLIGHT));
  // The list view: the whole row, on the button face while it has no focus.
  HWND view = GetDlgItem(d, 414);
  RECT row0{};
  row0.left = 0;  // LVIR_BOUNDS
  ASSERT_TRUE(SendMessageA(view, LVM_GETITEMRECT, 0, (LPARAM)&row0));
  int rowY = row0.top;
  EXPECT_EQ(Pixel(view, 145, rowY + 2), Sys(COLOR_BTNFACE));
  EXPECT_EQ(Pixel(view, 145, row0.bottom + 2), Sys(COLOR_WINDOW));  // the row below is not selected
  ASSERT_GT(rowY, 0) << "no selected row";
  SetFocus(view);
  Paint();
  EXPECT_EQ(Pixel(view, 145, rowY + 2), Sys(COLOR_HIGHLIGHT));
  EXPECT_EQ(Pixel(view, 1, 1), Sys(COLOR_BTNHIGHLIGHT));  // the header's raised edge
  DestroyWindow(d);
}

TEST_F(LookTest, DisabledTextIsEtched) {
  HWND d = Show();
  ASSERT_NE(d, nullptr);
  struct Case {
    int id;
    bool disabled;
  } cases[] = {{416, true}, {406, true}, {401, false}, {405, false}, {418, true}, {IDCANCEL, false}};
  for (const auto& c : cases) {
    HWND w = GetDlgItem(d, c.id);
    RECT r = Client(w);
    if (c.id == 406 || c.id == 405) r.left = 17;                   // the text, not the circle
    if (c.id == 418 || c.id == IDCANCEL) InflateRect(&r, -3, -3);  // the text, not the edges
    int shadow = CountColor(w, r, Sys(COLOR_BTNSHADOW)), light = CountColor(w, r, Sys(COLOR_BTNHIGHLIGHT));
    int dark = Count(w, r, Dark);
    if (c.disabled) {
      EXPECT_GT(shadow, 5) << c.id;
      EXPECT_GT(light, 5) << c.id;
      EXPECT_EQ(dark, 0) << c.id;
    } else {
      EXPECT_GT(dark, 5) << c.id;
      EXPECT_EQ(shadow, 0) << c.id;
    }
  }
  DestroyWindow(d);
}

TEST_F(LookTest, EditShowsSelectionAndCaret) {
  HWND d = Show();
  ASSERT_NE(d, nullptr);
  HWND edit = GetDlgItem(d, 402);
  ASSERT_EQ(GetFocus(), edit);  // the first tab stop, its text selected
  EXPECT_TRUE(GetWindowLongA(edit, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
  RECT r = Client(edit);
  EXPECT_GT(CountColor(edit, r, Sys(COLOR_HIGHLIGHT)), 50);
  SendMessageA(edit, EM_SETSEL, 4, 4);
  Paint();
  EXPECT_EQ(CountColor(edit, r, Sys(COLOR_HIGHLIGHT)), 0);
  POINT caret{};
  ASSERT_TRUE(GetCaretPos(&caret));
  HDC dc = GetDC(edit);
  HGDIOBJ old = SelectObject(dc, (HGDIOBJ)SendMessageA(edit, WM_GETFONT, 0, 0));
  SIZE four{};
  GetTextExtentPoint32A(dc, "Lase", 4, &four);
  SelectObject(dc, old);
  ReleaseDC(edit, dc);
  EXPECT_NEAR(caret.x, four.cx + 2, 2);  // after the fourth character
  // Selected text without the focus is not shown.
  SendMessageA(edit, EM_SETSEL, 0, -1);
  SetFocus(GetDlgItem(d, IDCANCEL));
  Paint();
  EXPECT_EQ(CountColor(edit, r, Sys(COLOR_HIGHLIGHT)), 0);
  DestroyWindow(d);
}

TEST_F(LookTest, ProgressComboAndScrollBar) {
  HWND d = Show();
  ASSERT_NE(d, nullptr);
  HWND bar = GetDlgItem(d, 413);
  RECT r = Client(bar);
  EXPECT_EQ(Pixel(bar, r.right / 4, r.bottom / 2), Sys(COLOR_HIGHLIGHT));
  EXPECT_EQ(Pixel(bar, r.right * 3 / 4, r.bottom / 2), Sys(COLOR_BTNFACE));
  SendMessageA(bar, PBM_SETPOS, 100, 0);
  Paint();
  EXPECT_EQ(Pixel(bar, r.right - 4, r.bottom / 2), Sys(COLOR_HIGHLIGHT));
  // The combo box: its arrow button has its glyph, the field its text.
  HWND combo = GetDlgItem(d, 409);
  RECT c = Client(combo);
  int cxv = GetSystemMetrics(SM_CXVSCROLL);
  EXPECT_GT(Count(combo, RECT{c.right - cxv, 2, c.right - 2, c.bottom - 2}, Dark), 6);
  EXPECT_GT(Count(combo, RECT{2, 2, c.right - cxv - 2, c.bottom - 2}, Dark), 6);
  // The scroll-bar control: arrows at both ends, the thumb between.
  HWND sb = GetDlgItem(d, 411);
  RECT s = Client(sb);
  EXPECT_GT(Count(sb, RECT{0, 0, s.bottom, s.bottom}, Dark), 3);
  EXPECT_GT(Count(sb, RECT{s.right - s.bottom, 0, s.right, s.bottom}, Dark), 3);
  DestroyWindow(d);
}

// ---- colours and fonts asked of the parent ----
HBRUSH g_red = nullptr;
LRESULT CALLBACK ColourParent(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_CTLCOLORSTATIC) {
    SetTextColor((HDC)wp, RGB(0, 0, 255));
    SetBkColor((HDC)wp, RGB(255, 0, 0));
    return (LRESULT)g_red;
  }
  if (msg == WM_DRAWITEM) {
    auto* di = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
    FillRect(di->hDC, &di->rcItem, g_red);
    return TRUE;
  }
  return DefWindowProcA(h, msg, wp, lp);
}

TEST_F(LookTest, ParentColoursAndTheGivenFont) {
  g_red = CreateSolidBrush(RGB(255, 0, 0));
  WNDCLASSA wc{};
  wc.lpfnWndProc = ColourParent;
  wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  wc.lpszClassName = "ColourParent";
  ASSERT_TRUE(RegisterClassA(&wc));
  HWND top = CreateWindowExA(0, "ColourParent", "p", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr, nullptr,
                             nullptr);
  HWND label = CreateWindowExA(0, "Static", "MMMM", WS_CHILD | WS_VISIBLE | SS_LEFT, 10, 10, 200, 40, top, nullptr,
                               nullptr, nullptr);
  HWND drawn = CreateWindowExA(0, "Button", "", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 10, 60, 50, 20, top, (HMENU)5,
                               nullptr, nullptr);
  Paint();
  EXPECT_EQ(Pixel(label, 199, 39), RGB(255, 0, 0));                 // the parent's brush
  EXPECT_GT(CountColor(label, Client(label), RGB(0, 0, 255)), 20);  // and its text colour
  EXPECT_EQ(Pixel(drawn, 25, 10), RGB(255, 0, 0));                  // the owner drew on the DC it was given
  // The font given with WM_SETFONT: wider text, as wide as its extent.
  auto rightmost = [&] {
    int right = -1;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 200; ++x)
        if (Pixel(label, x, y) == RGB(0, 0, 255)) right = std::max(right, x);
    return right;
  };
  int small = rightmost();
  HFONT big = CreateFontA(-28, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial");
  SendMessageA(label, WM_SETFONT, (WPARAM)big, TRUE);
  Paint();
  int large = rightmost();
  EXPECT_GT(large, small + 20);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, big);
  SIZE ext{};
  GetTextExtentPoint32A(dc, "MMMM", 4, &ext);
  SelectObject(dc, old);
  DeleteDC(dc);
  EXPECT_NEAR(large, ext.cx, 4);
  DestroyWindow(top);
  DeleteObject(big);
  DeleteObject(g_red);
}

// A page that paints a colour of its own and answers WM_CTLCOLORSTATIC with
// a hollow brush and a transparent background: its statics, group boxes,
// check boxes and radio buttons leave the page's pixels around their text,
// as on Windows. A page that answers nothing gets the dialog colour.
LRESULT CALLBACK TintedPage(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_ERASEBKGND) {
    RECT c;
    GetClientRect(h, &c);
    HBRUSH tint = CreateSolidBrush(RGB(200, 200, 204));
    FillRect((HDC)wp, &c, tint);
    DeleteObject(tint);
    return 1;
  }
  if (msg == WM_CTLCOLORSTATIC && GetPropA(h, "transparent")) {
    SetBkMode((HDC)wp, TRANSPARENT);
    return (LRESULT)GetStockObject(NULL_BRUSH);
  }
  return DefWindowProcA(h, msg, wp, lp);
}

TEST_F(LookTest, TransparentStaticsLeaveTheirPagesPixels) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = TintedPage;
  wc.lpszClassName = "TintedPage";
  ASSERT_TRUE(RegisterClassA(&wc));
  for (bool transparent : {true, false}) {
    SCOPED_TRACE(transparent ? "transparent" : "answers nothing");
    HWND page = CreateWindowExA(0, "TintedPage", "p", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr, nullptr,
                                nullptr);
    if (transparent) SetPropA(page, "transparent", (HANDLE)1);
    struct Item {
      const char* cls;
      DWORD style;
    } items[] = {
        {"Static", SS_LEFT}, {"Button", BS_GROUPBOX}, {"Button", BS_AUTOCHECKBOX}, {"Button", BS_AUTORADIOBUTTON}};
    std::vector<HWND> made;
    int y = 10;
    for (const Item& i : items) {
      made.push_back(CreateWindowExA(0, i.cls, "Mi", WS_CHILD | WS_VISIBLE | i.style, 10, y, 200, 30, page, nullptr,
                                     nullptr, nullptr));
      y += 40;
    }
    Paint();
    const COLORREF expected = transparent ? RGB(200, 200, 204) : GetSysColor(COLOR_BTNFACE);
    for (HWND item : made) {
      char cls[16] = "";
      GetClassNameA(item, cls, sizeof cls);
      SCOPED_TRACE(cls);
      // Far right of the text, inside the control; a group box's inside
      // is always its page's.
      const bool box = item == made[1];
      EXPECT_EQ(Pixel(item, 190, 20), box ? RGB(200, 200, 204) : expected);
      if (transparent) {
        EXPECT_EQ(CountColor(item, RECT{16, 0, 200, 30}, GetSysColor(COLOR_BTNFACE)), 0);  // right of a glyph
      }
    }
    DestroyWindow(page);
  }
}

// ---- the paint guard ----
LRESULT CALLBACK NeverValidates(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_PAINT) return 0;
  return DefWindowProcA(h, msg, wp, lp);
}

void PaintWithoutValidating() {
  WNDCLASSA wc{};
  wc.lpfnWndProc = NeverValidates;
  wc.lpszClassName = "NeverValidates";
  RegisterClassA(&wc);
  HWND w =
      CreateWindowExA(0, "NeverValidates", "", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
  WhUser_Pump();  // the dispatched WM_PAINT
  DestroyWindow(w);
}

TEST_F(LookTest, PaintGuardIsOnInTests) { EXPECT_NONFATAL_FAILURE(PaintWithoutValidating(), ""); }

}  // namespace
