// The native transfer (the whole image as a packed DIB in one global block
// that the application frees) and the file transfer (that DIB in a BMP
// file), both built on a private memory transfer through the strip reader.
#include <stdio.h>
#include <string.h>
#include <sys/mman.h>

#include <initializer_list>
#include <new>

#include "joblist.h"
#include "loc_table.h"
#include "ui_handles.h"
#include "util_path.h"
#include "util_timers.h"
#include "xfer.h"
#include "xfer_run.h"

namespace {

const TW_UINT32 kPreferredBytes = 1048576;
const uint32_t kHeaderBytes = 40;

TW_UINT16 Fail(TW_UINT16 cc) {
  g_conditionCode = cc;
  return TWRC_FAILURE;
}

void Put16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

void Put32(uint8_t* p, uint32_t v) {
  Put16(p, v & 0xFFFF);
  Put16(p + 2, v >> 16);
}

uint32_t Get32(const uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// The image block is new memory that the tiles touch page by page; a page
// image of many megabytes faults in far fewer times in large pages. Only
// advice: the kernel may decline it and nothing else changes.
void AdviseLargePages(uint8_t* block, size_t bytes) {
  const size_t kLarge = 2u << 20;
  if (bytes < 2 * kLarge) return;
  const uintptr_t page = 4096;
  const uintptr_t from = (reinterpret_cast<uintptr_t>(block) + page - 1) & ~(page - 1);
  const uintptr_t to = (reinterpret_cast<uintptr_t>(block) + bytes) & ~(page - 1);
  if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

uint32_t PixelsPerMeter(const TW_FIX32& dpi) {
  const double value = dpi.Whole + dpi.Frac / 65536.0;
  return static_cast<uint32_t>(value * 39.37007874015747);
}

// The palette of an image of 8 bits a pixel or fewer: the source's own
// DAT_PALETTE8 for palette images, greys, or black and white.
bool FillPalette(uint8_t* table, const TW_IMAGEINFO& info) {
  if (info.PixelType == TWPT_PALETTE) {
    TW_PALETTE8 palette{};
    if (DS_Entry(&g_appIdentity, DG_IMAGE, DAT_PALETTE8, MSG_GET, &palette) != TWRC_SUCCESS) return false;
    for (int i = 0; i < palette.NumColors && i < 256; ++i) {
      const TW_ELEMENT8& e = palette.Colors[i];
      uint8_t* entry = table + 4 * e.Index;
      entry[0] = e.Channel3, entry[1] = e.Channel2, entry[2] = e.Channel1, entry[3] = 0;
    }
    return true;
  }
  if (info.BitsPerPixel == 8) {
    for (int i = 0; i < 256; ++i) table[4 * i] = table[4 * i + 1] = table[4 * i + 2] = static_cast<uint8_t>(i);
    return true;
  }
  if (info.BitsPerPixel == 1) {
    table[4] = table[5] = table[6] = 255;
    return true;
  }
  return false;
}

// Places the lines of one tile into the bitmap rows, bottom-up. Lines that
// would land outside the image are dropped.
struct Placement {
  uint8_t* pixels;
  int width;
  int rowBytes;
  int length;
  int bitsPerPixel;
  bool planar;
  bool rgb;
  int plane = 2;  // planar: the byte of each pixel this pass fills (2 red, 1 green, 0 blue)
  long planePixels = 0;
};

void PlaceTile(Placement& p, const TW_IMAGEMEMXFER& tile, uint8_t* strip) {
  const int rows = static_cast<int>(tile.Rows), bytesPerRow = static_cast<int>(tile.BytesPerRow);
  const int yOffset = static_cast<int>(tile.YOffset), xOffset = static_cast<int>(tile.XOffset);
  if (bytesPerRow <= 0) return;
  for (int r = 0; r < rows; ++r) {
    uint8_t* line = strip + static_cast<size_t>(r) * bytesPerRow;
    const int row = p.length - yOffset - 1 - r;
    if (row < 0 || row >= p.length) continue;
    uint8_t* out = p.pixels + static_cast<size_t>(row) * p.rowBytes;
    if (p.planar) {
      const int samples = bytesPerRow < p.width - xOffset ? bytesPerRow : p.width - xOffset;
      for (int i = 0; i < samples; ++i) out[3 * (xOffset + i) + p.plane] = line[i];
      continue;
    }
    const int at = p.bitsPerPixel == 1 ? xOffset / 8 : xOffset * p.bitsPerPixel / 8;
    if (at < 0 || at >= p.rowBytes) continue;
    const int n = bytesPerRow < p.rowBytes - at ? bytesPerRow : p.rowBytes - at;
    if (p.rgb) {
      // The samples turn from RGB to the DIB's BGR on their way: one pass.
      uint8_t* to = out + at;
      int i = 0;
      for (; i + 2 < n; i += 3) {
        to[i] = line[i + 2];
        to[i + 1] = line[i + 1];
        to[i + 2] = line[i];
      }
      for (; i < n; ++i) to[i] = line[i];
    } else {
      memcpy(out + at, line, static_cast<size_t>(n));
    }
  }
  // A pass is over when its tiles have covered the image.
  if (p.planar) {
    p.planePixels += static_cast<long>(tile.Rows) * static_cast<long>(tile.Columns);
    if (p.planePixels >= static_cast<long>(p.width) * p.length && p.plane > 0) {
      --p.plane;
      p.planePixels = 0;
    }
  }
}

}  // namespace

TW_UINT16 Xfer_NativeImage(HGLOBAL* out) {
  *out = nullptr;
  TW_IMAGEINFO info{};
  TW_UINT16 rc = Xfer_GetImageInfo(&info);
  if (rc != TWRC_SUCCESS) return rc;
  const int width = info.ImageWidth, length = info.ImageLength, bits = info.BitsPerPixel;
  if (width <= 0 || length <= 0) {
    MessageBeep(0xFFFFFFFFu);
    Loc_MessageBox(GetFocus(), 21030, 21002, MB_OK);
    return TWRC_FAILURE;
  }
  if (info.PixelType > TWPT_PALETTE) {
    Loc_MessageBox(GetFocus(), 21069, 21002, MB_ICONHAND);
    return Fail(TWCC_BADDEST);
  }
  // A DIB holds 1, 8 or 24 bits a pixel here: the 4-bit grey of scan mode
  // 2095 has no palette of its own, and the 12- and 16-bit samples of the
  // packed and high-depth modes are no DIB pixel format at all.
  if (bits != 1 && bits != 8 && bits != 24) return Fail(TWCC_BADVALUE);
  if (info.PixelType == TWPT_RGB && bits != 24) return Fail(TWCC_BADVALUE);

  const int rowBytes = ((info.PixelType == TWPT_BW ? (width + 7) / 8 : width * bits / 8) + 3) / 4 * 4;
  const int paletteEntries = bits <= 8 ? 1 << bits : 0;
  const size_t imageBytes = static_cast<size_t>(rowBytes) * static_cast<size_t>(length);
  const size_t paletteBytes = 4u * static_cast<size_t>(paletteEntries);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kHeaderBytes + paletteBytes + imageBytes);
  if (!block) return Fail(TWCC_LOWMEMORY);
  uint8_t* dib = static_cast<uint8_t*>(GlobalLock(block));
  if (!dib) {
    GlobalFree(block);
    return Fail(TWCC_LOWMEMORY);
  }
  AdviseLargePages(dib, kHeaderBytes + paletteBytes + imageBytes);
  Put32(dib, kHeaderBytes);
  Put32(dib + 4, static_cast<uint32_t>(width));
  Put32(dib + 8, static_cast<uint32_t>(length));
  Put16(dib + 12, 1);
  Put16(dib + 14, static_cast<uint32_t>(bits));
  Put32(dib + 16, 0);
  Put32(dib + 20, static_cast<uint32_t>(imageBytes));
  Put32(dib + 24, PixelsPerMeter(info.XResolution));
  Put32(dib + 28, PixelsPerMeter(info.YResolution));
  Put32(dib + 32, static_cast<uint32_t>(paletteEntries));
  Put32(dib + 36, static_cast<uint32_t>(paletteEntries));

  TW_SETUPMEMXFER setup{};
  uint8_t* strip = nullptr;
  if (paletteEntries && !FillPalette(dib + kHeaderBytes, info)) {
    rc = TWRC_FAILURE;
  } else if (DS_Entry(&g_appIdentity, DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup) != TWRC_SUCCESS) {
    rc = TWRC_FAILURE;
  } else if (!(strip = new (std::nothrow) uint8_t[setup.Preferred ? setup.Preferred : kPreferredBytes])) {
    rc = Fail(TWCC_LOWMEMORY);
  } else {
    Placement place{dib + kHeaderBytes + paletteBytes, width, rowBytes, length, bits, info.Planar != 0,
                    info.PixelType == TWPT_RGB && !info.Planar};
    do {
      TW_IMAGEMEMXFER tile{};
      tile.Memory.Flags = TWMF_POINTER;
      tile.Memory.Length = setup.Preferred ? setup.Preferred : kPreferredBytes;
      tile.Memory.TheMem = strip;
      rc = Xfer_ReadStrip(&tile);
      if (rc == TWRC_SUCCESS || rc == TWRC_XFERDONE) PlaceTile(place, tile, strip);
    } while (rc == TWRC_SUCCESS);
  }
  delete[] strip;
  GlobalUnlock(block);
  if (rc != TWRC_XFERDONE) {
    GlobalFree(block);
    return rc;
  }
  *out = block;
  return TWRC_XFERDONE;
}

namespace {

// The file a file transfer writes. A name in a Windows form is a file of the
// machine, through the layer; any other name is the Linux client's own path,
// absolute or relative to the process's working directory, written where
// the client said.
class TransferFile {
 public:
  explicit TransferFile(const char* name) : name_(name), windows_(Path_IsWindowsForm(name) != 0) {
    if (!name[0]) return;
    if (windows_) {
      OFSTRUCT where{};
      file_ = OpenFile(name, &where, OF_CREATE | OF_WRITE);
    } else {
      host_ = fopen(name, "wb");
    }
  }
  ~TransferFile() { Close(); }
  TransferFile(const TransferFile&) = delete;
  TransferFile& operator=(const TransferFile&) = delete;

