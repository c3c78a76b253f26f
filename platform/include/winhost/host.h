// The layer's own control interface: the machine root and its profile, the
// virtual clock, fault injection, the event log, scripted message-box answers,
// the identity of the running process, memory accounting, built-in modules,
// the token table (winhost/token.h) and the path rule (winhost/hostpath.h),
// which the system's own code uses too.
// Used by tools, stand-ins and tests; the system's own code never calls it.
//
// Strings are ANSI bytes; Windows paths may use '\' or '/'.
#pragma once

#include <stdio.h>

#include "winhost/kernel.h"
#include "winhost/hostpath.h"
#include "winhost/token.h"

WH_BEGIN_C

// ---- the machine root ---------------------------------------------------------
// A root is a folder standing for one Windows machine (layout: platform/README.md).
// osCode names a profile from the table below; NULL means "xp". FALSE for an
// unknown code or a folder that cannot be written.
BOOL WINAPI WhRoot_Create(const char* dir, const char* osCode);
// Selects the root of this process. Without a call the root is WINHOST_ROOT
// from the environment, read at first use.
BOOL WINAPI WhRoot_Use(const char* dir);
// The Linux path of the current root, "" when there is none.
const char* WINAPI WhRoot_Dir(void);
// Maps a Windows path (absolute, or relative to the current directory) to the
// Linux path under the root. Existing components are found without regard to
// case; missing ones keep the given case. Returns the length written, 0 when
// the path cannot be mapped (no root, unmapped drive, too long for out).
DWORD WINAPI WhRoot_MapPath(const char* winPath, char* out, DWORD size);
// The reverse: the Windows path of a Linux path under the root ("" if outside).
DWORD WINAPI WhRoot_UnmapPath(const char* linuxPath, char* out, DWORD size);
// WhRoot_IsWindowsPath: winhost/hostpath.h.
// The folder device stand-ins are loaded from (<root>/winhost/devices).
const char* WINAPI WhHost_DeviceFolder(void);

// The OS profile table: codes accepted by WhRoot_Create and `mkroot --os`.
int WINAPI WhOs_Count(void);
const char* WINAPI WhOs_Code(int index);
BOOL WINAPI WhOs_Known(const char* osCode);

// ---- the profile of the current root --------------------------------------------
// Every setting is kept in <root>/machine.ini ([profile] key=value) and read
// by every process of the root. The typed setters below are shorthands.
//   os major minor build platform csd spmajor spminor exknown (1/0)
//   versionword (override for GetVersion, empty = computed)
//   userlang syslang lcid country codepage langname
//   username screenwidth screenheight screenbpp availphys
//   windir (the Windows folder, e.g. "C:\WINDOWS" or "C:\")
BOOL WINAPI WhProfile_Set(const char* key, const char* value);
DWORD WINAPI WhProfile_Get(const char* key, char* out, DWORD size);
// Re-applies an OS profile's version fields (folders stay as created).
BOOL WINAPI WhProfile_SetOs(const char* osCode);
void WINAPI WhProfile_SetVersion(DWORD major, DWORD minor, DWORD build, DWORD platformId);
void WINAPI WhProfile_SetServicePack(const char* text);
// The extended 156-byte version record is accepted only when known.
void WINAPI WhProfile_SetExVersionKnown(BOOL known);
// HKLM\Software\Microsoft\Windows\CurrentVersion "VersionNumber".
void WINAPI WhProfile_SetVersionNumber(const char* text);
// GetVersion answers this word instead of the computed one (0 is allowed).
void WINAPI WhProfile_SetVersionWord(DWORD word);
void WINAPI WhProfile_SetLocale(LANGID userLang, LANGID systemLang, DWORD country, UINT codePage);
// The English language name (LOCALE_SENGLANGUAGE); derived from the language otherwise.
void WINAPI WhProfile_SetLanguageName(const char* name);
void WINAPI WhProfile_SetUserName(const char* name);
void WINAPI WhProfile_SetScreen(int width, int height, int bitsPerPixel);
void WINAPI WhProfile_SetAvailPhys(SIZE_T bytes);
// Free space of a drive ('C', 'D' …) for GetDiskFreeSpace; other drives fail.
void WINAPI WhProfile_SetDiskFree(char drive, DWORD sectorsPerCluster, DWORD bytesPerSector, DWORD freeClusters,
                                  DWORD totalClusters);

