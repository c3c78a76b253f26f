// Overlays: creation mode, which writes the first page of a job into an
// overlay file in the driver's overlay folder instead of printing it, and
// print mode, which puts the overlay library's data at the overlay marker as
// an embedded PCL XL stream.
#include <cstdint>
#include <iterator>

#include "driver_env.h"
#include "job_features.h"
#include "local_alloc.h"
#include "page_body.h"
#include "spool_file.h"

namespace {

using GetOverlaySizeFn = uint32_t (*)(const char* name);
using ReadOverlayFn = int32_t (*)(void* block);

constexpr char kWatermarkMarker[] = "TimeToInsertWatermark";
constexpr WCHAR kOverlayRegKey[] = u"\\HRW\\Overlay Data";
constexpr WCHAR kOverlayMessage[] = u"Overlay Message";
// The embedded stream's header line: the protocol and a comment, padded
// with blanks to 60 characters.
constexpr char kStreamHeaderText[] = "HP-PCL XL;2;0;Comment KV page overlay";
constexpr DWORD kStreamHeaderLine = 60;
// Header bytes that frame the overlay data: binding, blank, header line, line feed.
constexpr DWORD kStreamFrame = 2 + kStreamHeaderLine + 1;
// What goes before the overlay data: C2 n F8 8C 5C FA n, then the frame.
constexpr DWORD kStreamLead = 13 + kStreamFrame;

// OverlayName of the settings block, at most 259 bytes and terminated.
KvString OverlayName() {
  const char* raw = reinterpret_cast<const char*>(GlobalDevMode.raw + PrivateDevMode::ofsOverlayName);
  size_t n = 0;
  while (n < 259 && raw[n] != 0) ++n;
  return KvString(raw, n);
}

bool WideOverlayName(KvWString& out) {
  KvString name = OverlayName();
  // An empty name converts to an empty text: the question then has no caption.
  out.clear();
  if (name.empty()) return true;
  WCHAR wide[1040];
  int n = MultiByteToWideChar(CP_ACP, 0, name.data(), static_cast<int>(name.size()), wide, 1039);
  if (n <= 0) {
    KvMessageBox("failed to MultiByteToWideChar", MB_OK);
    return false;
  }
  out.assign(wide, static_cast<size_t>(n));
  return true;
}

void TurnOverlayOff() { GlobalDevMode.SetWord(PrivateDevMode::ofsOverlayMode, 0); }

KvWString IniText(HANDLE hPrinter, LPCWSTR key, LPCWSTR def) {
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
  return KvWString(value) == u"1";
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
KvWString OverlayFolder(HANDLE hPrinter) {
  WCHAR base[MAX_PATH] = {}, dir[MAX_PATH] = {};
  if (!GetDrvFileNameAndPath(hPrinter, base, dir, u".DLL")) return {};
  KvWString folder = KvWString(dir) + u"OVERLAY\\";
  CreateDirectoryW(folder.c_str(), nullptr);
  return folder;
}

bool Question(const KvWString& text, const KvWString& caption) {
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
// SetClipToPage, the raster operation, the watermark file and PopGS, so
// that what the watermark sets (its clip, raster operation, colours) stays
// out of the rest of the overlay and of every page it goes into. A
// watermark that cannot be had fails the write after its box.
BOOL WatermarkIntoOverlay() {
  switch (PutWatermark([](const void* bytes, DWORD count) { return WriteAll(hOvlyFile, bytes, count); })) {
    case WatermarkInsertion::kDone: return TRUE;
    case WatermarkInsertion::kNoWatermark: return FALSE;
    case WatermarkInsertion::kPutFailed: break;
  }
  return OverlayWriteFailed();
}

// The overlay's failure in print mode: a box that names the overlay and
// says why it cannot go in, and the last error of the failing write.
void OverlayFailed(const char* reason, DWORD error) {
  KvString text = "The overlay \"" + OverlayName() + "\" cannot be printed: " + reason + ".";
  KvTrace("KVXLUMPD: %s \n", text.c_str());
  KvMessageBox(text.c_str(), MB_OK | MB_ICONERROR);
  SetLastError(error);
}

// The overlay's data from the overlay library in a block of its own,
// checked as a page body; null after the overlay's box.
LocalBlock FetchOverlay(DWORD& size) {
  size = 0;
  auto getSize =
      hOverlay ? reinterpret_cast<GetOverlaySizeFn>(reinterpret_cast<void*>(GetProcAddress(hOverlay, "getOverlaySize")))
               : nullptr;
  auto read = hOverlay
                  ? reinterpret_cast<ReadOverlayFn>(reinterpret_cast<void*>(GetProcAddress(hOverlay, "ReadOverlay")))
                  : nullptr;
  if (!getSize || !read) {
    OverlayFailed("the overlay library has no getOverlaySize or ReadOverlay entry", ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  KvString name = OverlayName();
  size = getSize(name.c_str());
  dwByteCountOfOverlay = size;
  // No data is no overlay: the library has none of that name, or an empty one.
  if (size == 0) {
    OverlayFailed("the overlay library has no data for it (no overlay of that name, or an empty one)",
                  ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  // The stream's lengths must fit 32 bits.
  if (size > 0xFFFFFFFFu - kStreamLead) {
    OverlayFailed("it is larger than a stream can hold", ERROR_INVALID_DATA);
    return nullptr;
  }
  LocalBlock block(static_cast<LPBYTE>(LocalAlloc(LMEM_FIXED, size)));
  if (!block) {
    OverlayFailed("there is not enough memory for it", ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if (read(block.get()) == 0) {
    OverlayFailed("the overlay library could not read it", ERROR_READ_FAULT);
    return nullptr;
  }
  // Bytes that are no page body would stop the interpreter, end the page
  // or print a blank one where the job's pages should be.
  KvString problem = BodyProblem(block.get(), size);
  if (!problem.empty()) {
    OverlayFailed(("it is not a page body (" + problem + ")").c_str(), ERROR_INVALID_DATA);
    return nullptr;
  }
  return block;
}

void PutU32(BYTE* out, DWORD v) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<BYTE>(v >> (8 * i));
}

// What goes before `size` bytes of overlay data: C2 n F8 8C 5C FA n, the
// binding and a blank, the header line and a line feed.
void StreamLead(BYTE (&lead)[kStreamLead], DWORD size) {
  const DWORD n = kStreamFrame + size;
  lead[0] = 0xC2;
  PutU32(lead + 1, n);
  const BYTE readStream[] = {0xF8, 0x8C, 0x5C, 0xFA};
  std::memcpy(lead + 5, readStream, sizeof readStream);
  PutU32(lead + 9, n);
  lead[13] = 0x29;
  lead[14] = 0x20;
  std::memset(lead + 15, ' ', kStreamHeaderLine);
  std::memcpy(lead + 15, kStreamHeaderText, sizeof kStreamHeaderText - 1);
  lead[15 + kStreamHeaderLine] = 0x0A;
}

}  // namespace

bool OverlayPathInFolder(const KvWString& folder, const KvWString& name, KvWString& path) {
  if (folder.empty() || name.empty()) return false;
  KvWString rest = name;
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
    KvWString part = rest.substr(start, end == KvWString::npos ? KvWString::npos : end - start);
    if (part.find_first_not_of(u". ") == KvWString::npos) return false;
    for (char16_t c : part)
      if (c < 0x20 || std::u16string_view(u":*?\"<>|").find(c) != std::u16string_view::npos) return false;
    if (end == KvWString::npos) break;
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
  KvWString name;
  if (!WideOverlayName(name)) return OverlayOutcome::kFailed;
  if (!Question(IniText(pData->hPrinter, u"OverlayCreateMessage", u"Create Page Overlay ?"), name)) {
    TurnOverlayOff();
    return OverlayOutcome::kTurnedOff;
  }
  KvWString path;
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
  KvWString name;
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
  DWORD size = 0;
  LocalBlock block = FetchOverlay(size);
  if (!block) return FALSE;
  BYTE lead[kStreamLead];
  StreamLead(lead, size);
  // Seven writes, the data last: C2; n F8 8C 5C FA; n; 29 20; the header
  // line; 0A; the data. The result is that of the data's write.
  const DWORD pieces[] = {0, 1, 9, 13, 15, 15 + kStreamHeaderLine, kStreamLead};
  for (size_t i = 0; i + 1 < std::size(pieces); ++i) {
    DWORD written = 0;
    WritePrinter(hPrinter, lead + pieces[i], pieces[i + 1] - pieces[i], &written);
  }
  DWORD written = 0;
  return WritePrinter(hPrinter, block.get(), size, &written);
}

BOOL InsertOverlayDirect(SplJobData* pData) {
  return GlobalDevMode.OverlayMode() == 1 ? PrintOverlay(pData->hPrinter) : TRUE;
}

BOOL AppendOverlayToSpool(SplJobData* pData) {
  DWORD size = 0;
  LocalBlock block = FetchOverlay(size);
  if (!block) return FALSE;
  BYTE lead[kStreamLead];
  StreamLead(lead, size);
  return AppendToSpoolFile(pData, lead, kStreamLead) && AppendToSpoolFile(pData, block.get(), size);
}

void CloseOverlayFile() {
  if (HasFile(hOvlyFile)) CloseHandle(hOvlyFile);
  hOvlyFile = INVALID_HANDLE_VALUE;
}
