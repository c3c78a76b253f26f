/*
 * Drives the machine model's firmware-update path through Harness. A start frame puts the model
 * into a receiving state, and image data written after a wait is collected. After a 3000 ms quiet
 * time the image is judged by its leading text: an accepted image sets the version and starts a
 * flashing period, and a rejected one leaves the factory version. Any other request ends the wait,
 * and each test uses a fresh Harness.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "machine_harness.h"

namespace simmachine::testing {
namespace {

// Returns `size` bytes of 0x5A with the header text copied over the start, without its terminating
// zero.
Bytes Image(const char* head, size_t size) {
  Bytes image(size, 0x5A);
  std::memcpy(image.data(), head, std::strlen(head));
  return image;
}

// The five version characters kept in the machine block.
std::string FirmwareVersion(const MachineState& s) {
  return std::string(s.machineBlock.begin() + mb::firmwareVersion, s.machineBlock.begin() + mb::firmwareVersion + 5);
}

TEST(SimMachineFirmware, ImageIsTakenAfterTheQuietTimeThenTheMachineIsBusy) {
  Harness h;
  // The reply repeats the start frame with the length raised to 5 and a trailing 0x00.
  EXPECT_EQ(h.exchange(kFwStartUsb), (Bytes{0x1B, 0xA5, 0x00, 0x05, 0x50, 0xE0, 0x82, 0x05, 0x00}));
  h.now += 5000;  // the panel waits before the first chunk
  Bytes image = Image("$IMG2.10B", 10000);
  // 10000 bytes go as chunks of 4096, 4096 and 1808, 10 ms apart, so no gap reaches the quiet
  // time.
  for (size_t at = 0; at < image.size(); at += 4096) {
    h.write(Bytes(image.begin() + at, image.begin() + std::min(image.size(), at + 4096)));
    h.now += 10;
  }
  EXPECT_TRUE(h.state.fwReceiving);
  // No request follows, so Advance carries the model to the new time.
  h.now += 3000;
  h.machine().Advance(h.now);
  EXPECT_EQ(FirmwareVersion(h.state), "2.10B");
  EXPECT_TRUE(h.logged("fw bytes=10000"));
  EXPECT_TRUE(h.logged("fw accepted version=2.10B"));
  EXPECT_TRUE(h.state.flashing);
  EXPECT_TRUE(h.exchange(kQuery).empty()) << "no answers while flashing";
  // After 30000 ms the flashing has ended and queries are answered again.
  h.now += 30000;
  EXPECT_EQ(h.exchange(kQuery).size(), 43u);
}

TEST(SimMachineFirmware, ImageWithoutSignatureIsRejected) {
  Harness h;
  h.exchange(kFwStartUsb);
  h.write(Image("$IMH9.99Z", 100));
  h.now += 3000;
  EXPECT_EQ(h.exchange(kQuery).size(), 43u);
  EXPECT_EQ(FirmwareVersion(h.state), "1.00A");
  EXPECT_TRUE(h.logged("fw rejected"));
}

TEST(SimMachineFirmware, EcpStartFrameGetsNoReply) {
  Harness h;
  EXPECT_TRUE(h.exchange(kFwStartEcp).empty());
  EXPECT_TRUE(h.state.fwReceiving);
}

TEST(SimMachineFirmware, FaultyFirstStartReplyThenAGoodSecondOne) {
  struct Case {
    const char* fault;
    Bytes firstReply;
  } cases[] = {
      {"none", {}},
      {"bad", {0x1C, 0xA5, 0x00, 0x05, 0x50, 0xE0, 0x82, 0x05, 0x00}},
      {"short", {0x1B, 0xA5, 0x00, 0x05, 0x50}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    Harness h;
    // Spoils the first start reply: none at all, a wrong first byte, or one cut to 5 bytes.
    h.options.fwStartReply = c.fault;
    EXPECT_EQ(h.exchange(kFwStartUsb), c.firstReply);
    h.now += 6000;
    EXPECT_EQ(h.exchange(kFwStartUsb).size(), 9u) << "a repeated start frame is a frame, not image data";
    h.write(Image("$IMG3.00C", 64));
    h.now += 3000;
    h.machine().Advance(h.now);
    EXPECT_EQ(FirmwareVersion(h.state), "3.00C");
  }
}

TEST(SimMachineFirmware, AnotherRequestEndsAWaitForTheImage) {
  Harness h;
  h.exchange(kFwStartUsb);
  // The query is still answered normally.
  EXPECT_EQ(h.exchange(kQuery).size(), 43u);
  EXPECT_FALSE(h.state.fwReceiving);
  EXPECT_TRUE(h.logged("fw abandoned"));
}

}  // namespace
}  // namespace simmachine::testing
