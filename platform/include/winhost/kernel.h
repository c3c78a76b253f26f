// Kernel services: errors, version and locale, strings and code pages,
// memory, files and devices, INI files, registry, modules, time, processes
// and the recorders. Names, values and record layouts are those of 32-bit
// Windows; A and W forms share one implementation through the ANSI code page.
#pragma once

#include "winhost/types.h"

WH_BEGIN_C

// ---- errors ---------------------------------------------------------------
#define ERROR_SUCCESS 0L
#define NO_ERROR 0L
#define ERROR_INVALID_FUNCTION 1L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_PATH_NOT_FOUND 3L
#define ERROR_TOO_MANY_OPEN_FILES 4L
#define ERROR_ACCESS_DENIED 5L
#define ERROR_INVALID_HANDLE 6L
#define ERROR_NOT_ENOUGH_MEMORY 8L
#define ERROR_OUTOFMEMORY 14L
#define ERROR_NO_MORE_FILES 18L
#define ERROR_WRITE_FAULT 29L
#define ERROR_READ_FAULT 30L
#define ERROR_SHARING_VIOLATION 32L
#define ERROR_HANDLE_EOF 38L
#define ERROR_NOT_SUPPORTED 50L
#define ERROR_FILE_EXISTS 80L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_INSUFFICIENT_BUFFER 122L
#define ERROR_INVALID_NAME 123L
#define ERROR_MOD_NOT_FOUND 126L
#define ERROR_PROC_NOT_FOUND 127L
#define ERROR_DIR_NOT_EMPTY 145L
#define ERROR_ALREADY_EXISTS 183L
#define ERROR_MORE_DATA 234L
#define ERROR_NO_MORE_ITEMS 259L
#define ERROR_KEY_HAS_CHILDREN 1020L
#define ERROR_DLL_INIT_FAILED 1114L
#define ERROR_GEN_FAILURE 31L
#define ERROR_NOT_READY 21L
#define ERROR_DISK_FULL 112L

DWORD WINAPI GetLastError(void);
// A write that the free-space budget of winhost/host.h cannot hold writes what fits and leaves
// ERROR_DISK_FULL (112) here, so a caller that sees a short count reads the cause with
// GetLastError.
void WINAPI SetLastError(DWORD code);

// Under the Windows contract, FORMAT_MESSAGE_ALLOCATE_BUFFER makes `buffer` the address of an
// LPSTR that receives a LocalAlloc block, freed later with LocalFree, and `size` is then a minimum
// rather than the buffer's capacity.
#define FORMAT_MESSAGE_ALLOCATE_BUFFER 0x00000100
#define FORMAT_MESSAGE_IGNORE_INSERTS 0x00000200
#define FORMAT_MESSAGE_FROM_STRING 0x00000400
#define FORMAT_MESSAGE_FROM_SYSTEM 0x00001000
DWORD WINAPI FormatMessageA(DWORD flags, LPCVOID source, DWORD messageId, DWORD languageId, LPSTR buffer, DWORD size,
                            void* arguments);

// ---- version and locale ----------------------------------------------------
#define VER_PLATFORM_WIN32s 0
#define VER_PLATFORM_WIN32_WINDOWS 1
#define VER_PLATFORM_WIN32_NT 2

// Five DWORDs (20 bytes) plus 128 characters make 148 bytes, the value a caller stores in
// dwOSVersionInfoSize for this record; the fault point "GetVersionEx:148" makes calls of this size
// fail.
typedef struct _OSVERSIONINFOA {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  CHAR szCSDVersion[128];
} OSVERSIONINFOA, *POSVERSIONINFOA, *LPOSVERSIONINFOA;

// The extra fields add 2+2+2+1+1 = 8 bytes, 156 in all; this size is accepted only while the
// profile's exknown setting is 1, and "GetVersionEx:156" fails it on demand.
typedef struct _OSVERSIONINFOEXA {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  CHAR szCSDVersion[128];
  WORD wServicePackMajor;
  WORD wServicePackMinor;
  WORD wSuiteMask;
  BYTE wProductType;
  BYTE wReserved;
} OSVERSIONINFOEXA, *POSVERSIONINFOEXA, *LPOSVERSIONINFOEXA;

typedef OSVERSIONINFOA OSVERSIONINFO;
typedef OSVERSIONINFOEXA OSVERSIONINFOEX;

// Windows packs the major version in the low byte, the minor in the next byte and the build in the
// high word, with bit 31 set off NT: 5.1 build 2600 gives 0x0A280105, unless the profile sets
// versionword.
DWORD WINAPI GetVersion(void);
// The caller sets dwOSVersionInfoSize first; it selects which of the two records above is filled,
// and the values come from the version keys of the root's machine.ini.
BOOL WINAPI GetVersionExA(LPOSVERSIONINFOA info);
#define GetVersionEx GetVersionExA

