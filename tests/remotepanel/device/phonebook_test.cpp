/*
 * Writes the panel's phone-book table to the simulated machine and reads it back over each
 * transport. Further tests check the write frame byte by byte, and how writes and reads handle
 * partial sends, acknowledgement lengths, late pieces, out-of-range replies and failures. Helpers
 * fill slots of the shared table in memory; WritePhonebook sends the table, and ReadPhonebook
 * fills it from the machine's reply. Before most reads the tests fill the table with 0xEE, so
 * slots the read did not write stand out.
 */
#include <cstring>

#include "panel_device_test.h"

namespace {

// Clears the slot, then copies name and number without their terminators; the type byte stays 0.
void SetNumber(int slot, const char* name, const char* number) {
  unsigned char* s = PhonebookSlot(slot);
  std::memset(s, 0, kSlotSize);
  std::memcpy(s + kSlotName, name, std::strlen(name));
  std::memcpy(s + kSlotData, number, std::strlen(number));
}

// Type 1, with the members as a most-significant-bit-first bitmap: members 0 to 79 take bits 0 to
// 79, and members from 80 start at bit 288 (byte 36). So {0, 1, 79, 80, 119} sets data byte 0 to
// 0xC0, byte 9 to 0x01, byte 36 to 0x80 and byte 40 to 0x01.
void SetGroup(int slot, const char* name, std::initializer_list<int> members) {
  unsigned char* s = PhonebookSlot(slot);
  std::memset(s, 0, kSlotSize);
  s[kSlotType] = 1;
  std::memcpy(s + kSlotName, name, std::strlen(name));
  for (int m : members) {
    int bit = m < 80 ? m : 36 * 8 + (m - 80);
    s[kSlotData + bit / 8] |= uint8_t(0x80 >> (bit % 8));
  }
}

// Type 1 with the speed-dial number in the first data byte; number 0 is followed by 0xFF.
void SetOneTouchLink(int slot, int speedDial) {
  unsigned char* s = PhonebookSlot(slot);
  std::memset(s, 0, kSlotSize);
  s[kSlotType] = 1;
  std::memcpy(s + kSlotName, "Key", 3);
  s[kSlotData] = uint8_t(speedDial);
  s[kSlotData + 1] = speedDial == 0 ? 0xFF : 0;
}

Bytes Table() { return Bytes(g_phonebook, g_phonebook + g_phonebookSlots * kSlotSize); }

void FillSampleBook() {
  SetNumber(0, "Alice", "555-0100");
  // Name and number fill their whole record fields, 20 and 46 bytes.
  SetNumber(1, "ABCDEFGHIJKLMNOPQRST", "0123456789012345678901234567890123456789012345");
  SetGroup(10, "Team", {0, 1, 79, 80, 119});
  SetNumber(85, "One touch six", "42");
  SetOneTouchLink(80, 0);
}

// The table after a write and a read: the sample entries come back, and the
// machine sets the link flag of the speed-dial entry a one-touch key dials.
void ExpectSampleBookBack(const Bytes& written) {
  Bytes read = Table();
  for (int i = 0; i < g_phonebookSlots; ++i) {
    SCOPED_TRACE(i);
    Bytes expect(written.begin() + i * kSlotSize, written.begin() + (i + 1) * kSlotSize);
    // Slot 80 is a one-touch key that dials speed dial 0, so slot 0 comes back flagged.
    if (i == 0) expect[kSlotLink] = 1;
    EXPECT_EQ(Bytes(read.begin() + i * kSlotSize, read.begin() + (i + 1) * kSlotSize), expect);
  }
}

class PhonebookNt : public PanelDeviceTest {};
class Phonebook9x : public PanelDevice9xTest {};

void RoundTrip(PanelDeviceTest& test) {
  FillSampleBook();
  Bytes written = Table();
  ASSERT_EQ(WritePhonebook(), 1);
  std::memset(g_phonebook, 0xEE, g_phonebookSlots * kSlotSize);
  ASSERT_EQ(ReadPhonebook(), 1);
  ExpectSampleBookBack(written);
}

TEST_F(PhonebookNt, WriteThenReadOverUsb) {
  Use(Transport::UsbNt);
  RoundTrip(*this);
  // The header read is exactly 11 bytes; the records are read split after 2624.
  std::vector<std::string> reads = LogLines("usbread");
  // Only the last three reads belong to the read-back. The 11 bytes are the header, and 2624 +
  // 5656 = 8280 = 120 records of 69 bytes.
  ASSERT_GE(reads.size(), 3u);
  EXPECT_EQ(reads[reads.size() - 3], "usbread n=11 ret=11");
  EXPECT_EQ(reads[reads.size() - 2], "usbread n=2624 ret=2624");
  EXPECT_EQ(reads.back(), "usbread n=5656 ret=5656");
}

TEST_F(PhonebookNt, WriteThenReadOverTheEcpPort) {
  Use(Transport::Ecp);
  Option("ecp_strict", "1");
  RoundTrip(*this);
}

TEST_F(Phonebook9x, WriteThenReadOverUsb) {
  Use(Transport::Usb9x);
  RoundTrip(*this);
}

TEST_F(Phonebook9x, WriteThenReadOverLpt1) {
  Use(Transport::Lpt1);
  RoundTrip(*this);
}

TEST_F(PhonebookNt, GoldenWriteFrame) {
  Use(Transport::UsbNt);
  FillSampleBook();
  ResetElapsed();
  ASSERT_EQ(WritePhonebook(), 1);
  // A write takes at least one second.
  EXPECT_GE(Elapsed(), 1000u);
  Bytes f = LastFrame();
  // 10 header bytes plus 120 records of 69 gives 8290; 0x205E = 8286 is the size less four. A
  // record holds its slot number counted from 1, its type, one more byte, a 20-byte name at 3 and
  // 46 data bytes at 23.
  ASSERT_EQ(f.size(), 8290u);
  EXPECT_EQ(Bytes(f.begin(), f.begin() + 10), (Bytes{0x1B, 0xA4, 0x20, 0x5E, 0x50, 0xE0, 0x82, 0xC2, 0x48, 0x78}));
  auto record = [&](int slot) { return Bytes(f.begin() + 10 + 69 * slot, f.begin() + 10 + 69 * (slot + 1)); };

  Bytes empty = {3, 0, 0};
  empty.resize(23, 0x00);
  empty.resize(69, 0xFF);
  EXPECT_EQ(record(2), empty) << "an empty slot: its number, 0, 0, 20 NULs, 46 bytes FF";

  Bytes alice = {1, 0, 0, 'A', 'l', 'i', 'c', 'e'};
  alice.resize(23, 0x00);
  for (char c : std::string("555-0100")) alice.push_back(uint8_t(c));
  alice.resize(69, 0xFF);
  EXPECT_EQ(record(0), alice);

  Bytes full = record(1);
  EXPECT_EQ(Text(full, 3, 20), "ABCDEFGHIJKLMNOPQRST");
  EXPECT_EQ(Text(full, 23, 46), "0123456789012345678901234567890123456789012345");

  Bytes team = record(10);
  EXPECT_EQ(team[1], 1);
  EXPECT_EQ(Bytes(team.begin() + 23, team.end()), Bytes(PhonebookSlot(10) + kSlotData, PhonebookSlot(10) + 69))
      << "group data go out unchanged";
  EXPECT_EQ(team[23], 0xC0);
  EXPECT_EQ(team[23 + 9], 0x01);
  EXPECT_EQ(team[23 + 36], 0x80);

  EXPECT_EQ(record(119)[0], 120);
}

TEST_F(PhonebookNt, PartialSendsAreCompletedAfterHalfASecond) {
  Use(Transport::Lpt1);
  struct Case {
    const char* acceptMax;
    int result;
    unsigned minElapsed;
  } cases[] = {
      {"5000", 1, 500 + 1000},  // 5000, then the rest
      {"3000", 0, 500 + 1000},  // 3000 + 3000: still short
      {"0", 1, 1000},           // no limit
  };
  // accept_max caps how much of the 8290-byte frame one send takes. With 5000, the 3290 left go in
  // one later send; with 3000, the second send stops at 6000 and the write fails.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.acceptMax);
    SimMachine_Reset();  // nothing left over from the last case
    Option("accept_max", c.acceptMax);
    ResetElapsed();
    EXPECT_EQ(WritePhonebook(), c.result);
    EXPECT_GE(Elapsed(), c.minElapsed);
  }
}

