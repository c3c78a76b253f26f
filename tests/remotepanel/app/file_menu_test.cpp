// The File menu of the running panel: each command is sent to the main
// dialog as the menu sends it, and its file dialog is answered by the
// layer's file-dialog script, against the simulated machine.
#include <cstring>
#include <functional>
#include <sstream>

#include "advanced.h"
#include "machine_data.h"
#include "panel_app_test.h"
#include "phonebook.h"
#include "settings.h"
#include "resource.h"

namespace {
// The machine's settings block: a value of its range for each, all different from 0.
const BYTE kFileMenuSettings[kSettingsCount] = {2, 1, 7, 2, 1, 9, 4, 1, 1, 1, 30, 15, 13, 7, 1, 1, 1};

// Positions in the machine block as SimMachine_SetMachineBlock takes it (the read reply after its header).
struct BlockText {
  // Each entry is written by blanking width bytes from offset with spaces and copying text over
  // their start, so a text shorter than its field ends in trailing spaces; this is why the checks
  // compare these fields through Trimmed.
  int offset, width;
  const char* text;
};
const BlockText kMachineTexts[] = {
    {32, 20, "+1 555 0100"},        // terminal id number
    {52, 20, "HEAD OFFICE"},        // terminal id name
    {138, 5, "9"},                  // prefix dial
    {153, 20, "ACME"},              // customer name
    {173, 20, "42"},                // customer number
    {193, 46, "0800 123 456 789"},  // service number
    {239, 20, "SN12345"},           // serial number
};
// receive mode, ringer volume, alarm, key, speaker, language, toner save, USB, duplex, image quality, toner low
const std::pair<int, BYTE> kMachineBytes[] = {{137, 3}, {143, 10}, {144, 1}, {145, 1}, {146, 2}, {147, 6},
                                              {148, 1}, {149, 1},  {150, 2}, {151, 1}, {152, 1}};

// The keys of a settings file in the order it holds them.
const std::vector<std::string> kFileKeys = {"[Settings]",
                                            "Cassette #1 paper size",
                                            "Bypass paper size",
                                            "Sending confirmation",
                                            "Bypass paper type",
                                            "Remote receive code",
                                            "Clock mode",
                                            "Discard size",
                                            "Rings to answer",
                                            "Redial interval",
                                            "Redial count",
                                            "Power save",
                                            "Auto journal",
                                            "Local ID",
                                            "Rx reduction",
                                            "Horizontal reduction",
                                            "ECM mode",
                                            "Memory transmission",
                                            "[Advanced]",
                                            "Terminal ID Name",
                                            "Terminal ID Number",
                                            "Customer Name",
                                            "Customer Number",
                                            "Service number",
                                            "Serial number",
                                            "Receive mode",
                                            "Speaker",
                                            "Ringer volume",
                                            "USB mode",
                                            "Fax duplex",
                                            "Language",
                                            "Prefix dial",
                                            "Alarm sound",
                                            "Key sound",
                                            "Toner save",
                                            "Notify toner low"};

// Drops trailing spaces only, so "ACME" followed by sixteen spaces becomes "ACME"; leading spaces,
// tabs and line ends stay as they are.
std::string Trimmed(const char* text) {
  std::string s = text;
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The tests queue steps (Command, Exit, Step) that run inside RunApp. Values captured in those
// steps are checked only after RunApp returns.
class FileMenuTest : public PanelAppTest {
 protected:
  void SetUp() override {
    PanelAppTest::SetUp();
    // The settings block is set before the machine block is patched; both must succeed, or the
    // test stops here.
    ASSERT_TRUE(SimMachine_SetSettings(kFileMenuSettings));
    // 259 bytes is the size of the block that SimMachine_GetMachineBlock fills; every offset in
    // kMachineTexts and kMachineBytes indexes into it.
    BYTE block[259];
    // Reading the current block first keeps every byte that the two tables do not name, so only
    // the listed fields change.
    ASSERT_TRUE(SimMachine_GetMachineBlock(block));
    for (const BlockText& t : kMachineTexts) {
      // The whole field is blanked first and the text is copied without its terminating zero, so
      // the field stays padded with spaces to its width.
      std::memset(block + t.offset, ' ', t.width);
      std::memcpy(block + t.offset, t.text, std::strlen(t.text));
    }
    // Each of these is a single byte placed at its offset, overwriting what the read returned.
    for (auto [offset, value] : kMachineBytes) block[offset] = value;
    ASSERT_TRUE(SimMachine_SetMachineBlock(block));
  }

  static HWND Main() { return AfxGetMainWnd()->m_hWnd; }
  // A step that picks a menu command, its file dialog answered with name (NULL: Cancel).
  static void Command(int id, const char* name) {
    // The file-dialog answer is pushed before the command is posted, so the dialog the command
    // opens takes this name. PostMessageA returns without waiting for the handler.
    Step([id, name](HWND) {
      WhFileDlg_Push(name);
      PostMessageA(Main(), WM_COMMAND, (WPARAM)id, 0);
    });
  }
  static void Exit() {
    // Exit is queued as a step like the others, so the panel is told to close only after the steps
    // queued before it.
    Step([](HWND) { PostMessageA(Main(), WM_COMMAND, ID_FILE_EXIT, 0); });
  }
  // This uses the same read, blank and copy as SetUp, for one field. It is called mid-run to
  // change what the machine reports on its next read.
  static void SetMachineBlock(int offset, int width, const char* text) {
    BYTE block[259];
    ASSERT_TRUE(SimMachine_GetMachineBlock(block));
    std::memset(block + offset, ' ', width);
    std::memcpy(block + offset, text, std::strlen(text));
    ASSERT_TRUE(SimMachine_SetMachineBlock(block));
  }
  // At most 63 characters are read; a control with no text gives "" because the buffer starts
  // empty.
  static std::string ItemText(HWND page, int id) {
    char text[64] = "";
    GetDlgItemTextA(page, id, text, sizeof text);
    return text;
  }
  // The value of key in the file's text ("" when it has none).
  std::string FileValue(const std::string& winPath, const std::string& key) const {
    // CR is stripped so CRLF files compare cleanly. Only the part before '=' is trimmed, so the
    // returned value keeps any padding. The first line whose key matches wins, and section lines,
    // having no '=', never match.
    std::istringstream in(ReadWinFile(winPath));
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      size_t eq = line.find('=');
      if (eq != std::string::npos && Trimmed(line.substr(0, eq).c_str()) == key) return line.substr(eq + 1);
    }
    return "";
  }
  std::vector<std::string> FileKeys(const std::string& winPath) const {
    std::vector<std::string> keys;
    std::istringstream in(ReadWinFile(winPath));
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty()) continue;
      // Section headers are kept whole. For other lines the key is the text before '=', with
      // trailing spaces dropped; a line without '=' is kept whole, because find returns npos and
      // substr then takes it all.
      keys.push_back(line[0] == '[' ? line : Trimmed(line.substr(0, line.find('=')).c_str()));
    }
    return keys;
  }
  std::vector<std::string> BoxTexts() const { return EventTexts(WH_EV_MSGBOX); }
  // This counts the frames that match both the op and the block value. The tests use it to count
  // the machine reads made by the Advanced page and by a save.
  size_t MachineReads() const {
    size_t n = 0;
    for (const FrameSeen& f : FramesSeen()) n += f.op == 0xC1 && f.block == 0x40;
    return n;
  }
};

