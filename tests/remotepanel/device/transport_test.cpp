/*
 * Checks how SendToDevice and ReceiveFromDevice move bytes over each transport, using the
 * simulator's log lines to see which port is opened, how a transfer is split into pieces and what
 * is closed. USB under NT switches between a pipe file and piecewise calls by size, while USB
 * under 9x uses the pipe files for every size. LPT1 sets its time-outs before every transfer, and
 * ECP issues two control codes before every receive. A failing port must give 0 with no frame
 * reaching the machine, and DelayMs is checked against reads of the virtual tick count.
 */
#include "panel_device_test.h"

namespace {

// Sending this request makes the machine prepare a reply large enough for the split reads below.
const Bytes kReadPhonebookRequest = {0x1B, 0xA4, 0x00, 0x06, 0x50, 0xE0, 0x82, 0xC1, 0x48, 0xFF};

class UsbNtTransport : public PanelDeviceTest {
 protected:
  void SetUp() override {
    PanelDeviceTest::SetUp();
    Use(Transport::UsbNt);
  }
};

TEST_F(UsbNtTransport, WritesUpTo3072GoThroughThePipeFileLargerOnesInPiecesOf3072) {
  struct Case {
    int size;
    std::vector<std::string> expect;
  } cases[] = {
      {3072, {"write port=\\\\.\\KVUSB0\\PIPE00 n=3072"}},
      {3073, {"write port=Win2kUsbWrite n=3072", "write port=Win2kUsbWrite n=1 "}},
      {8290, {"write port=Win2kUsbWrite n=3072", "write port=Win2kUsbWrite n=3072", "write port=Win2kUsbWrite n=2146"}},
  };
  // The log keeps growing across cases, so seen counts the write lines of earlier cases and each
  // case checks only its new ones.
  size_t seen = 0;
  // 3073 is one past the limit and goes out as 3072 then 1; 8290 goes out as 3072, 3072 and 2146.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    Bytes frame = FillerFrame(c.size);
    EXPECT_EQ(SendToDevice(frame.data(), c.size), c.size);
    EXPECT_EQ(LastFrame(), frame);
    std::vector<std::string> writes = LogLines("write port=");
    ASSERT_EQ(writes.size(), seen + c.expect.size());
    for (size_t i = 0; i < c.expect.size(); ++i)
      EXPECT_EQ(writes[seen + i].rfind(c.expect[i], 0), 0u) << writes[seen + i];
    seen = writes.size();
  }
}

TEST_F(UsbNtTransport, PieceThatMovesNothingEndsTheWrite) {
  Option("accept_max", "1000");
  Bytes frame = FillerFrame(8290);
  EXPECT_EQ(SendToDevice(frame.data(), 8290), 8290) << "each piece is the rest, at most 3072; the sum is returned";
  std::vector<std::string> pieces = LogLines("usbwrite");
  // The machine takes at most 1000 bytes a piece, so each piece asks for the rest, capped at 3072,
  // and moves 1000. Eight pieces move 8000 bytes, and the ninth asks for and moves the last 290.
  ASSERT_EQ(pieces.size(), 9u);
  EXPECT_EQ(pieces[0], "usbwrite n=3072 ret=1000");
  EXPECT_EQ(pieces[8], "usbwrite n=290 ret=290");
  // Passing nullptr removes the option, so the machine takes whole pieces again.
  Option("accept_max", nullptr);
  Option("busy", "usb");
  // busy usb makes the first piece move nothing, and that ends the whole write with 0.
  EXPECT_EQ(SendToDevice(frame.data(), 8290), 0);
  EXPECT_EQ(LogLines("usbwrite n=3072 ret=0").size(), 1u) << "no second piece after one that moved nothing";
}

TEST_F(UsbNtTransport, ReadsUpTo5000AreOneCallLargerOnesSplitAfter2624) {
  Bytes buffer(8291);
  ASSERT_EQ(SendToDevice(kReadPhonebookRequest.data(), 10), 10);
  EXPECT_EQ(ReceiveFromDevice(buffer.data(), 11), 11);
  EXPECT_EQ(ReceiveFromDevice(buffer.data(), 5000), 5000);
  EXPECT_EQ(LogLines("usbread").back(), "usbread n=5000 ret=5000");

  ASSERT_EQ(SendToDevice(kReadPhonebookRequest.data(), 10), 10);
  // 5001 is one over the single-call limit, so the read splits into 2624 and 2377 bytes.
  EXPECT_EQ(ReceiveFromDevice(buffer.data(), 5001), 5001);
  std::vector<std::string> reads = LogLines("usbread");
  ASSERT_GE(reads.size(), 2u);
  EXPECT_EQ(reads[reads.size() - 2], "usbread n=2624 ret=2624");
  EXPECT_EQ(reads.back(), "usbread n=2377 ret=2377");
  EXPECT_EQ(buffer[0], 0x1B);
  // Offset 2771 lies past the first 2624 bytes, so the value expected there can only come from the
  // second piece.
  EXPECT_EQ(buffer[11 + 69 * 40], 41) << "the second piece lands after the first";
}

