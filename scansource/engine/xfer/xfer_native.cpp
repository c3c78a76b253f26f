// The native transfer (the whole image as a packed DIB in one global block
// that the application frees) and the file transfer (that DIB in a BMP
// file), both built on a private memory transfer through the strip reader.
#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__x86_64__) || defined(__i386__)
#include <emmintrin.h>
#include <tmmintrin.h>
#endif

#include <algorithm>
#include <initializer_list>
#include <new>
#include <vector>

#include "ds/ds_state.h"
#include "joblist.h"
#include "loc_table.h"
#include "records.h"
#include "text_ids.h"
#include "util/util_path.h"
#include "util/util_save.h"
#include "util_timers.h"
#include "winhost/hostpath.h"
#include "xfer.h"
#include "xfer_run.h"
#include "xfer/xfer_state.h"
#include "window_seam.h"

namespace {

const TW_UINT32 kPreferredBytes = 1048576;
const uint32_t kHeaderBytes = 40;

TW_UINT16 Fail(TW_UINT16 cc) {
  g_session.conditionCode = cc;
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

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

// The image block is new memory. Touched page by page as the tiles arrive,
// each of its pages costs a fault of its own, and on a virtual machine a
// 4 KiB page's first touch costs as much as copying 100 KiB. So the block's
// pages are asked for in large pages and faulted in with one call before the
// first tile; the page that holds the block's start (and its end) may hold
// other memory too, which the advice leaves as it was. Only advice: a kernel
// that declines either leaves the block to fault in as it is written.
void PrepareBlock(uint8_t* block, size_t bytes) {
  const uintptr_t page = 4096, large = 2u << 20;
  if (bytes < 4 * page) return;
  const uintptr_t from = reinterpret_cast<uintptr_t>(block) & ~(page - 1);
  const uintptr_t to = (reinterpret_cast<uintptr_t>(block) + bytes + page - 1) & ~(page - 1);
  void* start = reinterpret_cast<void*>(from);
  if (bytes >= 2 * large) madvise(start, to - from, MADV_HUGEPAGE);
  madvise(start, to - from, MADV_POPULATE_WRITE);
}

// RGB samples to the DIB's BGR, `n` bytes; a partial pixel at the end is
// copied as it is. `to` may be `from`.
void SwapRedBluePlain(uint8_t* to, const uint8_t* from, int n) {
  int i = 0;
  for (; i + 2 < n; i += 3) {
    const uint8_t red = from[i];
    to[i + 1] = from[i + 1];
    to[i] = from[i + 2];
    to[i + 2] = red;
  }
  for (; i < n; ++i) to[i] = from[i];
}

#if defined(__x86_64__) || defined(__i386__)
// Four pixels a step: 16 bytes loaded, the first twelve reordered, all 16
// stored; the last four are the next pixels' own bytes, unchanged, which the
// next step overwrites in order (so `to` may still be `from`).
__attribute__((target("ssse3"))) void SwapRedBlueSsse3(uint8_t* to, const uint8_t* from, int n) {
  const __m128i order = _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 12, 13, 14, 15);
  int i = 0;
  for (; i + 16 <= n; i += 12) {
    const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), _mm_shuffle_epi8(pixels, order));
  }
  SwapRedBluePlain(to + i, from + i, n - i);
}

void SwapRedBlue(uint8_t* to, const uint8_t* from, int n) {
  static const bool ssse3 = __builtin_cpu_supports("ssse3");
  if (ssse3) return SwapRedBlueSsse3(to, from, n);
  SwapRedBluePlain(to, from, n);
}

// Copies `n` bytes past the caches: a block far larger than they are is not
// read back before it is whole, so its lines need not be fetched to be
// written (a plain store reads each line first). The edges that do not fill
// an aligned 16 bytes go the plain way; the stores are ordered before the
// next tile by the fence in PlaceTile.
void CopyStreaming(uint8_t* to, const uint8_t* from, size_t n) {
  size_t head = (16 - (reinterpret_cast<uintptr_t>(to) & 15)) & 15;
  if (head > n) head = n;
  memcpy(to, from, head);
  size_t i = head;
  for (; i + 64 <= n; i += 64) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i + 16));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i + 32));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i + 48));
    _mm_stream_si128(reinterpret_cast<__m128i*>(to + i), a);
    _mm_stream_si128(reinterpret_cast<__m128i*>(to + i + 16), b);
    _mm_stream_si128(reinterpret_cast<__m128i*>(to + i + 32), c);
    _mm_stream_si128(reinterpret_cast<__m128i*>(to + i + 48), d);
  }
  for (; i + 16 <= n; i += 16)
    _mm_stream_si128(reinterpret_cast<__m128i*>(to + i), _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i)));
  memcpy(to + i, from + i, n - i);
}

