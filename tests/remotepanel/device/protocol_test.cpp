/*
 * Drives the device protocol calls against the simulated machine. It checks the exact frames they
 * send, what they copy into g_machineData, and how they behave when the reply is cut, silent, late
 * or malformed. Fault options set through Option are cleared for each case with
 * SimMachine_ClearOptions. LastFrame shows the last frame the machine received. The golden and
 * failure tests run over USB under NT, while ExchangeEverything repeats one round trip of query,
 * settings and machine reads and writes over USB and ECP under NT and over USB and LPT1 under the
 * 9x fixture.
 */
#include <cstring>

#include "panel_device_test.h"

namespace {

// The 17 settings bytes the simulated machine starts with; a complete settings read must copy
// exactly these into g_machineData.
const Bytes kFactorySettings = {0x01, 0x01, 0x00, 0x01, 0x00, 0x00, 0x03, 0x01, 0x00,
                                0x00, 0x0F, 0x03, 0x02, 0x02, 0x01, 0x00, 0x00};

class Protocol : public PanelDeviceTest {
 protected:
  void SetUp() override {
    PanelDeviceTest::SetUp();
    Use(Transport::UsbNt);
  }
  // Copies the 17 settings bytes out of the shared g_machineData so that whole blocks can be
  // compared at once.
  Bytes Settings() const { return Bytes(g_machineData.settings, g_machineData.settings + 17); }
};

TEST_F(Protocol, GoldenRequestFramesOfTheReadsAndTheQuery) {
  struct Case {
    const char* name;
    int (*operation)();
    Bytes frame;
  } cases[] = {
      {"query", QueryDevice, {0x1B, 0xA4, 0x00, 0x04, 0x50, 0xE0, 0x82, 0xCD}},
      {"read settings", ReadSettingsBlock, {0x1B, 0xA4, 0x00, 0x05, 0x50, 0xE0, 0x82, 0xC1, 0x41}},
      {"read machine", ReadMachineBlock, {0x1B, 0xA4, 0x00, 0x05, 0x50, 0xE0, 0x82, 0xC1, 0x40}},
      {"read phone book", ReadPhonebook, {0x1B, 0xA4, 0x00, 0x06, 0x50, 0xE0, 0x82, 0xC1, 0x48, 0xFF}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each operation must return 1, and its request must be the last frame the machine received.
    EXPECT_EQ(c.operation(), 1);
    EXPECT_EQ(LastFrame(), c.frame);
  }
}

TEST_F(Protocol, GoldenSettingsWriteFrame) {
  // These values differ from the factory settings, so a write that sent stale bytes would not
  // match.
  const Bytes values = {2, 1, 7, 2, 1, 9, 5, 1, 1, 1, 30, 15, 13, 7, 1, 1, 1};
  std::memcpy(g_machineData.settings, values.data(), 17);
  EXPECT_EQ(WriteSettingsBlock(), 1);
  Bytes expect = {0x1B, 0xA4, 0x00, 0x16, 0x50, 0xE0, 0x82, 0xC2, 0x41};
  // The expected frame is the 9-byte head followed by the 17 values in their stored order, 26
  // bytes in all.
  expect.insert(expect.end(), values.begin(), values.end());
  EXPECT_EQ(LastFrame(), expect);
  Bytes stored(17);
  // Reading the block back from the simulator shows that the machine stored the values, not just
  // that they went out.
  SimMachine_GetSettings(stored.data());
  EXPECT_EQ(stored, values);
}

TEST_F(Protocol, GoldenMachineWriteFrame) {
  MachineData& d = g_machineData;
  std::strcpy(d.terminalIdNumber, "+1 555 0100");
  std::strcpy(d.terminalIdName, "Front office");
  d.receiveMode = 2;
  std::strcpy(d.prefixDial, "9");
  const unsigned char values[] = {7, 1, 0, 2, 4, 1, 0, 2, 1, 1};  // ringer volume .. notify toner low
  // The pointers follow the order of values, so the loop sets each one-byte field and the frame
  // must carry them as one 10-byte run at offset 55.
  unsigned char* fields[] = {&d.ringerVolume, &d.alarmSound, &d.keySound,  &d.speaker,      &d.language,
                             &d.tonerSave,    &d.usbMode,    &d.faxDuplex, &d.imageQuality, &d.notifyTonerLow};
  for (size_t i = 0; i < sizeof values; ++i) *fields[i] = values[i];
  std::strcpy(d.customerName, "ABCDEFGHIJKLMNOPQRST");  // fills its field: no terminator goes out
  std::strcpy(d.customerNumber, "123");
  std::strcpy(d.serviceNumber, "1-800-555-0199");
  std::strcpy(d.serialNumber, "SN42");
  // modelName is filled only to show that it stays out of the frame: no offset below receives it.
  std::strcpy(d.modelName, "not sent");
  EXPECT_EQ(WriteMachineBlock(), 1);

  // Starting from 171 blanks means any byte that no field covers, and the tail of any shorter
  // string, must go out as a blank; "9" fills offset 50 and offsets 51 to 54 stay blank.
  Bytes expect(171, ' ');
  const unsigned char head[] = {0x1B, 0xA4, 0x00, 0xA7, 0x50, 0xE0, 0x82, 0xC2, 0x40};
  std::memcpy(expect.data(), head, 9);
  auto put = [&](int offset, const char* text) { std::memcpy(&expect[offset], text, std::strlen(text)); };
  put(9, "+1 555 0100");
  put(29, "Front office");
  expect[49] = 2;
  put(50, "9");
  std::memcpy(&expect[55], values, sizeof values);
  put(65, "ABCDEFGHIJKLMNOPQRST");
  put(85, "123");
  put(105, "1-800-555-0199");
  put(151, "SN42");
  EXPECT_EQ(LastFrame(), expect);
  // Text reads 20 bytes from offset 85, so customerNumber must be padded to its full width with
  // blanks, with no terminator inside the field.
  EXPECT_EQ(Text(LastFrame(), 85, 20), "123" + std::string(17, ' '));
}

TEST_F(Protocol, QuerySetsTheFeatureLevelOnlyFromAValidReply) {
  struct Case {
    const char* key;
    const char* value;
    int result;
    int level;
  } cases[] = {
      {nullptr, nullptr, 1, 2},      {"feature_level", "1", 1, 0},  {"class", "query:0xA5", 0, 7}, {"mute", "1", 0, 7},
      {"truncate", "query:4", 0, 7}, {"truncate", "query:5", 1, 0},  // byte 42 did not arrive: basic level
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key ? c.key : "plain");
    SimMachine_ClearOptions();
    if (c.key) Option(c.key, c.value);
    // None of the cases expects 7 from a reply, so a 7 afterwards shows that the query left
    // featureLevel alone.
    g_machineData.featureLevel = 7;
    ResetElapsed();
    // A plain reply gives level 2 and a feature_level of 1 gives 0. A wrong class byte, silence or
    // a reply cut to 4 bytes fail and keep 7, while a reply cut to 5 bytes still succeeds with
    // level 0.
    EXPECT_EQ(QueryDevice(), c.result);
    EXPECT_EQ(g_machineData.featureLevel, c.level);
    // The wait is the same whether the query succeeds or fails, so a failed query does not return
    // early.
    EXPECT_GE(Elapsed(), 1000u) << "the query waits a second for its reply";
    EXPECT_LT(Elapsed(), 1100u);
  }
}

TEST_F(Protocol, ReadSettingsTakesOnlyACompleteReply) {
  struct Case {
    const char* key;
    const char* value;
    int result;
    bool changed;
  } cases[] = {
      {nullptr, nullptr, 1, true},
      {"truncate", "settings:4", 1, false},   // exactly the header: success,
                                              // nothing to copy
      {"truncate", "settings:15", 0, false},  // cut short: the values that arrived are not taken
      {"length", "settings:0", 0, false},
      {"length", "settings:0x30", 0, false},
      {"mute", "1", 0, false},
      {"reply_delay_ms", "1500", 0, false},
  };
  // No factory value is 0x55, so any partial copy into the block shows up in the comparison.
  const Bytes before(17, 0x55);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key ? c.key : "plain") + "=" + (c.value ? c.value : ""));
    SimMachine_ClearOptions();
    if (c.key) Option(c.key, c.value);
    std::memcpy(g_machineData.settings, before.data(), 17);
    // A reply of only the header succeeds with nothing to copy. A cut body, a length of 0 or 0x30,
    // silence or a reply 1500 ms late each return 0 and leave the settings untouched.
    EXPECT_EQ(ReadSettingsBlock(), c.result);
    EXPECT_EQ(Settings(), c.changed ? kFactorySettings : before);
  }
}

