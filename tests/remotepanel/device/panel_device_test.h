// A machine root with the simulated machine attached, and the panel's port
// state set up as start-up would leave it for one transport.
#pragma once

#include <string>
#include <vector>

#include "machine_data.h"
#include "port_state.h"
#include "protocol.h"
#include "sim_machine.h"
#include "transport.h"
#include "winhost_test.h"

using Bytes = std::vector<unsigned char>;

// How often the panel's code (and the tests') has read the tick count: a wait
// that polls the count reads it once a poll step, a sleeping one a few times.
inline long g_tickReads = 0;

enum class Transport { UsbNt, Usb9x, Lpt1, Ecp };

class PanelDeviceTest : public WinhostTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Selects the port, loading the USB library and building the pipe paths
  // as start-up does. The OS profile of the root must match (OsCode).
  void Use(Transport transport);
  void Option(const char* key, const char* value) { ASSERT_TRUE(SimMachine_SetOption(key, value)); }

  // The frames the machine took, oldest first.
  std::vector<Bytes> Frames() const;
  Bytes LastFrame() const;
  // Lines of the machine log that contain part, in order.
  std::vector<std::string> LogLines(const std::string& part) const;
  ULONGLONG Elapsed() const { return WhClock_Now() - start_; }
  void ResetElapsed() { start_ = WhClock_Now(); }

 private:
  ULONGLONG start_ = 0;
};

// The same fixture on a Windows 98 root.
class PanelDevice9xTest : public PanelDeviceTest {
 protected:
  const char* OsCode() const override { return "win98"; }
};

// An unknown frame of the given total size: the machine frames and logs it
// but does not answer.
Bytes FillerFrame(int size);
std::string Text(const Bytes& bytes, size_t offset, size_t width);