void FenceStreaming() { _mm_sfence(); }
#else
void SwapRedBlue(uint8_t* to, const uint8_t* from, int n) { SwapRedBluePlain(to, from, n); }
void CopyStreaming(uint8_t* to, const uint8_t* from, size_t n) { memcpy(to, from, n); }
void FenceStreaming() {}
#endif

// Blocks at least this large are written past the caches.
const size_t kStreamingBytes = 16u << 20;

uint32_t PixelsPerMeter(const TW_FIX32& dpi) {
  const double value = dpi.Whole + dpi.Frac / 65536.0;
  return static_cast<uint32_t>(value * 39.37007874015747);
}

// The palette of an image of 8 bits a pixel or fewer: the source's own
// DAT_PALETTE8 for palette images, greys, or black and white.
bool FillPalette(uint8_t* table, const TW_IMAGEINFO& info) {
  if (info.PixelType == TWPT_PALETTE) {
    TW_PALETTE8 palette{};
    if (DS_Entry(&g_session.appIdentity, DG_IMAGE, DAT_PALETTE8, MSG_GET, &palette) != TWRC_SUCCESS) return false;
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
// would land outside the image, or outside the rows `pixels` holds, are
// dropped.
struct Placement {
  uint8_t* pixels;  // bitmap row firstRow
  int width;
  int rowBytes;
  int length;
  int bitsPerPixel;
  bool planar;
  bool rgb;
  int plane = 2;  // planar: the byte of each pixel this pass fills (2 red, 1 green, 0 blue)
  long planePixels = 0;
  int firstRow = 0;
  int rowsHeld = length;
  bool streaming = false;      // rows written past the caches (CopyStreaming)
  uint8_t* scratch = nullptr;  // streaming colour: a row of rowBytes to turn it in
};

void PlaceTile(Placement& p, const TW_IMAGEMEMXFER& tile, uint8_t* strip) {
  const int rows = static_cast<int>(tile.Rows), bytesPerRow = static_cast<int>(tile.BytesPerRow);
  const int yOffset = static_cast<int>(tile.YOffset), xOffset = static_cast<int>(tile.XOffset);
  if (bytesPerRow <= 0) return;
  // Only tiles of whole rows are streamed: the column tiles of a turned
  // image write a little of many rows each, which a streaming store cannot
  // gather into whole lines.
  const bool streaming = p.streaming && xOffset == 0 && static_cast<int>(tile.Columns) == p.width;
  for (int r = 0; r < rows; ++r) {
    uint8_t* line = strip + static_cast<size_t>(r) * bytesPerRow;
    const int row = p.length - yOffset - 1 - r;
    if (row < 0 || row >= p.length || row < p.firstRow || row >= p.firstRow + p.rowsHeld) continue;
    uint8_t* out = p.pixels + static_cast<size_t>(row - p.firstRow) * p.rowBytes;
    if (p.planar) {
      const int samples = bytesPerRow < p.width - xOffset ? bytesPerRow : p.width - xOffset;
      for (int i = 0; i < samples; ++i) out[3 * (xOffset + i) + p.plane] = line[i];
      continue;
    }
    const int at = p.bitsPerPixel == 1 ? xOffset / 8 : xOffset * p.bitsPerPixel / 8;
    if (at < 0 || at >= p.rowBytes) continue;
    const int n = bytesPerRow < p.rowBytes - at ? bytesPerRow : p.rowBytes - at;
    if (p.rgb && streaming) {
      // Turned to the DIB's BGR in a row that stays in the caches, then
      // streamed.
      SwapRedBlue(p.scratch, line, n);
      CopyStreaming(out + at, p.scratch, static_cast<size_t>(n));
    } else if (p.rgb) {
      // The samples turn from RGB to the DIB's BGR on their way: one pass.
      SwapRedBlue(out + at, line, n);
    } else if (streaming) {
      CopyStreaming(out + at, line, static_cast<size_t>(n));
    } else {
      memcpy(out + at, line, static_cast<size_t>(n));
    }
  }
  if (streaming) FenceStreaming();
  // A pass is over when its tiles have covered the image.
  if (p.planar) {
    p.planePixels += static_cast<long>(tile.Rows) * static_cast<long>(tile.Columns);
    if (p.planePixels >= static_cast<long>(p.width) * p.length && p.plane > 0) {
      --p.plane;
      p.planePixels = 0;
    }
  }
}

// What a DIB of the image under way needs: its checked information and
// its layout.
struct DibPlan {
  TW_IMAGEINFO info{};
  int width = 0, length = 0, bits = 0, rowBytes = 0, paletteEntries = 0;
  size_t imageBytes = 0, paletteBytes = 0;
  size_t HeadBytes() const { return kHeaderBytes + paletteBytes; }
  Placement Place(uint8_t* pixels) const {
    return Placement{
        pixels, width, rowBytes, length, bits, info.Planar != 0, info.PixelType == TWPT_RGB && !info.Planar};
  }
};

// The image information checked for a DIB; a refused image has had its box
// and its condition code.
TW_UINT16 PlanDib(DibPlan* plan) {
  TW_IMAGEINFO& info = plan->info;
  TW_UINT16 rc = Xfer_GetImageInfo(&info);
  if (rc != TWRC_SUCCESS) return rc;
  const int width = info.ImageWidth, length = info.ImageLength, bits = info.BitsPerPixel;
  if (width <= 0 || length <= 0) {
    MessageBeep(0xFFFFFFFFu);
    Loc_MessageBox(GetFocus(), kTxtMsgScanAreaTooSmall, kTxtMsgError, MB_OK);
    return TWRC_FAILURE;
  }
  if (info.PixelType > TWPT_PALETTE) {
    Loc_MessageBox(GetFocus(), kTxtMsgUnknownImageMode, kTxtMsgError, MB_ICONHAND);
    return Fail(TWCC_BADDEST);
  }
  // A DIB holds 1, 8 or 24 bits a pixel here. The 4-bit grey of scan mode
  // 2095 has no palette of its own: refused without a condition code. The
  // 12- and 16-bit samples of the packed and high-depth modes are no DIB
  // pixel format at all, which no application could read: refused too.
  if (bits == 4 && info.PixelType == TWPT_GRAY) return TWRC_FAILURE;
  if (bits != 1 && bits != 8 && bits != 24) return Fail(TWCC_BADVALUE);
  if (info.PixelType == TWPT_RGB && bits != 24) return Fail(TWCC_BADVALUE);
  plan->width = width;
  plan->length = length;
  plan->bits = bits;
  plan->rowBytes = ((info.PixelType == TWPT_BW ? (width + 7) / 8 : width * bits / 8) + 3) / 4 * 4;
  plan->paletteEntries = bits <= 8 ? 1 << bits : 0;
  plan->imageBytes = static_cast<size_t>(plan->rowBytes) * static_cast<size_t>(length);
  plan->paletteBytes = 4u * static_cast<size_t>(plan->paletteEntries);
  return TWRC_SUCCESS;
}

// The header and the palette; false when the palette could not be had.
bool WriteDibHead(uint8_t* dib, const DibPlan& plan) {
  Put32(dib, kHeaderBytes);
  Put32(dib + 4, static_cast<uint32_t>(plan.width));
  Put32(dib + 8, static_cast<uint32_t>(plan.length));
  Put16(dib + 12, 1);
  Put16(dib + 14, static_cast<uint32_t>(plan.bits));
  Put32(dib + 16, 0);
  Put32(dib + 20, static_cast<uint32_t>(plan.imageBytes));
  Put32(dib + 24, PixelsPerMeter(plan.info.XResolution));
  Put32(dib + 28, PixelsPerMeter(plan.info.YResolution));
  Put32(dib + 32, static_cast<uint32_t>(plan.paletteEntries));
  Put32(dib + 36, static_cast<uint32_t>(plan.paletteEntries));
  return !plan.paletteEntries || FillPalette(dib + kHeaderBytes, plan.info);
}

// The image's tiles through a private memory transfer of the preferred
// size, each handed to `place` with the strip it arrived in.
template <class Place>
TW_UINT16 ReadTiles(Place place) {
  TW_SETUPMEMXFER setup{};
  if (DS_Entry(&g_session.appIdentity, DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup) != TWRC_SUCCESS)
    return TWRC_FAILURE;
  const TW_UINT32 bytes = setup.Preferred ? setup.Preferred : kPreferredBytes;
  uint8_t* strip = new (std::nothrow) uint8_t[bytes];
  if (!strip) return Fail(TWCC_LOWMEMORY);
  TW_UINT16 rc;
  do {
    TW_IMAGEMEMXFER tile{};
    tile.Memory.Flags = TWMF_POINTER;
    tile.Memory.Length = bytes;
    tile.Memory.TheMem = strip;
    rc = Xfer_ReadStrip(&tile);
    if (rc == TWRC_SUCCESS || rc == TWRC_XFERDONE) place(tile, strip);
  } while (rc == TWRC_SUCCESS);
  delete[] strip;
  return rc;
}

}  // namespace

TW_UINT16 Xfer_NativeImage(HGLOBAL* out) {
  *out = nullptr;
  DibPlan plan;
  TW_UINT16 rc = PlanDib(&plan);
  if (rc != TWRC_SUCCESS) return rc;
  const size_t blockBytes = plan.HeadBytes() + plan.imageBytes;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, blockBytes);
  if (!block) return Fail(TWCC_LOWMEMORY);
  uint8_t* dib = static_cast<uint8_t*>(GlobalLock(block));
  if (!dib) {
    GlobalFree(block);
    return Fail(TWCC_LOWMEMORY);
  }
  PrepareBlock(dib, blockBytes);
  if (!WriteDibHead(dib, plan)) {
    rc = TWRC_FAILURE;
  } else {
    Placement place = plan.Place(dib + plan.HeadBytes());
    std::vector<uint8_t> scratch;
    if (plan.imageBytes >= kStreamingBytes && !place.planar) {
      scratch.resize(static_cast<size_t>(plan.rowBytes));
      place.streaming = true;
      place.scratch = scratch.data();
    }
    rc = ReadTiles([&place](const TW_IMAGEMEMXFER& tile, uint8_t* strip) { PlaceTile(place, tile, strip); });
  }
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
// the client said. The image is written beside the file named, in an aside
// file of this transfer's own (util_save.h), and takes that name only once
// it is whole, so a transfer that fails (a full disk) or is cancelled leaves
// the file that was there as it was, and two applications transferring to
// one name at once leave one whole image.
class TransferFile {
 public:
  explicit TransferFile(const char* name) : name_(name), windows_(WhRoot_IsWindowsPath(name) != FALSE) {
    if (!name[0] || !Replaceable()) return;
    if (windows_) {
      const HANDLE file = Path_CreateAside(name, &aside_);
      if (file != INVALID_HANDLE_VALUE) file_ = static_cast<HFILE>(reinterpret_cast<intptr_t>(file));
    } else {
      Path_CreateHostAside(name, &host_);
    }
  }
  ~TransferFile() { Delete(); }
  TransferFile(const TransferFile&) = delete;
  TransferFile& operator=(const TransferFile&) = delete;

  bool IsOpen() const { return windows_ ? file_ != HFILE_ERROR : host_.fd >= 0; }
  bool WriteAt(size_t offset, const void* data, size_t bytes) {
    if (windows_) {
      if (offset > 0x7FFFFFFF || bytes > 0xFFFFFFFEu) return false;
      return _llseek(file_, static_cast<LONG>(offset), 0) == static_cast<LONG>(offset) &&
             _lwrite(file_, static_cast<const char*>(data), static_cast<UINT>(bytes)) == bytes;
    }
    const char* from = static_cast<const char*>(data);
    while (bytes > 0) {
      const ssize_t put = pwrite(host_.fd, from, bytes, static_cast<off_t>(offset));
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) return false;
      from += put;
      offset += static_cast<size_t>(put);
      bytes -= static_cast<size_t>(put);
    }
    return true;
  }
  // Puts the whole image in the named file's place; false when it could
  // not be flushed or the file could not be replaced (the aside file is
  // then gone and the named file as it was). The image reaches the disk
  // before it takes the place of an earlier file, so that a power cut
  // leaves the old page or the new one; under a new name it is not flushed:
  // nothing stored there can be lost, and the flush of a page cost the
  // transfer several times its own time.
  bool Commit() {
    if (!IsOpen()) return false;
    const bool replacing = windows_ ? GetFileAttributesA(name_) != INVALID_FILE_ATTRIBUTES : access(name_, F_OK) == 0;
    if (!windows_) return Path_ReplaceWithHostAside(&host_, name_, replacing) != 0;
    bool ok = !replacing || FlushFileBuffers(reinterpret_cast<HANDLE>(static_cast<intptr_t>(file_))) != 0;
    _lclose(file_);
    file_ = HFILE_ERROR;
    if (!ok) {
      Path_DropAside(&aside_);
      return false;
    }
    return Path_ReplaceWithAside(&aside_, name_, replacing) != 0;  // which removes it when it fails
  }
  // Drops what was written; the named file stays as it was.
  void Delete() {
    if (file_ != HFILE_ERROR) _lclose(file_);
    file_ = HFILE_ERROR;
    Path_DropAside(&aside_);
    Path_DropHostAside(&host_);
  }

 private:
  // A folder or a read-only file of that name cannot be replaced: the
  // transfer fails before the page is scanned.
  bool Replaceable() const {
    if (windows_) {
      const DWORD attributes = GetFileAttributesA(name_);
      return attributes == INVALID_FILE_ATTRIBUTES ||
             !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY));
    }
    struct stat st {};
    return stat(name_, &st) != 0 || !S_ISDIR(st.st_mode);
  }

  const char* name_;
  bool windows_;
  PathAside aside_{"", INVALID_HANDLE_VALUE};
  HFILE file_ = HFILE_ERROR;
  HostAside host_{"", -1};
};

