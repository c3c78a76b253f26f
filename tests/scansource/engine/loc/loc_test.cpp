/*
 * Loc_LoadFile reads key-text lines for a -1-ended id list, and Loc_GetString hands the texts back
 * cut to the caller's buffer. Leading blanks and the spaces after a key are skipped while trailing
 * ones stay, a literal backslash-n becomes newline plus carriage return, the last of repeated keys
 * wins, and keys match case exactly. Loc_Free empties the table, and each test's TearDown calls
 * it.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine_fixture.h"
#include "loc_table.h"
#include "loc/loc_state.h"

namespace {

const int kKeys[] = {20003, 21001, 22000, 22013, 22014, 24999, -1};

class LocTest : public EngineTest {
 protected:
  void TearDown() override {
    Loc_Free();
    EngineTest::TearDown();
  }
  int Load(const std::string& content) {
    WriteWinFile("C:\\WINDOWS\\Zentro.loc", content);
    return Loc_LoadFile("C:\\WINDOWS\\Zentro.loc", kKeys);
  }
  static std::string Text(int id) {
    char buffer[2048];
    return Loc_GetString(id, buffer, sizeof buffer) ? buffer : std::string("<none>");
  }
};

TEST_F(LocTest, ParsesKeysTextsAndComments) {
  ASSERT_EQ(Load("   DlgButtonScan    Scan   \n"
                 "  // DlgButtonOK Commented\n"
                 "DlgButtonDoJob\n"
                 "\n"
                 "   \r\n"
                 "MsgWarning First\\nSecond\r\n"
                 "DlgButtonOK Old\n"
                 "DlgButtonOK New\n"
                 "UnknownKey Text\n"
                 "dlgbuttonok case matters"),
            1);
  EXPECT_EQ(Text(22013), "Scan   ");
  EXPECT_EQ(Text(21001), "First\n\rSecond");
  EXPECT_EQ(Text(22000), "New");
  EXPECT_EQ(Text(22014), "<none>");
  EXPECT_EQ(Text(24999), "<none>");
  EXPECT_EQ(Text(10100), "Own resource text");
}

TEST_F(LocTest, MissingFileAndEmptyTable) {
  EXPECT_EQ(Loc_LoadFile("C:\\WINDOWS\\NONE.LOC", kKeys), 0);
  char buffer[10];
  EXPECT_EQ(Loc_GetString(22013, buffer, sizeof buffer), 0);
  // The empty table gives 0 yet still fills the buffer, cut to its ten bytes.
  EXPECT_STREQ(buffer, "String no");
  char big[64];
  EXPECT_EQ(Loc_GetString(-5, big, sizeof big), 0);
}

TEST_F(LocTest, TextsAreCutToTheBufferAndLongLinesSplit) {
  const std::string longText(1500, 'x');
  ASSERT_EQ(Load("DlgButtonScan " + longText + "\nDlgButtonOK OK\n"), 1);
  char buffer[5];
  EXPECT_EQ(Loc_GetString(22000, buffer, sizeof buffer), 1);
  EXPECT_STREQ(buffer, "OK");
  EXPECT_EQ(Loc_GetString(22013, buffer, sizeof buffer), 1);
  EXPECT_STREQ(buffer, "xxxx");
  // DlgButtonScan and its space take 14 of the first 1023-character piece, leaving 1009 x's.
  EXPECT_EQ(Text(22013).size(), 1023u - 14u);  // the first piece of the line
  Loc_Free();
  EXPECT_EQ(g_locBucketCount, 0);
  EXPECT_EQ(Text(22000), "<none>");
}

TEST_F(LocTest, FailedNodeIsSkippedAndReported) {
  Fault("GlobalAlloc", 2);  // the first text node; the bucket array comes first
  EXPECT_EQ(Load("DlgButtonOK OK\nDlgButtonScan Scan\n"), 0);
  EXPECT_EQ(Text(22000), "<none>");
  // The failed node loses only its own text, and Load returns 0 to report it.
  EXPECT_EQ(Text(22013), "Scan");
}

}  // namespace
