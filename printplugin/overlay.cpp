// Overlays: creation mode, which writes the first page of a job into an
// overlay file in the driver's overlay folder instead of printing it, and
// print mode, which puts the overlay library's data at the overlay marker as
// an embedded PCL XL stream.
#include <cstdint>
#include <string>
#include <vector>

#include "driver_env.h"
#include "job_features.h"
#include "spool_file.h"

namespace {

using GetOverlaySizeFn = uint32_t (*)(const char* name);
using ReadOverlayFn = int32_t (*)(void* block);

constexpr char kWatermarkMarker[] = "TimeToInsertWatermark";
constexpr WCHAR kOverlayRegKey[] = u"\\HRW\\Overlay Data";
constexpr WCHAR kOverlayMessage[] = u"Overlay Message";
// The embedded stream's header line: the protocol and a comment, 60 characters.
std::string StreamHeaderLine() {
  std::string line = "HP-PCL XL;2;0;Comment KV page overlay";
  line.resize(60, ' ');
  return line;
}
// Header bytes that frame the overlay data: binding, blank, header line, line feed.
constexpr DWORD kStreamFrame = 2 + 60 + 1;

// OverlayName of the settings block, at most 259 bytes and terminated.
std::string OverlayName() {
  const char* raw = reinterpret_cast<const char*>(GlobalDevMode.raw + PrivateDevMode::ofsOverlayName);
  size_t n = 0;
  while (n < 259 && raw[n] != 0) ++n;
  return std::string(raw, n);
}

bool WideOverlayName(std::u16string& out) {
  std::string name = OverlayName();
  WCHAR wide[1040];
  int n = name.empty() ? 0 : MultiByteToWideChar(CP_ACP, 0, name.data(), static_cast<int>(name.size()), wide, 1039);
  if (n <= 0) {
    KvMessageBox("failed to MultiByteToWideChar", MB_OK);
    return false;
  }
  out.assign(wide, static_cast<size_t>(n));
  return true;
}

void TurnOverlayOff() { GlobalDevMode.SetWord(PrivateDevMode::ofsOverlayMode, 0); }

std::u16string IniText(HANDLE hPrinter, LPCWSTR key, LPCWSTR def) {
  WCHAR ini[MAX_PATH] = {};
  GetMultiLangINIFile(hPrinter, ini);
  WCHAR text[257];
  ReadDriverIniString(ini, u"OVERLAY", key, def, text, 257);
  return text;
}

bool AskedBefore(HANDLE hPrinter) {
  WCHAR base[MAX_PATH] = {}, dir[MAX_PATH] = {};
  GetDrvFileNameAndPath(hPrinter, base, dir, u".DLL");
  GetCurrentUserKeyAccess();
  HKEY key = nullptr;
  WCHAR value[16] = {};
  if (GetKVPrintRegKey(&key, base, kOverlayRegKey) == ERROR_SUCCESS) {
    GetSZValFromReg(key, kOverlayMessage, value, sizeof value);
    RegCloseKey(key);
  }
  return std::u16string(value) == u"1";
}

void RecordAsked(HANDLE hPrinter) {
  GetCurrentUserKeyAccess();
  HKEY key = nullptr;
  if (CreateKVPrintRegKey(hPrinter, &key, kOverlayRegKey) != ERROR_SUCCESS) return;
  // Stored without its terminator: two bytes for the one character.
  RegSetValueExW(key, kOverlayMessage, 0, REG_SZ, reinterpret_cast<const BYTE*>(u"1"), 2);
  RegCloseKey(key);
}

// The driver's overlay folder, "<driver directory>OVERLAY\", made when missing.
std::u16string OverlayFolder(HANDLE hPrinter) {
  WCHAR base[MAX_PATH] = {}, dir[MAX_PATH] = {};
  if (!GetDrvFileNameAndPath(hPrinter, base, dir, u".DLL")) return {};
  std::u16string folder = std::u16string(dir) + u"OVERLAY\\";
  CreateDirectoryW(folder.c_str(), nullptr);
  return folder;
}

bool Question(const std::u16string& text, const std::u16string& caption) {
  return MessageBoxW(nullptr, text.c_str(), caption.c_str(), MB_OKCANCEL | MB_ICONQUESTION | MB_SYSTEMMODAL) == IDOK;
}

bool IsWatermarkMarker(const BYTE* p, DWORD n) {
  return n == sizeof kWatermarkMarker - 1 && std::memcmp(p, kWatermarkMarker, n) == 0;
}

bool WriteAll(HANDLE h, const void* data, DWORD size) {
  DWORD written = 0;
  return WriteFile(h, data, size, &written, nullptr) && written == size;
}

BOOL OverlayWriteFailed() {
  KvMessageBox("Failed in Writing Overlay file", MB_OK | MB_ICONERROR);
  return FALSE;
}

// The watermark insertion of a new overlay, as on the spool path: PushGS,
// SetClipToPage, the raster operation, the watermark file and PopGS. A
// watermark file that cannot be had leaves the overlay without it.
BOOL WatermarkIntoOverlay() {
  std::vector<BYTE> insertion;
  if (!WatermarkForOverlay(insertion)) return TRUE;
  return WriteAll(hOvlyFile, insertion.data(), static_cast<DWORD>(insertion.size())) ? TRUE : OverlayWriteFailed();
}

// The overlay's data from the overlay library, or false.
bool FetchOverlay(std::vector<BYTE>& data) {
  if (!hOverlay) return false;
  auto getSize =
      reinterpret_cast<GetOverlaySizeFn>(reinterpret_cast<void*>(GetProcAddress(hOverlay, "getOverlaySize")));
  auto read = reinterpret_cast<ReadOverlayFn>(reinterpret_cast<void*>(GetProcAddress(hOverlay, "ReadOverlay")));
  if (!getSize || !read) return false;
  std::string name = OverlayName();
  DWORD size = getSize(name.c_str());
  dwByteCountOfOverlay = size;
  // The stream's lengths must fit 32 bits.
  if (size > 0xFFFFFFFFu - kStreamFrame - 13) return false;
  LPBYTE block = static_cast<LPBYTE>(LocalAlloc(LMEM_FIXED, size ? size : 1));
  if (!block) return false;
  bool ok = read(block) != 0;
  if (ok) data.assign(block, block + size);
  LocalFree(block);
  return ok;
}

void PutU32(std::vector<BYTE>& out, DWORD v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<BYTE>(v >> (8 * i)));
}

