// quastel.dll and mirendo.dll: the machine's USB libraries. Both report the
// machine's USB device path; mirendo (built with SIMMACHINE_MIRENDO) also
// moves bytes itself. Installed into the system folders of the root
// (C:\WINDOWS\SYSTEM and C:\WINDOWS\SYSTEM32), where a load by bare name
// finds them on either operating-system family.
#include <cstring>
#include <string>

#include "sim_machine.h"
#include "sim_machine_host.h"
#include "winhost/types.h"

#ifdef SIMMACHINE_MIRENDO
namespace {

// False when the machine is not reachable over USB (unplugged or held by another program).
bool UsbReachable(const char* entry) {
  simmachine::Options options = simmachine::CurrentOptions();
  if (options.usbPipeClosed || options.busy.count("usb")) {
    SimMachine_Log((std::string("fault name=usb_unreachable entry=") + entry).c_str());
    return false;
  }
  return true;
}

}  // namespace
#endif

extern "C" WH_EXPORT int GetControlPortName(char* buffer, int size) {
  int n = 0;
  if (buffer && size > 0) {
    const char name[] = SIMMACHINE_USB_PORT_NAME;
    n = int(std::min<size_t>(sizeof name - 1, size_t(size - 1)));
    std::memcpy(buffer, name, n);
    buffer[n] = 0;
  }
  SimMachine_Log(("getportname ret=" + std::to_string(n)).c_str());
  return n;
}

#ifdef SIMMACHINE_MIRENDO
extern "C" WH_EXPORT int Win2kUsbWrite(const unsigned char* bytes, int count) {
  int moved = 0;
  if (bytes && count > 0 && UsbReachable("Win2kUsbWrite"))
    moved = int(SimMachine_Write("Win2kUsbWrite", bytes, DWORD(count)));
  SimMachine_Log(("usbwrite n=" + std::to_string(count) + " ret=" + std::to_string(moved)).c_str());
  return moved;
}

extern "C" WH_EXPORT int Win2kUsbRead(unsigned char* buffer, int count) {
  int moved = 0;
  if (buffer && count > 0 && UsbReachable("Win2kUsbRead"))
    moved = int(SimMachine_Read("Win2kUsbRead", buffer, DWORD(count)));
  SimMachine_Log(("usbread n=" + std::to_string(count) + " ret=" + std::to_string(moved)).c_str());
  return moved;
}
#endif