TEST_F(PhonebookNt, AckLengthDecidesTheWrite) {
  Use(Transport::UsbNt);
  // Only an acknowledgement of length 6 passes.
  for (auto [value, result] : {std::pair{"ack:6", 1}, std::pair{"ack:7", 0}, std::pair{"ack:0", 0}}) {
    SCOPED_TRACE(value);
    Option("length", value);
    EXPECT_EQ(WritePhonebook(), result);
  }
  Option("length", nullptr);
  Option("truncate", "ack:4");
  EXPECT_EQ(WritePhonebook(), 1) << "four bytes count as an acknowledgement of length 0";
}

// The machine holds the sample book; each case delays the records after the
// first 5000 differently.
TEST_F(PhonebookNt, LateRecordsAreFetchedByTheRetries) {
  Use(Transport::UsbNt);
  FillSampleBook();
  ASSERT_EQ(WritePhonebook(), 1);
  ASSERT_EQ(ReadPhonebook(), 1);
  // The read after a write gives the reference, including the link flag the machine sets.
  Bytes reference = Table();
  struct Case {
    const char* pieces;
    unsigned minElapsed, maxElapsed;
    bool complete;
  } cases[] = {
      {"phonebook:5011:2400", 2500, 2600, true},   // the first retry, 500 ms after the read, finds the rest
      {"phonebook:5011:2800", 3000, 3100, true},   // the first retry finds nothing, the second one the rest
      {"phonebook:5011:9000", 3000, 3100, false},  // never in time: the 72 whole records that arrived count
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pieces);
    // "phonebook:5011" delays what comes after the 11-byte header and the first 5000 record bytes.
    Option("pieces", c.pieces);
    std::memset(g_phonebook, 0xEE, g_phonebookSlots * kSlotSize);
    ResetElapsed();
    ASSERT_EQ(ReadPhonebook(), 1);
    EXPECT_GE(Elapsed(), c.minElapsed);
    EXPECT_LT(Elapsed(), c.maxElapsed);
    Bytes read = Table();
    // 5000 / 69 = 72 whole records (4968 bytes); the 73rd arrived only in part and stays 0xEE.
    int whole = c.complete ? 120 : 5000 / 69;
    for (int i = 0; i < 120; ++i) {
      Bytes slot(read.begin() + i * kSlotSize, read.begin() + (i + 1) * kSlotSize);
      Bytes want(reference.begin() + i * kSlotSize, reference.begin() + (i + 1) * kSlotSize);
      if (i < whole)
        EXPECT_EQ(slot, want) << i;
      else
        EXPECT_EQ(slot, Bytes(kSlotSize, 0xEE)) << i << ": a record that did not fully arrive changes nothing";
    }
  }
}