TEST_F(FileMenuTest, SaveThenLoadRestoresEverySettingAndMachineValue) {
  MachineData saved{}, loaded{};
  std::string cassette, rings, customerShown;
  ClickTab(1);  // the Advanced page gets its window
  // The save runs before anything is changed, so the file holds the values SetUp gave the machine;
  // the save dialog adds the .STF extension.
  Command(ID_FILE_SAVESETTINGS, "C:\\all");
  Step([&](HWND) {
    // This copy is the state the file was written from; it is compared with what the load brings
    // back.
    saved = g_machineData;
    // Values changed after the save, the image quality among them.
    std::memset(g_machineData.settings, 0, kSettingsCount);
    std::strcpy(g_machineData.customerName, "OTHER");
    std::strcpy(g_machineData.prefixDial, "0");
    g_machineData.language = 0;
    g_machineData.ringerVolume = 0;
    g_machineData.imageQuality = 2;
  });
  Command(ID_FILE_LOADSETTINGS, "C:\\all");
  Step([&](HWND) {
    loaded = g_machineData;
    // These are read in a step while the pages have their windows. CB_GETCURSEL gives the selected
    // index, which is kept as text and compared below.
    cassette = std::to_string(SendDlgItemMessageA(g_settingsPage->m_hWnd, IDC_CASSETTE_SIZE, CB_GETCURSEL, 0, 0));
    rings = ItemText(g_settingsPage->m_hWnd, IDC_RINGS_TO_ANSWER);
    customerShown = ItemText(g_advancedPage->m_hWnd, IDC_CUSTOMER_NAME);
  });
  Exit();
  EXPECT_EQ(RunApp(), 0);

  ASSERT_TRUE(WinFileExists("C:\\all.STF"));
  // Sections and keys must appear in exactly the order kFileKeys lists them.
  EXPECT_EQ(FileKeys("C:\\all.STF"), kFileKeys);
  EXPECT_EQ(FileValue("C:\\all.STF", "Redial interval"), "15");
  EXPECT_EQ(FileValue("C:\\all.STF", "Power save"), "4");
  // The service number is written padded to its 46-wide field, hence the Trimmed.
  EXPECT_EQ(Trimmed(FileValue("C:\\all.STF", "Service number").c_str()), "0800 123 456 789");
  EXPECT_EQ(MachineReads(), 2u) << "the Advanced page's read, and the save's";

  // Every settings byte is back to SetUp's values, although the step zeroed them all.
  EXPECT_EQ(0, std::memcmp(loaded.settings, kFileMenuSettings, kSettingsCount));
  // The text fields are compared without their trailing padding, since the file and the structure
  // may pad them differently.
  for (auto field : {&MachineData::terminalIdName, &MachineData::terminalIdNumber, &MachineData::customerName,
                     &MachineData::customerNumber, &MachineData::serialNumber})
    EXPECT_EQ(Trimmed(loaded.*field), Trimmed(saved.*field));
  EXPECT_EQ(Trimmed(loaded.serviceNumber), "0800 123 456 789");
  EXPECT_EQ(Trimmed(loaded.prefixDial), "9");
  EXPECT_EQ(Trimmed(loaded.customerName), "ACME");
  for (auto field : {&MachineData::receiveMode, &MachineData::speaker, &MachineData::ringerVolume,
                     &MachineData::usbMode, &MachineData::faxDuplex, &MachineData::language, &MachineData::alarmSound,
                     &MachineData::keySound, &MachineData::tonerSave, &MachineData::notifyTonerLow})
    EXPECT_EQ(loaded.*field, saved.*field);
  // 6 is the byte SetUp placed at the offset that the comment on kMachineBytes names language; the
  // step had set it to 0.
  EXPECT_EQ(loaded.language, 6);
  EXPECT_EQ(loaded.imageQuality, 2) << "the image quality is neither saved nor loaded";
  EXPECT_EQ(FileValue("C:\\all.STF", "Image quality"), "");

  // After the load, the pages show the loaded values, not the ones the step wrote.
  EXPECT_EQ(cassette, "2");
  EXPECT_EQ(rings, "7");
  EXPECT_EQ(customerShown, "ACME");
  EXPECT_EQ(BoxCount(), 0);
}

