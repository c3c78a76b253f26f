// The command protocol of the simulated scanner: every command's blocks at
// their byte offsets, the status block contract, faults, latency and the log.
#include "scanner_fixture.h"

namespace {

// Reads a 16-bit field at a byte offset in host byte order. The memcpy avoids an unaligned,
// type-punned read.
uint16_t U16(const void* block, int offset) {
  uint16_t v;
  memcpy(&v, static_cast<const uint8_t*>(block) + offset, 2);
  return v;
}
uint8_t U8(const void* block, int offset) { return static_cast<const uint8_t*>(block)[offset]; }

TEST_F(ScannerTest, EveryCommandOfAScanIsAnswered) {
  OpenDevice();
  Descriptor d;
  EXPECT_EQ(Wait(0), 0);
  EXPECT_EQ(ReadDescriptor(d), 0);
  ScanSizeRequest req{};
  req.length = sizeof req;
  req.colorMode = QX_MODE_GREY;
  req.bitsPerSample = 8;
  req.xResolution = req.yResolution = 300;
  req.right = 400;
  req.bottom = 80;
  req.lens = 1;
  ScanSizeReply reply{};
  EXPECT_EQ(Cmd(QX_CMD_SCAN_SIZE, &req, &reply), 0);
  Window win(QX_MODE_GREY, 8, 300, 0, 0, 400, 80);
  std::vector<uint8_t> image = Scan(win);
  // The image from Scan is exactly bytesPerLine times lines bytes, the size the size command
  // predicted for the same window.
  EXPECT_EQ(image.size(), uint64_t{reply.bytesPerLine} * reply.lines);
  EXPECT_EQ(Cmd(QX_CMD_RELEASE, &token_), 0);
  EXPECT_EQ(close_(handle_, &status_), 0);
  ExpectCallerWordsKept();

  std::vector<std::string> names;
  // Takes the command name from each cmd log line: the text between name= and the next space.
  for (const std::string& line : LogLines("cmd "))
    names.push_back(line.substr(line.find("name=") + 5, line.find(' ', line.find("name=")) - line.find("name=") - 5));
  // identify and reserve are logged before the test's own first Wait, so OpenDevice sends them;
  // window, start and end come from Scan.
  EXPECT_EQ(names, (std::vector<std::string>{"identify", "reserve", "wait", "descriptor", "size", "wait", "window",
                                             "start", "end", "release"}));
}

TEST_F(ScannerTest, DescriptorBlocksAtTheirOffsets) {
  OpenDevice();
  Descriptor d;
  ASSERT_EQ(ReadDescriptor(d), 0);
  // Strings sit at fixed offsets in block a and are compared up to their terminating zero.
  EXPECT_STREQ(reinterpret_cast<const char*>(&d.a) + 8, "QORN");
  EXPECT_STREQ(reinterpret_cast<const char*>(&d.a) + 20, "HX5100R");
  EXPECT_STREQ(reinterpret_cast<const char*>(&d.a) + 40, "V3.0");
  struct Field {
    int offset, width;
    unsigned expected;
  };
  const Field caps[] = {{0, 2, 72},    {4, 2, 2400},  {6, 2, 1},     {8, 2, 300},   {10, 2, 1200},  {12, 2, 0x89},
                        {14, 1, 1},    {15, 1, 0x11}, {16, 2, 2400}, {18, 2, 2400}, {24, 2, 10200}, {26, 2, 14040},
                        {28, 2, 2400}, {30, 2, 2400}, {32, 2, 0},    {34, 2, 0},    {36, 2, 10200}, {38, 2, 14040},
                        {40, 1, 0x0A}, {42, 1, 1},    {44, 1, 0},    {45, 1, 0},    {47, 1, 1},     {66, 1, 0x08}};
  // Each row names offset, width and expected value. A width of 2 reads a 16-bit field, and any
  // other width reads one byte.
  for (const Field& f : caps)
    EXPECT_EQ(f.width == 2 ? U16(&d.b, f.offset) : U8(&d.b, f.offset), f.expected) << "caps +" << f.offset;
  const Field areas[] = {{0, 2, 52},     {12, 2, 6000},  {14, 2, 8400},  {24, 2, 6000}, {26, 2, 8400},
                         {36, 2, 10200}, {38, 2, 16800}, {48, 2, 10200}, {50, 2, 16800}};
  for (const Field& f : areas) EXPECT_EQ(U16(&d.c, f.offset), f.expected) << "areas +" << f.offset;
  EXPECT_EQ(U8(&d.d, 4), 1);
  EXPECT_EQ(U8(&d.d, 5), 1);
  EXPECT_EQ(U16(&d.d, 6), 127);
  EXPECT_EQ(U8(&d.d, 9), 3);
  EXPECT_STREQ(reinterpret_cast<const char*>(&d.e) + 12, "SIM 1.0");
  EXPECT_EQ(d.e.length, 64u);
}

TEST_F(ScannerTest, DescriptorVariantsFromSimIni) {
  struct Case {
    const char* key;
    const char* value;
    int offset, width;
    unsigned expected;
  };
  // input_bits adds to the default word at +12, so 0x89 becomes 0x289 for 10 bits and 0x889 for
  // 12, while byte +44 goes from 0 to 2 or 4. probe_bits 0x40 is reported as 0x41, against the
  // default 0x11.
  const Case cases[] = {
      {"colour", "lineart", 40, 1, 0x00},
      {"colour", "grey", 40, 1, 0x02},
      {"colour", "onepass", 40, 1, 0x0A},
      {"colour", "threepass", 40, 1, 0x06},
      {"input_bits", "10", 44, 1, 0x02},
      {"input_bits", "10", 12, 2, 0x289},
      {"input_bits", "12", 44, 1, 0x04},
      {"input_bits", "12", 12, 2, 0x889},
      {"lenses", "2", 14, 1, 2},
      {"gamma", "0", 42, 1, 0},
      {"option_bits", "0x0C", 66, 1, 0x0C},
      {"probe_bits", "0x40", 15, 1, 0x41},
      {"lens2_origin", "600,900", 32, 2, 600},
      {"lens2_origin", "600,900", 34, 2, 900},
      {"area", "9600,14160", 24, 2, 9600},
      {"caps16.8", "150", 8, 2, 150},
      {"caps8.45", "7", 45, 1, 7},
      {"max_dpi", "4800", 4, 2, 4800},
  };
  OpenDevice();
  for (const Case& c : cases) {
    // Each case starts from a reset simulator, so only its one key differs from the defaults the
    // previous test checks.
    SimScanner_Reset();
    Set(c.key, c.value);
    Descriptor d;
    ASSERT_EQ(ReadDescriptor(d), 0);
    EXPECT_EQ(c.width == 2 ? U16(&d.b, c.offset) : U8(&d.b, c.offset), c.expected) << c.key << "=" << c.value;
  }
}

TEST_F(ScannerTest, DescriptorKeepsTheCallersLengthsAndSkipsMissingBlocks) {
  OpenDevice();
  Descriptor d;
  d.Init();
  // Everything past the length word is filled with 0xEE, so any byte written beyond +16 would
  // show.
  memset(reinterpret_cast<uint8_t*>(&d.b) + 4, 0xEE, sizeof d.b - 4);
  d.b.length = 16;  // a caller with a shorter block: nothing past +16 is written
  // A zero areas token leaves block c unwritten, so it keeps its Init contents.
  d.root.areas = 0;
  ASSERT_EQ(Cmd(QX_CMD_DESCRIPTOR, nullptr, &d.root), 0);
  EXPECT_EQ(d.b.length, 16u);
  // Fields within the first 16 bytes are still filled.
  EXPECT_EQ(d.b.maxResolution, 2400);
  EXPECT_EQ(U8(&d.b, 16), 0xEE);
  EXPECT_EQ(d.c.length, 52u);
  EXPECT_EQ(d.c.other.width, 0);

  d.Init();
  d.root.caps = 0x7FFFFFF0;  // a token that names nothing
  EXPECT_NE(Cmd(QX_CMD_DESCRIPTOR, nullptr, &d.root), 0);
  d.Init();
  // A root block of length 28 is refused.
  d.root.length = 28;
  EXPECT_NE(Cmd(QX_CMD_DESCRIPTOR, nullptr, &d.root), 0);
}

TEST_F(ScannerTest, ProbeBitsFollowAdapterAndFeeder) {
  struct Case {
    const char* adapter;
    int sheets;
    const char* feeder;
    uint8_t probe;
  };
  // Bit 0x10 is set in every case, 0x01 only with the adapter ready, and 0x02 only with sheets
  // loaded and a feeder present. So ready, 3 sheets and a feeder give 0x10|0x01|0x02 = 0x13.
  const Case cases[] = {{"ready", 0, "present", 0x11},
                        {"absent", 0, "present", 0x10},
                        {"notready", 3, "present", 0x12},
                        {"ready", 3, "present", 0x13},
                        {"ready", 3, "absent", 0x11}};
  OpenDevice();
  for (const Case& c : cases) {
    SimScanner_Reset();
    Set("adapter", c.adapter);
    Set("feeder", c.feeder);
    SimScanner_LoadFeeder(c.sheets);
    EXPECT_EQ(Wait(QX_WAIT_FEEDER_PROBE), 0);
    Descriptor d;
    ASSERT_EQ(ReadDescriptor(d), 0);
    EXPECT_EQ(d.b.probeBits, c.probe) << c.adapter << " " << c.sheets << " " << c.feeder;
  }
}

TEST_F(ScannerTest, IdentifyWorksWithHandleZeroBeforeOpen) {
  struct Case {
    const char* driver;
    const char* interfaceName;
  };
  const Case cases[] = {{nullptr, nullptr}, {"vqornd", "PLB-WX10"}, {"OTHER", "plb-wx11"}};
  for (const Case& c : cases) {
    SimScanner_Reset();
    if (c.driver) Set("identify_driver", c.driver);
    if (c.interfaceName) Set("identify_interface", c.interfaceName);
    IdentifyReply reply;
    // The 0xCC fill makes a missing terminator or an unwritten field fail the string compares.
    memset(&reply, 0xCC, sizeof reply);
    ASSERT_EQ(command_(0, QX_CMD_IDENTIFY, nullptr, &reply, &status_), 0);
    // Without settings, the names default to VQORND and PLB-WX11; configured names come back with
    // their case as given.
    EXPECT_STREQ(reply.driver, c.driver ? c.driver : "VQORND");
    EXPECT_STREQ(reinterpret_cast<const char*>(&reply) + 64, c.interfaceName ? c.interfaceName : "PLB-WX11");
  }
  // A fault status of 0 still makes identify fail.
  Set("fail.identify", "0");
  IdentifyReply reply{};
  EXPECT_NE(command_(0, QX_CMD_IDENTIFY, nullptr, &reply, &status_), 0);
}

TEST_F(ScannerTest, HandlesAndTokensAreChecked) {
  // Before the open only identification is answered.
  EXPECT_NE(Wait(), 0);
  EXPECT_EQ(status_.status, 0x0400u);
  OpenDevice();
  uint32_t second = 0;
  EXPECT_NE(open_(&second, 0, &status_), 0) << "one open at a time";
  // A handle other than the open one is refused.
  EXPECT_NE(command_(handle_ + 1, QX_CMD_WAIT, &second, nullptr, &status_), 0);
  // An unknown command code gives status 0x0300.
  EXPECT_NE(Cmd(0x77), 0);
  EXPECT_EQ(status_.status, 0x0300u);
  uint32_t wrong = token_ ^ 1;
  // A wrong token is refused, yet the status word stays 0.
  EXPECT_NE(Cmd(QX_CMD_RELEASE, &wrong), 0);
  EXPECT_EQ(status_.status, 0u);
  EXPECT_EQ(Cmd(QX_CMD_RELEASE, &token_), 0);
  EXPECT_NE(Cmd(QX_CMD_RELEASE, &token_), 0) << "released once";
  uint32_t again = 0;
  EXPECT_EQ(Cmd(QX_CMD_RESERVE, nullptr, &again), 0);
  EXPECT_NE(again, token_) << "a fresh token per reservation";
  EXPECT_EQ(close_(handle_, &status_), 0);
  // A second close fails, and once closed the device can be opened again.
  EXPECT_NE(close_(handle_, &status_), 0);
  EXPECT_EQ(open_(&second, 0, &status_), 0);
}

TEST_F(ScannerTest, StatusBlockCallerWordsAreNeverWritten) {
  // The start fault makes one call in the list fail, so the caller words are also checked on an
  // error path.
  Set("fail.start", "0x3F00");
  OpenDevice();
  Window win(QX_MODE_GREY, 8, 100, 0, 0, 120, 24);
  uint8_t endByte = 0xFF;
  uint32_t got = 0;
  uint8_t buffer[64];
  struct Call {
    const char* what;
    std::function<int32_t()> run;
  };
  const Call calls[] = {
      {"wait", [&] { return Wait(); }},
      {"window", [&] { return Cmd(QX_CMD_SET_WINDOW, win.Root()); }},
      {"start (fails)", [&] { return Cmd(QX_CMD_START); }},
      {"read (no scan)", [&] { return read_(handle_, buffer, sizeof buffer, &got, &status_); }},
      {"end", [&] { return Cmd(QX_CMD_END, &endByte); }},
      {"unknown", [&] { return Cmd(0x99); }},
      {"close", [&] { return close_(handle_, &status_); }},
  };
  for (const Call& call : calls) {
    SCOPED_TRACE(call.what);
    // The status block is reset before each call, so ExpectCallerWordsKept judges that call alone.
    ResetStatus();
    call.run();
    ExpectCallerWordsKept();
  }
  // A caller whose length covers only the status word gets nothing else written.
  uint8_t raw[24];
  memset(raw, 0x5A, sizeof raw);
  uint32_t eight = 8;
  // A length word of 8 covers only the length and the status word.
  memcpy(raw, &eight, 4);
  uint32_t h = 0;
  ASSERT_EQ(open_(&h, 0, reinterpret_cast<DevStatus*>(raw)), 0);
  for (int i = 8; i < 24; ++i) EXPECT_EQ(raw[i], 0x5A) << i;
  // The status word at +4 is written as 0, while bytes 8 to 23 keep 0x5A.
  EXPECT_EQ(U16(raw, 4), 0);
  // Without a status block every call fails and nothing is touched.
  EXPECT_NE(command_(h, QX_CMD_WAIT, &eight, nullptr, nullptr), 0);
}

TEST_F(ScannerTest, ScanSizeRequestBytesAndReply) {
  OpenDevice();
  struct Case {
    uint8_t mode, bits;
    uint16_t dpi, left, top, right, bottom;
    uint32_t pixels, bytes, lines;
  };
  // Rectangle units work out to 1/1200 inch: 1200 units at 300 dpi give 300 pixels. Line art at
  // 300 pixels rounds up to 38 bytes. 12-bit grey at 150 pixels gives 300 bytes, 8-bit colour at
  // 100 pixels gives 300, and 16-bit colour gives 600. Three-pass colour counts one channel, so
  // 150 pixels give 150 bytes. For lines, 400 units at 150 dpi give 50.
  const Case cases[] = {
      {QX_MODE_LINEART, 1, 300, 0, 0, 1200, 1200, 300, 38, 300},
      {QX_MODE_GREY, 8, 300, 0, 0, 1200, 1200, 300, 300, 300},
      {QX_MODE_GREY, 8, 600, 0, 0, 1200, 1200, 600, 600, 600},
      {QX_MODE_GREY, 12, 150, 100, 200, 1300, 600, 150, 300, 50},
      {QX_MODE_COLOR_3PASS, 8, 75, 0, 0, 2400, 160, 150, 150, 10},
      {QX_MODE_COLOR, 8, 100, 36, 0, 1236, 12, 100, 300, 1},
      {QX_MODE_COLOR, 16, 100, 0, 0, 1200, 1200, 100, 600, 100},
      {QX_MODE_GREY, 8, 300, 500, 500, 500, 400, 1, 1, 1},  // an empty frame still yields one pixel
  };
  for (const Case& c : cases) {
    uint8_t req[24] = {};
    // Request layout: length at 0, mode at 5, bits at 6, x and y resolution at 8 and 10, and left,
    // top, right and bottom at 12 to 18. Byte 20 is set to 1.
    req[0] = 24;
    req[5] = c.mode;
    req[6] = c.bits;
    memcpy(req + 8, &c.dpi, 2);
    memcpy(req + 10, &c.dpi, 2);
    memcpy(req + 12, &c.left, 2);
    memcpy(req + 14, &c.top, 2);
    memcpy(req + 16, &c.right, 2);
    memcpy(req + 18, &c.bottom, 2);
    req[20] = 1;
    uint32_t reply[4] = {};
    ASSERT_EQ(Cmd(QX_CMD_SCAN_SIZE, req, reply), 0);
    EXPECT_EQ(reply[0], c.pixels);
    EXPECT_EQ(reply[1], c.bits);
    EXPECT_EQ(reply[2], c.bytes) << int(c.mode) << "/" << c.dpi;
    EXPECT_EQ(reply[3], c.lines);
  }
  // A zero resolution, a length of 20 and a null request are each refused.
  uint8_t bad[24] = {24, 0, 0, 0, 0, QX_MODE_GREY, 8};  // resolution 0
  uint32_t reply[4];
  EXPECT_NE(Cmd(QX_CMD_SCAN_SIZE, bad, reply), 0);
  bad[0] = 20;
  EXPECT_NE(Cmd(QX_CMD_SCAN_SIZE, bad, reply), 0);
  EXPECT_NE(Cmd(QX_CMD_SCAN_SIZE, nullptr, reply), 0);
}

TEST_F(ScannerTest, FaultsPerCommandFireAsOftenAsAsked) {
  // Each fail key takes a status and an optional count. The wait fails three times with 50 and the
  // descriptor once with 0x3D00. Command 0x31, which the starts below hit, has no count and fails
  // on both tries.
  Set("fail.wait", "50 3");
  Set("fail.descriptor", "0x3D00 1");
  Set("fail.0x31", "0x3F00");
  OpenDevice();
  for (int i = 0; i < 3; ++i) {
    EXPECT_NE(Wait(), 0);
    EXPECT_EQ(status_.status, 50u);
  }
  EXPECT_EQ(Wait(), 0);
  EXPECT_EQ(status_.status, 0u);
  Descriptor d;
  EXPECT_NE(ReadDescriptor(d), 0);
  EXPECT_EQ(status_.status, 0x3D00u);
  EXPECT_EQ(ReadDescriptor(d), 0);
  Window win(QX_MODE_GREY, 8, 100, 0, 0, 120, 24);
  ASSERT_EQ(Cmd(QX_CMD_SET_WINDOW, win.Root()), 0);
  for (int i = 0; i < 2; ++i) {
    EXPECT_NE(Cmd(QX_CMD_START), 0);
    EXPECT_EQ(status_.status, 0x3F00u);
  }
  // Each fired fault is logged, three lines for the three failed waits.
  EXPECT_EQ(LogLines("fault name=fail.wait").size(), 3u);
  // Changing the value starts the count again.
  Set("fail.wait", "50 1");
  // With count 1 after the reset, one wait fails and the next succeeds.
  EXPECT_NE(Wait(), 0);
  EXPECT_EQ(Wait(), 0);
}

TEST_F(ScannerTest, ReserveFailureAndBadKeysAreReported) {
  Set("fail.reserve", "0");
  Set("no_such_key", "1");
  uint32_t h = 0;
  ASSERT_EQ(open_(&h, 0, &status_), 0);
  handle_ = h;
  uint32_t token = 0;
  EXPECT_NE(Cmd(QX_CMD_RESERVE, nullptr, &token), 0);
  // The failed reserve leaves the token at 0.
  EXPECT_EQ(token, 0u);
  const auto lines = LogLines("cmd ");
  ASSERT_FALSE(lines.empty());
  // An unrecognised key is reported on the next command's log line as bad_keys=key=value.
  EXPECT_NE(lines.back().find("bad_keys=no_such_key=1"), std::string::npos) << lines.back();
}

TEST_F(ScannerTest, OpenFailsForConfiguredTimeOnTheVirtualClock) {
  Set("open_fail_ms", "500");
  const ULONGLONG start = WhClock_Now();
  uint32_t h = 0;
  int tries = 0;
  // Nothing in the loop sleeps, so the 500 ms must pass through the open and GetTickCount calls.
  // The cap of 100000 tries ends the test instead of hanging.
  while (open_(&h, 0x300, &status_) != 0) {
    ++tries;
    ASSERT_LT(tries, 100000);
    GetTickCount();
  }
  EXPECT_GE(WhClock_Now() - start, 500u);
  // More than one try shows the open did fail at first.
  EXPECT_GT(tries, 1);
  EXPECT_NE(h, 0u);
}

TEST_F(ScannerTest, WarmUpAnswersBusyThenReady) {
  Set("warmup_ms", "3000");
  OpenDevice();
  EXPECT_NE(Wait(), 0);
  EXPECT_EQ(status_.status, 50u);
  // The busy answer, status 50, lasts until 3000 ms: still busy after 2999 ms, ready after one
  // more.
  Sleep(2999);
  EXPECT_NE(Wait(), 0);
  Sleep(1);
  EXPECT_EQ(Wait(), 0);
}

TEST_F(ScannerTest, LatencyRunsOnTheVirtualClock) {
  Set("delay.start", "250");
  Set("delay.read", "40");
  OpenDevice();
  Window win(QX_MODE_GREY, 8, 100, 0, 0, 120, 24);
  ASSERT_EQ(Cmd(QX_CMD_SET_WINDOW, win.Root()), 0);
  ULONGLONG before = WhClock_Now();
  ASSERT_EQ(Cmd(QX_CMD_START), 0);
  EXPECT_GE(WhClock_Now() - before, 250u);
  // Start takes at least its 250 ms delay and less than 260 ms in all.
  EXPECT_LT(WhClock_Now() - before, 260u);
  uint8_t buffer[100];
  uint32_t got;
  before = WhClock_Now();
  ASSERT_EQ(read_(handle_, buffer, sizeof buffer, &got, &status_), 0);
  EXPECT_GE(WhClock_Now() - before, 40u);
}

TEST_F(ScannerTest, LogCarriesEveryBlockReceived) {
  OpenDevice();
  Window win(QX_MODE_COLOR, 8, 150, 16, 32, 816, 432);
  win.w.source = QX_SOURCE_TRANSPARENCY;
  win.w.threshold = 77;
  win.o.filter = 6;
  win.o.unsharpAmount = 40;
  ASSERT_EQ(Cmd(QX_CMD_SET_WINDOW, win.Root()), 0);
  auto lines = LogLines("cmd ");
  ASSERT_FALSE(lines.empty());
  const std::string& line = lines.back();
  auto hexOf = [](const void* p, size_t n) {
    std::string s;
    char b[3];
    for (size_t i = 0; i < n; ++i) {
      snprintf(b, sizeof b, "%02x", static_cast<const uint8_t*>(p)[i]);
      s += b;
    }
    return s;
  };
  // The raw window and options blocks are logged as lowercase hex of their bytes, beside the
  // decoded fields.
  EXPECT_NE(line.find("window=" + hexOf(&win.w, sizeof win.w)), std::string::npos) << line;
  EXPECT_NE(line.find("options=" + hexOf(&win.o, sizeof win.o)), std::string::npos);
  EXPECT_NE(line.find("mode=6 channel=0x0 bits=8 dpi=150,150 rect=16,32,816,432 threshold=77"), std::string::npos);
  EXPECT_NE(line.find("filter=6 amount=40"), std::string::npos);
  // From the window, (816-16)*150/1200 = 100 pixels and (432-32)*150/1200 = 50 lines, and 3 bytes
  // each for 8-bit colour give 300 bytes.
  EXPECT_NE(line.find("pixels=100 lines=50 bytes=300"), std::string::npos);
  EXPECT_NE(line.find("result=0 status=0x0"), std::string::npos);
  // Exactly one open line with port 0x300 is logged.
  EXPECT_EQ(LogLines("open port=0x300").size(), 1u);
}

TEST_F(ScannerTest, MalformedWindowsAreRefused) {
  OpenDevice();
  struct Case {
    const char* what;
    std::function<void(Window&)> spoil;
  };
  // Each case spoils one field of an otherwise valid window, and each must be refused with status
  // 0x0100.
  const Case cases[] = {
      {"window length", [](Window& w) { w.w.length = 78; }},
      {"options length", [](Window& w) { w.o.length = 0; }},
      {"colour mode", [](Window& w) { w.w.colorMode = 3; }},
      {"line art with 8 bits", [](Window& w) { w.w.colorMode = QX_MODE_LINEART; }},
      {"grey with 9 bits", [](Window& w) { w.w.bitsPerSample = 9; }},
      {"resolution 0", [](Window& w) { w.w.yResolution = 0; }},
      {"far too large", [](Window& w) { w.w.xResolution = 65535, w.w.right = 65535; }},
      {"file without block", [](Window& w) { w.w.imageSource = 1; }},
      {"gamma header", [](Window& w) { w.gamma.assign(8 + 256, 0), w.gamma[0] = 7; }},
      {"gamma tables short",
       [](Window& w) {
         // The block is one byte short of the 8-byte header plus a 256-byte table.
         w.gamma.assign(8 + 255, 0);
         w.gamma[0] = 8, w.gamma[4] = 1, w.gamma[6] = 8, w.gamma[7] = 8;
       }},
  };
  for (const Case& c : cases) {
    Window win(QX_MODE_GREY, 8, 100, 0, 0, 120, 24);
    c.spoil(win);
    HGLOBAL block = nullptr;
    if (!win.gamma.empty()) {
      // The data source hands over a locked global block of exactly its size.
      block = GlobalAlloc(GMEM_FIXED, win.gamma.size());
      memcpy(block, win.gamma.data(), win.gamma.size());
    }
    WindowRoot* root = win.Root();
    // The gamma block reaches the command as a token made from its pointer.
    if (block) root->gamma = WhToken_FromPointer(block);
    EXPECT_NE(Cmd(QX_CMD_SET_WINDOW, root), 0) << c.what;
    EXPECT_EQ(status_.status, 0x0100u) << c.what;
    if (block) GlobalFree(block);
  }
  uint8_t buffer[16];
  // got starts at 7, so the check below shows the failed read writes 0.
  uint32_t got = 7;
  // Every window above was refused, so neither start nor read can succeed.
  EXPECT_NE(Cmd(QX_CMD_START), 0) << "no window was accepted";
  EXPECT_NE(read_(handle_, buffer, sizeof buffer, &got, &status_), 0);
  EXPECT_EQ(got, 0u);
}

TEST_F(ScannerTest, UnusedEntriesAreExported) {
  for (const char* name : {"PortReserve", "PortFree", "QornNetCommand"}) {
    auto entry = Entry<int32_t (*)(void)>(name);
    ASSERT_NE(entry, nullptr) << name;
    // These entries exist, but each returns nonzero when called without arguments.
    EXPECT_NE(entry(), 0);
  }
  // A mangled C++ name must not resolve; only the plain entries are exported.
  EXPECT_EQ(Entry<void (*)()>("_ZN10simscanner6DeviceEv"), nullptr) << "only the entries are exported";
}

}  // namespace