// A LANGID is the sublanguage shifted left 10 bits, OR'd with the primary language, so
// LOCALE_USER_DEFAULT below is SUBLANG_DEFAULT (1) << 10 | LANG_NEUTRAL (0) = 0x0400.
#define LANG_NEUTRAL 0x00
#define SUBLANG_DEFAULT 0x01
#define LOCALE_USER_DEFAULT 0x0400
// The system counterpart: sublanguage 2 shifted left 10 bits gives 0x0800.
#define LOCALE_SYSTEM_DEFAULT 0x0800
#define LOCALE_ILANGUAGE 0x0001
#define LOCALE_SENGLANGUAGE 0x1001
#define LOCALE_ICOUNTRY 0x0005
#define LOCALE_SENGCOUNTRY 0x1002
#define LOCALE_IDEFAULTLANGUAGE 0x0009
#define LOCALE_IDEFAULTANSICODEPAGE 0x1004

// These answer the profile keys userlang, syslang and lcid of the current root; GetACP below
// answers its codepage key.
LANGID WINAPI GetSystemDefaultLangID(void);
LANGID WINAPI GetUserDefaultLangID(void);
LCID WINAPI GetUserDefaultLCID(void);
LCID WINAPI GetSystemDefaultLCID(void);
// Windows returns the characters written including the terminator, or, with size 0, the size
// needed, so a caller can size its buffer in two calls.
int WINAPI GetLocaleInfoA(LCID locale, LCTYPE type, LPSTR data, int size);
int WINAPI GetLocaleInfoW(LCID locale, LCTYPE type, LPWSTR data, int size);
UINT WINAPI GetACP(void);

// ---- strings and code pages -------------------------------------------------
#define CP_ACP 0
#define CP_OEMCP 1

int WINAPI lstrlenA(LPCSTR s);
int WINAPI lstrlenW(LPCWSTR s);
int WINAPI lstrcmpA(LPCSTR a, LPCSTR b);
int WINAPI lstrcmpiA(LPCSTR a, LPCSTR b);
int WINAPI lstrcmpW(LPCWSTR a, LPCWSTR b);
int WINAPI lstrcmpiW(LPCWSTR a, LPCWSTR b);
LPSTR WINAPI lstrcpyA(LPSTR dst, LPCSTR src);
// Windows semantics: at most size - 1 characters are copied and the result is terminated whenever
// size is at least 1, so lstrcpynA(dst, "SETUP", 4) leaves "SET".
LPSTR WINAPI lstrcpynA(LPSTR dst, LPCSTR src, int size);
LPSTR WINAPI lstrcatA(LPSTR dst, LPCSTR src);
LPWSTR WINAPI lstrcpyW(LPWSTR dst, LPCWSTR src);
LPWSTR WINAPI lstrcpynW(LPWSTR dst, LPCWSTR src, int size);
LPWSTR WINAPI lstrcatW(LPWSTR dst, LPCWSTR src);
LPSTR WINAPI CharUpperA(LPSTR s);
LPWSTR WINAPI CharUpperW(LPWSTR s);
LPSTR WINAPI CharLowerA(LPSTR s);
// At the terminator CharNextA returns `s` itself, so a loop that advances with it stops instead of
// running past the end of the string.
LPSTR WINAPI CharNextA(LPCSTR s);
// Variadic, so not WINAPI; there is no size argument, and `out` must be large enough for the whole
// result.
int wsprintfA(LPSTR out, LPCSTR format, ...);
int wsprintfW(LPWSTR out, LPCWSTR format, ...);
// With srcLen -1 the terminator is converted and counted too; with dstLen 0 nothing is written and
// the WCHARs needed are returned. The "MultiByteToWideChar" fault point makes a call fail.
int WINAPI MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR src, int srcLen, LPWSTR dst, int dstLen);
int WINAPI WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR src, int srcLen, LPSTR dst, int dstLen,
                               LPCSTR defaultChar, LPBOOL usedDefault);
// Computes number * numerator / denominator with a 64-bit product and rounds: MulDiv(10, 3, 4) is
// 7.5, answered as 8; a zero denominator answers -1.
int WINAPI MulDiv(int number, int numerator, int denominator);

// In this header the plain names map to the A forms unconditionally; no UNICODE setting switches
// them to W.
#define lstrlen lstrlenA
#define lstrcmp lstrcmpA
#define lstrcmpi lstrcmpiA
#define lstrcpy lstrcpyA
#define lstrcpyn lstrcpynA
#define lstrcat lstrcatA
#define CharUpper CharUpperA
#define wsprintf wsprintfA

// ---- memory ----------------------------------------------------------------
#define GMEM_FIXED 0x0000
// GMEM_SHARE and GMEM_DDESHARE are the same bit, so code cannot tell them apart; GHND below is
// 0x0042 and GPTR is 0x0040.
#define GMEM_MOVEABLE 0x0002
#define GMEM_NOCOMPACT 0x0010
#define GMEM_ZEROINIT 0x0040
#define GMEM_MODIFY 0x0080
#define GMEM_DDESHARE 0x2000
#define GMEM_SHARE 0x2000
#define GMEM_NOT_BANKED 0x1000
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)
#define LMEM_FIXED 0x0000
#define LMEM_MOVEABLE 0x0002
#define LMEM_ZEROINIT 0x0040
#define LHND (LMEM_MOVEABLE | LMEM_ZEROINIT)
#define LPTR (LMEM_FIXED | LMEM_ZEROINIT)

