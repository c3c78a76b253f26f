// Device handlers: how a device name given to CreateFile ("LPT1", "LPT1:",
// "\\.\Yorvel1", "<port>\PIPE00" …) reaches the code that stands in for the
// device. A handler registers a name, or a prefix ending in '*', and then
// serves every open of a matching path with its own instance.
//
// Device stand-ins are shared objects that the layer loads from the machine
// root's device folder (see winhost/host.h, WhHost_DeviceFolder) the first
// time a process opens a device name; each exports
//     extern "C" void WhDeviceInit(void);
// which calls WhRegisterDevice for the names it serves. Tests may also
// register handlers directly.
#pragma once

#include "winhost/kernel.h"

WH_BEGIN_C

typedef struct WH_DEVICE_OPS {
  // Opens one instance. Return FALSE and set *error (ERROR_FILE_NOT_FOUND,
  // ERROR_ACCESS_DENIED, ERROR_SHARING_VIOLATION …) to refuse the open.
  BOOL (*open)(void* context, const char* name, DWORD access, DWORD share, void** instance, DWORD* error);
  BOOL (*read)(void* instance, void* buffer, DWORD size, DWORD* got);
  BOOL (*write)(void* instance, const void* buffer, DWORD size, DWORD* put);
  // May be NULL: DeviceIoControl then fails with ERROR_INVALID_FUNCTION.
  BOOL (*ioctl)(void* instance, DWORD code, const void* in, DWORD inSize, void* out, DWORD outSize, DWORD* returned);
  // May be NULL: the layer keeps the time-outs itself and reports them back.
  BOOL (*get_timeouts)(void* instance, COMMTIMEOUTS* timeouts);
  BOOL (*set_timeouts)(void* instance, const COMMTIMEOUTS* timeouts);
  void (*close)(void* instance);
  void* context;
} WH_DEVICE_OPS;

// name: an exact device name matched without regard to case ("LPT1",
// "\\.\Yorvel1"), or a prefix followed by '*' ("\\.\KVUSB*"). A trailing ':'
// on the opened name is ignored. A later registration of the same name
// replaces the earlier one. The ops record is copied.
BOOL WINAPI WhRegisterDevice(const char* name, const WH_DEVICE_OPS* ops);
BOOL WINAPI WhUnregisterDevice(const char* name);

WH_END_C
