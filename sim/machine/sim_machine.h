// The simulated fax machine of the current machine root, as the stand-ins
// (the LPT1, virtual ECP and USB pipe devices, quastel.dll, mirendo.dll) and
// the tests reach it.
//
// Files under the root:
//   <root>/sim/machine.state   the machine's state, shared by every process of the root
//   <root>/sim/machine.log     one line per event: "<tick> <pid> <event> key=value ..."
//   <root>/sim.ini [machine]   behaviour switches and faults (see core/options.h)
// Every call takes a cross-process lock, loads the state, runs and saves it.
#pragma once

#include "winhost/types.h"

WH_BEGIN_C

// The USB device path that GetControlPortName reports; its pipes are this
// path followed by "\PIPE00" (host to machine) and "\PIPE01" (machine to host).
#define SIMMACHINE_USB_PORT_NAME "\\\\.\\KVUSB0"

// Request bytes arriving through `via` (a device path or library entry name);
// returns how many the machine took.
DWORD SimMachine_Write(const char* via, const void* bytes, DWORD count);
// At most count reply bytes that are due now.
DWORD SimMachine_Read(const char* via, void* buffer, DWORD count);
// Appends one line to the machine log.
void SimMachine_Log(const char* line);

// [machine] options in sim.ini. value NULL removes the key.
BOOL SimMachine_SetOption(const char* key, const char* value);
// The option's value ("" when unset); returns its length.
DWORD SimMachine_GetOption(const char* key, char* out, DWORD size);
void SimMachine_ClearOptions(void);

// Back to the factory state (settings, identity, empty phone book, nothing in flight).
BOOL SimMachine_Reset(void);
BOOL SimMachine_GetSettings(BYTE out[17]);
BOOL SimMachine_SetSettings(const BYTE values[17]);
// The machine block as the read reply carries it after its 10-byte header (259 bytes).
BOOL SimMachine_GetMachineBlock(BYTE out[259]);
BOOL SimMachine_SetMachineBlock(const BYTE block[259]);
// A phone-book slot (0..119) as the read reply sends it (69 bytes).
BOOL SimMachine_GetSlot(int index, BYTE out[69]);
// Stores a slot record as a write frame would (slot number, type, link, name, data).
BOOL SimMachine_SetSlot(int index, const BYTE record[69]);
BOOL SimMachine_SetFeatureLevel(int level);
// The firmware version, 5 characters and a NUL.
BOOL SimMachine_GetFirmwareVersion(char out[6]);
// TRUE while the machine writes a firmware image and answers nothing.
BOOL SimMachine_IsFlashing(void);

// The last frames the machine took (oldest first, up to 32).
int SimMachine_FrameCount(void);
// Copies frame index into buffer; returns the frame's length (0 past the end).
DWORD SimMachine_GetFrame(int index, BYTE* buffer, DWORD size);
void SimMachine_ClearFrames(void);
// Reply bytes queued and not yet read (released or not).
DWORD SimMachine_PendingReplyBytes(void);

// The Linux path of the machine log.
DWORD SimMachine_LogPath(char* out, DWORD size);

WH_END_C