// The bitmap rows of the file as the tiles arrive. Tiles of whole rows
// (an image neither turned, whose tiles are columns, nor planar, whose
// passes each fill one sample of every pixel) go straight to the rows they
// cover, so no block of the whole image is held; when the first tile is of
// another kind the image is gathered in a block and written at the end.
class FileRows {
 public:
  FileRows(TransferFile& file, const DibPlan& plan, size_t pixelsAt) : file_(file), plan_(plan), at_(pixelsAt) {}
  ~FileRows() { free(image_); }
  FileRows(const FileRows&) = delete;
  FileRows& operator=(const FileRows&) = delete;

  void Place(const TW_IMAGEMEMXFER& tile, uint8_t* strip) {
    if (!ok_) return;
    const bool rows = !plan_.info.Planar && tile.XOffset == 0 && tile.Columns == static_cast<TW_UINT32>(plan_.width);
    if (kind_ == kUndecided) kind_ = rows ? kRows : kWhole;
    if (kind_ == kWhole) return PlaceInImage(tile, strip);
    if (!rows) {  // tiles of two kinds in one image: the rows written would be wrong
      ok_ = false;
      return;
    }
    const int first = std::max(0, plan_.length - static_cast<int>(tile.YOffset) - static_cast<int>(tile.Rows));
    const int last = std::min(plan_.length - 1, plan_.length - static_cast<int>(tile.YOffset) - 1);
    if (last < first) return;
    const int held = last - first + 1;
    band_.assign(static_cast<size_t>(held) * plan_.rowBytes, 0);
    Placement place = plan_.Place(band_.data());
    place.firstRow = first;
    place.rowsHeld = held;
    PlaceTile(place, tile, strip);
    ok_ = file_.WriteAt(at_ + static_cast<size_t>(first) * plan_.rowBytes, band_.data(), band_.size());
  }
  // Writes the gathered image, if any; false when a write failed.
  bool Finish() {
    if (ok_ && image_) ok_ = file_.WriteAt(at_, image_, plan_.imageBytes);
    return ok_;
  }
  bool OutOfMemory() const { return outOfMemory_; }