// ---- loading files of every shape ---------------------------------------------------

std::string SettingsSection(const std::string& change = "", const std::string& drop = "") {
  // kFileKeys[1] to kFileKeys[17] are the Settings keys; index 0 is the section header and 18 is
  // the [Advanced] header. change is a whole "key=value" line that replaces the line for its key,
  // drop leaves one key out, and every other key gets "=1".
  std::string text = "[Settings]\r\n";
  for (size_t i = 1; i < 18; ++i) {
    const std::string& key = kFileKeys[i];
    if (key == drop) continue;
    // rfind with position 0 is a prefix test. Because the "=" is included, only a line for exactly
    // this key is replaced.
    if (!change.empty() && change.rfind(key + "=", 0) == 0)
      text += change + "\r\n";
    else
      text += key + "=1\r\n";
  }
  return text;
}

// This covers indexes 19 to the end. Indexes 19 to 24 are the six text fields, from Terminal ID
// Name to Serial number; those and Prefix dial get "T", and the numeric keys get "1".
std::string AdvancedSection(const std::string& change = "", const std::string& drop = "") {
  std::string text = "[Advanced]\r\n";
  for (size_t i = 19; i < kFileKeys.size(); ++i) {
    const std::string& key = kFileKeys[i];
    if (key == drop) continue;
    if (!change.empty() && change.rfind(key + "=", 0) == 0)
      text += change + "\r\n";
    else
      text += key + "=" + (i < 25 || key == "Prefix dial" ? "T" : "1") + "\r\n";
  }
  return text;
}

