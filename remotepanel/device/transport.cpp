#include "transport.h"

#include <algorithm>

#include "port_state.h"

namespace {

// Read interval 200 ms, read total 3000 ms, write total 5000 ms; the two
// multipliers keep what the port reported.
bool PrepareLpt1(HANDLE port) {
  COMMTIMEOUTS timeouts;
  if (!GetCommTimeouts(port, &timeouts)) return false;
  timeouts.ReadIntervalTimeout = 200;
  timeouts.ReadTotalTimeoutConstant = 3000;
  timeouts.WriteTotalTimeoutConstant = 5000;
  SetCommTimeouts(port, &timeouts);
  return true;
}

void EcpControl(HANDLE port, DWORD code, BYTE value) {
  DWORD returned = 0;
  DeviceIoControl(port, code, &value, 1, nullptr, 0, &returned, nullptr);
}

// A count reported by the USB library, kept within what was asked.
int Moved(int reported, int asked) { return std::clamp(reported, 0, asked); }

int WriteOnce(const char* path, DWORD share, DWORD attributes, bool lpt1, const unsigned char* bytes, int count) {
  HANDLE port = CreateFileA(path, GENERIC_WRITE, share, nullptr, OPEN_EXISTING, attributes, nullptr);
  if (port == INVALID_HANDLE_VALUE) return 0;
  if (lpt1 && !PrepareLpt1(port)) {
    CloseHandle(port);
    return 0;
  }
  DWORD written = 0;
  WriteFile(port, bytes, DWORD(count), &written, nullptr);
  CloseHandle(port);
  return int(std::min<DWORD>(written, DWORD(count)));
}

int SendUsbPieces(const unsigned char* bytes, int count) {
  if (!g_pfnWin2kUsbWrite) return 0;
  int sent = 0;
  while (sent < count) {
    int piece = std::min(kUsbWritePiece, count - sent);
    int moved = Moved(g_pfnWin2kUsbWrite(bytes + sent, piece), piece);
    if (moved == 0) break;
    sent += moved;
  }
  return sent;
}

int ReceiveUsbEntry(unsigned char* buffer, int count) {
  if (!g_pfnWin2kUsbRead) return 0;
  if (count <= kUsbReadWhole) return Moved(g_pfnWin2kUsbRead(buffer, count), count);
  int first = Moved(g_pfnWin2kUsbRead(buffer, kUsbReadFirstPiece), kUsbReadFirstPiece);
  if (first != kUsbReadFirstPiece) return first;
  int rest = count - kUsbReadFirstPiece;
  return first + Moved(g_pfnWin2kUsbRead(buffer + kUsbReadFirstPiece, rest), rest);
}

int ReceiveFile(const char* path, bool ecp, bool lpt1, DWORD access, unsigned char* buffer, int count) {
  HANDLE port = CreateFileA(path, access, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (port == INVALID_HANDLE_VALUE) return 0;
  if (ecp) {
    EcpControl(port, kEcpIoctlMode, 0x00);
    EcpControl(port, kEcpIoctlDirection, 0x10);
  }
  if (lpt1 && !PrepareLpt1(port)) {
    CloseHandle(port);
    return 0;
  }
  DWORD got = 0;
  ReadFile(port, buffer, DWORD(count), &got, nullptr);
  CloseHandle(port);
  return int(std::min<DWORD>(got, DWORD(count)));
}

}  // namespace

int SendToDevice(const unsigned char* bytes, int count) {
  if (!bytes || count <= 0) return 0;
  switch (g_portKind) {
    case PortUsb:
      if (g_osFamily == NtFrom5 && count > kUsbWritePiece) return SendUsbPieces(bytes, count);
      return WriteOnce(g_usbWritePath, FILE_SHARE_READ | FILE_SHARE_WRITE, FILE_ATTRIBUTE_NORMAL, false, bytes, count);
    case PortLpt1: return WriteOnce(kLpt1Name, 0, 0, true, bytes, count);
    case PortEcp1: return WriteOnce(kEcpDeviceName, 0, 0, false, bytes, count);
  }
  return 0;
}

int ReceiveFromDevice(unsigned char* buffer, int count) {
  if (!buffer || count <= 0) return 0;
  switch (g_portKind) {
    case PortUsb:
      if (g_osFamily == NtFrom5) return ReceiveUsbEntry(buffer, count);
      return ReceiveFile(g_usbReadPath, false, false, GENERIC_READ, buffer, count);
    case PortLpt1: return ReceiveFile(kLpt1Name, false, true, GENERIC_READ | GENERIC_WRITE, buffer, count);
    case PortEcp1: return ReceiveFile(kEcpDeviceName, true, false, GENERIC_READ | GENERIC_WRITE, buffer, count);
  }
  return 0;
}

void DelayMs(unsigned ms) {
  // The wait is the one the machine's timing asks for, measured on the tick
  // count, but the thread sleeps through it instead of polling the count, so
  // that a processor is not kept busy for seconds at every exchange. No
  // message is dispatched meanwhile: one exchange never overlaps another.
  const DWORD start = GetTickCount();
  for (DWORD passed = 0; passed < ms; passed = GetTickCount() - start) Sleep(ms - passed);
}