// The fault point "GlobalAlloc" fails any allocation, and "GlobalAlloc:<bytes>" fails only a
// request of that size, so a test can target one buffer of a program.
HGLOBAL WINAPI GlobalAlloc(UINT flags, SIZE_T bytes);
HGLOBAL WINAPI GlobalReAlloc(HGLOBAL mem, SIZE_T bytes, UINT flags);
// The "GlobalLock" fault point makes this fail even for a valid handle, so a caller has to check
// the pointer before using the block.
LPVOID WINAPI GlobalLock(HGLOBAL mem);
BOOL WINAPI GlobalUnlock(HGLOBAL mem);
// Windows answers NULL on success and the handle itself on failure, the reverse of most calls
// here.
HGLOBAL WINAPI GlobalFree(HGLOBAL mem);
SIZE_T WINAPI GlobalSize(HGLOBAL mem);
UINT WINAPI GlobalFlags(HGLOBAL mem);
HGLOBAL WINAPI GlobalHandle(LPCVOID mem);
HLOCAL WINAPI LocalAlloc(UINT flags, SIZE_T bytes);
HLOCAL WINAPI LocalReAlloc(HLOCAL mem, SIZE_T bytes, UINT flags);
LPVOID WINAPI LocalLock(HLOCAL mem);
BOOL WINAPI LocalUnlock(HLOCAL mem);
HLOCAL WINAPI LocalFree(HLOCAL mem);
SIZE_T WINAPI LocalSize(HLOCAL mem);

// The caller sets dwLength to sizeof(MEMORYSTATUS) before the call; dwAvailPhys comes from the
// profile's availphys key.
typedef struct _MEMORYSTATUS {
  DWORD dwLength;
  DWORD dwMemoryLoad;
  SIZE_T dwTotalPhys;
  SIZE_T dwAvailPhys;
  SIZE_T dwTotalPageFile;
  SIZE_T dwAvailPageFile;
  SIZE_T dwTotalVirtual;
  SIZE_T dwAvailVirtual;
} MEMORYSTATUS, *LPMEMORYSTATUS;
void WINAPI GlobalMemoryStatus(LPMEMORYSTATUS status);

// ---- directories -------------------------------------------------------------
UINT WINAPI GetWindowsDirectoryA(LPSTR buffer, UINT size);
UINT WINAPI GetWindowsDirectoryW(LPWSTR buffer, UINT size);
UINT WINAPI GetSystemDirectoryA(LPSTR buffer, UINT size);
UINT WINAPI GetSystemDirectoryW(LPWSTR buffer, UINT size);
// The "GetCurrentDirectory" fault point fails it; without a SetCurrentDirectory call the value is
// the one WhProcess_SetCurrentDirectory gave.
DWORD WINAPI GetCurrentDirectoryA(DWORD size, LPSTR buffer);
DWORD WINAPI GetCurrentDirectoryW(DWORD size, LPWSTR buffer);
BOOL WINAPI SetCurrentDirectoryA(LPCSTR path);
BOOL WINAPI SetCurrentDirectoryW(LPCWSTR path);
DWORD WINAPI GetTempPathA(DWORD size, LPSTR buffer);
DWORD WINAPI GetTempPathW(DWORD size, LPWSTR buffer);
UINT WINAPI GetTempFileNameA(LPCSTR path, LPCSTR prefix, UINT unique, LPSTR out);
UINT WINAPI GetTempFileNameW(LPCWSTR path, LPCWSTR prefix, UINT unique, LPWSTR out);

// ---- files -----------------------------------------------------------------------
#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define GENERIC_EXECUTE 0x20000000u
#define GENERIC_ALL 0x10000000u
#define FILE_SHARE_READ 0x00000001
#define FILE_SHARE_WRITE 0x00000002
#define FILE_SHARE_DELETE 0x00000004
// The dispositions are a numbered choice from 1 to 5, not flags, so they are not combined.
#define CREATE_NEW 1
#define CREATE_ALWAYS 2
#define OPEN_EXISTING 3
#define OPEN_ALWAYS 4
#define TRUNCATE_EXISTING 5
#define FILE_ATTRIBUTE_READONLY 0x00000001
#define FILE_ATTRIBUTE_HIDDEN 0x00000002
#define FILE_ATTRIBUTE_SYSTEM 0x00000004
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020
#define FILE_ATTRIBUTE_NORMAL 0x00000080
#define FILE_ATTRIBUTE_TEMPORARY 0x00000100
#define INVALID_FILE_ATTRIBUTES ((DWORD)-1)
// (DWORD)-1 is 0xFFFFFFFF; when a high-part argument is passed it is also a valid low part of a
// size or position beyond 4 GiB, so the caller then checks GetLastError for NO_ERROR.
#define INVALID_FILE_SIZE ((DWORD)0xFFFFFFFF)
#define INVALID_SET_FILE_POINTER ((DWORD)-1)
#define FILE_FLAG_OVERLAPPED 0x40000000
#define FILE_BEGIN 0
#define FILE_CURRENT 1
#define FILE_END 2