// An empty file means nothing is written, so the load meets a missing file. A null box means the
// load must succeed and check runs; refused cases leave check empty.
struct LoadCase {
  const char* name;
  std::string file;  // the file's text; empty: there is no file
  const char* box;   // the error shown, nullptr when the file loads
  std::function<void(const MachineData&)> check;
};

// Lets gtest print a case by its name instead of its bytes.
std::ostream& operator<<(std::ostream& os, const LoadCase& c) { return os << c.name; }

std::vector<LoadCase> LoadCases() {
  return {
      {"WithoutTheAdvancedSectionEmptiesTheMachineValues", SettingsSection(), nullptr,
       [](const MachineData& d) {
         EXPECT_EQ(d.settings[kRingsToAnswer], 1);
         // With no [Advanced] section, the machine texts become empty and the numbers 0, replacing
         // the "KEPT", 5 and 9 that the test sets beforehand.
         EXPECT_STREQ(d.customerName, "");
         EXPECT_STREQ(d.serviceNumber, "");
         EXPECT_STREQ(d.prefixDial, "");
         EXPECT_EQ(d.language, 0);
         EXPECT_EQ(d.ringerVolume, 0);
       }},
      {"TrailingLettersLoadTheLeadingDigits",
       SettingsSection("Rings to answer=7 rings") + AdvancedSection("Ringer volume=7abc"), nullptr,
       [](const MachineData& d) {
         // "7 rings" and "7abc" both load as 7: the leading digits are taken and the rest ignored.
         EXPECT_EQ(d.settings[kRingsToAnswer], 7);
         EXPECT_EQ(d.ringerVolume, 7);
         EXPECT_STREQ(d.customerName, "T");
       }},
      {"NoDigitsLoadsZero", SettingsSection("Redial count=many") + AdvancedSection("Speaker=loud"), nullptr,
       [](const MachineData& d) {
         // "many" and "loud" have no leading digits, so 0 is loaded rather than the file being
         // refused.
         EXPECT_EQ(d.settings[kRedialCount], 0);
         EXPECT_EQ(d.speaker, 0);
       }},
      {"LongTextsAreCutToTheirFields", SettingsSection() + AdvancedSection("Customer Name=ABCDEFGHIJKLMNOPQRSTUVWXYZ"),
       nullptr, [](const MachineData& d) { EXPECT_STREQ(d.customerName, "ABCDEFGHIJKLMNOPQRST"); }},
      {"AServiceNumberAndPrefixCutToTheirFields",
       SettingsSection() + "[Advanced]\r\nService number=" + std::string(60, '7') + "\r\nPrefix dial=1234567\r\n" +
           AdvancedSection().substr(std::string("[Advanced]\r\n").size()),
       nullptr,
       [](const MachineData& d) {
         // The section holds Service number and Prefix dial twice: the long lines first, then
         // AdvancedSection's "T" lines. The expected values come from the first lines, cut to 46
         // characters and to the 5 of the prefix field in kMachineTexts.
         EXPECT_EQ(std::string(d.serviceNumber), std::string(46, '7'));
         EXPECT_STREQ(d.prefixDial, "12345");
       }},
      {"KeysAreFoundWithoutCase",
       SettingsSection() + "[advanced]\r\n" + "customer name=lower\r\n" +
           AdvancedSection("", "Customer Name").substr(12),
       nullptr, [](const MachineData& d) { EXPECT_STREQ(d.customerName, "lower"); }},
      {"ANumberOver255IsRefused", SettingsSection("Redial count=300") + AdvancedSection(),
       "The settings file holds a value out of range. Nothing was loaded.", nullptr},
      {"AMachineNumberOver255IsRefused", SettingsSection() + AdvancedSection("Language=256"),
       "The settings file holds a value out of range. Nothing was loaded.", nullptr},
      {"ANegativeNumberIsRefused", SettingsSection("Clock mode=-1") + AdvancedSection(),
       "The settings file holds a value out of range. Nothing was loaded.", nullptr},
      {"AFileCutShortInItsSettingsIsRefused", SettingsSection("", "Memory transmission"),
       "The settings file is incomplete. Nothing was loaded.", nullptr},
      {"AFileCutShortInItsAdvancedSectionIsRefused", SettingsSection() + AdvancedSection("", "Notify toner low"),
       "The settings file is incomplete. Nothing was loaded.", nullptr},
      {"AFileOfAnotherKindIsRefused", "[Other]\r\nkey=1\r\n", "The settings file is incomplete. Nothing was loaded.",
       nullptr},
      {"AMissingFileIsRefused", "", "The settings file could not be opened.", nullptr},
  };
}

