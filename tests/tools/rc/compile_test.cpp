// The bytes of each resource kind, against expectations written by hand from
// the binary formats.
#include "rc_test_support.h"

using rc::ResId;
using namespace rctest;

namespace {

// Adds nothing to ScriptTest; it only groups the compile tests under one name.
class RcCompile : public ScriptTest {};

TEST_F(RcCompile, StringTableSplitsIdsIntoBlocksOfSixteen) {
  // Ids 1 and 2 fall in block 1 (id / 16 + 1 = 1), and 17 and 18 fall in block 2. Each block holds
  // sixteen counted UTF-16 strings, so block 1 is id 0's empty count, "Ab" with count 2, the one
  // wide character, then thirteen empty counts for ids 3 to 15. The comma after an id is optional,
  // and "x" "y" join into the one string "xy".
  rc::Compiled c = Compile("STRINGTABLE\nBEGIN\n  1 \"Ab\"\n  17, \"C\"\n  2 L\"\\x263A\"\n  18 \"x\" \"y\"\nEND\n");
  ResId block1 = ResId::Ord(1), block2 = ResId::Ord(2);
  rc::Bytes empty13 = H("0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000");
  const rc::Resource& b1 = Find(c, rc::kRtString, &block1);
  EXPECT_EQ(Dump(b1.data), Dump(H("0000 0200 4100 6200 0100 3a26") + empty13));
  // Both values are what a string table gets when the script gives no memory option and no
  // language.
  EXPECT_EQ(b1.memoryFlags, 0x1030);
  EXPECT_EQ(b1.language, 0x0409);
  const rc::Resource& b2 = Find(c, rc::kRtString, &block2);
  EXPECT_EQ(Dump(b2.data), Dump(H("0000 0100 4300 0200 7800 7900") + empty13));
}

TEST_F(RcCompile, DialogTemplateWithFontAndDefaultControlStyles) {
  rc::Compiled c = Compile(
      "#define IDC_NAME 1001\n"
      "10 DIALOG 5, 6, 100, 50\n"
      "STYLE DS_MODALFRAME | WS_POPUP\n"
      "CAPTION \"T\"\n"
      "FONT 8, \"F\"\n"
      "BEGIN\n"
      "  LTEXT \"L\", -1, 1, 2, 3, 4\n"
      "  EDITTEXT IDC_NAME, 5, 6, 7, 8, ES_AUTOHSCROLL | NOT WS_TABSTOP\n"
      "END\n");
  // The header ends at byte 32: 18 fixed bytes, the empty menu and class words, "T", the point
  // size and "F". The LTEXT item takes 28 bytes, so each item starts on a DWORD boundary without
  // padding.
  rc::Bytes expected =
      // style (with WS_CAPTION and DS_SETFONT), exstyle, 2 items, rectangle, no menu, no class
      H("c000 c080 0000 0000 0200 0500 0600 6400 3200 0000 0000") + W("T") + H("0800") + W("F") +
      // LTEXT: WS_CHILD|WS_VISIBLE|WS_GROUP|SS_LEFT, id 0xFFFF, class static
      H("0000 0250 0000 0000 0100 0200 0300 0400 ffff ffff 8200") + W("L") + H("0000") +
      // EDITTEXT: WS_CHILD|WS_VISIBLE|WS_BORDER|ES_AUTOHSCROLL, tab stop removed, class edit, no text
      H("8000 8050 0000 0000 0500 0600 0700 0800 e903 ffff 8100 0000 0000");
  EXPECT_EQ(Dump(Find(c, rc::kRtDialog).data), Dump(expected));
}

TEST_F(RcCompile, DialogExWithHelpIdsClassMenuAndIconControl) {
  rc::Compiled c = Compile(
      "20 DIALOGEX 0, 0, 10, 10, 77\n"
      "FONT 9, \"G\", 700, 1, 0x81\n"
      "CLASS \"MyClass\"\n"
      "MENU 1000\n"
      "BEGIN\n"
      "  CONTROL \"Go\", 5, \"Button\", BS_AUTOCHECKBOX | WS_TABSTOP, 1, 1, 8, 8, WS_EX_CLIENTEDGE, 99\n"
      "  ICON 121, 6, 2, 3\n"
      "END\n");
  // The header reaches byte 58 after the font name, so two padding bytes move the first item to
  // 60. The CONTROL item is 36 bytes long, which keeps the ICON item aligned as well.
  rc::Bytes expected =
      // version 1, signature, help id, exstyle, default style + DS_SETFONT, 2 items, rectangle
      H("0100 ffff 4d00 0000 0000 0000 4000 8880 0200 0000 0000 0a00 0a00") +
      // menu 1000, class by name, no caption, font 9 pt, weight 700, italic, charset 0x81
      H("ffff e803") + W("MyClass") + H("0000") + H("0900 bc02 0181") + W("G") + H("0000") +
      // CONTROL: help id 99, WS_EX_CLIENTEDGE, WS_CHILD|WS_VISIBLE|WS_TABSTOP|BS_AUTOCHECKBOX, DWORD id, button
      H("6300 0000 0002 0000 0300 0150 0100 0100 0800 0800 0500 0000 ffff 8000") + W("Go") + H("0000") +
      // ICON: static with SS_ICON, the icon by ordinal as its text, no size
      H("0000 0000 0000 0000 0300 0050 0200 0300 0000 0000 0600 0000 ffff 8200 ffff 7900 0000");
  EXPECT_EQ(Dump(Find(c, rc::kRtDialog).data), Dump(expected));
}

TEST_F(RcCompile, MenuWithNestedPopupsSeparatorAndOptions) {
  rc::Compiled c = Compile(
      "OPTION_MENU MENU\nBEGIN\n"
      "  POPUP \"F\"\n  BEGIN\n"
      "    MENUITEM \"O\", 101, CHECKED, GRAYED\n"
      "    MENUITEM SEPARATOR\n"
      "    POPUP \"S\" BEGIN MENUITEM \"X\", 102 END\n"
      "  END\n"
      "  MENUITEM \"H\", 103, HELP\n"
      "END\n");
  // A name that is not a number gives a string resource name.
  ResId name = ResId::Str(u"OPTION_MENU");
  // The flag 0x10 marks a popup, 0x80 the last item of its list, 0x09 is CHECKED plus GRAYED and
  // 0x4000 is HELP. "S" gets 0x90 as the last item inside "F", the separator is a zero flag, zero
  // id and empty text, and popups carry no id.
  rc::Bytes expected = H("0000 0000") + H("1000") + W("F") + H("0900 6500") + W("O") + H("0000 0000 0000") + H("9000") +
                       W("S") + H("8000 6600") + W("X") + H("8040 6700") + W("H");
  EXPECT_EQ(Dump(Find(c, rc::kRtMenu, &name).data), Dump(expected));
}

TEST_F(RcCompile, MenuExItemsAreDwordAligned) {
  rc::Compiled c = Compile(
      "5 MENUEX\nBEGIN\n"
      "  POPUP \"P\", 200, MFT_STRING, MFS_ENABLED, 7\n  BEGIN\n"
      "    MENUITEM \"A\", 201, MFT_RADIOCHECK, MFS_CHECKED\n"
      "    MENUITEM SEPARATOR\n"
      "  END\n"
      "END\n");
  // Each item is type, state and id as dwords, then a resinfo word (0x01 popup, 0x80 last) and the
  // text, padded to four bytes. "P" ends at byte 26 and pads to 28 before its help id.
  // MFT_RADIOCHECK is 0x200, MFS_CHECKED is 8 and MFT_SEPARATOR is 0x800.
  rc::Bytes expected = H("0100 0400 0000 0000") +                                      // header
                       H("0000 0000 0000 0000 c800 0000 8100") + W("P") + H("0000") +  // popup, last
                       H("0700 0000") +                                                // its help id
                       H("0002 0000 0800 0000 c900 0000 0000") + W("A") + H("0000") +
                       H("0008 0000 0000 0000 0000 0000 8000 0000");  // separator, last
  EXPECT_EQ(Dump(Find(c, rc::kRtMenu).data), Dump(expected));
}

TEST_F(RcCompile, AcceleratorRecordsAreEightBytesWithTheLastFlagged) {
  rc::Compiled c = Compile(
      "QORN_ACCE_KEY ACCELERATORS\nBEGIN\n"
      "  \"S\", 200, VIRTKEY, ALT\n"
      "  VK_F1, 201, VIRTKEY, CONTROL, SHIFT, NOINVERT\n"
      "  \"^C\", 202\n"
      "  \"a\", 203, ASCII\n"
      "  \"b\", 204, VIRTKEY\n"
      "END\n");
  // Each record is flags, key, id and a padding word. "S" with ALT gets flags 0x11, and VK_F1 with
  // CONTROL, SHIFT and NOINVERT gets 0x0f on key 0x70. "^C" becomes key 3 and ASCII "a" keeps
  // 0x61. VIRTKEY "b" becomes 0x42, with 0x80 added to its flags as the last record.
  rc::Bytes expected =
      H("1100 5300 c800 0000 0f00 7000 c900 0000 0000 0300 ca00 0000 0000 6100 cb00 0000"
        "8100 4200 cc00 0000");
  EXPECT_EQ(Dump(Find(c, rc::kRtAccelerator).data), Dump(expected));
}

TEST_F(RcCompile, RawDataInlineAndFromFilesWithNamedAndNumberedTypes) {
  WriteFile("blob.bin", std::string("\x01\x00\xff", 3));
  rc::Compiled c = Compile(
      "#define BASE 0x10\n"
      "1 RCDATA BEGIN 1, -1, (BASE | 3) + 2 - 1, 0x12345678L, \"ab\", L\"c\" END\n"
      "390 TABBEDDIALOG BEGIN 0x0102 END\n"
      "2 255 \"blob.bin\"\n"
      "IDD_X DLGINIT BEGIN 1001, 0x403, 3, 0, 0x6261, \"\\000\" 0 END\n");
  // Plain numbers are words and an L suffix makes a dword, while (0x10 | 3) + 2 - 1 gives 0x14.
  // Strings add their characters with no terminator: "ab" as bytes and L"c" as one UTF-16 unit.
  EXPECT_EQ(Dump(Find(c, rc::kRtRcdata).data), Dump(H("0100 ffff 1400 7856 3412 6162 6300")));
  const rc::Resource* tabbed = nullptr;
  // An unknown type keyword becomes a string type, so it has to be searched for by name.
  for (const rc::Resource& r : c.resources)
    if (r.type.isString && r.type.name == u"TABBEDDIALOG") tabbed = &r;
  ASSERT_NE(tabbed, nullptr);
  EXPECT_EQ(tabbed->name.ordinal, 390);
  EXPECT_EQ(Dump(tabbed->data), Dump(H("0201")));
  // A numeric type followed by a file name takes the file's bytes unchanged.
  EXPECT_EQ(Dump(Find(c, 255).data), Dump(H("0100 ff")));
  ResId dlg = ResId::Str(u"IDD_X");
  // Each number is a little-endian word and the string "\000" adds a single zero byte, so 1001,
  // 0x403, 3, 0, 0x6261, the zero byte and the last 0 make 13 bytes.
  EXPECT_EQ(Dump(Find(c, rc::kRtDlgInit, &dlg).data), Dump(H("e903 0304 0300 0000 6162 0000 00")));
}

TEST_F(RcCompile, BitmapIsTheFileWithoutItsFileHeader) {
  // A 40-byte BITMAPINFOHEADER for a 1x1 24-bit image. With the 14-byte file header and four pixel
  // bytes the file is 0x3a = 58 bytes, and the pixels start at 0x36 = 54.
  std::string info = std::string("\x28\0\0\0\x01\0\0\0\x01\0\0\0\x01\0\x18\0", 16) + std::string(24, '\0');
  std::string bmp = std::string("BM\x3a\0\0\0\0\0\0\0\x36\0\0\0", 14) + info + "\x11\x22\x33\x00";
  WriteFile("pic.bmp", bmp);
  std::filesystem::create_directory(dir_ / "res");
  WriteFile("res/pic-2.bmp", bmp);
  // Quoted, or bare as the tokens of one word.
  rc::Compiled c = Compile("7 BITMAP \"pic.bmp\"\n8 BITMAP res\\pic-2.bmp\n9 BITMAP DISCARDABLE res/pic-2.bmp\n");
  for (uint16_t id : {7, 8, 9}) {
    ResId name = ResId::Ord(id);
    // Each form yields the file without its first 14 bytes.
    EXPECT_EQ(Dump(Find(c, rc::kRtBitmap, &name).data), Dump(rc::Bytes(bmp.begin() + 14, bmp.end()))) << id;
  }
  // Files that are read are listed in dependencies by their paths in the test directory.
  EXPECT_EQ(c.dependencies.count((dir_ / "pic.bmp").string()), 1u);
  EXPECT_EQ(c.dependencies.count((dir_ / "res/pic-2.bmp").string()), 1u);
}

// A fake DIB: a BITMAPINFOHEADER with the given size fields and a few pixel bytes.
std::string Dib(uint8_t width, uint8_t height2, uint8_t bits, char fill) {
  // biSize 40 goes at offset 0, the width at 4, the height at 8, one plane at 12 and the bit count
  // at 14. Every other field is zero, and the eight fill bytes make each image 48 bytes.
  std::string h(40, '\0');
  h[0] = 40;
  h[4] = static_cast<char>(width);
  h[8] = static_cast<char>(height2);
  h[12] = 1;
  h[14] = static_cast<char>(bits);
  return h + std::string(8, fill);
}

// Little-endian encoders for the icon and cursor directory fields.
std::string Le16(uint16_t v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }
std::string Le32(uint32_t v) { return Le16(v & 0xFFFF) + Le16(v >> 16); }

TEST_F(RcCompile, IconAndCursorFilesBecomeImagesAndGroupDirectories) {
  // Two icon images; the directory leaves planes and bit count zero, so they come from the DIBs.
  std::string i1 = Dib(16, 32, 4, 'a'), i2 = Dib(32, 64, 8, 'b');
  // The header is reserved 0, type 1 and two 16-byte entries, so the first image starts at 6 + 32
  // = 38 and the second 48 bytes later, at 86.
  std::string ico = Le16(0) + Le16(1) + Le16(2) + std::string("\x10\x10\x10\x00", 4) + Le16(0) + Le16(0) + Le32(48) +
                    Le32(6 + 32) + std::string("\x20\x20\x00\x00", 4) + Le16(0) + Le16(0) + Le32(48) +
                    Le32(6 + 32 + 48) + i1 + i2;
  std::string c1 = Dib(32, 64, 1, 'c');
  // Type 2 marks a cursor file. Its entry puts the hot spot 3, 5 where an icon entry has planes
  // and bit count, and the image follows at 6 + 16 = 22.
  std::string cur =
      Le16(0) + Le16(2) + Le16(1) + std::string("\x20\x20\x02\x00", 4) + Le16(3) + Le16(5) + Le32(48) + Le32(22) + c1;
  WriteFile("app.ico", ico);
  WriteFile("hand.cur", cur);
  rc::Compiled c = Compile("128 ICON \"app.ico\"\n750 CURSOR \"hand.cur\"\n");

  ResId one = ResId::Ord(1), two = ResId::Ord(2), three = ResId::Ord(3);
  // Image ids count up from 1 across both files, so the cursor's image is 3.
  EXPECT_EQ(Find(c, rc::kRtIcon, &one).data, rc::Bytes(i1.begin(), i1.end()));
  EXPECT_EQ(Find(c, rc::kRtIcon, &two).data, rc::Bytes(i2.begin(), i2.end()));
  // Each 14-byte group entry copies width, height and colour count, and takes planes 1 and bit
  // count 4 or 8 from the DIB. It keeps the size 48 and puts the image id where the file offset
  // was.
  EXPECT_EQ(Dump(Find(c, rc::kRtGroupIcon).data),
            Dump(H("0000 0100 0200 1010 1000 0100 0400 3000 0000 0100 2020 0000 0100 0800 3000 0000 0200")));
  EXPECT_EQ(Find(c, rc::kRtGroupIcon).name.ordinal, 128);
  // A cursor image starts with its hot spot; its directory entry gives the DIB's width and double height.
  EXPECT_EQ(Dump(Find(c, rc::kRtCursor, &three).data), Dump(H("0300 0500") + rc::Bytes(c1.begin(), c1.end())));
  // Width 32 and height 64 are words here. The size is 52: the 48-byte DIB plus the four bytes of
  // hot spot.
  EXPECT_EQ(Dump(Find(c, rc::kRtGroupCursor).data), Dump(H("0000 0200 0100 2000 4000 0100 0100 3400 0000 0300")));
}

TEST_F(RcCompile, PreprocessorConditionalsMacrosAndHeaders) {
  WriteFile("resource.h",
            "#ifndef RESOURCE_H\n#define RESOURCE_H\n"
            "#define IDS_A 100 /* the first */\n"
            "#define IDS_B (IDS_A + 1)\n"
            "#define PASTE(a) a\n"
            "#define TEMP 1\n"
            "int NotAResource(void);  // C declarations in headers are ignored\n"
            "#endif\n");
  // Only the first #if branch is kept. APSTUDIO_INVOKED is undefined, so TEXTINCLUDE is dropped.
  // After #undef TEMP the RCDATA, joined across lines by the backslash, is kept, so two resources
  // remain.
  rc::Compiled c = Compile(
      "#include \"resource.h\"\n"
      "#include <windows.h>\n"
      "#if defined(IDS_A) && IDS_A > 50\n"
      "STRINGTABLE BEGIN IDS_B \"yes\" END\n"
      "#elif 1\n"
      "STRINGTABLE BEGIN IDS_B \"elif\" END\n"
      "#else\n"
      "STRINGTABLE BEGIN IDS_B \"no\" END\n"
      "#endif\n"
      "#ifdef APSTUDIO_INVOKED\n"
      "1 TEXTINCLUDE BEGIN \"resource.h\\0\" END\n"
      "#endif\n"
      "#undef TEMP\n"
      "#ifndef TEMP\n"
      "1 RCDATA BEGIN IDS_B \\\n  , 2 END\n"
      "#endif\n");
  ASSERT_EQ(c.resources.size(), 2u);
  EXPECT_EQ(Dump(Find(c, rc::kRtRcdata).data), Dump(H("6500 0200")));
  const rc::Resource& s = Find(c, rc::kRtString);
  // IDS_B is 101, so it lands in block 101 / 16 + 1 = 7 at slot 101 % 16 = 5. After five empty
  // counts, 10 bytes in, come the count 3 and then "yes".
  EXPECT_EQ(s.name.ordinal, 101 / 16 + 1);
  EXPECT_EQ(Dump(rc::Bytes(s.data.begin() + 2 * (101 % 16), s.data.begin() + 2 * (101 % 16) + 8)),
            Dump(H("0300 7900 6500 7300")));
  // The header included with quotes is listed as a dependency.
  EXPECT_EQ(c.dependencies.count((dir_ / "resource.h").string()), 1u);
}

struct TextCase {
  const char* name;
  std::string script;  // a string table entry 1 with this text
  std::u16string expected;
};
// Listed by its name, not as bytes.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class RcText : public ScriptTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(RcText, StringsDecodeEscapesAndTheCodePage) {
  rc::Compiled c = Compile(GetParam().script);
  const rc::Bytes& d = Find(c, rc::kRtString).data;
  // Entry 1 follows entry 0's empty count.
  ASSERT_GE(d.size(), 4u);
  // The count is little-endian, and its n UTF-16 units start at byte 4.
  size_t n = d[2] | (d[3] << 8);
  std::u16string got;
  for (size_t i = 0; i < n; ++i) got += static_cast<char16_t>(d[4 + 2 * i] | (d[5 + 2 * i] << 8));
  EXPECT_EQ(got, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RcText,
    ::testing::Values(
        TextCase{"escapes", "STRINGTABLE BEGIN 1 \"a\\tb\\n\\\\\\\"\\x41\\101\"\"q\" END", u"a\tb\n\\\"AA\"q"},
        TextCase{"backslash_kept", "STRINGTABLE BEGIN 1 \"c:\\dir\" END", u"c:\\dir"},
        TextCase{"cp1252", "STRINGTABLE BEGIN 1 \"\x80\xe9\x81\" END", u"\u20ac\u00e9\u0081"},
        TextCase{"cp1252_escape", "STRINGTABLE BEGIN 1 \"\\x80\" END", u"\u20ac"},
        TextCase{"cp949_bytes_pass", "#pragma code_page(949)\nSTRINGTABLE BEGIN 1 \"\xb5\xb8\xbf\xf2\" END",
                 u"\u00b5\u00b8\u00bf\u00f2"},
        TextCase{"utf8", "#pragma code_page(65001)\nSTRINGTABLE BEGIN 1 \"\xc3\xa9\xe2\x82\xac\" END", u"\u00e9\u20ac"},
        TextCase{"wide", "STRINGTABLE BEGIN 1 L\"\\x263a!\" END", u"\u263a!"}),
    [](const ::testing::TestParamInfo<TextCase>& i) { return std::string(i.param.name); });

TEST_F(RcCompile, NarrowDataStringsKeepTheirBytesInAnyCodePage) {
  // RCDATA strings keep the source bytes with no conversion, unlike string table text.
  rc::Compiled c = Compile("#pragma code_page(949)\n1 RCDATA BEGIN \"\xb5\xb8\" END\n");
  EXPECT_EQ(Dump(Find(c, rc::kRtRcdata).data), Dump(H("b5b8")));
}

TEST_F(RcCompile, LanguageStatementsAndMemoryOptions) {
  // MAKELANGID gives 0x12 | 1 << 10 = 0x0412 for Korean. PRELOAD adds 0x40 to the 0x1030 default
  // to give 0x1070. A LANGUAGE inside a resource overrides the file-wide one for that resource
  // only.
  rc::Compiled c = Compile(
      "LANGUAGE LANG_KOREAN, SUBLANG_KOREAN\n"
      "1 RCDATA PRELOAD DISCARDABLE BEGIN 1 END\n"
      "2 RCDATA LANGUAGE LANG_NEUTRAL, SUBLANG_NEUTRAL BEGIN 2 END\n");
  ResId one = ResId::Ord(1), two = ResId::Ord(2);
  EXPECT_EQ(Find(c, rc::kRtRcdata, &one).language, 0x0412);
  EXPECT_EQ(Find(c, rc::kRtRcdata, &one).memoryFlags, 0x1070);
  EXPECT_EQ(Find(c, rc::kRtRcdata, &two).language, 0);
}

TEST_F(RcCompile, VersionInfoTree) {
  rc::Compiled c = Compile(
      "1 VERSIONINFO\nFILEVERSION 1,2,3,4\nPRODUCTVERSION 5,6\nFILEOS VOS_NT_WINDOWS32\nFILETYPE VFT_DLL\n"
      "BEGIN\n"
      "  BLOCK \"StringFileInfo\" BEGIN BLOCK \"040904b0\" BEGIN VALUE \"A\", \"X\\0\" END END\n"
      "  BLOCK \"VarFileInfo\" BEGIN VALUE \"Translation\", 0x409, 1200 END\n"
      "END\n");
  const rc::Bytes& d = Find(c, rc::kRtVersion).data;
  ASSERT_GE(d.size(), 92u);
  EXPECT_EQ(d[0] | (d[1] << 8), static_cast<int>(d.size()));  // the root's length is the whole resource
  // Bytes 2 to 5 hold a value length of 0x34 = 52, the fixed block's size, and type 0 for binary.
  EXPECT_EQ(Dump(rc::Bytes(d.begin(), d.begin() + 6)).substr(5), Dump(H("3400 0000")));
  // The fixed block starts at 40: 6 header bytes plus 32 for "VS_VERSION_INFO" with its terminator
  // make 38, padded to 40.
  rc::Bytes fixed(d.begin() + 40, d.begin() + 92);
  // FILEVERSION 1,2,3,4 is stored as the dwords 0x00010002 and 0x00030004, so each pair shows its
  // low word first. PRODUCTVERSION 5,6 fills only the high dword, FILEOS is 0x00040004 and VFT_DLL
  // is 2.
  EXPECT_EQ(Dump(fixed), Dump(H("bd04 effe 0000 0100 0200 0100 0400 0300 0600 0500 0000 0000 0000 0000 0000 0000"
                                "0400 0400 0200 0000 0000 0000 0000 0000 0000 0000")));
  // StringFileInfo > 040904b0 > "A" = "X" (one terminator), then VarFileInfo > Translation.
  rc::Bytes rest(d.begin() + 92, d.end());
  // Node lengths are in bytes and padded. The value node is 6 + 4 + 2 padding + 4 = 16, the table
  // 6 + 18 + 16 = 40 and StringFileInfo 6 + 30 + 40 = 76. Translation holds 0x409 and 1200 = 0x4b0
  // in 36 bytes, and VarFileInfo holds 32 + 36 = 68.
  rc::Bytes value = H("1000 0200 0100") + W("A") + H("0000") + W("X");
  rc::Bytes table = H("2800 0000 0100") + W("040904b0") + value;
  rc::Bytes sfi = H("4c00 0000 0100") + W("StringFileInfo") + table;
  rc::Bytes tr = H("2400 0400 0000") + W("Translation") + H("0000") + H("0904 b004");
  rc::Bytes vfi = H("4400 0000 0100") + W("VarFileInfo") + H("0000") + tr;
  EXPECT_EQ(Dump(rest), Dump(sfi + vfi));
}

TEST(RcResFile, EntriesAreAlignedAfterTheEmptyLeadingEntry) {
  rc::Resource a;
  a.type = ResId::Ord(10);
  a.name = ResId::Str(u"AB");
  a.memoryFlags = 0x30;
  a.language = 0x409;
  a.data = H("01");
  rc::Bytes file = rc::WriteResFile({a, a});
  // The leading entry is a 32-byte header with no data, whose type and name are ordinal 0.
  rc::Bytes empty = H("0000 0000 2000 0000 ffff 0000 ffff 0000 0000 0000 0000 0000 0000 0000 0000 0000");
  // The header size is 36: 8 size bytes, 4 for the type ordinal, 6 for "AB" with its terminator, 2
  // padding bytes, then 16 for data version, flags, language, version and characteristics. The one
  // data byte is padded to four, so the second copy starts aligned.
  rc::Bytes entry = H("0100 0000 2400 0000 ffff 0a00") + W("AB") + H("0000") +
                    H("0000 0000 3000 0904 0000 0000 0000 0000") + H("0100 0000");
  EXPECT_EQ(Dump(file), Dump(empty + entry + entry));
}

TEST(RcResFile, RegistrationSourceRunsBeforeDllMain) {
  // The generated source must hold a constructor with priority 101 and a call to
  // WhModule_RegisterResources. It must also hold the bytes as a sized array written as hex bytes.
  std::string src = rc::WriteRegistrationSource(H("0102"), "x.rc");
  EXPECT_NE(src.find("__attribute__((constructor(101)))"), std::string::npos);
  EXPECT_NE(src.find("WhModule_RegisterResources("), std::string::npos);
  EXPECT_NE(src.find("kResources[2] = {\n    0x01, 0x02,\n}"), std::string::npos);
}

}  // namespace