// The fault point "CreateFile:<path>" compares the full Windows path without regard to case, so a
// test fails one file's open however the program wrote its case.
HANDLE WINAPI CreateFileA(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD disposition,
                          DWORD flags, HANDLE templateFile);
HANDLE WINAPI CreateFileW(LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD disposition,
                          DWORD flags, HANDLE templateFile);
BOOL WINAPI ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD read, LPOVERLAPPED overlapped);
// Bytes are taken from the free-space budget and the call counts as a file change for the kill
// point; "WriteFile:short" writes half the bytes, so the caller compares *written with toWrite.
BOOL WINAPI WriteFile(HANDLE file, LPCVOID buffer, DWORD toWrite, LPDWORD written, LPOVERLAPPED overlapped);
DWORD WINAPI SetFilePointer(HANDLE file, LONG distance, PLONG distanceHigh, DWORD method);
DWORD WINAPI GetFileSize(HANDLE file, LPDWORD sizeHigh);
// A truncation counts as a file change, but the space it frees is not given back to the budget.
BOOL WINAPI SetEndOfFile(HANDLE file);
BOOL WINAPI FlushFileBuffers(HANDLE file);
BOOL WINAPI CloseHandle(HANDLE object);
// Counts as a file change; the fault point "DeleteFile:<path>" fails it as for a file in use.
BOOL WINAPI DeleteFileA(LPCSTR name);
BOOL WINAPI DeleteFileW(LPCWSTR name);
// Every byte copied is taken from the free-space budget; a target that does not fit fails with
// ERROR_DISK_FULL.
BOOL WINAPI CopyFileA(LPCSTR source, LPCSTR target, BOOL failIfExists);
BOOL WINAPI CopyFileW(LPCWSTR source, LPCWSTR target, BOOL failIfExists);
// Counts as a rename for the kill point; when the move has to copy, the bytes come from the budget
// as CopyFile's do.
BOOL WINAPI MoveFileA(LPCSTR source, LPCSTR target);
BOOL WINAPI MoveFileW(LPCWSTR source, LPCWSTR target);
// MOVEFILE_REPLACE_EXISTING puts the source in the target's place in one
// step (a reader sees the old file or the new one, never neither);
// MOVEFILE_WRITE_THROUGH returns once the move is on disk.
#define MOVEFILE_REPLACE_EXISTING 0x00000001
#define MOVEFILE_WRITE_THROUGH 0x00000008
BOOL WINAPI MoveFileExA(LPCSTR source, LPCSTR target, DWORD flags);
BOOL WINAPI CreateDirectoryA(LPCSTR path, LPSECURITY_ATTRIBUTES security);
BOOL WINAPI CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES security);
// Counts as a delete for the kill point; under Windows a folder that still holds files fails with
// ERROR_DIR_NOT_EMPTY (145).
BOOL WINAPI RemoveDirectoryA(LPCSTR path);
BOOL WINAPI RemoveDirectoryW(LPCWSTR path);
DWORD WINAPI GetFileAttributesA(LPCSTR name);
DWORD WINAPI GetFileAttributesW(LPCWSTR name);
BOOL WINAPI SetFileAttributesA(LPCSTR name, DWORD attributes);
BOOL WINAPI SetFileAttributesW(LPCWSTR name, DWORD attributes);
DWORD WINAPI GetShortPathNameA(LPCSTR longPath, LPSTR shortPath, DWORD size);
DWORD WINAPI GetFullPathNameA(LPCSTR name, DWORD size, LPSTR buffer, LPSTR* filePart);
DWORD WINAPI SearchPathA(LPCSTR path, LPCSTR file, LPCSTR extension, DWORD size, LPSTR buffer, LPSTR* filePart);
DWORD WINAPI SearchPathW(LPCWSTR path, LPCWSTR file, LPCWSTR extension, DWORD size, LPWSTR buffer, LPWSTR* filePart);
// Answers the values WhProfile_SetDiskFree gave the drive's letter; other drives fail, as does the
// "GetDiskFreeSpace" fault point. Free bytes are freeClusters × sectorsPerCluster ×
// bytesPerSector: 1000 × 8 × 512 = 4 096 000.
BOOL WINAPI GetDiskFreeSpaceA(LPCSTR root, LPDWORD sectorsPerCluster, LPDWORD bytesPerSector, LPDWORD freeClusters,
                              LPDWORD totalClusters);
// The free and total bytes of the drive that holds `directory` (NULL: the
// current directory's), 64-bit, uncapped.
BOOL WINAPI GetDiskFreeSpaceExA(LPCSTR directory, PULARGE_INTEGER freeToCaller, PULARGE_INTEGER totalBytes,
                                PULARGE_INTEGER totalFree);

// The size is split in two DWORDs: size = nFileSizeHigh × 2^32 + nFileSizeLow.
typedef struct _WIN32_FIND_DATAA {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  CHAR cFileName[MAX_PATH];
  CHAR cAlternateFileName[14];
} WIN32_FIND_DATAA, *PWIN32_FIND_DATAA, *LPWIN32_FIND_DATAA;
typedef WIN32_FIND_DATAA WIN32_FIND_DATA;