// Each LoadCase runs as its own test, on a machine set up by FileMenuTest.
class LoadSettingsTest : public FileMenuTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(LoadSettingsTest, Loads) {
  const LoadCase& c = GetParam();
  // When the case has no text, nothing is written, so C:\case.stf is missing when the load runs.
  if (!c.file.empty()) WriteWinFile("C:\\case.stf", c.file);
  // The expected error box is answered OK before the run starts.
  if (c.box) Answer(c.box, IDOK);
  MachineData before{}, after{};
  size_t framesBefore = 0, framesAfter = 0;
  std::string ringsBefore, ringsAfter;
  Step([&](HWND) {
    // Values that only the load can change.
    std::strcpy(g_machineData.customerName, "KEPT");
    std::strcpy(g_machineData.serviceNumber, "KEPT");
    std::strcpy(g_machineData.prefixDial, "KEPT");
    g_machineData.language = 5;
    g_machineData.ringerVolume = 9;
    g_machineData.speaker = 2;
    // This is taken after the changes above, so a refused load must leave exactly these values.
    before = g_machineData;
    framesBefore = FramesSeen().size();
    ringsBefore = ItemText(g_settingsPage->m_hWnd, IDC_RINGS_TO_ANSWER);
  });
  Command(ID_FILE_LOADSETTINGS, "C:\\case.stf");
  Step([&](HWND) {
    after = g_machineData;
    framesAfter = FramesSeen().size();
    ringsAfter = ItemText(g_settingsPage->m_hWnd, IDC_RINGS_TO_ANSWER);
  });
  Exit();
  EXPECT_EQ(RunApp(), 0);

  EXPECT_EQ(framesAfter, framesBefore) << "loading sends nothing to the machine";
  if (c.box) {
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{c.box});
    // memcmp compares every byte of MachineData, so any field touched by a refused load fails this
    // check.
    EXPECT_EQ(0, std::memcmp(&after, &before, sizeof after)) << "a refused file changes nothing";
    EXPECT_EQ(ringsAfter, ringsBefore);
    // 7 is what the Settings page showed from SetUp's settings before the load.
    EXPECT_EQ(ringsBefore, "7");
  } else {
    EXPECT_EQ(BoxCount(), 0);
    c.check(after);
    // The shown ring count must equal the loaded byte, written as decimal text.
    EXPECT_EQ(ringsAfter, std::to_string(after.settings[kRingsToAnswer])) << "the Settings page shows the load";
    // The image quality is not in the file, so a successful load leaves it alone.
    EXPECT_EQ(after.imageQuality, before.imageQuality);
  }
}

