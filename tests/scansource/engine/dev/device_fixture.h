// The data source's engine with BRONVIK.DLL and tolvar.dll installed in the
// test's machine root.
#pragma once

#include <string.h>

#include <string>
#include <vector>

#include "dev_command.h"
#include "engine_fixture.h"
#include "simscanner/control.h"
#include "simscanner/test_image.h"
#include "dev/dev_scanner.h"

// Gives each device test a machine root holding the simulated command library as
// C:\WINDOWS\BRONVIK.DLL, with helpers that set simulator keys, bind the library, open and reserve
// the device as the data source does, and pick lines out of the simulator's log. Open leaves the
// handle in handle_ and the reserve token in g_scanner, which later commands pass back. TearDown
// unloads the command library and any port-lock module, since both are held in the global
// g_scanner.
class DeviceTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    InstallFile(BuildOut() + "/bronvik.so", "C:\\WINDOWS\\BRONVIK.DLL");
  }
  void TearDown() override {
    Dev_FreeCommandDll();
    if (g_scanner.portLockLibrary) FreeLibrary(g_scanner.portLockLibrary);
    g_scanner.portLockLibrary = nullptr;
    EngineTest::TearDown();
  }
  // ASSERT_TRUE inside a helper returns only from the helper, so the calling test keeps running
  // after a refused key.
  static void Set(const char* key, const char* value) { ASSERT_TRUE(SimScanner_Set(key, value)); }
  void Bind() {
    char path[MAX_PATH];
    Dev_GetCommandDllPath(path, sizeof path, 0);
    ASSERT_TRUE(Dev_LoadCommandDll(path, 0));
  }
  // Identify, open and reserve, as the data source's open does.
  void Open() {
    Bind();
    ASSERT_NE(Dev_Identify(), 0);
    g_scanner.devStatus.length = sizeof(DevStatus);
    ASSERT_EQ(g_scanner.cmdEntries.open(&handle_, 0x300, &g_scanner.devStatus), 0);
    ASSERT_EQ(
        g_scanner.cmdEntries.command(handle_, QX_CMD_RESERVE, nullptr, &g_scanner.reserveToken, &g_scanner.devStatus),
        0);
  }
  static std::vector<std::string> Log(const std::string& prefix) {
    std::vector<std::string> lines;
    for (int i = 0; i < SimScanner_LogCount(); ++i) {
      std::string line = SimScanner_LogLine(i);
      if (line.compare(0, prefix.size(), prefix) == 0) lines.push_back(line);
    }
    return lines;
  }
  uint32_t handle_ = 0;
};

inline uint32_t U32(const void* block, int offset) {
  const uint8_t* p = static_cast<const uint8_t*>(block) + offset;
  // Reads byte by byte, little-endian at any alignment; the top byte is widened before its shift
  // so it never lands in int's sign bit.
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
