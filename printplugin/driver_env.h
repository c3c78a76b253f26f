// The driver's environment: printer and driver information, the driver's
// base name and directory, its language INI file, model features, the
// registry key the driver's parts share, and the fixed spooler paths.
#pragma once

#include "local_alloc.h"
#include "winhost/winspool.h"

struct ModelFeatureRow {
  DWORD id;
  const WCHAR* section;
  const WCHAR* key;
  SHORT defaultValue;
};
constexpr int kModelFeatureRows = 10;
extern const ModelFeatureRow ModelFeature2[kModelFeatureRows];
constexpr int kFeaturePortContention = 2;
constexpr int kFeatureBookletOrder = 8;

// A new block of that level (LocalFree it), or NULL.
LPBYTE MyGetPrinter(HANDLE hPrinter, DWORD level);
LPBYTE MyGetPrinterDriver(HANDLE hPrinter, DWORD level);
// Upper-case base name (without the extension) and directory (with its last
// backslash) of the driver's main file; both buffers hold MAX_PATH characters.
BOOL GetDrvFileNameAndPath(HANDLE hPrinter, LPWSTR baseName, LPWSTR directory, LPCWSTR extension);
// The driver's language INI file into iniPath (MAX_PATH characters); left
// as it is when no file is found.
void GetMultiLangINIFile(HANDLE hPrinter, LPWSTR iniPath);
// Two letters for the user's default locale, into suffix (3 characters).
void GetLanguageSuffix(LPWSTR suffix);
DWORD ConvertChartoHex(LPWSTR text);
UINT GetModelFeature2(const ModelFeatureRow* table, int row, LPCWSTR iniPath);

void GetCurrentUserKeyAccess();
LONG GetKVPrintRegKey(HKEY* key, LPCWSTR baseName, LPCWSTR subKey);
LONG CreateKVPrintRegKey(HANDLE hPrinter, HKEY* key, LPCWSTR subKey);
void KeepIntValToReg(HKEY key, LPCWSTR valueName, int value);
LONG GetSZValFromReg(HKEY key, LPCWSTR valueName, LPWSTR buffer, WORD bufferBytes);

// INI reads that answer their defaults when there is no INI file.
DWORD ReadDriverIniString(LPCWSTR iniPath, LPCWSTR section, LPCWSTR key, LPCWSTR def, LPWSTR out, DWORD chars);

// "<Windows>\system32\spool\drivers\w32x86\2\<name>".
KvWString SpoolDriverPath(const char16_t* name);
// "<Windows>\system32\<name>" into `out` (MAX_PATH wide characters); false
// when it does not fit. Built in place, as the port lock's release must be
// able to run when no memory can be had.
bool SystemFolderFile(const char16_t* name, LPWSTR out);
// The first three characters of the printer's port name into `out` (4 wide
// characters), "" when the name is shorter or cannot be read.
void PrinterPortHead(HANDLE hPrinter, LPWSTR out);
