// Moving bytes to and from the machine over the port chosen at start-up.
// Every call opens its device, moves one block and closes it again.
#pragma once

#include "winhost/win32.h"

// Control codes of the virtual ECP port driver (device type 0x18, buffered,
// any access). The first two go before every receive and before a firmware
// download, the third before a firmware download only.
inline constexpr DWORD kEcpIoctlMode = 0x182014;       // function 0x805, one byte 0x00
inline constexpr DWORD kEcpIoctlDirection = 0x182004;  // function 0x801, one byte 0x10
inline constexpr DWORD kEcpIoctlDownload = 0x182008;   // function 0x802, one 32-bit value 1

inline constexpr const char* kLpt1Name = "LPT1";
inline constexpr const char* kEcpDeviceName = "\\\\.\\Yorvel1";

// USB writes above this size go through Win2kUsbWrite in pieces of this size.
inline constexpr int kUsbWritePiece = 3072;
// USB reads above this size are split after the first kUsbReadFirstPiece bytes.
inline constexpr int kUsbReadWhole = 5000;
inline constexpr int kUsbReadFirstPiece = 2624;

// Returns the number of bytes written, 0 when the port could not be opened or prepared.
int SendToDevice(const unsigned char* bytes, int count);
// Reads at most count bytes; returns the number read, 0 when the port could
// not be opened or prepared. Fewer than wanted is not an error here.
int ReceiveFromDevice(unsigned char* buffer, int count);
// Waits until ms milliseconds have passed on the tick count, sleeping; no
// message is dispatched, so the window is not repainted meanwhile.
void DelayMs(unsigned ms);
