// The UI font from the localisation file and localised dialog templates.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "engine_fixture.h"
#include "loc_table.h"
#include "loc/loc_state.h"

namespace {

// Key ids handed to Loc_LoadFile; -1 ends the list.
const int kDialogKeys[] = {20003, 20004, 22000, 22001, 22013, -1};

// What a template says: its style, font and item texts.
struct Parsed {
  uint32_t style = 0;
  uint16_t points = 0;
  std::string face, caption;
  std::vector<std::string> texts;
  // Control ids in item order, alongside texts.
  std::vector<uint16_t> ids;
};

// Reads a dialog template in sequence: each call takes its value at p and moves p past it, in
// 16-bit units of host byte order.
struct Cursor {
  const uint8_t* p;
  uint16_t Word() {
    uint16_t v;
    memcpy(&v, p, 2);
    p += 2;
    return v;
  }
  uint32_t Dword() {
    const uint32_t low = Word();
    return low | static_cast<uint32_t>(Word()) << 16;
  }
  std::string Field() {
    uint16_t w = Word();
    // 0xFFFF introduces an ordinal, shown as "#" and its number; otherwise the field is a
    // zero-ended string of 16-bit units, each cut down to one char.
    if (w == 0xFFFF) return "#" + std::to_string(Word());
    std::string s;
    for (; w; w = Word()) s += static_cast<char>(w);
    return s;
  }
  // Alignment counts from base, so base must be the block's first byte.
  void Align(const uint8_t* base) {
    while ((p - base) % 4) ++p;
  }
};

// Walks the header (style, extended style, item count, four coordinates, menu, class, caption),
// then point size and face only when the DS_SETFONT bit 0x40 is set, then each item: alignment,
// two styles, four coordinates, id, class, text, and creation data skipped by the byte count in
// its leading word.
Parsed Parse(HGLOBAL block) {
  Parsed out;
  const uint8_t* base = static_cast<const uint8_t*>(GlobalLock(block));
  Cursor c{base};
  out.style = c.Dword();
  c.Dword();
  const uint16_t count = c.Word();
  for (int i = 0; i < 4; ++i) c.Word();
  c.Field();
  c.Field();
  out.caption = c.Field();
  if (out.style & 0x40) {
    out.points = c.Word();
    out.face = c.Field();
  }
  for (int i = 0; i < count; ++i) {
    c.Align(base);
    c.Dword();
    c.Dword();
    for (int k = 0; k < 4; ++k) c.Word();
    out.ids.push_back(c.Word());
    c.Field();
    out.texts.push_back(c.Field());
    c.p += c.Word();
  }
  GlobalUnlock(block);
  return out;
}

class LocDialogTest : public EngineTest {
 protected:
  void TearDown() override {
    Loc_Free();
    EngineTest::TearDown();
  }
  int Load(const std::string& content) {
    WriteWinFile("C:\\WINDOWS\\Zentro.loc", content);
    return Loc_LoadFile("C:\\WINDOWS\\Zentro.loc", kDialogKeys);
  }
  // The expected font heights depend on the display resolution, read here from a memory DC.
  static int PixelsPerInch() {
    HDC dc = CreateCompatibleDC(nullptr);
    const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
    DeleteDC(dc);
    return dpi;
  }
};

TEST_F(LocDialogTest, FontSizeAndCharacterSet) {
  const struct {
    const char* file;
    int points, charSet;
  } kFonts[] = {{"DlgLocalFontSize 30\n", 20, 0},
                {"DlgLocalFontSize -5\nDlgLocalFontCharSet 129\n", 8, 129},
                {"DlgButtonOK OK\n", 8, 0},
                {"DlgLocalFontSize 10\nDlgLocalFontCharSet 999\n", 10, 255}};
  // The cases show a size of 30 capped at 20, a negative or missing size giving 8, and a character
  // set of 999 becoming 255.
  const int dpi = PixelsPerInch();
  for (const auto& f : kFonts) {
    ASSERT_EQ(Load(f.file), 1);
    EXPECT_EQ(g_uiPointSize, f.points) << f.file;
    EXPECT_EQ(g_uiLogFont.lfCharSet, f.charSet) << f.file;
    // Points times dpi over 72, rounded up, then up to an even number and negated: at 96 dpi, 8
    // points gives 839 / 72 = 11, then 12, so -12.
    EXPECT_EQ(g_uiLogFont.lfHeight, -(((f.points * dpi + 71) / 72 + 1) / 2 * 2));
    EXPECT_EQ(g_uiLogFont.lfWeight, 500);
    EXPECT_STREQ(g_uiLogFont.lfFaceName, "MS Sans Serif");
    EXPECT_NE(g_uiFont, nullptr);
  }
  Loc_Free();
  EXPECT_EQ(g_uiFont, nullptr);
}

TEST_F(LocDialogTest, SettingTheFontRoundsThePointSizeUp) {
  LOGFONTA font{};
  font.lfHeight = -13;
  Loc_SetUIFont(&font);
  const int dpi = PixelsPerInch();
  // The point size is the height in points rounded up: at 96 dpi, 13 pixels give (96 + 935) / 96 =
  // 10.
  EXPECT_EQ(g_uiPointSize, (dpi + 13 * 72 - 1) / dpi);
  LOGFONTA back{};
  Loc_GetUIFont(&back);
  EXPECT_EQ(back.lfHeight, -13);
}

TEST_F(LocDialogTest, TemplateTakesTextsAndTheUIFont) {
  ASSERT_EQ(Load("DlgButtonOK Localised OK\nDlgButtonScan Scan\nDlgLocalFontSize 9\n"), 1);
  // The result is a new block the caller frees; with the file loaded, 900 carries the DS_SETFONT
  // bit with the file's size 9 and face.
  HGLOBAL copy = Loc_BuildDialogTemplate(nullptr, MAKEINTRESOURCEA(900));
  ASSERT_NE(copy, nullptr);
  const Parsed dialog = Parse(copy);
  EXPECT_TRUE(dialog.style & 0x40);
  EXPECT_EQ(dialog.points, 9);
  EXPECT_EQ(dialog.face, "MS Sans Serif");
  EXPECT_EQ(dialog.caption, "Plain");
  ASSERT_EQ(dialog.texts.size(), 4u);
  EXPECT_EQ(dialog.texts[0], "Localised OK");       // button with a text
  EXPECT_EQ(dialog.texts[1], "Keeps");              // button without one
  EXPECT_EQ(dialog.texts[2], "Own resource text");  // static with a module string
  EXPECT_EQ(dialog.texts[3], "");                   // an edit keeps its own
  EXPECT_EQ(dialog.ids[3], 22013);
  GlobalFree(copy);

  // Template 901, which carries Arial in the module, takes the face from the file and its
  // localised button text.
  copy = Loc_BuildDialogTemplate(nullptr, MAKEINTRESOURCEA(901));
  ASSERT_NE(copy, nullptr);
  const Parsed small = Parse(copy);
  EXPECT_EQ(small.points, 9);
  EXPECT_EQ(small.face, "MS Sans Serif");
  EXPECT_EQ(small.texts, std::vector<std::string>{"Scan"});
  GlobalFree(copy);
  EXPECT_EQ(Loc_BuildDialogTemplate(nullptr, MAKEINTRESOURCEA(999)), nullptr);
  // A template cut short is refused rather than read past its end.
  EXPECT_EQ(Loc_BuildDialogTemplate(nullptr, MAKEINTRESOURCEA(902)), nullptr);
}

TEST_F(LocDialogTest, WithoutTheFileTheResourceFontStays) {
  HGLOBAL copy = Loc_BuildDialogTemplate(nullptr, MAKEINTRESOURCEA(901));
  ASSERT_NE(copy, nullptr);
  const Parsed small = Parse(copy);
  EXPECT_EQ(small.points, 9);
  EXPECT_EQ(small.face, "Arial");
  EXPECT_EQ(small.texts, std::vector<std::string>{"Scan?"});
  GlobalFree(copy);
  HGLOBAL plain = Loc_BuildDialogTemplate(nullptr, MAKEINTRESOURCEA(900));
  ASSERT_NE(plain, nullptr);
  // Without a loaded file 900 has no DS_SETFONT bit, so the font seen with a file is added by the
  // build.
  EXPECT_FALSE(Parse(plain).style & 0x40);
  GlobalFree(plain);
}

TEST_F(LocDialogTest, WindowTextsById) {
  ASSERT_EQ(Load("DlgButtonOK Fine\n"), 1);
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "LocTextWnd";
  ASSERT_NE(RegisterClassA(&wc), 0);
  HWND w = CreateWindowExA(0, "LocTextWnd", "Before", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  char text[32];
  Loc_SetWindowText(w, 22001);  // no text: unchanged
  GetWindowTextA(w, text, sizeof text);
  EXPECT_STREQ(text, "Before");
  // 22000 has the text Fine in the loaded file, so this call replaces the title.
  Loc_SetWindowText(w, 22000);
  GetWindowTextA(w, text, sizeof text);
  EXPECT_STREQ(text, "Fine");
  DestroyWindow(w);
}

std::string g_seenOk;
// On WM_INITDIALOG it records the OK item's text and ends the dialog with the init parameter plus
// one, so a return of 42 proves 41 reached the procedure.
INT_PTR CALLBACK EndAtOnce(HWND dialog, UINT message, WPARAM, LPARAM param) {
  if (message != WM_INITDIALOG) return FALSE;
  char text[64] = "";
  GetDlgItemTextA(dialog, 22000, text, sizeof text);
  g_seenOk = text;
  EndDialog(dialog, static_cast<INT_PTR>(param) + 1);
  return TRUE;
}

TEST_F(LocDialogTest, DialogsShowTheLocalisedTexts) {
  ASSERT_EQ(Load("DlgButtonOK Localised OK\n"), 1);
  g_seenOk.clear();
  EXPECT_EQ(Loc_DialogBoxParam(nullptr, MAKEINTRESOURCEA(900), nullptr, EndAtOnce, 41), 42);
  EXPECT_EQ(g_seenOk, "Localised OK");
  // An unknown template gives -1 from the modal call and null from the modeless one.
  EXPECT_EQ(Loc_DialogBox(nullptr, MAKEINTRESOURCEA(999), nullptr, EndAtOnce), -1);
  HWND modeless = Loc_CreateDialog(nullptr, MAKEINTRESOURCEA(900), nullptr, nullptr);
  ASSERT_NE(modeless, nullptr);
  char text[64] = "";
  GetDlgItemTextA(modeless, 22000, text, sizeof text);
  EXPECT_STREQ(text, "Localised OK");
  DestroyWindow(modeless);
  EXPECT_EQ(Loc_CreateDialog(nullptr, MAKEINTRESOURCEA(999), nullptr, nullptr), nullptr);
}

TEST_F(LocDialogTest, MessageBoxTexts) {
  ASSERT_EQ(Load("DlgButtonOK Fine\nDlgButtonScan Title\n"), 1);
  // The first id names the text and the second the caption: 22000 gives Fine and 22013 gives
  // Title.
  Loc_MessageBox(nullptr, 22000, 22013, MB_OK);
  Loc_MessageBox(nullptr, 10200, 22001, MB_OK);  // no text for the caption either
  ASSERT_EQ(BoxCount(), 2);
  EXPECT_STREQ(Box(0).text, "Fine");
  EXPECT_STREQ(Box(0).caption, "Title");
  // With no text for either id the box is still shown, with both strings empty.
  EXPECT_STREQ(Box(1).text, "");
  EXPECT_STREQ(Box(1).caption, "");
}

}  // namespace