// ---- the clock -------------------------------------------------------------------
// Real time unless switched. On the virtual clock Sleep advances it and every
// GetTickCount read advances it by the poll step (default 1 ms) after reading.
void WINAPI WhClock_UseVirtual(DWORD startMs);
void WINAPI WhClock_UseReal(void);
BOOL WINAPI WhClock_IsVirtual(void);
void WINAPI WhClock_Advance(DWORD ms);
// Milliseconds on the clock (64-bit, not wrapped); reading does not advance it.
ULONGLONG WINAPI WhClock_Now(void);
void WINAPI WhClock_SetPollStep(DWORD ms);
// The wall-clock time that virtual time 0 stands for (local time); defaults to 2004-06-01 09:00:00.
void WINAPI WhClock_SetEpoch(const SYSTEMTIME* localTime);

// ---- fault injection ----------------------------------------------------------------
// A point is a name ("GlobalAlloc") or a name with an argument
// ("CreateFile:C:\WINDOWS\X.INI", "LoadLibrary:tolvar.dll",
// "GetProcAddress:PortAcquire", "GetVersionEx:156"). Arguments compare
// without regard to case; path arguments are full Windows paths.
// "AttributesCounted" leaves a change of file attributes as a process
// killed just after the change leaves it (uncounted for other processes).
// WhFault_Set(point, n): the nth matching check from now fails, once.
// n = WH_FAULT_ALWAYS: every check fails until cleared; n = 0 clears.
#define WH_FAULT_ALWAYS (-1)
void WINAPI WhFault_Set(const char* point, int nth);
void WINAPI WhFault_Clear(const char* point);
void WINAPI WhFault_ClearAll(void);
// TRUE when this check of the point must fail (counts the check).
BOOL WINAPI WhFault_Check(const char* point);
// The same for "name:argument".
BOOL WINAPI WhFault_CheckArg(const char* name, const char* argument);
// Points known to the layer:
//   GlobalAlloc, GlobalAlloc:<bytes>, GlobalLock, GlobalReAlloc, LocalAlloc
//   CreateFile:<path>, OpenFile:<path>, DeleteFile:<path> (in use), ReadFile, WriteFile,
//   WriteFile:short (half the bytes), SetFilePointer, GetFileSize, _lwrite, _lread
//   GetCommTimeouts, SetCommTimeouts, GetDiskFreeSpace, GetCurrentDirectory
//   MultiByteToWideChar, GetVersionEx:148, GetVersionEx:156
//   LoadLibrary:<file name>, GetProcAddress:<entry>, FindResource, LoadResource,
//   LockResource, SizeofResource, LoadString
//   RegOpenKeyEx:<HKLM|HKCU>\<path>, RegCreateKeyEx:<root>\<path> (access denied),
//   RegSetValueEx, WritePrivateProfileString, CreateProcess
//   EnumChildWindows, GlobalAddAtom

