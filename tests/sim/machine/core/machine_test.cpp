/*
 * Checks the machine model's request handling through Harness. It covers golden replies to the
 * read requests, frames gathered from a byte stream and replies read in pieces, and how settings,
 * machine-block and phone-book writes are stored. It also covers how Options faults shape or
 * withhold replies. Frames built here carry their length in bytes 2-3, counted from byte 4, and a
 * write is answered with a 10-byte acknowledgement that echoes the opcode.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "machine_harness.h"

namespace simmachine::testing {
namespace {

Bytes SettingsWrite(const Bytes& values) {
  // Carries 17 values: the length 0x16 = 22 is the 5 header bytes after it plus 17.
  return Concat({0x1B, 0xA4, 0x00, 0x16, 0x50, 0xE0, 0x82, 0xC2, 0x41}, values);
}

Bytes PhonebookWrite(const std::vector<Record>& records) {
  // Records are 69 bytes each after a 10-byte head that ends with the record count. Three records
  // give 217 bytes and a length of 213 (0x00, 0xD5).
  uint32_t size = uint32_t(10 + 69 * records.size());
  Bytes f = {0x1B, 0xA4, uint8_t((size - 4) >> 8), uint8_t(size - 4), 0x50, 0xE0, 0x82,
             0xC2, 0x48, uint8_t(records.size())};
  for (const Record& r : records) f.insert(f.end(), r.begin(), r.end());
  return f;
}

// Slot number in byte 0, bytes 1-2 zero, a zero-padded 20-byte name from byte 3, and the number
// from byte 23 without a terminator; the rest stays 0xFF. The name must fit in 20 bytes.
Record NumberRecord(int slotNumber, const char* name, const char* number) {
  Record r;
  r.fill(0xFF);
  r[0] = uint8_t(slotNumber);
  r[1] = 0;
  r[2] = 0;
  std::memset(&r[3], 0, 20);
  std::memcpy(&r[3], name, std::strlen(name));
  std::memcpy(&r[23], number, std::strlen(number));
  return r;
}

TEST(SimMachineReplies, GoldenRepliesToTheReadRequests) {
  Harness h;
  Bytes query = h.exchange(kQuery);
  Bytes expectQuery(43, 0);
  const uint8_t head[] = {0x1B, 0xA4, 0x00, 0x27, 0x50, 0xE0, 0x82, 0xCD, 0x00, 0x00};
  std::copy(std::begin(head), std::end(head), expectQuery.begin());
  // The query reply is 43 bytes: a 10-byte head, zeros, and 2 in the last byte.
  expectQuery[42] = 2;
  EXPECT_EQ(query, expectQuery);

  Bytes settings = h.exchange(kReadSettings);
  Bytes expectSettings = {0x1B, 0xA4, 0x00, 0x17, 0x50, 0xE0, 0x82, 0xC1, 0x41, 0x00, 0x01, 0x01, 0x00, 0x01,
                          0x00, 0x00, 0x03, 0x01, 0x00, 0x00, 0x0F, 0x03, 0x02, 0x02, 0x01, 0x00, 0x00};
  EXPECT_EQ(settings, expectSettings);

  Bytes machine = h.exchange(kReadMachine);
  // The length 0x0109 = 265 plus the 4 leading bytes gives 269.
  ASSERT_EQ(machine.size(), 269u);
  EXPECT_EQ(Bytes(machine.begin(), machine.begin() + 10),
            (Bytes{0x1B, 0xA4, 0x01, 0x09, 0x50, 0xE0, 0x82, 0xC1, 0x40, 0x00}));
  EXPECT_EQ(std::string(machine.begin() + 10, machine.begin() + 42), "SOLVI 610 FAX                   ");
  EXPECT_EQ(std::string(machine.begin() + 82, machine.begin() + 87), "1.00A");
  EXPECT_EQ(machine[122], 100);
  EXPECT_EQ(std::string(machine.begin() + 249, machine.end()), "SN0000000001        ");

  Bytes book = h.exchange(kReadPhonebook);
  // 120 slots of 69 bytes follow an 11-byte head whose last byte, 0x78, is the slot count. The
  // length 0x205F = 8287 is 8291 - 4.
  ASSERT_EQ(book.size(), 11u + 69 * 120);
  EXPECT_EQ(Bytes(book.begin(), book.begin() + 11),
            (Bytes{0x1B, 0xA4, 0x20, 0x5F, 0x50, 0xE0, 0x82, 0xC1, 0x48, 0x00, 0x78}));
  EXPECT_EQ(book[11], 1);
  EXPECT_EQ(book[11 + 69 * 119], 120);
}

TEST(SimMachineReplies, FramesAreTakenAsAStreamAndRepliesReadInPieces) {
  Harness h;
  // Bytes written one at a time still make one frame. The 27-byte reply can be read as 4 bytes and
  // then the other 23.
  for (uint8_t b : kReadSettings) h.write({b});
  Bytes first = h.read(4);
  Bytes rest = h.read(100);
  EXPECT_EQ(first, (Bytes{0x1B, 0xA4, 0x00, 0x17}));
  EXPECT_EQ(rest.size(), 23u);
  EXPECT_TRUE(h.read(10).empty());

  // Two requests in one write give both replies in order.
  h.write(Concat(kQuery, kQuery));
  EXPECT_EQ(h.read(1000).size(), 43u);
}

TEST(SimMachineReplies, JunkBeforeAFrameIsSkippedAndUnreadRepliesAreFlushed) {
  Harness h;
  // These two bytes do not start a frame and are logged as junk. The settings reply is never read,
  // so it is flushed when the query arrives, leaving only the query's 43 bytes.
  h.write({0x00, 0x42});
  h.write(kReadSettings);
  h.write(kQuery);  // the settings reply was never read
  Bytes reply = h.read();
  EXPECT_EQ(reply.size(), 43u);
  EXPECT_TRUE(h.logged("junk"));
  EXPECT_TRUE(h.logged("flush n=27"));
}

TEST(SimMachineReplies, AnAbandonedPartialRequestIsDroppedAfterTheFrameTimeout) {
  Harness h;
  h.write(Bytes(kReadSettings.begin(), kReadSettings.begin() + 5));
  // A gap of 2999 ms keeps the partial frame. The gap of 3000 ms below drops its 5 bytes as stale
  // before the next frame.
  h.now += 2999;
  h.write(Bytes(kReadSettings.begin() + 5, kReadSettings.end()));
  EXPECT_EQ(h.read().size(), 27u) << "a slow request still completes";
  h.write(Bytes(kReadSettings.begin(), kReadSettings.begin() + 5));
  h.now += 3000;
  h.write(kQuery);
  EXPECT_EQ(h.read().size(), 43u);
  EXPECT_TRUE(h.logged("stale n=5"));
}

TEST(SimMachineWrites, SettingsWriteIsAcknowledgedAndKept) {
  Harness h;
  Bytes values(17, 0);
  values[11] = 0;  // redial interval below its range
  values[13] = 4;
  Bytes ack = h.exchange(SettingsWrite(values));
  // Length 6, opcode echoed, status 0. Out-of-range values are stored as given and only logged.
  EXPECT_EQ(ack, (Bytes{0x1B, 0xA4, 0x00, 0x06, 0x50, 0xE0, 0x82, 0xC2, 0x41, 0x00}));
  EXPECT_EQ(Bytes(h.state.settings.begin(), h.state.settings.end()), values);
  EXPECT_TRUE(h.logged("out_of_range settings=11"));
}

TEST(SimMachineWrites, MachineWriteChangesOnlyTheWritableFields) {
  Harness h;
  // Frame offsets 49, 55 and 65 show up at 147, 153 and 163 in the read reply, 98 bytes later.
  Bytes frame(171, ' ');
  const uint8_t head[] = {0x1B, 0xA4, 0x00, 0xA7, 0x50, 0xE0, 0x82, 0xC2, 0x40};
  std::copy(std::begin(head), std::end(head), frame.begin());
  std::memcpy(&frame[65], "ACME", 4);
  frame[49] = 3;  // receive mode
  frame[55] = 9;  // ringer volume
  Bytes ack = h.exchange(frame);
  EXPECT_EQ(ack.size(), 10u);
  EXPECT_EQ(ack[8], 0x40);
  Bytes machine = h.exchange(kReadMachine);
  EXPECT_EQ(std::string(machine.begin() + 163, machine.begin() + 183), "ACME                ");
  EXPECT_EQ(machine[147], 3);
  EXPECT_EQ(machine[153], 9);
  // The model name stays, while the serial field takes the frame's blanks.
  EXPECT_EQ(std::string(machine.begin() + 10, machine.begin() + 23), "SOLVI 610 FAX");
  EXPECT_EQ(std::string(machine.begin() + 249, machine.begin() + 261), "            ");  // serial overwritten by blanks
  EXPECT_TRUE(h.logged("customerName"));
}

TEST(SimMachineWrites, PhonebookWriteReplacesEverySlotAndNormalisesTexts) {
  Harness h;
  Record group;
  group.fill(0);
  group[0] = 81;  // one-touch 1
  group[1] = 1;
  group[3] = 'G';
  group[23] = 5;  // dials speed-dial slot 5
  std::vector<Record> records = {NumberRecord(1, "Alice", "555-0100"), NumberRecord(6, "Bob", "123"), group};
  // Slot 0 is refused and logged; the other records are stored.
  Record bad = NumberRecord(0, "Nobody", "0");
  records.push_back(bad);
  Bytes ack = h.exchange(PhonebookWrite(records));
  EXPECT_EQ(ack, (Bytes{0x1B, 0xA4, 0x00, 0x06, 0x50, 0xE0, 0x82, 0xC2, 0x48, 0x00}));
  EXPECT_TRUE(h.logged("pb bad_slot=0"));

  Bytes book = h.exchange(kReadPhonebook);
  // The 69-byte record at index slot, after the 11-byte head. Slot numbers are index + 1.
  auto record = [&](int slot) { return Bytes(book.begin() + 11 + 69 * slot, book.begin() + 11 + 69 * (slot + 1)); };
  Bytes alice = record(0);
  EXPECT_EQ(std::string(alice.begin() + 3, alice.begin() + 23), "Alice               ");
  EXPECT_EQ(std::string(alice.begin() + 23, alice.begin() + 31), "555-0100");
  // The number field is blank-padded, so byte 31 after "555-0100" is a space.
  EXPECT_EQ(alice[31], ' ');
  EXPECT_EQ(record(5)[2], 1) << "the one-touch group links speed-dial slot 5";
  EXPECT_EQ(record(0)[2], 0);
  // One-touch 1 is slot number 81, at index 80.
  Bytes key = record(80);
  EXPECT_EQ(key[1], 1);
  EXPECT_EQ(key[23], 5);
  EXPECT_EQ(key[24], 0) << "group data stay raw";

  // A second write with only one record empties the other slots.
  h.exchange(PhonebookWrite({NumberRecord(2, "Carol", "9")}));
  book = h.exchange(kReadPhonebook);
  Bytes emptied = record(0);
  EXPECT_EQ(std::string(emptied.begin() + 3, emptied.begin() + 23), std::string(20, ' '));
  EXPECT_EQ(record(1)[3], 'C');
}

TEST(SimMachineWrites, OneTouchLinkToTheFirstEntryNeedsTheMarker) {
  Harness h;
  Record key;
  key.fill(0);
  // One-touch 2 links to the first entry through byte 23 = 0. Byte 2 of slot 1 is set only when
  // byte 24 carries 0xFF.
  key[0] = 82;
  key[1] = 1;
  key[23] = 0;
  h.exchange(PhonebookWrite({key}));
  Bytes book = h.exchange(kReadPhonebook);
  EXPECT_EQ(book[11 + 2], 0);
  key[24] = 0xFF;
  h.exchange(PhonebookWrite({key}));
  book = h.exchange(kReadPhonebook);
  EXPECT_EQ(book[11 + 2], 1);
}

// Each case sets one fault, then checks the reply size and one byte. An offset of -1 skips the
// byte check.
struct ReplyFaultCase {
  const char* name;
  std::function<void(Options&)> set;
  Bytes request;
  size_t expectSize;
  int checkOffset;
  int expectByte;
};

TEST(SimMachineFaults, ReplyFaultsShapeTheReply) {
  const ReplyFaultCase cases[] = {
      {"wrong class", [](Options& o) { o.replyClass["query"] = 0xA5; }, kQuery, 43, 1, 0xA5},
      {"basic level", [](Options& o) { o.featureLevel = 1; }, kQuery, 43, 42, 1},
      {"wrong length", [](Options& o) { o.replyLength["settings"] = 0; }, kReadSettings, 27, 3, 0},
      {"truncated", [](Options& o) { o.truncate["machine"] = 200; }, kReadMachine, 200, 0, 0x1B},
      {"mute", [](Options& o) { o.mute = true; }, kQuery, 0, -1, 0},
      {"patched count",
       [](Options& o) {
         // Replaces reply byte 10, the slot count, with 0xFF. The size stays 8291.
         o.patches.push_back({"phonebook", 10, {0xFF}});
       },
       kReadPhonebook, 8291, 10, 0xFF},
      {"patch past the end",
       [](Options& o) {
         // A patch running past the end writes only what fits, so the size stays 43.
         o.patches.push_back({"query", 42, {7, 7, 7}});
       },
       kQuery, 43, 42, 7},
  };
  for (const ReplyFaultCase& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h;
    c.set(h.options);
    Bytes reply = h.exchange(c.request);
    EXPECT_EQ(reply.size(), c.expectSize);
    if (c.checkOffset >= 0 && reply.size() > size_t(c.checkOffset)) {
      EXPECT_EQ(reply[c.checkOffset], c.expectByte);
    }
    EXPECT_TRUE(h.logged("fault name="));
  }
}

TEST(SimMachineFaults, DelayedAndPiecewiseRepliesFollowTheClock) {
  Harness h;
  h.options.replyDelayMs = 1200;
  h.write(kQuery);
  h.now += 1199;
  EXPECT_TRUE(h.read().empty());
  h.now += 1;
  EXPECT_EQ(h.read().size(), 43u);

  Harness p;
  // 5011 bytes are ready at once and the other 3280 after 400 ms: 11 + 5000 + 3280 = 8291.
  p.options.pieces["phonebook"] = Pieces{11 + 5000, 400};
  p.write(kReadPhonebook);
  EXPECT_EQ(p.read(11).size(), 11u);
  EXPECT_EQ(p.read(8280).size(), 5000u);
  p.now += 399;
  EXPECT_TRUE(p.read(3280).empty());
  p.now += 1;
  EXPECT_EQ(p.read(3280).size(), 3280u);
}

TEST(SimMachineFaults, DroppedAckAndLimitedWrites) {
  Harness h;
  // The acknowledgement is dropped, but the write still changes the settings.
  h.options.dropAck = true;
  EXPECT_TRUE(h.exchange(SettingsWrite(Bytes(17, 1))).empty());
  EXPECT_EQ(h.state.settings[0], 1) << "the write itself is taken";

  Harness a;
  // Each write takes at most 5 bytes. The frame completes only when the other 4 bytes are written.
  a.options.acceptMax = 5;
  EXPECT_EQ(a.write(kReadSettings), 5u);
  EXPECT_TRUE(a.read().empty());
  EXPECT_EQ(a.write(Bytes(kReadSettings.begin() + 5, kReadSettings.end())), 4u);
  EXPECT_EQ(a.read().size(), 27u);
}

TEST(SimMachineFaults, MalformedFramesGetNoReply) {
  Harness h;
  // A settings write of the wrong size, an unknown opcode, a frame of length 0.
  EXPECT_TRUE(h.exchange({0x1B, 0xA4, 0x00, 0x06, 0x50, 0xE0, 0x82, 0xC2, 0x41, 0x07}).empty());
  EXPECT_TRUE(h.exchange({0x1B, 0xA4, 0x00, 0x04, 0x50, 0xE0, 0x82, 0x99}).empty());
  EXPECT_TRUE(h.exchange({0x1B, 0xA4, 0x00, 0x00}).empty());
  // None of the malformed frames changed the settings.
  EXPECT_EQ(h.state.settings, FactoryState().settings);
  // A phone-book frame whose count promises more records than it carries.
  Bytes f = PhonebookWrite({NumberRecord(3, "Dan", "1")});
  // The count says 200 but the frame carries one record. The frame still ends where its length
  // field says, so it is acknowledged and Dan lands at index 2 (slot number 3).
  f[9] = 200;
  EXPECT_EQ(h.exchange(f).size(), 10u);
  EXPECT_EQ(h.state.slots[2][3], 'D');
}

}  // namespace
}  // namespace simmachine::testing