TEST_F(UsbNtTransport, ShortFirstPieceIsReturnedWithoutASecondRead) {
  Option("pieces", "phonebook:2000:100000");
  Bytes buffer(8291);
  ASSERT_EQ(SendToDevice(kReadPhonebookRequest.data(), 10), 10);
  // The machine hands over only 2000 bytes in its first piece; that short count is returned as it
  // is, and no second read follows.
  EXPECT_EQ(ReceiveFromDevice(buffer.data(), 8291), 2000);
  EXPECT_EQ(LogLines("usbread").size(), 1u);
}

TEST_F(UsbNtTransport, UnreachableMachineMovesNothing) {
  Option("usb_pipe", "closed");
  Bytes small = FillerFrame(100), large = FillerFrame(4000);
  unsigned char buffer[43];
  EXPECT_EQ(SendToDevice(small.data(), 100), 0);
  EXPECT_EQ(SendToDevice(large.data(), 4000), 0);
  EXPECT_EQ(ReceiveFromDevice(buffer, 43), 0);
  // A frame count of 0 shows that neither the pipe-file send nor the piecewise send reached the
  // machine.
  EXPECT_EQ(SimMachine_FrameCount(), 0);
}

TEST_F(PanelDevice9xTest, UsbOn9xUsesThePipeFilesForEverySize) {
  Use(Transport::Usb9x);
  Bytes frame = FillerFrame(8290);
  EXPECT_EQ(SendToDevice(frame.data(), 8290), 8290);
  // Under 9x all 8290 bytes go out as one write through the pipe file, with no split at 3072.
  EXPECT_EQ(LogLines("write port=").back().rfind("write port=\\\\.\\KVUSB0\\PIPE00 n=8290", 0), 0u);
  ASSERT_EQ(SendToDevice(kReadPhonebookRequest.data(), 10), 10);
  Bytes buffer(8291);
  EXPECT_EQ(ReceiveFromDevice(buffer.data(), 8291), 8291);
  EXPECT_EQ(LogLines("read port=").back(), "read port=\\\\.\\KVUSB0\\PIPE01 want=8291 got=8291");
  EXPECT_TRUE(LogLines("usbread").empty());
  // The read pipe is opened read-only exactly once for the whole read.
  EXPECT_EQ(LogLines("open path=\\\\.\\KVUSB0\\PIPE01 mode=r").size(), 1u);
}

TEST_F(PanelDevice9xTest, Lpt1SetsItsTimeOutsBeforeEveryTransfer) {
  Use(Transport::Lpt1);
  const Bytes query = {0x1B, 0xA4, 0x00, 0x04, 0x50, 0xE0, 0x82, 0xCD};
  EXPECT_EQ(SendToDevice(query.data(), 8), 8);
  unsigned char reply[43];
  EXPECT_EQ(ReceiveFromDevice(reply, 43), 43);
  EXPECT_EQ(reply[1], 0xA4);
  // The multipliers keep what the port reported (10 and 10).
  EXPECT_EQ(LogLines("commtimeouts set"), (std::vector<std::string>{"commtimeouts set values=200,10,3000,10,5000",
                                                                    "commtimeouts set values=200,10,3000,10,5000"}));
  // The write opens LPT1 for writing only and the read opens it for reading and writing; each call
  // closes it again, giving two closes.
  EXPECT_EQ(LogLines("open path=LPT1"), (std::vector<std::string>{"open path=LPT1 mode=w", "open path=LPT1 mode=rw"}));
  EXPECT_EQ(LogLines("close path=LPT1").size(), 2u);
}