// ---- a full disk and a killed writer ---------------------------------------------------
// Every byte a program writes to a file through the layer (WriteFile, _lwrite,
// streams of wh_fopen, the INI and registry writers, CopyFile, MoveFile when it
// copies) is taken from the free space set here. A write that does not fit
// writes what fits and fails with ERROR_DISK_FULL (streams: errno ENOSPC).
// Space is never given back (a delete or a truncation frees nothing).
// Negative: no limit, the default. WINHOST_DISK_FREE=<bytes> in a program's
// environment sets it at start (and for the programs it starts, each with a
// budget of its own). WhFault_ClearAll lifts the limit.
void WINAPI WhFault_SetDiskFree(long long bytes);
// The bytes left; -1 without a limit.
long long WINAPI WhFault_DiskFree(void);
// File-changing calls are the writes above, truncations (SetEndOfFile, a
// create or stream open that truncates a file), renames and replaces (MoveFile,
// wh_rename, the INI and registry writers' replace) and deletes (DeleteFile,
// wh_remove, RemoveDirectory). Just before the nth of them from now the
// process ends at once by SIGKILL: no atexit handler runs, no stream is
// flushed. 0 turns it off. WINHOST_KILL_AT_FILE_CHANGE=<n> sets it at a
// program's start. WhFault_ClearAll turns it off.
void WINAPI WhFault_SetKillAtFileChange(long long nth);
// Runs `hook(context)` once, just before the nth file-changing call from now
// (counted as above), so that a test can make a second writer act in the
// middle of a first one's save: before the writer takes the lock of the file
// that call changes (an INI file's or a hive's writer lock), else at the call.
// A null hook or n <= 0 clears it; WhFault_ClearAll too.
typedef void(WINAPI* WH_FILE_CHANGE_HOOK)(void* context);
void WINAPI WhFault_SetHookAtFileChange(long long nth, WH_FILE_CHANGE_HOOK hook, void* context);
// The file-changing calls made by this process (since WhFault_ClearAll).
// WINHOST_FILE_CHANGE_COUNT=<Linux path> makes a program keep its count in
// that file, rewritten at every call, so it is there however the program ends.
// A test loops the kill point over 1 .. count. The two settings leave the
// environment at start: programs the program starts count for themselves.
long long WINAPI WhFault_FileChanges(void);
// For a stand-in that writes a program's bytes to a host descriptor itself
// (the spooler passing a printer's output on): writes at the descriptor's
// position, taking the bytes from the free space above as the layer's writes
// do, so that a write that does not fit writes what fits and fails with
// ENOSPC, as a full disk's write does. Not counted as a file change: the
// kill point stays where the program's own calls put it. Answers the bytes
// written: all of them, or fewer with errno set.
size_t WINAPI WhFile_WriteHost(int fd, const void* data, size_t size);
// For stand-ins keeping state under the root: replaces the file (a Linux
// path) with `size` bytes in one step, as a program's write (through the free
// space above, counted as file changes, flushed). FALSE with the last error
// set (ERROR_DISK_FULL), the file as it was.
BOOL WINAPI WhFile_Replace(const char* linuxPath, const void* data, DWORD size);
// The same without the flushes: a kill still leaves the old file or the new
// one, and a full disk refuses the change, but a power cut may leave either,
// or a short file. For state that means nothing once the machine restarts
// (a lock held by a process), where two flushes a change cost more than the
// work they guard.
BOOL WINAPI WhFile_ReplaceUnflushed(const char* linuxPath, const void* data, DWORD size);

// ---- the event log -------------------------------------------------------------------
enum {
  WH_EV_ANY = 0,
  WH_EV_DEBUG = 1,      // text: the bytes given to OutputDebugString
  WH_EV_BEEP = 2,       // arg: the MessageBeep argument
  WH_EV_MSGBOX = 3,     // text, caption, style, owner, answer
  WH_EV_EXEC = 4,       // text: the command line; arg: show command; caption: "WinExec" or "CreateProcess"
  WH_EV_RESTART = 5,    // arg: ExitWindowsEx flags
  WH_EV_PRIVILEGE = 6,  // text: "OpenProcessToken", "LookupPrivilegeValue <name>", "AdjustTokenPrivileges"
  WH_EV_SHELL = 7,      // text: operation and file, recorded by the shell layer
  WH_EV_HELP = 8,       // text: help file; arg: command
  WH_EV_NOTE = 9,       // anything else a layer or stand-in records
};
typedef struct WH_EVENT {
  int kind;
  const char* text;
  const char* caption;
  DWORD arg;
  DWORD style;
  DWORD owner;
  int answer;
  DWORD thread;  // the thread that made the call
} WH_EVENT;
// Adds an event (layers above the kernel and stand-ins use this too).
void WINAPI WhLog_Add(int kind, const char* text, const char* caption, DWORD arg);
// The log is bounded: it keeps the latest 10000 events and the latest
// 512 KiB to 1 MiB of debug output; older ones leave it.
// Events of one kind (WH_EV_ANY: all), in order.
int WINAPI WhLog_Count(int kind);
// The index-th event of the kind; FALSE past the end. Strings stay valid
// until WhLog_Clear or until the event leaves the log.
BOOL WINAPI WhLog_Get(int kind, int index, WH_EVENT* out);
// The debug output kept (all of it since WhLog_Clear, below the bound) as one string, byte-exact.
const char* WINAPI WhLog_DebugText(void);
void WINAPI WhLog_Clear(void);
// Debug output as it comes: with a handler set, each piece goes to it during
// the call that writes it and the log keeps none of it (WINHOST_TRACE=1
// still prints it); NULL keeps it in the log again. For a program that
// passes a long run's trace on, or drops it, rather than hold it.
typedef void(WINAPI* WH_DEBUG_HANDLER)(const char* text, void* context);
void WINAPI WhLog_SetDebugHandler(WH_DEBUG_HANDLER handler, void* context);

