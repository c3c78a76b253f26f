// The TWAIN host's README lists the scanning window's menu commands for its
// scripts' `menu ID`, each with the caption that the window shows for it: a
// person reads the id off the caption seen on the screen.
#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "session_fixture.h"
#include "ui_windows.h"
#include "window_seam.h"

namespace {

// "2211 None; 2212 Art Print" -> {2211, "None"}, {2212, "Art Print"}.
std::vector<std::pair<int, std::string>> Commands(const std::string& cell) {
  std::vector<std::pair<int, std::string>> out;
  std::stringstream items(cell);
  for (std::string item; std::getline(items, item, ';');) {
    const size_t start = item.find_first_not_of(' ');
    if (start == std::string::npos) continue;
    item = item.substr(start, item.find_last_not_of(' ') + 1 - start);
    const size_t space = item.find(' ');
    out.emplace_back(atoi(item.substr(0, space).c_str()), space == std::string::npos ? "" : item.substr(space + 1));
  }
  return out;
}

// A caption as a person reads it: without the '&' of an access key.
std::string Readable(const char* text) {
  std::string out;
  for (const char* p = text; *p; ++p)
    if (*p != '&' || p[1] == '&') out += *p;
  return out;
}

TEST_F(SessionTest, TheHostReadmeNamesEachMenuCommandByTheCaptionTheWindowShows) {
  std::ifstream in(TWAINHOST_README);
  ASSERT_TRUE(in) << TWAINHOST_README;
  bool inTable = false;
  int rows = 0, commands = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("### ", 0) == 0) inTable = line == "### The scanning window's menu commands";
    if (!inTable || line.rfind("| ", 0) != 0) continue;
    // | menu | commands |
    const size_t bar = line.find(" | ");
    if (bar == std::string::npos) continue;
    const std::string menu = line.substr(2, bar - 2), cell = line.substr(bar + 3, line.rfind(" |") - bar - 3);
    if (menu == "menu" || menu.find("---") != std::string::npos) continue;
    ++rows;
    for (const auto& [id, caption] : Commands(cell)) {
      SCOPED_TRACE(menu + ": " + std::to_string(id));
      const int textId = UI_GetCommandTextId(id);
      ASSERT_NE(textId, 0) << "the window's menus draw their own text for every command";
      char shown[128] = "";
      UI_MenuItemText(static_cast<UINT>(id), static_cast<ULONG_PTR>(textId), shown, sizeof shown);
      EXPECT_EQ(caption, Readable(shown));
      ++commands;
    }
  }
  EXPECT_GT(rows, 10);
  EXPECT_GT(commands, 80);
}

}  // namespace
