/*
 * Drives the data source the way an application would: each call goes through DS_Entry with this
 * fixture's identity, and TWAIN_32.dll is registered as a built-in module whose DSM_Entry only
 * counts transfer-ready notices. SetUp installs the support DLLs, resets the simulated scanner and
 * clears the engine globals that earlier tests leave behind. Tests then call Open, Enable,
 * Transfer, EndXfer and Close in the order the TWAIN states require. Transfer reassembles
 * memory-transfer tiles into one pixel buffer. Expected and Untoned compute each sample from the
 * simulated scanner's formula and the window block the source sent, so that tests can compare
 * images pixel by pixel.
 */
#include "scan_fixture.h"

#include <string.h>

#include "dev_command.h"
#include "tone_sets.h"
#include "winhost/host.h"
#include "dev/dev_scanner.h"
#include "xfer/xfer_state.h"
#include "img/tone_state.h"
#include "window_seam.h"

namespace {

// The source calls back here to announce MSG_XFERREADY, and the count lets tests check how many
// jobs a run announced; every other call is answered with success and does nothing.
TW_UINT16 DsmEntry(pTW_IDENTITY, pTW_IDENTITY, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF) {
  if (dg == DG_CONTROL && dat == DAT_NULL && msg == MSG_XFERREADY) ++g_xferReadyNotices;
  return TWRC_SUCCESS;
}

}  // namespace

int g_xferReadyNotices;

void ScanTest::SetUp() {
  EngineTest::SetUp();
  InstallFile(BuildOut() + "/bronvik.so", "C:\\WINDOWS\\BRONVIK.DLL");
  InstallFile(ZENTRO_LOC_FILE, "C:\\WINDOWS\\Zentro.loc");
  SimScanner_Reset();
  g_xferReadyNotices = 0;
  // The source finds DSM_Entry by loading TWAIN_32.dll, so this export must be registered before
  // any Open.
  const WH_EXPORT_ENTRY exports[] = {{"DSM_Entry", 1, reinterpret_cast<const void*>(&DsmEntry)}};
  WhModule_RegisterBuiltin("TWAIN_32.dll", exports, 1);
  app_ = AppIdentity(1);
  // The session starts closed so that Open goes through the full MSG_OPENDS path.
  g_session.dsState = kDsClosed;
  g_disabledOnce = 0;
  g_scanEnded = 0;
  g_scanner.endScanByte = 0;
  g_xferState = XferState{};
  // No transfers pending, as in a source just loaded: an enable without the
  // window in an earlier test leaves its count behind, and the tests that
  // start a scan run directly (as the window's Scan does) enable nothing
  // that would set it.
  g_xfersLeft = 0;
  // A loaded source starts with the default file transfer name.
  strcpy(g_xferFileName, "QORNXFER.BMP");
}

void ScanTest::TearDown() {
  // A test that fails midway can leave the source open, and closing it here stops the next test
  // from inheriting an open session, the command DLL or the port lock library.
  if (g_session.dsState >= kDsOpen) Close();
  g_session.appIdentity.Id = 0;
  Dev_FreeCommandDll();
  if (g_scanner.portLockLibrary) FreeLibrary(g_scanner.portLockLibrary);
  g_scanner.portLockLibrary = nullptr;
  WhModule_UnregisterBuiltin("TWAIN_32.dll");
  EngineTest::TearDown();
}

TW_UINT16 ScanTest::Call(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, void* data) {
  return DS_Entry(&app_, dg, dat, msg, data);
}

TW_UINT16 ScanTest::Cc() {
  TW_STATUS status{};
  Call(DG_CONTROL, DAT_STATUS, MSG_GET, &status);
  return status.ConditionCode;
}

TW_UINT16 ScanTest::Open() {
  source_ = TW_IDENTITY{};
  // MSG_GET fills in the source's identity, and the Id is then set before MSG_OPENDS uses the same
  // structure.
  Call(DG_CONTROL, DAT_IDENTITY, MSG_GET, &source_);
  source_.Id = 2;
  return Call(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source_);
}

TW_UINT16 ScanTest::Close() { return Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &source_); }

TW_UINT16 ScanTest::Enable(int showUI) {
  TW_USERINTERFACE ui{};
  ui.ShowUI = static_cast<TW_BOOL>(showUI);
  return Call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui);
}

TW_UINT16 ScanTest::Disable() {
  TW_USERINTERFACE ui{};
  return Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
}

// count may be null; Pending below writes through its pointer without checking.
TW_UINT16 ScanTest::EndXfer(int* count) {
  TW_PENDINGXFERS pending{};
  const TW_UINT16 rc = Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending);
  if (count) *count = static_cast<TW_INT16>(pending.Count);
  return rc;
}

TW_UINT16 ScanTest::Pending(int* count) {
  TW_PENDINGXFERS pending{};
  const TW_UINT16 rc = Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, &pending);
  *count = static_cast<TW_INT16>(pending.Count);
  return rc;
}

void ScanTest::OpenForScan(int scanMode, RECT frame, int dpiCode) {
  ASSERT_EQ(Open(), TWRC_SUCCESS) << Cc();
  ScanJob* job = g_settings.currentJob;
  ASSERT_NE(job, nullptr);
  job->scanMode = scanMode;
  job->frame = frame;
  job->dpiCode = dpiCode;
  ASSERT_EQ(Enable(), TWRC_SUCCESS);
}

