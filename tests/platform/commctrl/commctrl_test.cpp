// Common controls: the tab control, progress bar, list view, image lists
// and tool tips.
#include <cstring>

#include "dialog_fixture.h"

namespace {

// The fixture registers the common control classes before each test.
class CommonControlsTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    InitCommonControls();
  }
};

// The button-down carries MK_LBUTTON along with any extra keys; the button-up carries only the
// extra keys.
void Click(HWND c, int x, int y, WPARAM keys = 0) {
  SendMessageA(c, WM_LBUTTONDOWN, MK_LBUTTON | keys, MAKELPARAM(x, y));
  SendMessageA(c, WM_LBUTTONUP, keys, MAKELPARAM(x, y));
}

// The value returned for TCN_SELCHANGING; a nonzero value refuses the change.
LRESULT g_refuse = 0;
// Logs every WM_NOTIFY with its sender id and code into the fixture's notes, returning g_refuse
// for TCN_SELCHANGING. Other messages get default handling.
LRESULT CALLBACK TabParent(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NOTIFY) {
    auto* nm = reinterpret_cast<NMHDR*>(lp);
    DialogTest::Notes().push_back({msg, (int)nm->idFrom, (int)nm->code, nm->hwndFrom, 0});
    if (nm->code == TCN_SELCHANGING) return g_refuse;
    return 0;
  }
  return DefWindowProcA(h, msg, wp, lp);
}

TEST_F(CommonControlsTest, TabControl) {
  INITCOMMONCONTROLSEX init{sizeof init, ICC_TAB_CLASSES};
  EXPECT_TRUE(InitCommonControlsEx(&init));
  WNDCLASSA wc{};
  wc.lpfnWndProc = TabParent;
  wc.lpszClassName = "TabParent";
  RegisterClassA(&wc);
  HWND p = CreateWindowExA(0, "TabParent", "", WS_OVERLAPPED, 0, 0, 300, 300, nullptr, nullptr, nullptr, nullptr);
  HWND t =
      CreateWindowExA(0, WC_TABCONTROLA, "", WS_CHILD | WS_VISIBLE, 0, 0, 248, 360, p, (HMENU)101, nullptr, nullptr);
  ASSERT_NE(t, nullptr);
  // An empty tab control has no selection; the first insert selects tab 0.
  EXPECT_EQ(TabCtrl_GetCurSel(t), -1);
  const char* names[] = {"Basic", "Advanced", "Status"};
  for (int i = 0; i < 3; ++i) {
    TCITEMA item{};
    item.mask = TCIF_TEXT | TCIF_IMAGE;
    item.pszText = const_cast<char*>(names[i]);
    item.iImage = i;
    EXPECT_EQ(TabCtrl_InsertItem(t, i, &item), i);
  }
  EXPECT_EQ(TabCtrl_GetItemCount(t), 3);
  EXPECT_EQ(TabCtrl_GetCurSel(t), 0);
  // TCM_SETCURSEL returns the previous selection, 0.
  EXPECT_EQ(TabCtrl_SetCurSel(t, 2), 0);
  EXPECT_TRUE(DialogTest::Notes().empty());  // no notification for TCM_SETCURSEL
  TCITEMA read{};
  char buf[16];
  read.mask = TCIF_TEXT | TCIF_IMAGE;
  read.pszText = buf;
  read.cchTextMax = sizeof buf;
  ASSERT_TRUE(SendMessageA(t, TCM_GETITEMA, 1, (LPARAM)&read));
  EXPECT_STREQ(buf, "Advanced");
  EXPECT_EQ(read.iImage, 1);
  // A click on a tab: TCN_SELCHANGING, then TCN_SELCHANGE; refused, nothing changes.
  RECT r{};
  ASSERT_TRUE(SendMessageA(t, TCM_GETITEMRECT, 1, (LPARAM)&r));
  Click(t, r.left + 2, r.top + 2);
  EXPECT_EQ(TabCtrl_GetCurSel(t), 1);
  EXPECT_EQ(Codes(WM_NOTIFY, 101), (std::vector<int>{(int)TCN_SELCHANGING, (int)TCN_SELCHANGE, (int)NM_CLICK}));
  Notes().clear();
  // While refused, the selection stays on tab 1, and TCN_SELCHANGE is not sent.
  g_refuse = TRUE;
  SendMessageA(t, TCM_GETITEMRECT, 0, (LPARAM)&r);
  Click(t, r.left + 2, r.top + 2);
  g_refuse = 0;
  EXPECT_EQ(TabCtrl_GetCurSel(t), 1);
  EXPECT_EQ(Codes(WM_NOTIFY, 101), (std::vector<int>{(int)TCN_SELCHANGING, (int)NM_CLICK}));
  // The display area lies below the tabs and inside the frame; TRUE gives the rectangle back.
  RECT area{0, 0, 248, 360};
  TabCtrl_AdjustRect(t, FALSE, &area);
  // The display area starts below the row of tabs, whose bottom is r.bottom.
  EXPECT_GT(area.top, r.bottom - 1);
  EXPECT_GT(area.left, 0);
  EXPECT_LT(area.right, 248);
  // With TRUE the display area is turned back into the window rectangle, so the round trip
  // restores the original bounds.
  TabCtrl_AdjustRect(t, TRUE, &area);
  EXPECT_EQ(area.top, 0);
  EXPECT_EQ(area.right, 248);
  EXPECT_EQ(area.bottom, 360);
}