  bool IsOpen() const { return windows_ ? file_ != HFILE_ERROR : host_ != nullptr; }
  bool Write(const void* data, uint32_t bytes) {
    if (windows_) return _lwrite(file_, static_cast<const char*>(data), bytes) == bytes;
    return fwrite(data, 1, bytes, host_) == bytes;
  }
  // Closes the file; false when what was written did not all reach it.
  bool Close() {
    bool ok = true;
    if (file_ != HFILE_ERROR) _lclose(file_);
    if (host_) ok = fclose(host_) == 0;
    file_ = HFILE_ERROR;
    host_ = nullptr;
    return ok;
  }
  void Delete() {
    Close();
    if (windows_) DeleteFileA(name_);
    else remove(name_);
  }

 private:
  const char* name_;
  bool windows_;
  HFILE file_ = HFILE_ERROR;
  FILE* host_ = nullptr;
};

}  // namespace

TW_UINT16 Xfer_FileImage(const char* name) {
  // The file is created before the scan, so that a name that cannot be
  // written costs no page (a feeder sheet would be gone).
  TransferFile file(name ? name : "");
  if (!file.IsOpen()) return Fail(TWCC_OPERATIONERROR);
  HGLOBAL block = nullptr;
  TW_UINT16 rc = Xfer_NativeImage(&block);
  if (rc != TWRC_XFERDONE || !block) {
    file.Delete();
    if (block) GlobalFree(block);
    return rc == TWRC_XFERDONE ? TWRC_FAILURE : rc;
  }
  const uint8_t* dib = static_cast<const uint8_t*>(GlobalLock(block));
  rc = Fail(TWCC_OPERATIONERROR);
  if (dib) {
    const uint32_t colours = Get32(dib + 32), imageBytes = Get32(dib + 20);
    const uint32_t dibBytes = kHeaderBytes + 4 * colours + imageBytes;
    uint8_t header[14] = {'B', 'M'};
    Put32(header + 2, 14 + dibBytes);
    Put32(header + 10, 14 + kHeaderBytes + 4 * colours);
    if (file.Write(header, sizeof header) && file.Write(dib, dibBytes)) rc = TWRC_XFERDONE;
    GlobalUnlock(block);
  }
  GlobalFree(block);
  // A file that failed half-way is left on disk.
  if (!file.Close() && rc == TWRC_XFERDONE) rc = Fail(TWCC_OPERATIONERROR);
  return rc;
}

TW_UINT16 DS_OpImageNativeXfer(DsOperation* op) {
  if (g_dsState < 600) return Fail(TWCC_SEQERROR);
  if (op->msg != MSG_GET) return Fail(TWCC_BADPROTOCOL);
  if (!op->data) return Fail(TWCC_BADVALUE);
  HGLOBAL* handle = static_cast<HGLOBAL*>(op->data);
  const TW_UINT16 rc = Xfer_NativeImage(handle);
  if (rc == TWRC_XFERDONE) {
    g_dsState = 700;
    return rc;
  }
  // A transfer that did not complete ends this image: no transfer is left
  // pending and the scan window can scan again.
  const TW_UINT16 cc = g_conditionCode;
  Xfer_SetWatchdog(0);
  for (int button : {0, 1})
    if (g_uiHandles.buttons[button].wnd) EnableWindow(g_uiHandles.buttons[button].wnd, TRUE);
  UI_SetBusy(0);
  if (g_settings.currentJob) g_settings.currentJob->status = 5;
  TW_PENDINGXFERS pending{};
  DsOperation reset{op->origin, DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending};
  DS_OpPendingXfers(&reset);
  g_conditionCode = cc;
  return rc;
}

TW_UINT16 DS_OpImageFileXfer(DsOperation* op) {
  if (g_dsState < 600) return Fail(TWCC_SEQERROR);
  if (op->msg != MSG_GET) return Fail(TWCC_BADPROTOCOL);
  const TW_UINT16 rc = Xfer_FileImage(g_xferFileName);
  if (rc == TWRC_XFERDONE) g_dsState = 700;
  return rc;
}