// Windows answers INVALID_HANDLE_VALUE on failure; a search handle goes to FindClose, and
// FindNextFileA fails with ERROR_NO_MORE_FILES at the end.
HANDLE WINAPI FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA data);
BOOL WINAPI FindNextFileA(HANDLE find, LPWIN32_FIND_DATAA data);
BOOL WINAPI FindClose(HANDLE find);

// The 16-bit file family.
#define OFS_MAXPATHNAME 128
// szPathName holds at most OFS_MAXPATHNAME (128) bytes including the terminator, so a longer full
// path does not fit.
typedef struct _OFSTRUCT {
  BYTE cBytes;
  BYTE fFixedDisk;
  WORD nErrCode;
  WORD Reserved1;
  WORD Reserved2;
  CHAR szPathName[OFS_MAXPATHNAME];
} OFSTRUCT, *LPOFSTRUCT, *POFSTRUCT;

#define OF_READ 0x0000
#define OF_WRITE 0x0001
#define OF_READWRITE 0x0002
// The share modes are values in bits 4 to 6 (0x00 to 0x40), not independent flags: compare style &
// 0x70 with one of them. OF_READ is 0, so read-only access is (style & 3) == 0.
#define OF_SHARE_COMPAT 0x0000
#define OF_SHARE_EXCLUSIVE 0x0010
#define OF_SHARE_DENY_WRITE 0x0020
#define OF_SHARE_DENY_READ 0x0030
#define OF_SHARE_DENY_NONE 0x0040
#define OF_DELETE 0x0200
#define OF_CREATE 0x1000
#define OF_EXIST 0x4000

// The fault point "OpenFile:<path>" fails it; Windows puts the error in info->nErrCode.
HFILE WINAPI OpenFile(LPCSTR name, LPOFSTRUCT info, UINT style);
HFILE WINAPI _lopen(LPCSTR name, int mode);
HFILE WINAPI _lcreat(LPCSTR name, int attributes);
UINT WINAPI _lread(HFILE file, LPVOID buffer, UINT bytes);
// Draws on the free-space budget and counts as a file change like WriteFile; the "_lwrite" fault
// point fails it, as "_lread" fails _lread.
UINT WINAPI _lwrite(HFILE file, LPCSTR buffer, UINT bytes);
LONG WINAPI _llseek(HFILE file, LONG offset, int origin);
HFILE WINAPI _lclose(HFILE file);

// Devices: LPT1, \\.\NAME and pipe paths are served by handlers that other
// parts of the system register with the layer (see winhost/host.h).
typedef struct _COMMTIMEOUTS {
  DWORD ReadIntervalTimeout;
  DWORD ReadTotalTimeoutMultiplier;
  DWORD ReadTotalTimeoutConstant;
  DWORD WriteTotalTimeoutMultiplier;
  DWORD WriteTotalTimeoutConstant;
} COMMTIMEOUTS, *LPCOMMTIMEOUTS;

// The "GetCommTimeouts" and "SetCommTimeouts" fault points fail these calls on device handles.
BOOL WINAPI GetCommTimeouts(HANDLE file, LPCOMMTIMEOUTS timeouts);
BOOL WINAPI SetCommTimeouts(HANDLE file, LPCOMMTIMEOUTS timeouts);
BOOL WINAPI DeviceIoControl(HANDLE device, DWORD code, LPVOID in, DWORD inSize, LPVOID out, DWORD outSize,
                            LPDWORD returned, LPOVERLAPPED overlapped);

// ---- INI files ---------------------------------------------------------------------
DWORD WINAPI GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR buffer, DWORD size, LPCSTR file);
DWORD WINAPI GetPrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR def, LPWSTR buffer, DWORD size,
                                      LPCWSTR file);
UINT WINAPI GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT def, LPCSTR file);
UINT WINAPI GetPrivateProfileIntW(LPCWSTR section, LPCWSTR key, INT def, LPCWSTR file);
// The INI writer replaces the file under its writer lock, so the write draws on the budget and
// counts as a file change; the "WritePrivateProfileString" fault point fails it.
BOOL WINAPI WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file);
BOOL WINAPI WritePrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR file);
DWORD WINAPI GetPrivateProfileSectionA(LPCSTR section, LPSTR buffer, DWORD size, LPCSTR file);
BOOL WINAPI WritePrivateProfileSectionA(LPCSTR section, LPCSTR data, LPCSTR file);
DWORD WINAPI GetProfileStringA(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR buffer, DWORD size);
UINT WINAPI GetProfileIntA(LPCSTR section, LPCSTR key, INT def);
BOOL WINAPI WriteProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value);

// ---- registry ---------------------------------------------------------------------------
#define HKEY_CLASSES_ROOT ((HKEY)(ULONG_PTR)0x80000000u)
#define HKEY_CURRENT_USER ((HKEY)(ULONG_PTR)0x80000001u)
#define HKEY_LOCAL_MACHINE ((HKEY)(ULONG_PTR)0x80000002u)
#define HKEY_USERS ((HKEY)(ULONG_PTR)0x80000003u)