TEST_F(CommonControlsTest, ProgressBar) {
  HWND p = Child(PROGRESS_CLASSA, "", 0, 1009);
  ASSERT_NE(p, nullptr);
  SendMessageA(p, PBM_SETRANGE, 0, MAKELPARAM(0, 100));
  struct Case {
    UINT msg;
    WPARAM wp;
    int pos;
  } cases[] = {{PBM_SETPOS, 40, 40},
               {PBM_DELTAPOS, 30, 70},
               {PBM_SETPOS, 150, 100},
               {PBM_SETPOS, (WPARAM)-5, 0},
               {PBM_STEPIT, 0, 10}};
  for (const auto& c : cases) {
    SendMessageA(p, c.msg, c.wp, 0);
    EXPECT_EQ(SendMessageA(p, PBM_GETPOS, 0, 0), c.pos) << c.msg;
  }
  PBRANGE range{};
  SendMessageA(p, PBM_GETRANGE, TRUE, (LPARAM)&range);
  EXPECT_EQ(range.iHigh, 100);
}

TEST_F(CommonControlsTest, ListViewReport) {
  HWND v = Child(WC_LISTVIEWA, "", LVS_REPORT, 1100, 300, 200);
  ASSERT_NE(v, nullptr);
  SendMessageA(v, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT);
  const char* heads[] = {"Name", "Size"};
  for (int i = 0; i < 2; ++i) {
    // The fields are mask, alignment, width 80, text, text size and sub-item. The second column is
    // right-aligned and spans x 80 to 159.
    LVCOLUMNA col{
        LVCF_FMT | LVCF_WIDTH | LVCF_TEXT, i ? LVCFMT_RIGHT : LVCFMT_LEFT, 80, const_cast<char*>(heads[i]), 0, i};
    EXPECT_EQ(SendMessageA(v, LVM_INSERTCOLUMNA, i, (LPARAM)&col), i);
  }
  const char* rows[][2] = {{"a.twn", "10"}, {"b.twn", "20"}, {"c.twn", "30"}};
  for (int i = 0; i < 3; ++i) {
    LVITEMA item{};
    item.mask = LVIF_TEXT;
    item.iItem = i;
    item.pszText = const_cast<char*>(rows[i][0]);
    ASSERT_EQ(SendMessageA(v, LVM_INSERTITEMA, 0, (LPARAM)&item), i);
    // Sub-item text is set separately, and LVM_SETITEMTEXTA takes the row from wParam.
    item.iSubItem = 1;
    item.pszText = const_cast<char*>(rows[i][1]);
    SendMessageA(v, LVM_SETITEMTEXTA, i, (LPARAM)&item);
  }
  EXPECT_EQ(SendMessageA(v, LVM_GETITEMCOUNT, 0, 0), 3);
  char buf[16];
  LVITEMA get{};
  get.iSubItem = 1;
  get.pszText = buf;
  get.cchTextMax = sizeof buf;
  SendMessageA(v, LVM_GETITEMTEXTA, 2, (LPARAM)&get);
  EXPECT_STREQ(buf, "30");
  RECT r{};
  SendMessageA(v, LVM_GETITEMRECT, 1, (LPARAM)&r);
  // x = 150 lies in the second column, because the first one is 80 wide.
  Click(v, 150, r.top + 1);  // full-row select: a click beyond the first column selects
  EXPECT_EQ(SendMessageA(v, LVM_GETNEXTITEM, (WPARAM)-1, LVNI_SELECTED), 1);
  SendMessageA(v, LVM_GETITEMRECT, 2, (LPARAM)&r);
  // Control-click adds row 2 to the selection instead of replacing it, so two rows are selected.
  Click(v, 5, r.top + 1, MK_CONTROL);
  EXPECT_EQ(SendMessageA(v, LVM_GETSELECTEDCOUNT, 0, 0), 2);
  std::vector<int> codes = Codes(WM_NOTIFY, 1100);
  ASSERT_FALSE(codes.empty());
  EXPECT_EQ(codes.back(), (int)NM_CLICK);  // the selection changes first, then the click is reported
  EXPECT_EQ(codes[codes.size() - 2], (int)LVN_ITEMCHANGED);
  SendMessageA(v, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, r.top + 1));
  EXPECT_EQ(Codes(WM_NOTIFY, 1100).back(), (int)NM_DBLCLK);
  LVITEMA state{};
  state.stateMask = LVIS_SELECTED;
  state.state = 0;
  // wParam -1 applies the state to every item, so this clears every selection.
  SendMessageA(v, LVM_SETITEMSTATE, (WPARAM)-1, (LPARAM)&state);
  EXPECT_EQ(SendMessageA(v, LVM_GETSELECTEDCOUNT, 0, 0), 0);
  // Deleting row 0 moves the later rows up, so row 0's second column now reads "20".
  EXPECT_TRUE(SendMessageA(v, LVM_DELETEITEM, 0, 0));
  SendMessageA(v, LVM_GETITEMTEXTA, 0, (LPARAM)&get);
  EXPECT_STREQ(buf, "20");
  SendMessageA(v, LVM_DELETEALLITEMS, 0, 0);
  EXPECT_EQ(SendMessageA(v, LVM_GETITEMCOUNT, 0, 0), 0);
}

