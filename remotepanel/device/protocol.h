// The panel's requests to the machine. Each works on g_machineData and the
// phone-book table and returns 1 for success, 0 for failure; the caller
// shows "Not responding" after a failure.
#pragma once

// Frame header: 1B, class, big-endian length (frame size minus 4), 50 E0 82,
// opcode, block, payload.
inline constexpr unsigned char kFrameEsc = 0x1B;
inline constexpr unsigned char kClassPanel = 0xA4;
inline constexpr unsigned char kClassFirmware = 0xA5;
inline constexpr unsigned char kOpRead = 0xC1;
inline constexpr unsigned char kOpWrite = 0xC2;
inline constexpr unsigned char kOpQuery = 0xCD;
inline constexpr unsigned char kBlockMachine = 0x40;
inline constexpr unsigned char kBlockSettings = 0x41;
inline constexpr unsigned char kBlockPhonebook = 0x48;
inline constexpr int kRecordSize = 69;  // one phone-book record on the wire
// How long a request waits before its reply is read.
inline constexpr unsigned kReplyWaitMs = 1000;

// Asks whether the machine answers; a valid reply sets the feature level.
int QueryDevice();
int ReadSettingsBlock();
int WriteSettingsBlock();
int ReadMachineBlock();
// ReadMachineBlock in two halves, for a caller that waits kReplyWaitMs in
// between without blocking: the request (1 when all of it went out), then
// the reply taken into MachineData.
int RequestMachineBlock();
int TakeMachineBlock();
int WriteMachineBlock();
int ReadPhonebook();
int WritePhonebook();