// The seven pieces of the embedded stream, the data last.
std::vector<std::vector<BYTE>> StreamPieces(std::vector<BYTE> data) {
  const DWORD n = kStreamFrame + static_cast<DWORD>(data.size());
  std::vector<std::vector<BYTE>> pieces(7);
  pieces[0] = {0xC2};
  PutU32(pieces[1], n);
  pieces[1].insert(pieces[1].end(), {0xF8, 0x8C, 0x5C, 0xFA});
  PutU32(pieces[2], n);
  pieces[3] = {0x29, 0x20};
  std::string header = StreamHeaderLine();
  pieces[4].assign(header.begin(), header.end());
  pieces[5] = {0x0A};
  pieces[6] = std::move(data);
  return pieces;
}

}  // namespace

bool OverlayPathInFolder(const std::u16string& folder, const std::u16string& name, std::u16string& path) {
  if (folder.empty() || name.empty()) return false;
  std::u16string rest = name;
  for (auto& c : rest)
    if (c == u'/') c = u'\\';
  // A full path is taken when it lies in the folder.
  if (rest.size() > folder.size() && lstrcmpiW(rest.substr(0, folder.size()).c_str(), folder.c_str()) == 0)
    rest = rest.substr(folder.size());
  // Every part of what is left must be a plain name: no drive, no root, no
  // parent, nothing the file system would read as a device or a stream.
  size_t start = 0;
  while (true) {
    size_t end = rest.find(u'\\', start);
    std::u16string part = rest.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
    if (part.find_first_not_of(u". ") == std::u16string::npos) return false;
    for (char16_t c : part)
      if (c < 0x20 || std::u16string_view(u":*?\"<>|").find(c) != std::u16string_view::npos) return false;
    if (end == std::u16string::npos) break;
    start = end + 1;
  }
  path = folder + rest;
  return true;
}

