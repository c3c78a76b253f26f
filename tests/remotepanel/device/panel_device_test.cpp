#include "panel_device_test.h"

#include <cstring>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

// The programs that link this fixture are linked with --wrap=GetTickCount:
// the panel's reads of the tick count come here, are counted and go on to
// the layer's clock as before.
extern "C" DWORD __real_GetTickCount(void);
// Counts every read, the panel's and the tests' alike, before handing it on; nothing here resets
// the count.
extern "C" DWORD __wrap_GetTickCount(void) {
  ++g_tickReads;
  return __real_GetTickCount();
}

namespace {
template <class Pfn>
Pfn Entry(HMODULE module, const char* name) {
  // The cast through a plain function pointer turns the looked-up address into the typed entry; a
  // missing entry gives null.
  return reinterpret_cast<Pfn>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}
}  // namespace

void PanelDeviceTest::SetUp() {
  WinhostTest::SetUp();
  fs::create_directories(WhHost_DeviceFolder());
  fs::copy_file(BuildOut() + "/simmachine_devices.so", std::string(WhHost_DeviceFolder()) + "/simmachine.so",
                fs::copy_options::overwrite_existing);
  char system[MAX_PATH];
  GetSystemDirectoryA(system, sizeof system);
  InstallFile(BuildOut() + "/quastel.dll", std::string(system) + "\\quastel.dll");
  InstallFile(BuildOut() + "/mirendo.dll", std::string(system) + "\\mirendo.dll");
  InitDeviceData();
  ASSERT_TRUE(AllocatePhonebook());
  // Taken last, so Elapsed measures from the end of set-up until ResetElapsed moves it.
  start_ = WhClock_Now();
}

void PanelDeviceTest::TearDown() {
  FreePhonebook();
  if (g_usbLibrary) FreeLibrary(g_usbLibrary);
  g_usbLibrary = nullptr;
  g_pfnGetControlPortName = nullptr;
  g_pfnWin2kUsbWrite = nullptr;
  g_pfnWin2kUsbRead = nullptr;
  WinhostTest::TearDown();
}

void PanelDeviceTest::Use(Transport transport) {
  // Usb9x and Lpt1 stand for the Windows 9x family, UsbNt and Ecp for NT from 5.
  g_osFamily = transport == Transport::Usb9x || transport == Transport::Lpt1 ? Win9x : NtFrom5;
  switch (transport) {
    // The parallel ports need no library and return before anything is loaded.
    case Transport::Lpt1: g_portKind = PortLpt1; return;
    case Transport::Ecp: g_portKind = PortEcp1; return;
    case Transport::UsbNt:
    case Transport::Usb9x: break;
  }
  g_portKind = PortUsb;
  g_usbLibrary = LoadLibraryA(transport == Transport::UsbNt ? "mirendo.dll" : "quastel.dll");
  ASSERT_NE(g_usbLibrary, nullptr);
  g_pfnGetControlPortName = Entry<PFN_GetControlPortName>(g_usbLibrary, "GetControlPortName");
  ASSERT_NE(g_pfnGetControlPortName, nullptr);
  if (transport == Transport::UsbNt) {
    g_pfnWin2kUsbWrite = Entry<PFN_Win2kUsbWrite>(g_usbLibrary, "Win2kUsbWrite");
    g_pfnWin2kUsbRead = Entry<PFN_Win2kUsbRead>(g_usbLibrary, "Win2kUsbRead");
    ASSERT_NE(g_pfnWin2kUsbWrite, nullptr);
    ASSERT_NE(g_pfnWin2kUsbRead, nullptr);
  }
  std::memset(g_usbPortName, 0, sizeof g_usbPortName);
  g_pfnGetControlPortName(g_usbPortName, kUsbPathSize);
  auto build = [](char* out, const char* pipe) {
    std::string path = std::string(g_usbPortName) + pipe;
    // The path and its NUL must fit in kUsbPathSize; a failed assertion returns only from the
    // lambda and skips the copy.
    ASSERT_LT(path.size(), size_t(kUsbPathSize));
    std::memcpy(out, path.c_str(), path.size() + 1);
  };
  build(g_usbReadPath, "\\PIPE01");
  build(g_usbWritePath, "\\PIPE00");
}

std::vector<Bytes> PanelDeviceTest::Frames() const {
  std::vector<Bytes> frames;
  for (int i = 0; i < SimMachine_FrameCount(); ++i) {
    // Called first without a buffer to learn the frame's size, then again to fill it.
    Bytes f(SimMachine_GetFrame(i, nullptr, 0));
    SimMachine_GetFrame(i, f.data(), DWORD(f.size()));
    frames.push_back(f);
  }
  return frames;
}

Bytes PanelDeviceTest::LastFrame() const {
  std::vector<Bytes> frames = Frames();
  return frames.empty() ? Bytes() : frames.back();
}

std::vector<std::string> PanelDeviceTest::LogLines(const std::string& part) const {
  char path[1024];
  SimMachine_LogPath(path, sizeof path);
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    if (line.find(part) != std::string::npos) lines.push_back(line.substr(line.find(' ', line.find(' ') + 1) + 1));
  return lines;
}

// Size must be at least 8 for the head to fit. Bytes 2 and 3 hold size - 4 big-endian, so 8290
// gives 0x20 0x5E, as in the phone book's write frame.
Bytes FillerFrame(int size) {
  Bytes f(size_t(size), 0x33);
  const unsigned char head[] = {0x1B, 0xA4, uint8_t((size - 4) >> 8), uint8_t(size - 4), 0x50, 0xE0, 0x82, 0x99};
  std::copy(std::begin(head), std::end(head), f.begin());
  return f;
}

std::string Text(const Bytes& bytes, size_t offset, size_t width) {
  return std::string(bytes.begin() + offset, bytes.begin() + offset + width);
}