// The test names come from LoadCase::name. Each must be unique and made of letters, digits or
// underscores, as gtest requires.
INSTANTIATE_TEST_SUITE_P(Cases, LoadSettingsTest, ::testing::ValuesIn(LoadCases()),
                         [](const ::testing::TestParamInfo<LoadCase>& info) { return std::string(info.param.name); });

// ---- the file dialogs -----------------------------------------------------------------

TEST_F(FileMenuTest, ANameWithoutExtensionGetsStfAndAnotherExtensionIsKept) {
  ASSERT_TRUE(CreateDirectoryA("C:\\Work", NULL));
  // Relative names given by the dialogs resolve against C:\Work.
  ASSERT_TRUE(SetCurrentDirectoryA("C:\\Work"));
  int rings = -1;
  Command(ID_FILE_SAVESETTINGS, "plain");
  // Rings are changed to 3 after the save, so the 7 read later must come from the load.
  Step([&](HWND) { g_machineData.settings[kRingsToAnswer] = 3; });
  Command(ID_FILE_LOADSETTINGS, "plain");
  Step([&](HWND) { rings = g_machineData.settings[kRingsToAnswer]; });
  Command(ID_FILE_SAVESETTINGS, "C:\\other.txt");
  // A null name cancels the dialog: nothing is written and no box is shown.
  Command(ID_FILE_SAVESETTINGS, nullptr);
  Exit();
  EXPECT_EQ(RunApp(), 0);
  EXPECT_TRUE(WinFileExists("C:\\Work\\plain.STF"));
  EXPECT_TRUE(WinFileExists("C:\\other.txt"));
  EXPECT_FALSE(WinFileExists("C:\\other.txt.STF"));
  EXPECT_EQ(rings, 7);
  EXPECT_EQ(BoxCount(), 0);
  std::vector<std::string> dialogs;
  // Only note events whose caption starts with "Get" are kept, that is the file-dialog calls. Each
  // is recorded as its caption plus the name it returned; the cancelled one returns "".
  for (int i = 0; i < Events(WH_EV_NOTE); ++i) {
    WH_EVENT e = Event(WH_EV_NOTE, i);
    if (e.caption && std::strncmp(e.caption, "Get", 3) == 0) dialogs.push_back(std::string(e.caption) + " " + e.text);
  }
  // The save dialog adds its default extension itself; the open dialog has
  // none, and the panel adds it to the name the dialog gives.
  EXPECT_EQ(dialogs, (std::vector<std::string>{"GetSaveFileName C:\\Work\\plain.STF", "GetOpenFileName C:\\Work\\plain",
                                               "GetSaveFileName C:\\other.txt", "GetSaveFileName "}));
}

TEST_F(FileMenuTest, SavingOverAFileAsksFirst) {
  WriteWinFile("C:\\kept.stf", "old");
  WriteWinFile("C:\\replaced.stf", "old");
  // Answers are matched by box text: kept.stf's question is answered No and replaced.stf's Yes.
  Answer("kept.stf already exists", IDNO);
  Answer("replaced.stf already exists", IDYES);
  Command(ID_FILE_SAVESETTINGS, "C:\\kept.stf");
  Step([](HWND) { WhFileDlg_Push(nullptr); });  // the dialog stayed open: Cancel
  Command(ID_FILE_SAVESETTINGS, "C:\\replaced.stf");
  Exit();
  EXPECT_EQ(RunApp(), 0);
  // The No left kept.stf exactly as it was.
  EXPECT_EQ(ReadWinFile("C:\\kept.stf"), "old");
  EXPECT_EQ(FileValue("C:\\replaced.stf", "Rings to answer"), "7");
  // Only the save to replaced.stf got as far as reading the machine.
  EXPECT_EQ(MachineReads(), 1u) << "a cancelled save does not ask the machine";
}

// ---- saving and the machine -----------------------------------------------------------