OverlayOutcome OverlayCreationSetup(SplJobData* pData) {
  const PrivateDevMode& dm = GlobalDevMode;
  const bool askEveryTime = dm.Word(PrivateDevMode::ofsOverlayAskMode) == 3;
  if (!askEveryTime) {
    if (AskedBefore(pData->hPrinter)) {
      TurnOverlayOff();
      return OverlayOutcome::kTurnedOff;
    }
    RecordAsked(pData->hPrinter);
  }
  std::u16string name;
  if (!WideOverlayName(name)) return OverlayOutcome::kFailed;
  if (!Question(IniText(pData->hPrinter, u"OverlayCreateMessage", u"Create Page Overlay ?"), name)) {
    TurnOverlayOff();
    return OverlayOutcome::kTurnedOff;
  }
  std::u16string path;
  if (OverlayPathInFolder(OverlayFolder(pData->hPrinter), name, path))
    hOvlyFile = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  else
    KvTrace("KVXLUMPD: the overlay name leaves the overlay folder \n");
  if (!HasFile(hOvlyFile)) {
    hOvlyFile = INVALID_HANDLE_VALUE;
    KvMessageBox("Failed to CreateFile in Create Overlay", MB_OK);
    return OverlayOutcome::kFailed;
  }
  return OverlayOutcome::kCreated;
}

OverlayOutcome OverlayPrintQuestion(SplJobData* pData) {
  std::u16string name;
  if (!WideOverlayName(name)) return OverlayOutcome::kFailed;
  if (!Question(IniText(pData->hPrinter, u"OverlayQueryMessage", u"Print Document with the Overlay ?"), name)) {
    TurnOverlayOff();
    return OverlayOutcome::kTurnedOff;
  }
  return OverlayOutcome::kGoOn;
}

BOOL WriteToOverlayFile(SplJobData* pData, LPVOID pBuf, DWORD cbBuf, LPDWORD pcWritten) {
  const BYTE* p = static_cast<const BYTE*>(pBuf);
  // Only the first page goes into the overlay: nothing before it starts and
  // nothing after it ends (a one-page job's trailer included).
  if (pData->dwPagesStarted != 1 || pData->dwPagesEnded != 0) {
    *pcWritten = cbBuf;
    return TRUE;
  }
  if (IsWatermarkMarker(p, cbBuf)) {
    if (GlobalDevMode.WatermarkOn() != 0 && !WatermarkIntoOverlay()) return FALSE;
    *pcWritten = cbBuf;
    return TRUE;
  }
  if (!WriteAll(hOvlyFile, p, cbBuf)) return OverlayWriteFailed();
  *pcWritten = cbBuf;
  return TRUE;
}

BOOL PrintOverlay(HANDLE hPrinter) {
  std::vector<BYTE> data;
  if (!FetchOverlay(data)) return FALSE;
  BOOL result = FALSE;
  for (auto& piece : StreamPieces(std::move(data))) {
    DWORD written = 0;
    result = WritePrinter(hPrinter, piece.data(), static_cast<DWORD>(piece.size()), &written);
  }
  return result;
}

BOOL InsertOverlayDirect(SplJobData* pData) {
  return GlobalDevMode.OverlayMode() == 1 ? PrintOverlay(pData->hPrinter) : TRUE;
}

BOOL AppendOverlayToSpool(SplJobData* pData) {
  std::vector<BYTE> data;
  if (!FetchOverlay(data)) return FALSE;
  std::vector<BYTE> stream;
  for (auto& piece : StreamPieces(std::move(data))) stream.insert(stream.end(), piece.begin(), piece.end());
  return AppendToSpoolFile(pData, stream.data(), static_cast<DWORD>(stream.size()));
}

void CloseOverlayFile() {
  if (HasFile(hOvlyFile)) CloseHandle(hOvlyFile);
  hOvlyFile = INVALID_HANDLE_VALUE;
}
