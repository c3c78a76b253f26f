// A fresh root with BRONVIK.DLL installed and bound, helpers to build the
// blocks the data source sends, and a status block whose caller-owned words
// carry sentinels.
#pragma once

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bronvik.h"
#include "simscanner/control.h"
#include "winhost_test.h"

inline constexpr uint32_t kCallerSentinel = 0xA5C3E1F7;

class ScannerTest : public WinhostTest {
 protected:
  void SetUp() override {
    WinhostTest::SetUp();
    InstallFile(BuildOut() + "/bronvik.so", "C:\\WINDOWS\\BRONVIK.DLL");
    library_ = LoadLibraryA("C:\\WINDOWS\\BRONVIK.DLL");
    ASSERT_NE(library_, nullptr) << GetLastError();
    open_ = Entry<PFN_QX_Open>("QX_Open");
    close_ = Entry<PFN_QX_Close>("QX_Close");
    command_ = Entry<PFN_QX_Command>("QX_Command");
    read_ = Entry<PFN_QX_Read>("QX_Read");
    ASSERT_TRUE(open_ && close_ && command_ && read_);
    ResetStatus();
  }
  // An entry by name, as the data source binds it.
  template <class F>
  F Entry(const char* name) const {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(library_, name)));
  }
  void TearDown() override {
    if (library_) FreeLibrary(library_);
    WinhostTest::TearDown();
  }

  void ResetStatus() {
    memset(&status_, 0, sizeof status_);
    status_.length = sizeof status_;
    status_.transferEnded = kCallerSentinel;
  }
  // The caller's words are as the caller left them.
  void ExpectCallerWordsKept() const {
    EXPECT_EQ(status_.length, sizeof(DevStatus));
    EXPECT_EQ(status_.transferEnded, kCallerSentinel);
  }

  static void Set(const char* key, const std::string& value) { ASSERT_TRUE(SimScanner_Set(key, value.c_str())); }

  int32_t Cmd(uint32_t code, void* in = nullptr, void* out = nullptr) {
    return command_(handle_, code, in, out, &status_);
  }
  int32_t Wait(uint32_t value = 0) { return Cmd(QX_CMD_WAIT, &value); }

  // Identify, open and reserve, as the data source's open does.
  void OpenDevice() {
    uint8_t reply[128];
    ASSERT_EQ(command_(0, QX_CMD_IDENTIFY, nullptr, reply, &status_), 0);
    ASSERT_EQ(open_(&handle_, 0x300, &status_), 0);
    ASSERT_NE(handle_, 0u);
    ASSERT_EQ(Cmd(QX_CMD_RESERVE, nullptr, &token_), 0);
  }

  // The descriptor blocks, wired up by token.
  struct Descriptor {
    DeviceInfo root{};
    DeviceInquiry a{};
    DeviceCaps b{};
    DeviceAreas c{};
    DeviceBlockD d{};
    DeviceBlockE e{};
    void Init() {
      root = {};
      root.length = sizeof root;
      a.length = sizeof a;
      b.length = sizeof b;
      c.length = sizeof c;
      d.length = sizeof d;
      e.length = sizeof e;
      root.inquiry = WhToken_FromPointer(&a);
      root.caps = WhToken_FromPointer(&b);
      root.areas = WhToken_FromPointer(&c);
      root.blockD = WhToken_FromPointer(&d);
      root.blockE = WhToken_FromPointer(&e);
    }
  };
  int32_t ReadDescriptor(Descriptor& d) {
    d.Init();
    return Cmd(QX_CMD_DESCRIPTOR, nullptr, &d.root);
  }

  // A window as the data source sends it: root, window, options, file block.
  struct Window {
    WindowRoot root{};
    ScanWindowBlock w{};
    ScanOptionsBlock o{};
    ScanFileBlock f{};
    std::vector<uint8_t> gamma;
    Window(uint8_t mode, uint8_t bits, uint16_t dpi, uint16_t left, uint16_t top, uint16_t right, uint16_t bottom) {
      w.length = sizeof w;
      w.lens = 1;
      w.colorMode = mode;
      w.bitsPerSample = bits;
      w.xResolution = w.yResolution = dpi;
      w.left = left;
      w.top = top;
      w.right = right;
      w.bottom = bottom;
      w.one23 = 1;
      w.max24 = 255;
      w.threshold = 128;
      w.brightness = 128;
      for (int i = 0; i < 8; i += 2) w.levels[i] = 255, w.levels[i + 1] = 0;
      w.one46 = 1;
      w.quality = 2;
      w.depthCode = 8;
      w.one57 = 1;
      o.length = sizeof o;
      f.length = sizeof f;
    }
    WindowRoot* Root() {
      root.length = sizeof root;
      root.version = 1000;
      root.window = WhToken_FromPointer(&w);
      root.options = WhToken_FromPointer(&o);
      root.gamma = gamma.empty() ? 0 : WhToken_FromPointer(gamma.data());
      return &root;
    }
  };

  // Set window, start, read the whole pass in reads of `chunk` bytes, end.
  std::vector<uint8_t> Scan(Window& win, uint32_t chunk = 4096, uint8_t endByte = 0) {
    std::vector<uint8_t> image;
    EXPECT_EQ(Wait(win.w.source), 0);
    EXPECT_EQ(Cmd(QX_CMD_SET_WINDOW, win.Root()), 0);
    EXPECT_EQ(Cmd(QX_CMD_START), 0);
    std::vector<uint8_t> buffer(chunk);
    for (;;) {
      uint32_t got = 0;
      EXPECT_EQ(read_(handle_, buffer.data(), chunk, &got, &status_), 0);
      image.insert(image.end(), buffer.begin(), buffer.begin() + got);
      if (got < chunk) break;
    }
    EXPECT_EQ(Cmd(QX_CMD_END, &endByte), 0);
    return image;
  }

  // Log lines (without ticks) that start with `prefix`.
  static std::vector<std::string> LogLines(const std::string& prefix) {
    std::vector<std::string> lines;
    const int n = SimScanner_LogCount();
    for (int i = 0; i < n; ++i) {
      std::string line = SimScanner_LogLine(i);
      if (line.rfind(prefix, 0) == 0) lines.push_back(line);
    }
    return lines;
  }

  HMODULE library_ = nullptr;
  PFN_QX_Open open_ = nullptr;
  PFN_QX_Close close_ = nullptr;
  PFN_QX_Command command_ = nullptr;
  PFN_QX_Read read_ = nullptr;
  DevStatus status_{};
  uint32_t handle_ = 0, token_ = 0;
};