#define REG_NONE 0
#define REG_SZ 1
#define REG_EXPAND_SZ 2
#define REG_BINARY 3
#define REG_DWORD 4
#define REG_MULTI_SZ 7
#define REG_OPTION_NON_VOLATILE 0x00000000
#define REG_CREATED_NEW_KEY 0x00000001
#define REG_OPENED_EXISTING_KEY 0x00000002

#define KEY_QUERY_VALUE 0x0001
#define KEY_SET_VALUE 0x0002
#define KEY_CREATE_SUB_KEY 0x0004
#define KEY_ENUMERATE_SUB_KEYS 0x0008
#define KEY_NOTIFY 0x0010
#define KEY_CREATE_LINK 0x0020
// KEY_READ is 0x20000 | KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS | KEY_NOTIFY = 0x20019; KEY_WRITE
// is 0x20000 | KEY_SET_VALUE | KEY_CREATE_SUB_KEY = 0x20006; KEY_EXECUTE equals KEY_READ.
#define KEY_READ 0x20019
#define KEY_WRITE 0x20006
#define KEY_EXECUTE 0x20019
#define KEY_ALL_ACCESS 0xF003F

typedef DWORD REGSAM;

// Registry calls return their error code instead of setting the last error. The fault point
// "RegOpenKeyEx:HKLM\<path>" (or HKCU) fails the open of that one key.
LONG WINAPI RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM access, PHKEY result);
LONG WINAPI RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD options, REGSAM access, PHKEY result);
LONG WINAPI RegOpenKeyA(HKEY key, LPCSTR subKey, PHKEY result);
// The "RegCreateKeyEx:<root>\<path>" fault point fails the call as access denied; otherwise
// *disposition gets REG_CREATED_NEW_KEY or REG_OPENED_EXISTING_KEY.
LONG WINAPI RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR cls, DWORD options, REGSAM access,
                            LPSECURITY_ATTRIBUTES security, PHKEY result, LPDWORD disposition);
LONG WINAPI RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD reserved, LPWSTR cls, DWORD options, REGSAM access,
                            LPSECURITY_ATTRIBUTES security, PHKEY result, LPDWORD disposition);
LONG WINAPI RegCreateKeyA(HKEY key, LPCSTR subKey, PHKEY result);
// *size is in and out, the buffer's size on entry and the data's on return; under Windows a buffer
// too small gives ERROR_MORE_DATA (234) with the needed size.
LONG WINAPI RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size);
LONG WINAPI RegQueryValueExW(HKEY key, LPCWSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size);
// For REG_SZ the size counts the terminator: "C:\" takes 4 bytes. The "RegSetValueEx" fault point
// fails it, and the registry writer's replace counts as a file change.
LONG WINAPI RegSetValueExA(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
LONG WINAPI RegSetValueExW(HKEY key, LPCWSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
LONG WINAPI RegDeleteValueA(HKEY key, LPCSTR name);
LONG WINAPI RegDeleteValueW(HKEY key, LPCWSTR name);
LONG WINAPI RegDeleteKeyA(HKEY key, LPCSTR subKey);
LONG WINAPI RegDeleteKeyW(HKEY key, LPCWSTR subKey);
// Indexes run from 0 upward; ERROR_NO_MORE_ITEMS (259) ends the enumeration.
LONG WINAPI RegEnumKeyA(HKEY key, DWORD index, LPSTR name, DWORD size);
LONG WINAPI RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD reserved, LPSTR cls,
                          LPDWORD clsSize, PFILETIME lastWrite);
LONG WINAPI RegEnumValueA(HKEY key, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD reserved, LPDWORD type,
                          LPBYTE data, LPDWORD dataSize);
LONG WINAPI RegQueryInfoKeyA(HKEY key, LPSTR cls, LPDWORD clsSize, LPDWORD reserved, LPDWORD subKeys,
                             LPDWORD maxSubKeyLen, LPDWORD maxClassLen, LPDWORD values, LPDWORD maxValueNameLen,
                             LPDWORD maxValueLen, LPDWORD securityDescriptor, PFILETIME lastWrite);
LONG WINAPI RegCloseKey(HKEY key);
LONG WINAPI RegFlushKey(HKEY key);

// ---- modules -----------------------------------------------------------------------------
#define DLL_PROCESS_DETACH 0
#define DLL_PROCESS_ATTACH 1
#define DLL_THREAD_ATTACH 2
#define DLL_THREAD_DETACH 3

HMODULE WINAPI LoadLibraryA(LPCSTR name);
HMODULE WINAPI LoadLibraryW(LPCWSTR name);
BOOL WINAPI FreeLibrary(HMODULE module);
// The "GetProcAddress:<entry>" fault point fails the lookup of one entry name.
FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR name);
// With a NULL module the answer is the image path given by WhProcess_SetImagePath.
DWORD WINAPI GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size);
DWORD WINAPI GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size);
HMODULE WINAPI GetModuleHandleA(LPCSTR name);
BOOL WINAPI DisableThreadLibraryCalls(HMODULE module);

