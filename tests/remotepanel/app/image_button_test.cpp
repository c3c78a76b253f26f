// The image button's faces painted for each state (pixel checks on a
// memory DC), its hover tracking and the About box.
#include "about_dlg.h"
#include "image_button.h"
#include "resource.h"
#include "winhost_test.h"

namespace {
// The button's size; the memory bitmap that Draw paints into has the same size, so pixel
// coordinates match the button's face.
constexpr int kW = 80, kH = 24;
// The colour of the icon's cross that RedCorner looks for.
const COLORREF kRed = RGB(200, 0, 0);

class ImageButtonTest : public WinhostTest {
 protected:
  void SetUp() override {
    WinhostTest::SetUp();
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(NULL);
    wc.lpszClassName = "ImageButtonHost";
    // The host class uses DefWindowProcA alone, so the host reacts to nothing but default
    // handling.
    RegisterClassA(&wc);
    host_ = CreateWindowExA(0, "ImageButtonHost", "host", WS_POPUP | WS_VISIBLE, 100, 100, 300, 200, NULL, NULL,
                            GetModuleHandleA(NULL), NULL);
    // The caption has leading spaces and an ampersand.
    HWND b = CreateWindowExA(0, "button", "  E&xit", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 20, 20, kW, kH, host_,
                             (HMENU)1006, GetModuleHandleA(NULL), NULL);
    // Subclassing turns the button owner-drawn, as SubclassingMakesItOwnerDrawnAndKeepsDefault
    // checks.
    ASSERT_TRUE(button_.SubclassWindow(b));
    button_.SetIcon(IDI_EXIT, 0);
    HDC screen = GetDC(NULL);
    dc_ = CreateCompatibleDC(screen);
    // The bitmap is made from the screen DC, not the memory DC, because a new memory DC holds only
    // a 1x1 monochrome bitmap.
    bitmap_ = CreateCompatibleBitmap(screen, kW, kH);
    ReleaseDC(NULL, screen);
    // The old object is kept so TearDown can select it back; a bitmap still selected into a DC
    // cannot be deleted.
    old_ = SelectObject(dc_, bitmap_);
  }
  void TearDown() override {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
    DestroyWindow(host_);
    WinhostTest::TearDown();
  }
  // DrawItem is called directly, with a whole-item action, in the given state and onto the memory
  // DC, so no paint message is involved.
  void Draw(UINT state) {
    DRAWITEMSTRUCT di{};
    di.CtlType = ODT_BUTTON;
    di.CtlID = 1006;
    di.itemAction = ODA_DRAWENTIRE;
    di.itemState = state;
    di.hwndItem = button_.m_hWnd;
    di.hDC = dc_;
    di.rcItem = RECT{0, 0, kW, kH};
    button_.DrawItem(&di);
  }
  COLORREF At(int x, int y) const { return GetPixel(dc_, x, y); }
  // The top-left corner of the red part of the icon, or (-1, -1).
  POINT RedCorner() const {
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        if (At(x, y) == kRed) {
          int minX = x;
          for (int yy = y; yy < kH; ++yy)
            for (int xx = 0; xx < minX; ++xx)
              if (At(xx, yy) == kRed) minX = xx;
          return POINT{minX, y};
        }
    return POINT{-1, -1};
  }
  // True when any pixel from x0 up to but not including x1 on row y differs from the button face
  // colour.
  bool RowHasOtherThanFace(int y, int x0, int x1) const {
    for (int x = x0; x < x1; ++x)
      if (At(x, y) != GetSysColor(COLOR_BTNFACE)) return true;
    return false;
  }