TEST_F(PhonebookNt, RepliesThatDoNotFitTheTableTouchNothingOutsideIt) {
  Use(Transport::UsbNt);
  FillSampleBook();
  ASSERT_EQ(WritePhonebook(), 1);
  struct Case {
    const char* patch;
    int result;
    int untouchedSlot;  // -1: every slot as written
  } cases[] = {
      {"phonebook:10:FF", 1, -1},  // count 255: only the 120 records there are
      {"phonebook:11:00", 1, 0},   // first record names slot 0
      {"phonebook:11:79", 1, 0},   // slot 121
      {"phonebook:11:FF", 1, 0},   // slot 255
      {"phonebook:10:00", 1, -2},  // no records: nothing changes
  };
  // Offset 10 is the header's record count, and offset 11 is the first record's slot number.
  // Numbers run from 1 to 120, so 00, 0x79 and 0xFF name no slot, and that record, meant for slot
  // 0, is skipped.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.patch);
    Option("patch", c.patch);
    std::memset(g_phonebook, 0xEE, g_phonebookSlots * kSlotSize);
    EXPECT_EQ(ReadPhonebook(), c.result);
    Bytes read = Table();
    for (int i = 0; i < 120; ++i) {
      bool untouched = c.untouchedSlot == -2 || i == c.untouchedSlot;
      // Byte 2 of each slot tells written from untouched. -2 expects every slot untouched; -1
      // matches no index, so every slot must be written.
      EXPECT_EQ(read[i * kSlotSize + 2] == 0xEE, untouched) << i;
    }
  }
}

TEST_F(PhonebookNt, FailedReadsLeaveTheTableAsItWas) {
  Use(Transport::Ecp);
  FillSampleBook();
  Bytes before = Table();
  // Truncation at 10 cuts the header short, and at 22 leaves 11 record bytes, under one record.
  // Each fault is set alone, and the table is not poisoned first, so a failed read must leave it
  // exactly as filled.
  for (auto [key, value] : {std::pair{"truncate", "phonebook:10"}, std::pair{"truncate", "phonebook:22"},
                            std::pair{"mute", "1"}, std::pair{"pieces", "phonebook:5:1500"}}) {
    SCOPED_TRACE(std::string(key) + "=" + value);
    SimMachine_ClearOptions();
    Option(key, value);
    EXPECT_EQ(ReadPhonebook(), 0);
    EXPECT_EQ(Table(), before);
  }
}

}  // namespace