 private:
  enum Kind { kUndecided, kRows, kWhole };

  void PlaceInImage(const TW_IMAGEMEMXFER& tile, uint8_t* strip) {
    if (!image_) {
      image_ = static_cast<uint8_t*>(calloc(plan_.imageBytes ? plan_.imageBytes : 1, 1));
      if (!image_) {
        ok_ = false;
        outOfMemory_ = true;
        return;
      }
      PrepareBlock(image_, plan_.imageBytes);
      whole_ = plan_.Place(image_);
    }
    PlaceTile(whole_, tile, strip);
  }

  TransferFile& file_;
  const DibPlan& plan_;
  size_t at_;
  Kind kind_ = kUndecided;
  bool ok_ = true, outOfMemory_ = false;
  std::vector<uint8_t> band_;
  uint8_t* image_ = nullptr;
  Placement whole_{};
};

}  // namespace

TW_UINT16 Xfer_FileImage(const char* name) {
  // The file is created before the scan, so that a name that cannot be
  // written costs no page (a feeder sheet would be gone).
  TransferFile file(name ? name : "");
  // A file that cannot be created or written fails the transfer without a
  // condition code of its own.
  if (!file.IsOpen()) return TWRC_FAILURE;
  DibPlan plan;
  TW_UINT16 rc = PlanDib(&plan);
  std::vector<uint8_t> head(14 + (rc == TWRC_SUCCESS ? plan.HeadBytes() : 0));
  if (rc == TWRC_SUCCESS && !WriteDibHead(head.data() + 14, plan)) rc = TWRC_FAILURE;
  if (rc != TWRC_SUCCESS) {
    file.Delete();
    return rc;
  }
  const size_t total = head.size() + plan.imageBytes;
  head[0] = 'B';
  head[1] = 'M';
  Put32(&head[2], static_cast<uint32_t>(total));
  Put32(&head[10], static_cast<uint32_t>(head.size()));
  // The last byte first: the file has its whole length whatever the tiles
  // cover, the rows they leave out reading as zeros.
  const uint8_t zero = 0;
  bool written = file.WriteAt(0, head.data(), head.size()) && file.WriteAt(total - 1, &zero, 1);
  FileRows rows(file, plan, head.size());
  rc = ReadTiles([&rows](const TW_IMAGEMEMXFER& tile, uint8_t* strip) { rows.Place(tile, strip); });
  if (rc != TWRC_XFERDONE) {
    file.Delete();
    return rc;
  }
  written = rows.Finish() && written;
  if (rows.OutOfMemory()) {
    file.Delete();
    return Fail(TWCC_LOWMEMORY);
  }
  if (!written || !file.Commit()) return TWRC_FAILURE;
  return TWRC_XFERDONE;
}

