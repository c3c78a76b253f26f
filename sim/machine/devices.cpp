// The device stand-in of the simulated machine, loaded by the layer from the
// root's device folder: the parallel port "LPT1", the virtual ECP port
// "\\.\Yorvel1" and the two USB pipes. All of them reach the one machine.
#include <cstring>
#include <string>

#include "sim_machine.h"
#include "sim_machine_host.h"
#include "winhost/device.h"
#include "winhost/host.h"

namespace {

// The four devices this file serves; PipeOut only takes writes (its reads succeed with no bytes)
// and PipeIn only gives reads (its writes fail).
enum class Kind { Lpt1, Ecp, PipeOut, PipeIn };

// One static record per device, passed as context to every callback, so its open count and
// timeouts are shared by all handles of that device.
struct Port {
  Kind kind;
  const char* name;
  const char* busyKey;  // its name in the machine's busy option
  // Every kind counts its opens, but only non-USB ports refuse a second open; the pipes count
  // without limit.
  int opens = 0;        // LPT1 and the ECP port take one open at a time
  // Kept on the port rather than the handle, so values set through one handle are what a later
  // handle's GetTimeouts returns.
  COMMTIMEOUTS timeouts{0, 10, 0, 10, 0};
};

Port g_lpt1{Kind::Lpt1, "LPT1", "lpt1"};
Port g_ecp{Kind::Ecp, "\\\\.\\Yorvel1", "ecp"};
// Both pipes share the busy key "usb", so one busy entry refuses both.
Port g_pipeOut{Kind::PipeOut, SIMMACHINE_USB_PORT_NAME "\\PIPE00", "usb"};
Port g_pipeIn{Kind::PipeIn, SIMMACHINE_USB_PORT_NAME "\\PIPE01", "usb"};

// One per open handle; the ECP flags are per handle, so ioctls on one handle do not arm a read on
// another.
struct Instance {
  Port* port;
  bool codeMode = false;  // 0x182014 with 00 seen since the last read
  bool codeDir = false;   // 0x182004 with 10 seen since the last read
};

using simmachine::CurrentOptions;

// Read and write access gives "rw"; neither gives "-".
std::string Mode(DWORD access) {
  std::string m;
  if (access & GENERIC_READ) m += "r";
  if (access & GENERIC_WRITE) m += "w";
  return m.empty() ? "-" : m;
}

// Options are read again at each open, so sim.ini changes apply to the next open; the checks run
// in order (absent ECP, closed USB, busy, already open) and the first that matches decides the
// refusal.
BOOL Open(void* context, const char* name, DWORD access, DWORD share, void** instance, DWORD* error) {
  Port* port = static_cast<Port*>(context);
  std::string line = std::string("open path=") + port->name + " mode=" + Mode(access);
  auto refuse = [&](DWORD code, const char* why) {
    SimMachine_Log((line + " refused=" + why).c_str());
    *error = code;
    return FALSE;
  };
  bool usb = port->kind == Kind::PipeOut || port->kind == Kind::PipeIn;
  simmachine::Options options = CurrentOptions();
  if (port->kind == Kind::Ecp && options.ecpAbsent) return refuse(ERROR_FILE_NOT_FOUND, "absent");
  if (usb && options.usbPipeClosed) return refuse(ERROR_FILE_NOT_FOUND, "closed");
  if (options.busy.count(port->busyKey)) {
    SimMachine_Log((std::string("fault name=busy port=") + port->busyKey).c_str());
    return refuse(ERROR_SHARING_VIOLATION, "busy");
  }
  // A second open of LPT1 while the first handle is still open is refused as "in_use"; it succeeds
  // again once Close lowers the count.
  if (!usb && port->opens > 0) return refuse(ERROR_SHARING_VIOLATION, "in_use");
  ++port->opens;
  *instance = new Instance{port};
  SimMachine_Log(line.c_str());
  return TRUE;
}

void Close(void* instance) {
  Instance* self = static_cast<Instance*>(instance);
  --self->port->opens;
  SimMachine_Log((std::string("close path=") + self->port->name).c_str());
  delete self;
}

BOOL Write(void* instance, const void* buffer, DWORD size, DWORD* put) {
  Instance* self = static_cast<Instance*>(instance);
  if (self->port->kind == Kind::PipeIn) {
    SetLastError(ERROR_INVALID_FUNCTION);
    return FALSE;
  }
  *put = SimMachine_Write(self->port->name, buffer, size);
  return TRUE;
}

BOOL Read(void* instance, void* buffer, DWORD size, DWORD* got) {
  Instance* self = static_cast<Instance*>(instance);
  *got = 0;
  // Reads on the host-to-machine pipe succeed with zero bytes rather than failing.
  if (self->port->kind == Kind::PipeOut) return TRUE;
  if (self->port->kind == Kind::Ecp) {
    // Every ECP read clears both flags whether or not ecp_strict is set, so under ecp_strict each
    // read needs both control codes again.
    bool armed = self->codeMode && self->codeDir;
    self->codeMode = self->codeDir = false;
    if (!armed && CurrentOptions().ecpStrict) {
      SimMachine_Log("fault name=ecp_strict");
      return TRUE;
    }
  }
  *got = SimMachine_Read(self->port->name, buffer, size);
  return TRUE;
}

BOOL Ioctl(void* instance, DWORD code, const void* in, DWORD inSize, void* out, DWORD outSize, DWORD* returned) {
  Instance* self = static_cast<Instance*>(instance);
  // A null input buffer is treated as empty, so neither the hex loop nor the flag checks touch it.
  if (!in) inSize = 0;
  char line[96];
  std::string bytes;
  // Only the first 8 input bytes go into the log as hex; input 00 10 logs as "0010".
  for (DWORD i = 0; i < inSize && i < 8; ++i) {
    char hex[4];
    std::snprintf(hex, sizeof hex, "%02X", static_cast<const unsigned char*>(in)[i]);
    bytes += hex;
  }
  std::snprintf(line, sizeof line, "ioctl path=%s code=%06X in=%s", self->port->name, unsigned(code),
                bytes.empty() ? "-" : bytes.c_str());
  SimMachine_Log(line);
  if (returned) *returned = 0;
  // Ioctls on every port are logged first, but only the ECP port accepts them.
  if (self->port->kind != Kind::Ecp) {
    SetLastError(ERROR_INVALID_FUNCTION);
    return FALSE;
  }
  const unsigned char* p = static_cast<const unsigned char*>(in);
  // Either code may come first; the read only needs both to have been seen since the last read.
  if (code == 0x182014 && inSize >= 1 && p[0] == 0x00) self->codeMode = true;
  if (code == 0x182004 && inSize >= 1 && p[0] == 0x10) self->codeDir = true;
  return TRUE;
}

void LogTimeouts(const char* what, const COMMTIMEOUTS& t) {
  char line[128];
  std::snprintf(line, sizeof line, "commtimeouts %s values=%u,%u,%u,%u,%u", what, unsigned(t.ReadIntervalTimeout),
                unsigned(t.ReadTotalTimeoutMultiplier), unsigned(t.ReadTotalTimeoutConstant),
                unsigned(t.WriteTotalTimeoutMultiplier), unsigned(t.WriteTotalTimeoutConstant));
  SimMachine_Log(line);
}

// Registered only for LPT1; the commtimeouts_fail fault affects only this getter, not SetTimeouts.
BOOL GetTimeouts(void* instance, COMMTIMEOUTS* timeouts) {
  Instance* self = static_cast<Instance*>(instance);
  if (CurrentOptions().commTimeoutsFail) {
    SimMachine_Log("fault name=commtimeouts_fail");
    SetLastError(ERROR_GEN_FAILURE);
    return FALSE;
  }
  *timeouts = self->port->timeouts;
  LogTimeouts("get", *timeouts);
  return TRUE;
}

BOOL SetTimeouts(void* instance, const COMMTIMEOUTS* timeouts) {
  Instance* self = static_cast<Instance*>(instance);
  self->port->timeouts = *timeouts;
  LogTimeouts("set", *timeouts);
  return TRUE;
}

void Register(Port& port) {
  WH_DEVICE_OPS ops{};
  ops.open = Open;
  ops.read = Read;
  ops.write = Write;
  ops.ioctl = Ioctl;
  // Only LPT1 gets timeout handlers; the other ports leave them unset.
  if (port.kind == Kind::Lpt1) {
    ops.get_timeouts = GetTimeouts;
    ops.set_timeouts = SetTimeouts;
  }
  ops.close = Close;
  ops.context = &port;
  WhRegisterDevice(port.name, &ops);
}

}  // namespace

// Each port registers with its own static record as context, which every callback casts back from.
extern "C" WH_EXPORT void WhDeviceInit(void) {
  Register(g_lpt1);
  Register(g_ecp);
  Register(g_pipeOut);
  Register(g_pipeIn);
}