// A shared object becomes a module with a DllMain when one of its source files
// says WH_DLLMAIN(MyDllMain). The layer then calls MyDllMain with the
// library's own module handle at attach and at detach, whoever loads the
// object (LoadLibrary or a plain dlopen). `anchor` is any address inside the
// calling shared object (or executable); the layer finds the module by it.
typedef BOOL(WINAPI* WH_DLLMAIN_PROC)(HINSTANCE instance, DWORD reason, LPVOID reserved);
// The anchor is how the module is found, so detach passes an address from the same object as
// attach.
void WINAPI WhModule_AttachDllMain(const void* anchor, WH_DLLMAIN_PROC proc);
void WINAPI WhModule_DetachDllMain(const void* anchor);
// The module that contains `anchor` (the executable's for an address in it).
HMODULE WINAPI WhModule_FromAddress(const void* anchor);
// Takes down everything of the module that contains `anchor`: windows whose
// procedure (or class procedure) lies in it or that were created with its
// instance handle are destroyed (they get WM_DESTROY while its code is still
// there), timers with a procedure in it are killed, its window classes are
// unregistered and idle, message-box and stall handlers in it are dropped.
// A module calls it when it closes or detaches; the layer calls it itself
// when a module with a WH_DLLMAIN unloads (and after FreeLibrary unmaps one
// without), so no window procedure is left pointing into unmapped code.
void WINAPI WhModule_ReleaseObjects(const void* anchor);

// The constructor runs when the object is loaded and the destructor when it is unloaded; both pass
// the constructor's own address, which lies inside the object, so attach and detach find the same
// module. The function names are fixed, so the macro appears at most once per translation unit.
#define WH_DLLMAIN(proc)                                              \
  static void __attribute__((constructor)) wh_dllmain_attach_(void) { \
    WhModule_AttachDllMain((const void*)&wh_dllmain_attach_, (proc)); \
  }                                                                   \
  static void __attribute__((destructor)) wh_dllmain_detach_(void) {  \
    WhModule_DetachDllMain((const void*)&wh_dllmain_attach_);         \
  }

// ---- time -----------------------------------------------------------------------------------
DWORD WINAPI GetTickCount(void);
// Sleep advances the virtual clock by ms. GetTickCount is 32-bit and wraps where WhClock_Now does
// not: a start of 0xFFFFFFFA plus 10 ms reads 4 from GetTickCount and 4294967300 from WhClock_Now.
void WINAPI Sleep(DWORD ms);
void WINAPI GetLocalTime(LPSYSTEMTIME time);
void WINAPI GetSystemTime(LPSYSTEMTIME time);

// ---- processes, synchronisation, privileges -------------------------------------------------
#define SW_HIDE 0
// SW_NORMAL and SW_SHOWNORMAL share 1, and SW_MAXIMIZE and SW_SHOWMAXIMIZED share 3, so a show
// value cannot tell which name was used.
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_MAXIMIZE 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWMINNOACTIVE 7
#define SW_SHOWNA 8
#define SW_RESTORE 9
#define SW_SHOWDEFAULT 10

LPSTR WINAPI GetCommandLineA(void);
LPWSTR WINAPI GetCommandLineW(void);
// Windows answers a value above 31 on success; smaller values are error codes.
UINT WINAPI WinExec(LPCSTR commandLine, UINT show);

// cb is set to sizeof(STARTUPINFOA); wShowWindow counts only when dwFlags holds
// STARTF_USESHOWWINDOW.
typedef struct _STARTUPINFOA {
  DWORD cb;
  LPSTR lpReserved;
  LPSTR lpDesktop;
  LPSTR lpTitle;
  DWORD dwX;
  DWORD dwY;
  DWORD dwXSize;
  DWORD dwYSize;
  DWORD dwXCountChars;
  DWORD dwYCountChars;
  DWORD dwFillAttribute;
  DWORD dwFlags;
  WORD wShowWindow;
  WORD cbReserved2;
  LPBYTE lpReserved2;
  HANDLE hStdInput;
  HANDLE hStdOutput;
  HANDLE hStdError;
} STARTUPINFOA, *LPSTARTUPINFOA;

typedef struct _PROCESS_INFORMATION {
  HANDLE hProcess;
  HANDLE hThread;
  DWORD dwProcessId;
  DWORD dwThreadId;
} PROCESS_INFORMATION, *LPPROCESS_INFORMATION;

#define STARTF_USESHOWWINDOW 0x00000001
// The "CreateProcess" fault point fails the call.
BOOL WINAPI CreateProcessA(LPCSTR application, LPSTR commandLine, LPSECURITY_ATTRIBUTES processAttributes,
                           LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles, DWORD flags, LPVOID environment,
                           LPCSTR currentDirectory, LPSTARTUPINFOA startup, LPPROCESS_INFORMATION info);