// A 40 by 2 bitmap of 24 bits: blue (the mask colour) on the left half's first column.
std::vector<BYTE> Dib(int w, int h) {
  // Each row is padded to a multiple of 4 bytes. For w = 40 that is 120 bytes, so the total is 40
  // + 240 = 280.
  std::vector<BYTE> d(40 + (size_t)(((w * 3 + 3) & ~3) * h), 0);
  int32_t v32;
  DWORD size = 40;
  // Header fields: size 40, then width at offset 4, height at 8, planes at 12 and bit count at 14.
  // The remaining header bytes stay zero.
  memcpy(&d[0], &size, 4);
  v32 = w;
  memcpy(&d[4], &v32, 4);
  v32 = h;
  memcpy(&d[8], &v32, 4);
  WORD planes = 1, bits = 24;
  memcpy(&d[12], &planes, 2);
  memcpy(&d[14], &bits, 2);
  size_t stride = (size_t)((w * 3 + 3) & ~3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Pixels are stored blue, green, red.
      BYTE* p = &d[40 + stride * (size_t)y + (size_t)x * 3];
      // Columns 0 and 20, the first column of each 20-wide image, are pure blue. Every other pixel
      // holds red equal to its x.
      if (x % 20 == 0)
        p[0] = 0xFF;  // blue
      else
        p[2] = (BYTE)x;  // red ramp
    }
  return d;
}