TEST_F(Protocol, ReadMachineBlockFillsEveryField) {
  Bytes block(259);
  SimMachine_GetMachineBlock(block.data());
  const unsigned char counters[] = {0x00, 0x00, 0x01, 0x02, 0x80, 0x00, 0x00, 0x01, 0, 0, 0, 3,
                                    0,    0,    0,    4,    0,    0,    0,    5,    0, 0, 0, 6};
  // The counters sit big-endian at offset 113: 00 00 01 02 must read as 0x102 and 80 00 00 01 as
  // 0x80000001, keeping the top bit.
  std::memcpy(&block[113], counters, sizeof counters);
  std::memcpy(&block[32], "+1 555 0100         ", 20);
  block[151] = 2;  // image quality
  SimMachine_SetMachineBlock(block.data());

  ASSERT_EQ(ReadMachineBlock(), 1);
  const MachineData& d = g_machineData;
  // Strings keep the machine's trailing blanks: the read copies whole fields without trimming
  // them.
  EXPECT_STREQ(d.modelName, "SOLVI 610 FAX                   ");
  EXPECT_STREQ(d.terminalIdNumber, "+1 555 0100         ");
  EXPECT_STREQ(d.firmwareVersion, "1.00A");
  EXPECT_STREQ(d.engineVersion, "E1.00");
  EXPECT_STREQ(d.emulation1Version, "PCL6 1.00      ");
  EXPECT_STREQ(d.emulation2Version, "PCL5E 1.00     ");
  EXPECT_EQ(d.freeMemoryPercent, 100);
  EXPECT_EQ(d.platenScanCount, 0x102u);
  EXPECT_EQ(d.adfScanCount, 0x80000001u);
  EXPECT_EQ(d.printCount, 3u);
  EXPECT_EQ(d.drumCount, 4u);
  EXPECT_EQ(d.adfJamCount, 5u);
  EXPECT_EQ(d.printJamCount, 6u);
  EXPECT_EQ(d.receiveMode, 1);
  EXPECT_EQ(d.ringerVolume, 5);
  EXPECT_EQ(d.usbMode, 1);
  EXPECT_EQ(d.imageQuality, 2);
  EXPECT_EQ(d.notifyTonerLow, 1);
  // The simulator's service number is 46 blanks, so it must come back at full width.
  EXPECT_STREQ(d.serviceNumber, std::string(46, ' ').c_str());
  EXPECT_STREQ(d.serialNumber, "SN0000000001        ");
}