HANDLE WINAPI GetCurrentProcess(void);
DWORD WINAPI GetCurrentProcessId(void);
DWORD WINAPI GetCurrentThreadId(void);
void WINAPI ExitProcess(UINT code);

HANDLE WINAPI CreateMutexA(LPSECURITY_ATTRIBUTES security, BOOL initialOwner, LPCSTR name);
BOOL WINAPI ReleaseMutex(HANDLE mutex);
#define INFINITE 0xFFFFFFFF
#define WAIT_OBJECT_0 0
#define WAIT_TIMEOUT 258
#define WAIT_FAILED ((DWORD)0xFFFFFFFF)
// WaitForMultipleObjects takes at most MAXIMUM_WAIT_OBJECTS (64) handles.
#define MAXIMUM_WAIT_OBJECTS 64
// A wait on a mutex or a process is satisfied at once; events are waited for.
DWORD WINAPI WaitForSingleObject(HANDLE object, DWORD ms);
DWORD WINAPI WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD ms);
// Events, manual- or auto-reset; a name is shared within the process.
HANDLE WINAPI CreateEventA(LPSECURITY_ATTRIBUTES security, BOOL manualReset, BOOL initialState, LPCSTR name);
BOOL WINAPI SetEvent(HANDLE event);
BOOL WINAPI ResetEvent(HANDLE event);

#define TOKEN_ADJUST_PRIVILEGES 0x0020
#define TOKEN_QUERY 0x0008
#define SE_PRIVILEGE_ENABLED 0x00000002
#define SE_SHUTDOWN_NAME "SeShutdownPrivilege"
typedef struct _LUID_AND_ATTRIBUTES {
  LUID Luid;
  DWORD Attributes;
} LUID_AND_ATTRIBUTES;
// Privileges[1] is a variable-length array: a record for n privileges needs
// sizeof(TOKEN_PRIVILEGES) + (n - 1) × sizeof(LUID_AND_ATTRIBUTES) bytes.
typedef struct _TOKEN_PRIVILEGES {
  DWORD PrivilegeCount;
  LUID_AND_ATTRIBUTES Privileges[1];
} TOKEN_PRIVILEGES, *PTOKEN_PRIVILEGES;
BOOL WINAPI OpenProcessToken(HANDLE process, DWORD access, PHANDLE token);
BOOL WINAPI LookupPrivilegeValueA(LPCSTR system, LPCSTR name, PLUID luid);
BOOL WINAPI AdjustTokenPrivileges(HANDLE token, BOOL disableAll, PTOKEN_PRIVILEGES state, DWORD size,
                                  PTOKEN_PRIVILEGES previous, PDWORD returned);

// EWX_LOGOFF is 0 and cannot be tested with a mask; the others combine, e.g. EWX_REBOOT |
// EWX_FORCE = 6.
#define EWX_LOGOFF 0
#define EWX_SHUTDOWN 1
#define EWX_REBOOT 2
#define EWX_FORCE 4
#define EWX_POWEROFF 8
BOOL WINAPI ExitWindowsEx(UINT flags, DWORD reason);

// ---- recorders --------------------------------------------------------------------------------
void WINAPI OutputDebugStringA(LPCSTR text);
void WINAPI OutputDebugStringW(LPCWSTR text);

#define MB_OK 0x00000000
#define MB_OKCANCEL 0x00000001
#define MB_ABORTRETRYIGNORE 0x00000002
#define MB_YESNOCANCEL 0x00000003
#define MB_YESNO 0x00000004
#define MB_RETRYCANCEL 0x00000005
// The icons are values within MB_ICONMASK (0xF0), not bits: 0x30 (EXCLAMATION) is not 0x10 | 0x20,
// so compare style & MB_ICONMASK.
#define MB_ICONHAND 0x00000010
#define MB_ICONERROR 0x00000010
#define MB_ICONSTOP 0x00000010
#define MB_ICONQUESTION 0x00000020
#define MB_ICONEXCLAMATION 0x00000030
#define MB_ICONWARNING 0x00000030
#define MB_ICONASTERISK 0x00000040
#define MB_ICONINFORMATION 0x00000040
// MB_DEFMASK picks the default button by position: MB_YESNO | MB_DEFBUTTON2 shows Yes then No, so
// its default answer is IDNO (7).
#define MB_DEFBUTTON1 0x00000000
#define MB_DEFBUTTON2 0x00000100
#define MB_DEFBUTTON3 0x00000200
#define MB_APPLMODAL 0x00000000
#define MB_SYSTEMMODAL 0x00001000
#define MB_TASKMODAL 0x00002000
#define MB_SETFOREGROUND 0x00010000
#define MB_TOPMOST 0x00040000
#define MB_SERVICE_NOTIFICATION 0x00200000
#define MB_TYPEMASK 0x0000000F
#define MB_ICONMASK 0x000000F0
#define MB_DEFMASK 0x00000F00

#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7

// Scripted answers are consulted first; an unscripted MB_OKCANCEL box with no default flag is
// answered by its first button, IDOK (1).
int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
int WINAPI MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);
BOOL WINAPI MessageBeep(UINT type);
#define MessageBox MessageBoxA

WH_END_C