  HWND host_ = NULL;
  CImageButton button_;
  HDC dc_ = NULL;
  HBITMAP bitmap_ = NULL;
  HGDIOBJ old_ = NULL;
};

struct FaceCase {
  const char* name;
  BOOL flat;
  BOOL hover;
  UINT state;
  int topLeft, inner, bottomRight;  // system colour indexes (-1: black)
};

TEST_F(ImageButtonTest, FacesOfEachState) {
  const FaceCase cases[] = {
      {"raised", FALSE, FALSE, 0, COLOR_BTNHIGHLIGHT, COLOR_3DLIGHT, COLOR_3DDKSHADOW},
      {"raised focused: black frame first", FALSE, FALSE, ODS_FOCUS, -1, COLOR_BTNHIGHLIGHT, -1},
      {"raised pressed", FALSE, FALSE, ODS_SELECTED, COLOR_BTNSHADOW, COLOR_BTNFACE, COLOR_BTNSHADOW},
      {"flat", TRUE, FALSE, 0, COLOR_BTNFACE, COLOR_BTNFACE, COLOR_BTNFACE},
      {"flat under the mouse", TRUE, TRUE, 0, COLOR_BTNHIGHLIGHT, COLOR_BTNFACE, COLOR_BTNSHADOW},
      {"flat pressed", TRUE, FALSE, ODS_SELECTED, COLOR_BTNSHADOW, COLOR_BTNFACE, COLOR_BTNHIGHLIGHT},
  };
  // -1 stands for black, which is not a system colour.
  auto color = [](int index) { return index < 0 ? RGB(0, 0, 0) : GetSysColor(index); };
  for (const FaceCase& c : cases) {
    SCOPED_TRACE(c.name);
    button_.SetFlat(c.flat, FALSE);
    // The hover flag is set directly, so no mouse tracking is needed.
    button_.m_mouseOnButton = c.hover;
    Draw(c.state);
    EXPECT_EQ(At(0, 0), color(c.topLeft));
    EXPECT_EQ(At(1, 1), color(c.inner));
    EXPECT_EQ(At(kW - 1, kH - 1), color(c.bottomRight));
  }
}

TEST_F(ImageButtonTest, FocusRectangleOnlyOnRaisedOrWhenAskedFor) {
  button_.SetFlat(FALSE, FALSE);
  Draw(0);
  EXPECT_FALSE(RowHasOtherThanFace(4, 30, 70));
  Draw(ODS_FOCUS);
  EXPECT_TRUE(RowHasOtherThanFace(4, 30, 70)) << "focus rectangle 3 pixels inside the black frame";
  button_.SetFlat(TRUE, FALSE);
  Draw(ODS_FOCUS);
  // On a flat face the focus rectangle would sit one row higher, on row 3.
  EXPECT_FALSE(RowHasOtherThanFace(3, 30, 70));
  // Asking for it draws the focus rectangle on a flat face as well.
  button_.m_drawFlatFocus = 1;
  Draw(ODS_FOCUS);
  EXPECT_TRUE(RowHasOtherThanFace(3, 30, 70));
}

TEST_F(ImageButtonTest, PressingMovesTheIconOnePixel) {
  button_.SetFlat(FALSE, FALSE);
  EXPECT_EQ(button_.m_icon.width, 16u);
  EXPECT_EQ(button_.m_icon.height, 16u);
  Draw(0);
  POINT normal = RedCorner();
  // Left edge 3 pixels in beside a caption, centred vertically; the cross starts 2 pixels into the icon.
  EXPECT_EQ(normal.x, 3 + 2);
  // The expected y is (24 - 16) / 2 + 2 = 6.
  EXPECT_EQ(normal.y, (kH - 16) / 2 + 2);
  Draw(ODS_SELECTED);
  POINT pressed = RedCorner();
  // Pressing shifts the icon one pixel right and one pixel down.
  EXPECT_EQ(pressed.x, normal.x + 1);
  EXPECT_EQ(pressed.y, normal.y + 1);
}

TEST_F(ImageButtonTest, DisabledIconIsGreyed) {
  button_.SetFlat(FALSE, FALSE);
  Draw(ODS_DISABLED);
  EXPECT_EQ(RedCorner().x, -1) << "no colour left in the icon";
  // A disabled button draws the icon as a shadow-coloured copy, plus a highlight copy placed lower
  // right.
  EXPECT_EQ(At(5, 6), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(At(5 + 12, 6 + 12), GetSysColor(COLOR_BTNHIGHLIGHT)) << "the highlight copy shows below-right";
}

TEST_F(ImageButtonTest, IconCentredWithoutCaption) {
  button_.SetWindowText("");
  Draw(0);
  // With no caption the icon is centred: (80 - 16) / 2 + 2 = 34.
  EXPECT_EQ(RedCorner().x, (kW - 16) / 2 + 2);
}

TEST_F(ImageButtonTest, SubclassingMakesItOwnerDrawnAndKeepsDefault) {
  EXPECT_EQ(button_.GetStyle() & BS_TYPEMASK, (DWORD)BS_OWNERDRAW);
  EXPECT_EQ(button_.m_isDefault, 0);
  EXPECT_EQ(button_.SendMessage(WM_GETDLGCODE) & DLGC_UNDEFPUSHBUTTON, (LRESULT)DLGC_UNDEFPUSHBUTTON);
  // Making the button the default only sets m_isDefault; the style stays owner-drawn.
  button_.SendMessage(BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
  EXPECT_EQ(button_.m_isDefault, 1);
  EXPECT_EQ(button_.GetStyle() & BS_TYPEMASK, (DWORD)BS_OWNERDRAW);
  EXPECT_TRUE(button_.SendMessage(WM_GETDLGCODE) & DLGC_DEFPUSHBUTTON);
}

TEST_F(ImageButtonTest, FlatHoverFollowsTheMouse) {
  button_.SetFlat(TRUE, FALSE);
  // The move is delivered only by pumping messages.
  WhInput_MoveToWindow(button_.m_hWnd, 10, 10);
  WhUser_Pump();
  EXPECT_EQ(button_.m_mouseOnButton, 1);
  WhInput_MoveToWindow(host_, 250, 150);
  WhUser_Pump();
  EXPECT_EQ(button_.m_mouseOnButton, 0);
  // A raised button does not track.
  button_.SetFlat(FALSE, FALSE);
  WhInput_MoveToWindow(button_.m_hWnd, 10, 10);
  WhUser_Pump();
  EXPECT_EQ(button_.m_mouseOnButton, 0);
}

TEST_F(ImageButtonTest, DisablingMovesTheFocusOnAndEndsTheHover) {
  HWND next = CreateWindowExA(0, "button", "Next", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 120, 20, 60, 24,
                              host_, (HMENU)1007, GetModuleHandleA(NULL), NULL);
  button_.ModifyStyle(0, WS_TABSTOP);
  button_.SetFlat(TRUE, FALSE);
  button_.SetFocus();
  button_.m_mouseOnButton = 1;
  // Disabling the focused button moves the focus to the next tab stop and clears the hover.
  button_.EnableWindow(FALSE);
  EXPECT_EQ(GetFocus(), next);
  EXPECT_EQ(button_.m_mouseOnButton, 0);
}

TEST_F(ImageButtonTest, DoubleClickCountsAsAPress) {
  // The fields are hwnd, message, wParam, lParam, time and point.
  MSG m{button_.m_hWnd, WM_LBUTTONDBLCLK, 0, 0, 0, {0, 0}};
  // FALSE lets the message go on, now rewritten as a button press.
  EXPECT_FALSE(button_.PreTranslateMessage(&m));
  EXPECT_EQ(m.message, (UINT)WM_LBUTTONDOWN);
}

class AboutBoxTest : public WinhostTest {};

TEST_F(AboutBoxTest, SizedToThePictureWithCentredOk) {
  ASSERT_TRUE(WhProfile_Set("sm4", "18"));  // SM_CYCAPTION
  RECT window{}, ok{}, okWindow{};
  COLORREF title = 0, face = 0;
  // Pointers to the results, passed as the step's data, so the step can fill them in while the
  // dialog runs.
  std::tuple<RECT*, RECT*, RECT*, COLORREF*, COLORREF*> seen(&window, &ok, &okWindow, &title, &face);
  WhUi_PushStep(
      [](HWND dialog, void* data) {
        auto* out = static_cast<std::tuple<RECT*, RECT*, RECT*, COLORREF*, COLORREF*>*>(data);
        GetWindowRect(dialog, std::get<0>(*out));
        HWND button = GetDlgItem(dialog, IDOK);
        GetWindowRect(button, std::get<2>(*out));
        *std::get<1>(*out) = *std::get<2>(*out);
        // The OK button's rectangle is converted from screen coordinates to the dialog's client
        // coordinates.
        MapWindowPoints(NULL, dialog, (LPPOINT)std::get<1>(*out), 2);
        UpdateWindow(dialog);
        // Somewhere in the title line the text is darker than the picture around it.
        COLORREF darkest = RGB(255, 255, 255);
        // Only the area from x 200 to 350 and y 85 to 115 is scanned, and the darkest pixel by RGB
        // sum is kept.
        for (int x = 200; x < 350; ++x)
          for (int y = 85; y < 115; ++y) {
            COLORREF c = WhWindow_GetPixel(dialog, x, y);
            if (GetRValue(c) + GetGValue(c) + GetBValue(c) <
                GetRValue(darkest) + GetGValue(darkest) + GetBValue(darkest))
              darkest = c;
          }
        *std::get<3>(*out) = darkest;
        *std::get<4>(*out) = WhWindow_GetPixel(dialog, 5, 5);
        PostMessageA(dialog, WM_COMMAND, IDOK, 0);
      },
      &seen);
  CAboutDlg about;
  EXPECT_EQ(about.DoModal(), IDOK);
  EXPECT_EQ(window.right - window.left, 540 + 25);
  // The 18 is the caption height set above through sm4.
  EXPECT_EQ(window.bottom - window.top, 290 + 18 + 70);
  int w = okWindow.right - okWindow.left, h = okWindow.bottom - okWindow.top;
  // OK is centred across the window width.
  EXPECT_EQ(ok.left, (540 + 25 - w) / 2);
  // OK's top lies one button height below 290.
  EXPECT_EQ(ok.top, 290 + h);
  EXPECT_LT(GetRValue(title) + GetGValue(title) + GetBValue(title), 200) << "string 51 drawn";
  EXPECT_NE(face, GetSysColor(COLOR_BTNFACE)) << "the picture drawn behind the texts";
}
}  // namespace