TW_UINT16 DS_OpImageNativeXfer(DsOperation* op) {
  if (g_session.dsState < kDsXferReady) return Fail(TWCC_SEQERROR);
  if (op->msg != MSG_GET) return Fail(TWCC_BADPROTOCOL);
  if (!op->data) return Fail(TWCC_BADVALUE);
  HGLOBAL* handle = static_cast<HGLOBAL*>(op->data);
  const TW_UINT16 rc = Xfer_NativeImage(handle);
  if (rc == TWRC_XFERDONE) {
    g_session.dsState = kDsTransferring;
    return rc;
  }
  // A transfer that did not complete ends this image: no transfer is left
  // pending and the scan window can scan again.
  const TW_UINT16 cc = g_session.conditionCode;
  Xfer_SetWatchdog(0);
  for (int button : {kButtonPrescan, kButtonScan})
    if (g_uiHandles.buttons[button].wnd) EnableWindow(g_uiHandles.buttons[button].wnd, TRUE);
  UI_SetBusy(0);
  if (g_settings.currentJob) g_settings.currentJob->status = 5;
  TW_PENDINGXFERS pending{};
  DsOperation reset{op->origin, DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending};
  DS_OpPendingXfers(&reset);
  g_session.conditionCode = cc;
  return rc;
}

TW_UINT16 DS_OpImageFileXfer(DsOperation* op) {
  if (g_session.dsState < kDsXferReady) return Fail(TWCC_SEQERROR);
  if (op->msg != MSG_GET) return Fail(TWCC_BADPROTOCOL);
  const TW_UINT16 rc = Xfer_FileImage(g_xferFileName);
  if (rc == TWRC_XFERDONE) g_session.dsState = kDsTransferring;
  return rc;
}