TEST_F(Protocol, ShortMachineReplyIsTakenWhenItsLengthIsNonZero) {
  Option("truncate", "machine:200");
  // A reply cut to 200 bytes is still taken because its length is non-zero; fields lying inside
  // the bytes that arrived are filled.
  ASSERT_EQ(ReadMachineBlock(), 1);
  EXPECT_STREQ(g_machineData.modelName, "SOLVI 610 FAX                   ");
  EXPECT_EQ(g_machineData.ringerVolume, 5);
  EXPECT_STREQ(g_machineData.customerNumber, std::string(17, ' ').c_str()) << "bytes 183 to 199 arrived";
  // Fields past the cut read as empty strings.
  EXPECT_STREQ(g_machineData.serviceNumber, "") << "byte 200 on did not arrive";
  EXPECT_STREQ(g_machineData.serialNumber, "");
}

TEST_F(Protocol, FailedMachineReadLeavesTheDataAsItWas) {
  for (auto [key, value] :
       {std::pair{"truncate", "machine:4"}, std::pair{"length", "machine:0"}, std::pair{"mute", "1"}}) {
    SCOPED_TRACE(key);
    SimMachine_ClearOptions();
    // The three faults are a reply of only the header, a zero length and silence; each makes
    // ReadMachineBlock return 0.
    Option(key, value);
    InitDeviceData();
    // These marker values would be overwritten by any copy from the reply, so a partial copy would
    // show.
    std::strcpy(g_machineData.modelName, "kept");
    g_machineData.printCount = 77;
    MachineData before = g_machineData;
    EXPECT_EQ(ReadMachineBlock(), 0);
    // memcmp covers the whole struct, padding included, so a single stray byte written by the
    // failed read fails the test.
    EXPECT_EQ(std::memcmp(&before, &g_machineData, sizeof before), 0);
  }
}