TEST_F(PanelDevice9xTest, Lpt1FailuresGiveZeroAtOnce) {
  Use(Transport::Lpt1);
  const Bytes query = {0x1B, 0xA4, 0x00, 0x04, 0x50, 0xE0, 0x82, 0xCD};
  unsigned char reply[43];
  {
    // Held by another program.
    HANDLE other = CreateFileA("LPT1", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    // The other handle holds LPT1 with no sharing, so both calls below fail to open the port and
    // return 0 in under 100 ms.
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    ResetElapsed();
    EXPECT_EQ(SendToDevice(query.data(), 8), 0);
    EXPECT_EQ(ReceiveFromDevice(reply, 43), 0);
    EXPECT_LT(Elapsed(), 100u);
    CloseHandle(other);
  }
  Option("busy", "lpt1");
  EXPECT_EQ(SendToDevice(query.data(), 8), 0);
  Option("busy", nullptr);
  // With the time-out query failing, each call gives up and returns 0; the frame count below shows
  // nothing reached the machine.
  Option("commtimeouts_fail", "1");
  EXPECT_EQ(SendToDevice(query.data(), 8), 0);
  EXPECT_EQ(ReceiveFromDevice(reply, 43), 0);
  EXPECT_EQ(SimMachine_FrameCount(), 0);
  // The other program's close and one for each failed time-out query.
  EXPECT_EQ(LogLines("close path=LPT1").size(), 3u);
}

class EcpTransport : public PanelDeviceTest {
 protected:
  void SetUp() override {
    PanelDeviceTest::SetUp();
    Use(Transport::Ecp);
  }
};

TEST_F(EcpTransport, EveryReceiveIssuesBothControlCodesFirst) {
  Option("ecp_strict", "1");
  const Bytes write = {0x1B, 0xA4, 0x00, 0x16, 0x50, 0xE0, 0x82, 0xC2, 0x41, 1, 1, 0, 1,
                       0,    0,    3,    1,    0,    0,    15,   3,    2,    2, 1, 0, 0};
  EXPECT_EQ(SendToDevice(write.data(), int(write.size())), 26);
  unsigned char ack[10];
  EXPECT_EQ(ReceiveFromDevice(ack, 10), 10);
  // The write opens the port for writing only. The receive opens it for reading and writing and
  // issues both control codes before it reads.
  std::vector<std::string> lines = LogLines("path=\\\\.\\Yorvel1");
  std::vector<std::string> expect = {
      "open path=\\\\.\\Yorvel1 mode=w",
      "close path=\\\\.\\Yorvel1",
      "open path=\\\\.\\Yorvel1 mode=rw",
      "ioctl path=\\\\.\\Yorvel1 code=182014 in=00",
      "ioctl path=\\\\.\\Yorvel1 code=182004 in=10",
      "close path=\\\\.\\Yorvel1",
  };
  EXPECT_EQ(lines, expect);
  EXPECT_EQ(LogLines("read port=\\\\.\\Yorvel1").back(), "read port=\\\\.\\Yorvel1 want=10 got=10");
  // No ecp_strict fault in the log confirms that the read came after the codes.
  EXPECT_TRUE(LogLines("fault name=ecp_strict").empty());
}

TEST_F(EcpTransport, StrictPortGivesNothingToAReadWithoutTheCodes) {
  Option("ecp_strict", "1");
  const Bytes query = {0x1B, 0xA4, 0x00, 0x04, 0x50, 0xE0, 0x82, 0xCD};
  ASSERT_EQ(SendToDevice(query.data(), 8), 8);
  // A direct read on the port that skips the control codes.
  HANDLE port = CreateFileA("\\\\.\\Yorvel1", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(port, INVALID_HANDLE_VALUE);
  unsigned char reply[43];
  // got starts at 99, so the check proves that ReadFile set it to 0 rather than leaving it.
  DWORD got = 99;
  EXPECT_TRUE(ReadFile(port, reply, 43, &got, nullptr));
  EXPECT_EQ(got, 0u);
  CloseHandle(port);
  // The refused read took nothing, so ReceiveFromDevice still gets all 43 bytes.
  EXPECT_EQ(ReceiveFromDevice(reply, 43), 43) << "the reply is still there for a proper read";
}

TEST_F(EcpTransport, AbsentOrBusyPortGivesZero) {
  const Bytes query = {0x1B, 0xA4, 0x00, 0x04, 0x50, 0xE0, 0x82, 0xCD};
  unsigned char reply[43];
  for (auto [key, value] : {std::pair{"ecp", "absent"}, std::pair{"busy", "ecp"}}) {
    SCOPED_TRACE(key);
    Option(key, value);
    EXPECT_EQ(SendToDevice(query.data(), 8), 0);
    EXPECT_EQ(ReceiveFromDevice(reply, 43), 0);
    // Removing the option after each case lets the next case start from a plain port.
    Option(key, nullptr);
  }
  EXPECT_EQ(SimMachine_FrameCount(), 0);
}

// The wait lasts its time on the tick count and sleeps through it: the
// count is read a few times, not once a poll step (a busy wait reads it a
// thousand times in a second of the virtual clock).
TEST_F(PanelDeviceTest, DelayMsWaitsOnTheTickCountWithoutPolling) {
  for (unsigned ms : {0u, 1u, 500u, 1000u}) {
    SCOPED_TRACE(ms);
    ResetElapsed();
    const long reads = g_tickReads;
    DelayMs(ms);
    EXPECT_GE(Elapsed(), ms);
    EXPECT_LE(Elapsed(), ms + 2);
    // Even a zero wait may read the tick count at most three times and may overrun by at most 2
    // ms.
    EXPECT_LE(g_tickReads - reads, 3);
  }
}

}  // namespace
