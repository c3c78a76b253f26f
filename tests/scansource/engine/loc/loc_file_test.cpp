// The shipped key table and English localisation file, linked with the data
// source's own string table.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "engine_fixture.h"
#include "loc_table.h"
#include "loc/loc_state.h"
#include "window_seam.h"

namespace {

class LocFileTest : public EngineTest {
 protected:
  // Each test reads the shipped file from the machine path C:\WINDOWS\Zentro.loc, and TearDown
  // frees the loaded table.
  void SetUp() override {
    EngineTest::SetUp();
    InstallFile(LOC_FILE, "C:\\WINDOWS\\Zentro.loc");
  }
  void TearDown() override {
    Loc_Free();
    EngineTest::TearDown();
  }
  static std::string Text(int id) {
    char buffer[1024];
    return Loc_GetString(id, buffer, sizeof buffer) ? buffer : std::string("<none>");
  }
  // A key's name is the module string with the same id; an empty result means the module has none.
  static std::string KeyName(int id) {
    char name[64];
    return LoadStringA(g_resInstance, id, name, sizeof name) > 0 ? name : std::string();
  }
};

TEST_F(LocFileTest, ModuleStringsAreTheKeyNames) {
  // The table holds kLocKeyCount ids followed by -1; the sets below show that the ids and the
  // names are all distinct.
  EXPECT_EQ(g_locKeyIds[kLocKeyCount], -1);
  std::set<int> ids;
  std::set<std::string> names;
  for (int i = 0; i < kLocKeyCount; ++i) {
    const int id = g_locKeyIds[i];
    EXPECT_GE(id, 20001);
    EXPECT_LE(id, 24172);
    ids.insert(id);
    const std::string name = KeyName(id);
    EXPECT_FALSE(name.empty()) << id;
    EXPECT_LT(name.size(), 40u) << name;
    names.insert(name);
  }
  EXPECT_EQ(ids.size(), static_cast<size_t>(kLocKeyCount));
  EXPECT_EQ(names.size(), static_cast<size_t>(kLocKeyCount));
  const struct {
    int id;
    const char* name;
  } kSamples[] = {{20001, "DlgLocalFont"},  {20003, "DlgLocalFontSize"},
                  {21001, "MsgWarning"},    {21056, "MsgSettingFileOutOfDate"},
                  {22013, "DlgButtonScan"}, {22014, "DlgButtonDoJob"},
                  {22133, "DlgAutoModeOn"}, {23100, "MsgOCRConflict"},
                  {24172, "DlgSetupTitle"}};
  for (const auto& s : kSamples) EXPECT_EQ(KeyName(s.id), s.name);
}

TEST_F(LocFileTest, EveryKeyHasAnEnglishText) {
  // Loaded with the full table, the shipped file gives every key a non-empty text.
  ASSERT_EQ(Loc_LoadFile("C:\\WINDOWS\\Zentro.loc", g_locKeyIds), 1);
  for (int i = 0; i < kLocKeyCount; ++i) {
    const std::string text = Text(g_locKeyIds[i]);
    EXPECT_NE(text, "<none>") << KeyName(g_locKeyIds[i]);
    EXPECT_FALSE(text.empty());
  }
  const struct {
    int id;
    const char* text;
  } kTexts[] = {{20003, "8"},           {20004, "0"},           {21001, "Warning"}, {21002, "Error"},
                {22000, "&OK"},         {22001, "&Cancel"},     {22013, "Scan"},    {22014, "Do Job"},
                {22070, "Enhancement"}, {22244, "Driver Ver.:"}};
  for (const auto& t : kTexts) EXPECT_EQ(Text(t.id), t.text) << t.id;
}

// Every line of the file names a key of the module exactly once, so that no
// text is lost to a misspelt or repeated key.
TEST_F(LocFileTest, FileKeysAreKnownAndUnique) {
  std::set<std::string> known;
  for (int i = 0; i < kLocKeyCount; ++i) known.insert(KeyName(g_locKeyIds[i]));
  std::ifstream in(LOC_FILE);
  std::string line;
  std::set<std::string> seen;
  while (std::getline(in, line)) {
    // Lines may end in CR LF; the CR is dropped before the key is taken.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Only lines whose first two characters are // count as comments here.
    if (line.empty() || line.rfind("//", 0) == 0) continue;
    // The key runs to the first space, or is the whole line when there is none.
    const std::string key = line.substr(0, line.find(' '));
    EXPECT_TRUE(known.count(key)) << key;
    EXPECT_TRUE(seen.insert(key).second) << key;
    for (char c : line) EXPECT_TRUE(c >= 32 && c < 127) << key;
  }
  // Every key is known and unique, so reaching kLocKeyCount means each key of the module appears.
  EXPECT_EQ(seen.size(), static_cast<size_t>(kLocKeyCount));
}

// The two texts the open uses as formats carry exactly one string conversion
// and no other, so the library path they are formatted with cannot reach
// further arguments.
TEST_F(LocFileTest, FormatTextsTakeOneString) {
  ASSERT_EQ(Loc_LoadFile("C:\\WINDOWS\\Zentro.loc", g_locKeyIds), 1);
  for (int id : {21089, 21217}) {
    const std::string text = Text(id);
    size_t conversions = 0;
    // Each % must open %s; the search resumes past those two characters, so %% fails the check
    // rather than being skipped.
    for (size_t at = text.find('%'); at != std::string::npos; at = text.find('%', at + 2)) {
      EXPECT_EQ(text.compare(at, 2, "%s"), 0) << text;
      ++conversions;
    }
    EXPECT_EQ(conversions, 1u) << text;
  }
}

}  // namespace
