/*
 * Checks the machine's saved state, its option parsing and its INI editing through free functions.
 * A Harness feeds bytes into a MachineState. SaveState turns that state into text, and LoadState
 * reads the text into another MachineState, refusing damaged text. ParseOptions fills an Options
 * value and records in unknown every key it could not fully use, while EditIni and ReadIniSection
 * change and read one INI section.
 */
#include <gtest/gtest.h>

#include "machine_harness.h"

namespace simmachine::testing {
namespace {

TEST(SimMachineState, SavedStateLoadsBackWithBytesInFlight) {
  Harness h;
  h.state.settings[4] = 1;
  h.state.slots[7][3] = 'Z';
  h.options.pieces["settings"] = Pieces{5, 100};
  h.write(kReadSettings);
  // These two bytes start a new frame and stay in input. Per the message below, starting it drops
  // the reply the settings read queued, so the saved state has partial input and no reply.
  h.write({0x1B, 0xA4});  // half a frame
  MachineState loaded;
  ASSERT_TRUE(LoadState(SaveState(h.state), loaded));
  // Saving the loaded state again must give identical text, which covers every field, not just the
  // ones checked below.
  EXPECT_EQ(SaveState(loaded), SaveState(h.state));
  EXPECT_EQ(loaded.settings[4], 1);
  EXPECT_EQ(loaded.slots[7][3], 'Z');
  EXPECT_EQ(loaded.input, (Bytes{0x1B, 0xA4}));
  ASSERT_EQ(loaded.replies.size(), 0u) << "the new frame flushed the unread reply";
}

TEST(SimMachineState, DamagedStateTextIsRefusedAndLeavesTheTargetAlone) {
  std::string good = SaveState(FactoryState());
  const std::string damaged[] = {
      "",
      "other-format 1\n",
      good.substr(0, good.size() / 2),
      good.substr(0, good.find("settings ")) + "settings 0102\n" + good.substr(good.find("machine ")),
      good.substr(0, good.find("input ")) + "input 1\n" + good.substr(good.find("fw ")),
      good.substr(0, good.find("end")) + "mystery 1\nend\n",
  };
  for (const std::string& text : damaged) {
    // The target is changed before each load, so any partial write by a refused load would show in
    // settings[0].
    MachineState target = FactoryState();
    target.settings[0] = 9;
    EXPECT_FALSE(LoadState(text, target));
    EXPECT_EQ(target.settings[0], 9);
  }
}

TEST(SimMachineOptions, ParsesKnownKeysAndReportsTheRest) {
  Options o = ParseOptions({{"mute", "1"},
                            {"truncate", "settings:4, machine:200"},
                            {"pieces", "phonebook:5011:400"},
                            {"busy", "LPT1,usb"},
                            {"class", "query:0xA5"},
                            {"patch", "phonebook:10:ff00, query:42:zz"},
                            {"accept_max", "-3"},
                            {"length", "nosuchop:6"},
                            {"frobnicate", "1"}});
  EXPECT_TRUE(o.mute);
  EXPECT_EQ(o.truncate.at("settings"), 4);
  EXPECT_EQ(o.truncate.at("machine"), 200);
  EXPECT_EQ(o.pieces.at("phonebook").first, 5011u);
  EXPECT_EQ(o.pieces.at("phonebook").afterMs, 400u);
  // Values are lower-cased, so LPT1 comes back as lpt1.
  EXPECT_EQ(o.busy, (std::set<std::string>{"lpt1", "usb"}));
  EXPECT_EQ(o.replyClass.at("query"), 0xA5);
  // A negative accept_max is refused, the field keeps 0 and the key goes to unknown.
  EXPECT_EQ(o.acceptMax, 0u);
  // Only the first patch entry parses. The bad hex in the second still puts patch in unknown, so
  // one bad part of a value is enough to report its key.
  ASSERT_EQ(o.patches.size(), 1u);
  EXPECT_EQ(o.patches[0].offset, 10u);
  EXPECT_EQ(o.patches[0].bytes, (std::vector<uint8_t>{0xFF, 0x00}));
  EXPECT_EQ(o.unknown, (std::set<std::string>{"accept_max", "frobnicate", "length", "patch"}));
}

TEST(SimMachineOptions, IniEditKeepsOtherSections) {
  std::string text = "[scanner]\nmute=1\n[Machine]\nmute=0\ntruncate=query:4\n[other]\nx=1\n";
  // Section and key names match without regard to case: machine finds [Machine], and MUTE replaces
  // mute.
  std::string edited = EditIni(text, "machine", "MUTE", "1");
  auto keys = ReadIniSection(edited, "machine");
  EXPECT_EQ(keys.at("mute"), "1");
  EXPECT_EQ(keys.at("truncate"), "query:4");
  EXPECT_EQ(ReadIniSection(edited, "scanner").at("mute"), "1");
  EXPECT_EQ(ReadIniSection(edited, "other").at("x"), "1");

  // A null value deletes only that key.
  edited = EditIni(edited, "machine", "truncate", nullptr);
  EXPECT_EQ(ReadIniSection(edited, "machine").count("truncate"), 0u);
  edited = EditIni(edited, "machine", "accept_max", "5");
  EXPECT_EQ(ReadIniSection(edited, "machine").at("accept_max"), "5");
  // A null key and value empty the whole section, while the sections around it stay.
  edited = EditIni(edited, "machine", nullptr, nullptr);
  EXPECT_TRUE(ReadIniSection(edited, "machine").empty());
  EXPECT_EQ(ReadIniSection(edited, "other").at("x"), "1");
  // On empty text the section is created.
  EXPECT_EQ(ReadIniSection(EditIni("", "machine", "mute", "1"), "machine").at("mute"), "1");
}

}  // namespace
}  // namespace simmachine::testing