TEST_F(FileMenuTest, SaveReadsTheMachineFirstAndKeepsTheLastValuesWhenItDoesNotAnswer) {
  ClickTab(1);  // reads the machine block: ACME
  Step([&](HWND) {
    // The machine now reports NEWCO, but it is muted, so the first save cannot read it.
    SetMachineBlock(153, 20, "NEWCO");
    ASSERT_TRUE(SimMachine_SetOption("mute", "1"));
  });
  Command(ID_FILE_SAVESETTINGS, "C:\\off");
  // Passing nullptr clears the mute, so the second save's read is answered.
  Step([&](HWND) { ASSERT_TRUE(SimMachine_SetOption("mute", nullptr)); });
  Command(ID_FILE_SAVESETTINGS, "C:\\on");
  Exit();
  EXPECT_EQ(RunApp(), 0);
  // The unanswered read leaves ACME, the value from the Advanced page's earlier read.
  EXPECT_EQ(Trimmed(FileValue("C:\\off.STF", "Customer Name").c_str()), "ACME");
  // The settings are written even when the machine read fails.
  EXPECT_EQ(FileValue("C:\\off.STF", "Rings to answer"), "7");
  EXPECT_EQ(Trimmed(FileValue("C:\\on.STF", "Customer Name").c_str()), "NEWCO");
  EXPECT_EQ(BoxCount(), 0) << "a machine that does not answer the save's read is not reported";
}

TEST_F(FileMenuTest, AFileThatCannotBeCreatedIsReported) {
  // Answer matches part of the box text.
  Answer("could not be saved", IDOK);
  // The folder does not exist, so creating x.STF fails.
  Command(ID_FILE_SAVESETTINGS, "C:\\NO\\SUCH\\FOLDER\\x");
  Exit();
  EXPECT_EQ(RunApp(), 0);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"The settings file could not be saved."});
  EXPECT_FALSE(WinFileExists("C:\\NO\\SUCH\\FOLDER\\x.STF"));
}

// A save that fails part-way (a write refused, as on a full disk) leaves the
// file that was there byte for byte, leaves nothing beside it and says so.
TEST_F(FileMenuTest, ASaveThatFailsPartWayKeepsTheOldFileAndSaysSo) {
  // fault names the call that fails and nth which call of it fails. 34 is the number of keys in
  // kFileKeys (17 per section), so the 34th write is the last key.
  const struct {
    const char* file;
    const char* fault;
    int nth;
  } kCases[] = {
      {"C:\\tenth.stf", "WritePrivateProfileString", 10},  // the tenth key
      {"C:\\last.stf", "WritePrivateProfileString", 34},   // the last key
      {"C:\\header.pbf", "WriteFile:short", 1},
      {"C:\\table.pbf", "WriteFile:short", 2},
  };
  std::vector<std::string> boxes;
  for (const auto& c : kCases) {
    // The extension decides which command and which error text a case uses.
    const bool book = std::strstr(c.file, ".pbf") != nullptr;
    WriteWinFile(c.file, "what the user had");
    // Each case answers its own overwrite question Yes and its error box OK.
    Answer("already exists", IDYES);
    Answer("could not be saved", IDOK);
    boxes.push_back(book ? "The phone book could not be saved." : "The settings file could not be saved.");
    // The phone book tab is clicked once, before the first .pbf case; the second case finds it
    // already shown.
    if (book && c.nth == 1) ClickTab(2);
    // The fault is armed in a step, so it is in force only from just before this command.
    Step([c](HWND) { WhFault_Set(c.fault, c.nth); });
    Command(book ? ID_FILE_SAVEPHONEBOOK : ID_FILE_SAVESETTINGS, c.file);
  }
  Exit();
  EXPECT_EQ(RunApp(), 0);
  for (const auto& c : kCases) {
    EXPECT_EQ(ReadWinFile(c.file), "what the user had") << c.file;
    // No ".new" file may be left beside the old one.
    EXPECT_FALSE(WinFileExists(std::string(c.file) + ".new")) << c.file;
  }
  std::vector<std::string> shown;
  // The overwrite questions are filtered out so that only the error boxes are compared, in order.
  for (const std::string& text : BoxTexts())
    if (text.find("already exists") == std::string::npos) shown.push_back(text);
  EXPECT_EQ(shown, boxes);
}