// ---- message boxes ---------------------------------------------------------------------
// Answers are taken in order: the first scripted entry whose match is NULL or
// a part of the box's text (or caption) answers the box and is removed. A box
// with no matching entry takes its default button's answer. Programs run from
// the command line print every box to stderr and take the default, or the
// next line of the file named by WINHOST_ANSWERS ("text-part|answer", answer
// a number or OK/CANCEL/YES/NO/ABORT/RETRY/IGNORE).
void WINAPI WhMsgBox_Push(const char* match, int answer);
void WINAPI WhMsgBox_ClearScript(void);
int WINAPI WhMsgBox_Pending(void);
// The answer of the default button of a box of this style.
int WINAPI WhMsgBox_DefaultAnswer(UINT style);
// The window system may take over showing boxes; NULL restores the recorder.
// The handler gets the box after the script was consulted (scripted = TRUE
// when `answer` came from it) and returns the answer.
typedef int(WINAPI* WH_MSGBOX_HANDLER)(HWND owner, const char* text, const char* caption, UINT style, int answer,
                                       BOOL scripted);
void WINAPI WhMsgBox_SetHandler(WH_MSGBOX_HANDLER handler);

// ---- the running process -------------------------------------------------------------------
void WINAPI WhProcess_SetCommandLine(const char* commandLine);
// The program's Windows path ("C:\SETUP\setup.exe"): GetModuleFileName(NULL)
// and the first folder of the DLL search.
void WINAPI WhProcess_SetImagePath(const char* winPath);
// The current directory's start value (same as SetCurrentDirectoryA, but
// creates nothing and always succeeds for a well-formed path).
void WINAPI WhProcess_SetCurrentDirectory(const char* winPath);

// ---- memory accounting ---------------------------------------------------------------------
int WINAPI WhMem_LiveGlobalBlocks(void);
int WINAPI WhMem_LiveLocalBlocks(void);

// ---- built-in modules ----------------------------------------------------------------------
typedef struct WH_EXPORT_ENTRY {
  const char* name;  // NULL for an entry exported by ordinal only
  WORD ordinal;      // 0 for none
  const void* address;
} WH_EXPORT_ENTRY;
// Registers a module that LoadLibrary finds by file name ("TWAIN_32.dll")
// without a file: a bare name, or a path whose file does not exist or lies in
// the program, system or Windows folder. The rows are copied. Returns its handle.
HMODULE WINAPI WhModule_RegisterBuiltin(const char* name, const WH_EXPORT_ENTRY* exports, int count);
BOOL WINAPI WhModule_UnregisterBuiltin(const char* name);
// The reference count of a loaded module (0 when not loaded).
int WINAPI WhModule_RefCount(HMODULE module);

// ---- C-runtime streams on Windows paths -------------------------------------------------------
FILE* wh_fopen(const char* winPath, const char* mode);
int wh_remove(const char* winPath);
int wh_rename(const char* fromWinPath, const char* toWinPath);

WH_END_C