TEST_F(Protocol, WritesNeedTheWholeFrameOutAndTheAcknowledgementIn) {
  struct Case {
    const char* key;
    const char* value;
    int result;
  } cases[] = {
      {nullptr, nullptr, 1}, {"drop_ack", "1", 0}, {"truncate", "ack:6", 0}, {"mute", "1", 0}, {"accept_max", "20", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key ? c.key : "plain");
    SimMachine_ClearOptions();
    if (c.key) Option(c.key, c.value);
    ResetElapsed();
    EXPECT_EQ(WriteSettingsBlock(), c.result);
    // Each write waits its fixed time whatever the outcome: 500 ms for the settings block and 1000
    // ms for the machine block.
    EXPECT_GE(Elapsed(), 500u);
    EXPECT_LT(Elapsed(), 600u);
    ResetElapsed();
    EXPECT_EQ(WriteMachineBlock(), c.result);
    EXPECT_GE(Elapsed(), 1000u);
    EXPECT_LT(Elapsed(), 1100u);
  }
}

TEST_F(Protocol, TrimRightRemovesOnlyTrailingBlanks) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"", ""}, {"   ", ""}, {"a b  ", "a b"}, {" lead", " lead"}, {"tab\t", "tab\t"}, {"x \n ", "x \n"}};
  for (const Case& c : cases) {
    char text[16];
    std::strcpy(text, c.in);
    // TrimRight works in place and returns its argument. Only spaces are removed, so a tab or
    // newline ends the trim: "x \n " becomes "x \n".
    EXPECT_EQ(TrimRight(text), text);
    EXPECT_STREQ(text, c.out);
  }
}

TEST_F(Protocol, InitDeviceDataClearsEverything) {
  // Filling with 0xAB first proves that each value checked below is set by InitDeviceData, not
  // left at zero by chance.
  std::memset(&g_machineData, 0xAB, sizeof g_machineData);
  InitDeviceData();
  EXPECT_STREQ(g_machineData.modelName, "");
  EXPECT_EQ(g_machineData.printJamCount, 0u);
  EXPECT_EQ(Settings(), Bytes(17, 0));
  // Besides clearing, InitDeviceData sets the counts 40 and 80 and featureLevel 2, the same level
  // a plain query reports.
  EXPECT_EQ(g_machineData.oneTouchCount, 40);
  EXPECT_EQ(g_machineData.speedDialCount, 80);
  EXPECT_EQ(g_machineData.featureLevel, 2);
}

}  // namespace

namespace {

// Query, settings and machine block, written and read back through one port.
void ExchangeEverything() {
  ASSERT_EQ(QueryDevice(), 1);
  const Bytes values = {0, 2, 3, 0, 1, 4, 2, 0, 1, 0, 12, 5, 6, 3, 0, 1, 1};
  std::memcpy(g_machineData.settings, values.data(), 17);
  ASSERT_EQ(WriteSettingsBlock(), 1);
  // Zeroing between the write and the read means only the machine's stored copy can bring the
  // values back.
  std::memset(g_machineData.settings, 0, 17);
  ASSERT_EQ(ReadSettingsBlock(), 1);
  EXPECT_EQ(Bytes(g_machineData.settings, g_machineData.settings + 17), values);
  ASSERT_EQ(ReadMachineBlock(), 1);
  std::strcpy(g_machineData.customerName, "Tester");
  g_machineData.language = 5;
  ASSERT_EQ(WriteMachineBlock(), 1);
  // The name is changed after the write, so the second read must restore "Tester"; TrimRight is
  // needed because the read returns the name blank-padded.
  std::strcpy(g_machineData.customerName, "changed");
  ASSERT_EQ(ReadMachineBlock(), 1);
  EXPECT_STREQ(TrimRight(g_machineData.customerName), "Tester");
  EXPECT_EQ(g_machineData.language, 5);
}

class ProtocolNt : public PanelDeviceTest {};
// The 9x fixture comes from PanelDevice9xTest, so the same round trip also runs under it.
class Protocol9x : public PanelDevice9xTest {};

TEST_F(ProtocolNt, EveryExchangeOverUsb) {
  Use(Transport::UsbNt);
  ExchangeEverything();
}

TEST_F(ProtocolNt, EveryExchangeOverTheEcpPort) {
  Use(Transport::Ecp);
  // With ecp_strict the port hands reply data only to a read preceded by its control codes, so the
  // round trip also checks that order.
  Option("ecp_strict", "1");
  ExchangeEverything();
}

TEST_F(Protocol9x, EveryExchangeOverUsb) {
  Use(Transport::Usb9x);
  ExchangeEverything();
}

TEST_F(Protocol9x, EveryExchangeOverLpt1) {
  Use(Transport::Lpt1);
  ExchangeEverything();
}

}  // namespace