TEST_F(CommonControlsTest, ImageListCutsWithMask) {
  // The images are 20 by 2, so the 40-wide bitmap splits into two images.
  HIMAGELIST l = ImageList_Create(20, 2, ILC_MASK | ILC_COLOR24, 2, 1);
  ASSERT_NE(l, nullptr);
  std::vector<BYTE> dib = Dib(40, 2);
  // As a COLORREF, 0x00FF0000 is blue, the colour that becomes transparent.
  EXPECT_EQ(WhImageList_AddDib(l, dib.data(), dib.size(), 0x00FF0000), 0);
  EXPECT_EQ(ImageList_GetImageCount(l), 2);
  int cx = 0, cy = 0;
  EXPECT_TRUE(ImageList_GetIconSize(l, &cx, &cy));
  EXPECT_EQ(cx, 20);
  // Pixel (0, 0) of image 1 comes from source column 20, which is blue.
  EXPECT_EQ(WhImageList_GetPixel(l, 1, 0, 0), (COLORREF)CLR_NONE);  // blue is transparent
  // Pixel x = 3 of image 1 is source column 23, whose red byte of 23 is the COLORREF's low byte.
  EXPECT_EQ(WhImageList_GetPixel(l, 1, 3, 1), (COLORREF)23);        // the red ramp of x = 23
  // Thirty bytes are fewer than the header alone needs, so nothing is added.
  EXPECT_EQ(WhImageList_AddDib(l, dib.data(), 30, 0), -1);          // a cut-off bitmap
  // A tab control takes it.
  HWND t = Child(WC_TABCONTROLA, "", 0, 5);
  // Setting the list returns the previous one, which is none.
  EXPECT_EQ(TabCtrl_SetImageList(t, l), nullptr);
  EXPECT_EQ((HIMAGELIST)SendMessageA(t, TCM_GETIMAGELIST, 0, 0), l);
  DestroyWindow(t);
  EXPECT_TRUE(ImageList_Destroy(l));
  // A second destroy of the same list fails.
  EXPECT_FALSE(ImageList_Destroy(l));
  EXPECT_EQ(ImageList_LoadBitmap(Res(), MAKEINTRESOURCEA(124), 20, 1, 0x00FF0000), nullptr);  // no such bitmap
}

TEST_F(CommonControlsTest, ToolTipShowsAfterTheDelay) {
  HWND owner = Parent();
  HWND button = Child("Button", "b", 0, 3, 40, 20);
  HWND tip = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, "", WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0, owner, nullptr,
                             nullptr, nullptr);
  ASSERT_NE(tip, nullptr);
  // With TTF_IDISHWND, the tool id is the button's handle, and the owner is the window given.
  TOOLINFOA ti{sizeof ti, TTF_IDISHWND, owner, (UINT_PTR)button, {}, nullptr, const_cast<char*>("Scan now"), 0};
  EXPECT_TRUE(SendMessageA(tip, TTM_ADDTOOLA, 0, (LPARAM)&ti));
  EXPECT_EQ(SendMessageA(tip, TTM_GETTOOLCOUNT, 0, 0), 1);
  MSG move{button, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5), 0, {0, 0}};
  // A relayed move starts the delay; the tip stays hidden for now.
  SendMessageA(tip, TTM_RELAYEVENT, 0, (LPARAM)&move);
  EXPECT_FALSE(IsWindowVisible(tip));
  MSG m;
  // Pending messages are pumped until the tip appears or WhUser_Idle returns FALSE.
  while (!IsWindowVisible(tip) && WhUser_Idle())
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
  EXPECT_TRUE(IsWindowVisible(tip));
  EXPECT_EQ(Text(tip), "Scan now");
  // A button press hides it.
  MSG down{button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5), 0, {0, 0}};
  // A relayed button-down hides the tip at once.
  SendMessageA(tip, TTM_RELAYEVENT, 0, (LPARAM)&down);
  EXPECT_FALSE(IsWindowVisible(tip));
  DestroyWindow(tip);
}

}  // namespace