// Through the File menu on a disk with little room left: the save says it
// failed and the old file is as it was.
TEST_F(FileMenuTest, OnAFullDiskTheMenuSaysSoAndTheOldFileStays) {
  WriteWinFile("C:\\full.stf", "what the user had");
  WriteWinFile("C:\\full.pbf", "what the user had");
  Answer("already exists", IDYES);
  Answer("could not be saved", IDOK);
  Answer("already exists", IDYES);
  Answer("could not be saved", IDOK);
  // Only 300 bytes are left free. The phone book file is 8440 bytes (see the phone book test), so
  // its save must fail.
  Step([](HWND) { WhFault_SetDiskFree(300); });
  Step([](HWND) {
    WhFileDlg_Push("C:\\full.stf");
    PostMessageA(AfxGetMainWnd()->m_hWnd, WM_COMMAND, (WPARAM)ID_FILE_SAVESETTINGS, 0);
  });
  ClickTab(2);
  Step([](HWND) {
    WhFileDlg_Push("C:\\full.pbf");
    PostMessageA(AfxGetMainWnd()->m_hWnd, WM_COMMAND, (WPARAM)ID_FILE_SAVEPHONEBOOK, 0);
  });
  Step([](HWND) { PostMessageA(AfxGetMainWnd()->m_hWnd, WM_COMMAND, ID_FILE_EXIT, 0); });
  EXPECT_EQ(RunApp(), 0);
  // Faults are cleared so the reads below see the disk as it is.
  WhFault_ClearAll();
  EXPECT_EQ(ReadWinFile("C:\\full.stf"), "what the user had");
  EXPECT_EQ(ReadWinFile("C:\\full.pbf"), "what the user had");
  std::vector<std::string> shown;
  for (const std::string& text : EventTexts(WH_EV_MSGBOX))
    if (text.find("already exists") == std::string::npos) shown.push_back(text);
  EXPECT_EQ(shown,
            (std::vector<std::string>{"The settings file could not be saved.", "The phone book could not be saved."}));
}

// ---- phone books ----------------------------------------------------------------------

TEST_F(FileMenuTest, PhonebookSavedAndLoadedThroughTheMenu) {
  std::string rowAfterClear, rowAfterLoad, numberAfterLoad;
  // This reads column 1 of the first row of the list.
  auto firstRowName = [] { return std::string(g_phonebookPage->m_list.GetItemText(0, 1)); };
  ClickTab(2);
  Step([&](HWND) {
    unsigned char* slot = PhonebookSlot(kSpeedDialCount);  // one-touch key 1
    std::strcpy((char*)slot + kSlotName, "HOME");
    std::strcpy((char*)slot + kSlotData, "5550100");
    // FillList is called so the list shows the edited slot.
    g_phonebookPage->FillList();
  });
  Command(ID_FILE_SAVEPHONEBOOK, "C:\\book");
  Step([&](HWND) {
    // Every slot is zeroed, and the list is refilled so it shows them empty.
    std::memset(g_phonebook, 0, size_t(kSlotSize) * g_phonebookSlots);
    g_phonebookPage->FillList();
    rowAfterClear = firstRowName();
  });
  Command(ID_FILE_LOADPHONEBOOK, "C:\\book");
  Step([&](HWND) {
    rowAfterLoad = firstRowName();
    numberAfterLoad = (const char*)PhonebookSlot(kSpeedDialCount) + kSlotData;
  });
  Exit();
  EXPECT_EQ(RunApp(), 0);
  ASSERT_TRUE(WinFileExists("C:\\book.PBF"));
  // 8440 bytes is the size of the whole phone book file.
  EXPECT_EQ(ReadWinFile("C:\\book.PBF").size(), 8440u);
  EXPECT_EQ(rowAfterClear, "");
  EXPECT_EQ(rowAfterLoad, "HOME");
  EXPECT_EQ(numberAfterLoad, "5550100");
  EXPECT_EQ(BoxCount(), 0);
}
}  // namespace