// The buffer starts filled with 0xCD, so any byte no tile wrote still shows that value. Row bytes
// round bits up: 50 pixels at 1 bit give (50+7)/8 = 7 bytes. A nonzero stopAfter stops after that
// many strips, which leaves the transfer unfinished. beforeStrip runs before every strip except
// the first.
ScannedImage ScanTest::Transfer(uint32_t bufferBytes, int stopAfter, void (*beforeStrip)(int)) {
  ScannedImage image;
  image.lastRc = Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &image.info);
  if (image.lastRc != TWRC_SUCCESS) {
    image.lastCc = Cc();
    return image;
  }
  const TW_IMAGEINFO& info = image.info;
  image.planes = info.Planar ? info.SamplesPerPixel : 1;
  const int bitsPerPlane = info.Planar ? info.BitsPerPixel / info.SamplesPerPixel : info.BitsPerPixel;
  image.rowBytes = (info.ImageWidth * bitsPerPlane + 7) / 8;
  image.pixels.assign(static_cast<size_t>(image.rowBytes) * info.ImageLength * image.planes, 0xCD);
  std::vector<uint8_t> buffer(bufferBytes);
  int plane = 0, rowsInPlane = 0;
  for (int strip = 0;; ++strip) {
    if (stopAfter && strip >= stopAfter) break;
    if (beforeStrip && strip > 0) beforeStrip(strip);
    TW_IMAGEMEMXFER x{};
    x.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
    x.Memory.Length = bufferBytes;
    x.Memory.TheMem = buffer.data();
    image.lastRc = Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &x);
    if (image.lastRc != TWRC_SUCCESS && image.lastRc != TWRC_XFERDONE) {
      if (image.lastRc == TWRC_FAILURE) image.lastCc = Cc();
      break;
    }
    image.tiles.push_back(x);
    // Place the tile: Rows rows of BytesPerRow bytes at (XOffset, YOffset).
    const bool columns = x.Columns != static_cast<TW_UINT32>(info.ImageWidth);
    for (TW_UINT32 r = 0; r < x.Rows; ++r) {
      const size_t row = x.YOffset + r;
      const size_t at = (static_cast<size_t>(plane) * info.ImageLength + row) * image.rowBytes +
                        static_cast<size_t>(x.XOffset) * bitsPerPlane / 8;
      // Rows that fall below the image or past the end of the buffer are dropped and do not
      // overrun it.
      if (row >= static_cast<size_t>(info.ImageLength) || at + x.BytesPerRow > image.pixels.size()) continue;
      memcpy(&image.pixels[at], buffer.data() + static_cast<size_t>(r) * x.BytesPerRow, x.BytesPerRow);
    }
    if (!columns) {
      rowsInPlane += x.Rows;
      // In planar images, the next tiles go to the next plane once a plane has all ImageLength
      // rows.
      if (image.planes > 1 && rowsInPlane >= info.ImageLength) ++plane, rowsInPlane = 0;
    }
    if (image.lastRc == TWRC_XFERDONE) break;
  }
  return image;
}

// For a grey sample (c < 0), channelSelect chooses the channel: 0x80 gives 0, 0x40 gives 1, 0x20
// gives 2, and anything else gives -1. The composite levels always apply, but the per-channel
// levels apply only to colour samples. The tone table index is c+1 for colour, channel+1 for a
// selected grey channel and 0 otherwise. When there is no table the levelled value is returned;
// when there is one, the low byte of its 16-bit entry is returned.
uint8_t ScanTest::Expected(int c, int i, int j, uint32_t sheet, uint8_t channelSelect) const {
  const ScanWindowBlock& w = g_scanner.windowBlock;
  const int optical = Dev_OpticalResolution();
  uint8_t v =
      simscanner::ExpectedSample(w.left, w.top, w.xResolution, w.yResolution, optical, channelSelect, c, i, j, sheet);
  int channel = c;
  if (c < 0) channel = channelSelect == 0x80 ? 0 : channelSelect == 0x40 ? 1 : channelSelect == 0x20 ? 2 : -1;
  v = simscanner::ApplyLevels(v, w.levels[0], w.levels[1]);
  if (channel >= 0 && c >= 0) v = simscanner::ApplyLevels(v, w.levels[2 + 2 * channel], w.levels[3 + 2 * channel]);
  HGLOBAL table = g_toneSets[kToneComposite].table[c >= 0 ? c + 1 : (channel >= 0 ? channel + 1 : 0)];
  if (!table) return v;
  const uint16_t* t = static_cast<const uint16_t*>(GlobalLock(table));
  const uint8_t out = static_cast<uint8_t>(t[v] & 0xFF);
  GlobalUnlock(table);
  return out;
}

// The same computation as Expected but with channelSelect 0 and no tone table; the deep-sample
// test shifts this value left by bits-8.
uint8_t ScanTest::Untoned(int c, int i, int j) const {
  const ScanWindowBlock& w = g_scanner.windowBlock;
  uint8_t v =
      simscanner::ExpectedSample(w.left, w.top, w.xResolution, w.yResolution, Dev_OpticalResolution(), 0, c, i, j);
  v = simscanner::ApplyLevels(v, w.levels[0], w.levels[1]);
  if (c >= 0) v = simscanner::ApplyLevels(v, w.levels[2 + 2 * c], w.levels[3 + 2 * c]);
  return v;
}

// Reads the whole simulated scanner log and keeps the lines that start with prefix; an empty
// prefix keeps every line.
std::vector<std::string> ScanTest::Log(const std::string& prefix) const {
  std::vector<std::string> lines;
  for (int i = 0; i < SimScanner_LogCount(); ++i) {
    std::string line = SimScanner_LogLine(i);
    if (line.compare(0, prefix.size(), prefix) == 0) lines.push_back(line);
  }
  return lines;
}
