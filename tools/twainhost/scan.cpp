// twainhost scan: opens the source, applies capabilities and the frame,
// enables it (without its user interface, or with it under --ui), takes each
// image by memory, native or file transfer and writes it as a BMP file,
// printing its image information and timing.
//
//   scan --xfer memory|native|file --out FILE.bmp [--cap NAME=VALUE ...] [--frame L,T,R,B] [--pages N]
//        [--cancel-after N] [--ui [--script FILE]]
//
// A capability value the source adjusts is printed as the source took it.
// `--pages N` turns the document feeder on and takes N images.
// Further images of one session (a feeder) go to FILE-2.bmp, FILE-3.bmp ...
// `--cancel-after N` (memory transfers only) ends the transfer (MSG_ENDXFER)
// after N strips, as an application does when its user cancels. A native
// transfer's DIB is written behind a file header, a memory transfer's
// strips as they arrive; both files are put in place whole, in one step
// (WhFile_ReplaceWith). A file transfer has the
// source write the file itself, so FILE must lie inside the machine root (a
// Windows path, or a host path below the root). As for every tool, a Windows
// FILE names a file in the root and any other a file on the host.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <chrono>
#include <string>
#include <vector>

#include "cli.h"
#include "capvalue.h"
#include "commands.h"
#include "names.h"
#include "ui.h"
#include "winhost/host.h"
#include "winhost/replace.h"

namespace {

enum { kMaxImages = 100 };

struct Image {
  TW_IMAGEINFO info{};
  int rowBytes = 0;  // of a delivered row (of one plane when planar)
  int planes = 1;
  int strips = 0;
};

void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// A bare file name lies in the current folder, where its aside copy goes too.
std::string Where(const std::string& path) { return path.find('/') == std::string::npos ? "./" + path : path; }

// The line for an output that could not be written, with the reason.
void CannotWrite(const std::string& path) {
  const DWORD error = GetLastError();
  if (error == ERROR_DISK_FULL)
    fprintf(stderr, "twainhost: cannot write %s: the disk is full\n", cli::Printable(path).c_str());
  else
    fprintf(stderr, "twainhost: cannot write %s (error %lu)\n", cli::Printable(path).c_str(),
            static_cast<unsigned long>(error));
}

uint8_t Nibble(uint8_t v, bool high) { return static_cast<uint8_t>((high ? v >> 4 : v & 0x0F) * 17); }

// A BMP file of a transferred image: bottom-up rows padded to four bytes;
// 1-, 4- and 8-bit images with their palette, colour as 24-bit BGR. Samples
// of 16 bits (grey and colour deeper than 8 bits) keep their high byte.
struct BmpLayout {
  int bits = 0;
  uint32_t stride = 0;        // bytes of a file row
  std::vector<uint8_t> head;  // file header, information header and palette
  uint64_t Size(const TW_IMAGEINFO& info) const { return head.size() + uint64_t{stride} * info.ImageLength; }
};

// False (ERROR_NOT_SUPPORTED) for an image that has no BMP form.
bool LayoutBmp(const TW_IMAGEINFO& info, const TW_PALETTE8* palette, BmpLayout* bmp) {
  const int width = info.ImageWidth, height = info.ImageLength;
  int bits;
  std::vector<uint8_t> colours;  // BGR0 entries
  if (info.PixelType == TWPT_BW) {
    bits = 1;
    colours = {0, 0, 0, 0, 255, 255, 255, 0};
  } else if (info.PixelType == TWPT_GRAY && info.BitsPerPixel == 4) {
    bits = 4;
    for (int i = 0; i < 16; ++i) colours.insert(colours.end(), {uint8_t(i * 17), uint8_t(i * 17), uint8_t(i * 17), 0});
  } else if (info.PixelType == TWPT_GRAY && (info.BitsPerPixel == 8 || info.BitsPerPixel == 16)) {
    bits = 8;
    for (int i = 0; i < 256; ++i) colours.insert(colours.end(), {uint8_t(i), uint8_t(i), uint8_t(i), 0});
  } else if (info.PixelType == TWPT_PALETTE && palette) {
    bits = 8;
    for (int i = 0; i < 256; ++i) {
      const TW_ELEMENT8& e = palette->Colors[i];
      colours.insert(colours.end(), {e.Channel3, e.Channel2, e.Channel1, 0});
    }
  } else if ((info.PixelType == TWPT_RGB &&
              (info.BitsPerPixel == 24 || info.BitsPerPixel == 48 || info.BitsPerPixel == 12)) ||
             info.PixelType == TWPT_CMYK) {
    bits = 24;
  } else {
    SetLastError(ERROR_NOT_SUPPORTED);
    return false;
  }
  if (width <= 0 || height <= 0) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return false;
  }
  const uint64_t stride = (static_cast<uint64_t>(width) * bits + 31) / 32 * 4;
  const uint64_t offset = 14 + 40 + colours.size();
  if (offset + stride * static_cast<uint64_t>(height) > 0xFFFFFFFFu) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);  // larger than a BMP file can say
    return false;
  }
  bmp->bits = bits;
  bmp->stride = static_cast<uint32_t>(stride);
  std::vector<uint8_t>& out = bmp->head;
  out.clear();
  out.push_back('B');
  out.push_back('M');
  Put32(out, static_cast<uint32_t>(offset + stride * height));
  Put32(out, 0);
  Put32(out, static_cast<uint32_t>(offset));
  Put32(out, 40);
  Put32(out, static_cast<uint32_t>(width));
  Put32(out, static_cast<uint32_t>(height));
  Put16(out, 1);
  Put16(out, static_cast<uint32_t>(bits));
  Put32(out, 0);
  Put32(out, static_cast<uint32_t>(stride * height));
  const uint32_t ppm = static_cast<uint32_t>(info.XResolution.Whole * 39.37007874015747 + 0.5);
  Put32(out, ppm);
  Put32(out, ppm);
  Put32(out, bits <= 8 ? static_cast<uint32_t>(colours.size() / 4) : 0);
  Put32(out, 0);
  out.insert(out.end(), colours.begin(), colours.end());
  return true;
}

// One delivered row as a row of the file (`line`, bmp.stride bytes): `row`
// is the delivered row, or for a planar image the rows of its three planes
// one `planeStep` apart.
void FileRow(const TW_IMAGEINFO& info, const BmpLayout& bmp, const uint8_t* row, size_t rowBytes, int planes,
             size_t planeStep, uint8_t* line) {
  const int width = info.ImageWidth;
  size_t used;
  if (bmp.bits < 24 && info.BitsPerPixel == 16) {
    for (int x = 0; x < width; ++x) line[x] = row[2 * x + 1];
    used = static_cast<size_t>(width);
  } else if (bmp.bits < 24) {
    used = std::min<size_t>(rowBytes, bmp.stride);
    memcpy(line, row, used);
  } else {
    used = 3 * static_cast<size_t>(width);
    uint8_t* out = line;
    if (planes == 3) {
      // Each plane's samples of 8 or 16 bits; a 16-bit sample keeps its high byte.
      const int bytes = info.BitsPerPixel >= 48 ? 2 : 1;
      const uint8_t *r = row + bytes - 1, *g = r + planeStep, *b = g + planeStep;
      for (int x = 0; x < width; ++x, out += 3) out[0] = b[x * bytes], out[1] = g[x * bytes], out[2] = r[x * bytes];
    } else if (info.PixelType == TWPT_CMYK) {
      for (int x = 0; x < width; ++x, out += 3) {
        const uint8_t* p = row + 4 * x;
        for (int c = 0; c < 3; ++c) {
          const int v = 255 - p[c] - p[3];
          out[2 - c] = static_cast<uint8_t>(v < 0 ? 0 : v);
        }
      }
    } else if (info.BitsPerPixel == 12) {
      for (int x = 0; x < width; ++x, out += 3) {
        const uint8_t* p = row + x / 2 * 3;
        if (x % 2 == 0)
          out[2] = Nibble(p[0], true), out[1] = Nibble(p[0], false), out[0] = Nibble(p[1], true);
        else
          out[2] = Nibble(p[1], false), out[1] = Nibble(p[2], true), out[0] = Nibble(p[2], false);
      }
    } else if (info.BitsPerPixel == 48) {
      for (int x = 0; x < width; ++x, out += 3, row += 6) out[0] = row[5], out[1] = row[3], out[2] = row[1];
    } else {
      for (int x = 0; x < width; ++x, out += 3, row += 3) out[0] = row[2], out[1] = row[1], out[2] = row[0];
    }
  }
  if (used < bmp.stride) memset(line + used, 0, bmp.stride - used);
}

std::string ImagePath(const std::string& out, int n) {
  if (n == 1) return out;
  const size_t dot = out.rfind('.');
  const size_t slash = out.find_last_of("/\\");
  const bool hasExt = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (hasExt ? out.substr(0, dot) : out) + "-" + std::to_string(n) + (hasExt ? out.substr(dot) : "");
}

void PrintInfo(const TW_IMAGEINFO& info) {
  printf("XResolution: %d\nYResolution: %d\n", info.XResolution.Whole, info.YResolution.Whole);
  printf("ImageWidth: %d\nImageLength: %d\n", info.ImageWidth, info.ImageLength);
  printf("SamplesPerPixel: %d\nBitsPerSample:", info.SamplesPerPixel);
  for (int i = 0; i < info.SamplesPerPixel && i < 8; ++i) printf(" %d", info.BitsPerSample[i]);
  printf("\nBitsPerPixel: %d\nPlanar: %d\n", info.BitsPerPixel, info.Planar);
  printf("PixelType: %d %s\nCompression: %d\n", info.PixelType, TwainName("TWPT_", info.PixelType), info.Compression);
}

TW_UINT16 Failure(TwainHost& host, const char* what, TW_UINT16 rc) {
  printf("%s: rc %u %s", what, rc, TwainName("TWRC_", rc));
  if (rc == TWRC_FAILURE) {
    const TW_UINT16 cc = host.ConditionCode();
    printf(", cc %u %s", cc, TwainName("TWCC_", cc));
  }
  printf("\n");
  return rc;
}

// A scan command line that cannot be run: one line saying why, exit 2.
int Misuse(const std::string& why) {
  fprintf(
      stderr,
      "twainhost: scan: %s (usage: twainhost ... scan --xfer memory|native|file --out FILE.bmp [--cap NAME=VALUE ...] "
      "[--frame L,T,R,B] [--pages N] [--cancel-after N] [--ui [--script FILE]])\n",
      cli::Printable(why).c_str());
  return 2;
}

bool ParseCount(const std::string& text, int* value) {
  char* end = nullptr;
  const long n = strtol(text.c_str(), &end, 10);
  if (text.empty() || *end || n < 0 || n > 100000) return false;
  *value = static_cast<int>(n);
  return true;
}

// "L,T,R,B" in inches: four non-negative numbers with L < R and T < B.
bool ParseFrame(const std::string& text, double frame[4]) {
  const char* p = text.c_str();
  for (int i = 0; i < 4; ++i) {
    char* end = nullptr;
    frame[i] = strtod(p, &end);
    if (end == p || frame[i] < 0 || frame[i] > 1000) return false;
    p = end;
    if (i < 3 && *p++ != ',') return false;
  }
  return *p == 0 && frame[0] < frame[2] && frame[1] < frame[3];
}

double Inches(const TW_FIX32& f) { return f.Whole + f.Frac / 65536.0; }

TW_FIX32 Fix32(double inches) {
  const TW_UINT32 item = Fix32Of(inches);
  TW_FIX32 f;
  memcpy(&f, &item, sizeof f);
  return f;
}

// Sets one capability; a value the source changed (TWRC_CHECKSTATUS) is
// reported with what the source took instead. False when the set failed.
bool SetCap(TwainHost& host, const CapValue& value, const std::string& text) {
  TW_CAPABILITY cap{};
  cap.Cap = value.cap;
  cap.ConType = TWON_ONEVALUE;
  cap.hContainer = NewOneValue(value.itemType, value.item);
  const TW_UINT16 rc = host.Call(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &cap);
  if (cap.hContainer) GlobalFree(cap.hContainer);
  if (rc != TWRC_SUCCESS && rc != TWRC_CHECKSTATUS) {
    Failure(host, ("cap " + text).c_str(), rc);
    return false;
  }
  if (rc == TWRC_CHECKSTATUS) {
    TW_CAPABILITY current{};
    current.Cap = value.cap;
    current.ConType = TWON_DONTCARE16;
    std::string now = "a value it did not report";
    TW_UINT16 itemType;
    TW_UINT32 item;
    if (host.Call(DG_CONTROL, DAT_CAPABILITY, MSG_GETCURRENT, &current) == TWRC_SUCCESS &&
        current.ConType == TWON_ONEVALUE && ReadOneValue(current.hContainer, &itemType, &item)) {
      now = FormatCapItem(value.cap, itemType, item);
    }
    if (current.hContainer) GlobalFree(current.hContainer);
    printf("cap %s: adjusted by the source to %s (TWRC_CHECKSTATUS)\n", text.c_str(), now.c_str());
  }
  return true;
}

// Sets the scan frame; a frame the source changed is reported as it took it.
bool SetFrame(TwainHost& host, const double frame[4]) {
  TW_IMAGELAYOUT layout{};
  layout.Frame.Left = Fix32(frame[0]);
  layout.Frame.Top = Fix32(frame[1]);
  layout.Frame.Right = Fix32(frame[2]);
  layout.Frame.Bottom = Fix32(frame[3]);
  layout.DocumentNumber = layout.PageNumber = layout.FrameNumber = static_cast<TW_UINT32>(-1);
  const TW_UINT16 rc = host.Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET, &layout);
  if (rc != TWRC_SUCCESS && rc != TWRC_CHECKSTATUS) {
    Failure(host, "frame", rc);
    return false;
  }
  if (rc == TWRC_CHECKSTATUS) {
    TW_IMAGELAYOUT now{};
    if (host.Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, &now) == TWRC_SUCCESS) {
      printf("frame: adjusted by the source to %.3f,%.3f,%.3f,%.3f (TWRC_CHECKSTATUS)\n", Inches(now.Frame.Left),
             Inches(now.Frame.Top), Inches(now.Frame.Right), Inches(now.Frame.Bottom));
    } else {
      printf("frame: adjusted by the source (TWRC_CHECKSTATUS)\n");
    }
  }
  return true;
}

// One memory transfer, written to its BMP file as the strips arrive.
struct MemoryTransfer {
  TwainHost* host;
  Image* img;
  const TW_PALETTE8* palette;
  uint32_t bufferBytes;
  int cancelAfter;
  int result = 1;            // 0 done, 1 failed, 2 cancelled
  bool writeFailed = false;  // the file could not be written (the last error says why)
};

// The strips of a whole-width row tile (the source's usual strip) go to the
// file at once, each turned bottom-up into a block of file rows and written
// at its place, so the process holds a strip and its file rows and never the
// page. A planar image, whose rows come plane after plane, and an image sent
// as column tiles (a quarter turn) are gathered whole first and written row
// block by row block after the last strip.
BOOL WINAPI FillFromMemoryTransfer(WH_REPLACE* replace, void* context) {
  MemoryTransfer& t = *static_cast<MemoryTransfer*>(context);
  Image* img = t.img;
  const TW_IMAGEINFO& info = img->info;
  img->planes = info.Planar ? info.SamplesPerPixel : 1;
  const int planeBits = info.Planar ? info.BitsPerPixel / info.SamplesPerPixel : info.BitsPerPixel;
  img->rowBytes = (info.ImageWidth * planeBits + 7) / 8;
  const size_t height = info.ImageLength > 0 ? static_cast<size_t>(info.ImageLength) : 0;
  BmpLayout bmp;
  // An image without a BMP form is still transferred whole, then reported.
  bool writing = LayoutBmp(info, t.palette, &bmp);
  DWORD layoutError = writing ? 0 : GetLastError();
  if (writing && !WhFile_ReplaceWrite(replace, bmp.head.data(), static_cast<DWORD>(bmp.head.size()), 0)) {
    t.writeFailed = true;
    return FALSE;
  }
  const uint64_t pixels = bmp.head.size();
  std::vector<uint8_t> buffer(t.bufferBytes), block;
  std::vector<uint8_t> page;  // the gathered image (rows top-down, planes one after another)
  bool gather = img->planes > 1;
  int plane = 0, rowsInPlane = 0;
  const int bytesPerPixel = planeBits >= 8 ? planeBits / 8 : 0;
  for (;;) {
    if (t.cancelAfter >= 0 && img->strips >= t.cancelAfter) {
      printf("cancelled after %d strips\n", img->strips);
      t.result = 2;
      return FALSE;
    }
    TW_IMAGEMEMXFER x{};
    x.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
    x.Memory.Length = t.bufferBytes;
    x.Memory.TheMem = buffer.data();
    const TW_UINT16 rc = t.host->Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &x);
    if (rc == TWRC_CANCEL) {
      printf("transfer cancelled by the source after %d strips\n", img->strips);
      t.result = 2;
      return FALSE;
    }
    if (rc != TWRC_SUCCESS && rc != TWRC_XFERDONE) {
      Failure(*t.host, "transfer", rc);
      t.result = 1;
      return FALSE;
    }
    ++img->strips;
    // The first strip decides: the source sends one image as row tiles or
    // as column tiles throughout. A column tile after rows already written
    // would need them back, so it is refused.
    const bool rowTile = x.XOffset == 0 && static_cast<TW_INT32>(x.Columns) == info.ImageWidth;
    if (!gather && !rowTile && img->strips == 1) gather = true;
    if (writing && !gather && !rowTile) {
      SetLastError(ERROR_NOT_SUPPORTED);
      t.writeFailed = true;
      return FALSE;
    }
    if (writing && !gather) {
      // Rows y0 .. y0 + n - 1 are file rows height - y0 - n .. height - 1 - y0.
      const size_t y0 = x.YOffset, n = y0 < height ? std::min<size_t>(x.Rows, height - y0) : 0;
      block.resize(n * bmp.stride);
      for (size_t r = 0; r < n; ++r)
        FileRow(info, bmp, buffer.data() + r * x.BytesPerRow, x.BytesPerRow, 1, 0,
                block.data() + (n - 1 - r) * bmp.stride);
      if (n && !WhFile_ReplaceWrite(replace, block.data(), static_cast<DWORD>(block.size()),
                                    pixels + (height - y0 - n) * uint64_t{bmp.stride})) {
        // The disk is full: the scan is broken off, the file left as it was.
        t.writeFailed = true;
        return FALSE;
      }
    } else if (writing) {
      if (page.empty()) page.assign(static_cast<size_t>(img->rowBytes) * height * img->planes, 0);
      for (TW_UINT32 r = 0; r < x.Rows; ++r) {
        const size_t row = x.YOffset + r;
        const size_t at = (static_cast<size_t>(plane) * height + row) * img->rowBytes +
                          static_cast<size_t>(x.XOffset) * bytesPerPixel;
        if (row >= height || at + x.BytesPerRow > page.size()) continue;
        memcpy(&page[at], buffer.data() + static_cast<size_t>(r) * x.BytesPerRow, x.BytesPerRow);
      }
    }
    rowsInPlane += static_cast<int>(x.Rows);
    if (img->planes > 1 && rowsInPlane >= info.ImageLength) ++plane, rowsInPlane = 0;
    if (rc == TWRC_XFERDONE) break;
  }
  t.result = 0;
  if (!writing) {
    SetLastError(layoutError);
    t.writeFailed = true;
    return FALSE;
  }
  if (!page.empty()) {
    // The gathered image, a block of file rows (about a strip's size) at a time, bottom row first.
    const size_t rows = std::max<size_t>(1, t.bufferBytes / bmp.stride), planeStep = height * img->rowBytes;
    for (size_t first = 0; first < height; first += rows) {
      const size_t n = std::min(rows, height - first);
      block.resize(n * bmp.stride);
      for (size_t i = 0; i < n; ++i) {
        const size_t y = height - 1 - (first + i);
        FileRow(info, bmp, page.data() + y * img->rowBytes, img->rowBytes, img->planes, planeStep,
                block.data() + i * bmp.stride);
      }
      if (!WhFile_ReplaceWrite(replace, block.data(), static_cast<DWORD>(block.size()),
                               pixels + first * uint64_t{bmp.stride})) {
        t.writeFailed = true;
        return FALSE;
      }
    }
  }
  return TRUE;
}

// Transfers one image into its BMP file at `path`, put in place whole in
// one step; 0 done, 1 failed, 2 cancelled. A file that could not be written
// is said (CannotWrite) and fails; the file from before stays as it was.
int MemoryImage(TwainHost& host, Image* img, const TW_PALETTE8* palette, uint32_t bufferBytes, int cancelAfter,
                const std::string& path) {
  MemoryTransfer t{&host, img, palette, bufferBytes, cancelAfter};
  if (WhFile_ReplaceWith(Where(path).c_str(), FillFromMemoryTransfer, &t)) return 0;
  if (t.writeFailed || t.result == 0) {
    CannotWrite(path);
    return 1;
  }
  return t.result;
}

// A native transfer's packed DIB as a BMP file: the file header, then the
// block as it is.
struct DibFile {
  const uint8_t* dib;
  size_t size;
};

BOOL WINAPI FillFromDib(WH_REPLACE* replace, void* context) {
  const DibFile& f = *static_cast<const DibFile*>(context);
  if (f.size < 40 || f.size > 0xFFFFFFFFu - 14) {
    SetLastError(f.size < 40 ? ERROR_INVALID_PARAMETER : ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  const uint8_t* dib = f.dib;
  const uint32_t colours = dib[32] | (dib[33] << 8) | (dib[34] << 16) | (static_cast<uint32_t>(dib[35]) << 24);
  std::vector<uint8_t> head;
  head.push_back('B');
  head.push_back('M');
  Put32(head, static_cast<uint32_t>(14 + f.size));
  Put32(head, 0);
  Put32(head, 14 + 40 + 4 * colours);
  return WhFile_ReplaceWrite(replace, head.data(), static_cast<DWORD>(head.size()), 0) &&
         WhFile_ReplaceWrite(replace, dib, static_cast<DWORD>(f.size), head.size());
}

// One native transfer into `path`; 0 done, 1 failed, 2 cancelled.
int NativeImage(TwainHost& host, const std::string& path) {
  TW_HANDLE handle = nullptr;
  const TW_UINT16 rc = host.Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle);
  if (rc == TWRC_CANCEL) {
    printf("transfer cancelled by the source\n");
    return 2;
  }
  if (rc != TWRC_XFERDONE || !handle) {
    Failure(host, "transfer", rc);
    return 1;
  }
  DibFile file{static_cast<const uint8_t*>(GlobalLock(handle)), GlobalSize(handle)};
  const bool ok = file.dib && WhFile_ReplaceWith(Where(path).c_str(), FillFromDib, &file);
  const DWORD error = GetLastError();
  GlobalUnlock(handle);
  GlobalFree(handle);
  if (!ok) {
    SetLastError(error);
    CannotWrite(path);
    return 1;
  }
  return 0;
}

// One file transfer into `winPath` in the root, which the source writes; 0
// done, 1 failed, 2 cancelled.
int FileImage(TwainHost& host, const std::string& winPath) {
  TW_SETUPFILEXFER setup{};
  if (winPath.size() >= sizeof setup.FileName) {
    fprintf(stderr, "twainhost: %s is too long for a file transfer\n", cli::Printable(winPath).c_str());
    return 1;
  }
  strncpy(setup.FileName, winPath.c_str(), sizeof setup.FileName - 1);
  setup.Format = TWFF_BMP;
  TW_UINT16 rc = host.Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &setup);
  if (rc != TWRC_SUCCESS) {
    Failure(host, "file set-up", rc);
    return 1;
  }
  rc = host.Call(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr);
  if (rc == TWRC_CANCEL) {
    printf("transfer cancelled by the source\n");
    return 2;
  }
  if (rc != TWRC_XFERDONE) {
    Failure(host, "transfer", rc);
    return 1;
  }
  return 0;
}

}  // namespace

int CmdScan(TwainHost& host, const std::vector<std::string>& args) {
  std::string xfer, out;
  std::vector<CapValue> caps;
  std::vector<std::string> capTexts;
  int cancelAfter = -1, pages = 0;
  double frame[4];
  bool hasFrame = false, withUi = false;
  std::string scriptPath;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--ui") {
      withUi = true;
      continue;
    }
    if (a != "--script" && a != "--xfer" && a != "--out" && a != "--cap" && a != "--cancel-after" && a != "--frame" &&
        a != "--pages")
      return Misuse(a.size() > 1 && a[0] == '-' ? "unknown option " + a : "unexpected argument " + a);
    if (i + 1 >= args.size()) return Misuse(a + " needs a value");
    const std::string& v = args[++i];
    if (a == "--script") {
      scriptPath = v;
    } else if (a == "--xfer") {
      xfer = v;
    } else if (a == "--out") {
      out = v;
    } else if (a == "--cap") {
      CapValue value;
      std::string error;
      if (!ParseCapAssignment(v, &value, &error)) return Misuse(error);
      caps.push_back(value);
      capTexts.push_back(v);
    } else if (a == "--cancel-after") {
      if (!ParseCount(v, &cancelAfter)) return Misuse("--cancel-after takes a number of strips, not " + v);
    } else if (a == "--frame") {
      if (!ParseFrame(v, frame)) return Misuse("--frame takes L,T,R,B in inches with L < R and T < B, not " + v);
      hasFrame = true;
    } else if (!ParseCount(v, &pages) || pages == 0) {
      return Misuse("--pages takes a number of pages of at least 1, not " + v);
    }
  }
  if (xfer.empty()) return Misuse("no --xfer memory|native|file");
  if (xfer != "memory" && xfer != "native" && xfer != "file") return Misuse("unknown transfer " + xfer);
  if (out.empty()) return Misuse("no --out FILE");
  if (xfer != "memory" && cancelAfter >= 0) return Misuse("--cancel-after is for memory transfers");
  if (!scriptPath.empty() && !withUi) return Misuse("--script drives the user interface: give --ui too");
  // The output is checked before the scan, so that a scan is never lost to
  // a file that cannot be written.
  // Paths follow the tools' one rule (cli.h): a Windows path is a file in
  // the root, any other a file on the host; the file transfer's output,
  // which the source writes, must lie in the root.
  std::string error, scriptFile;
  std::vector<UiAction> script;
  if (!scriptPath.empty() && (!cli::HostPath(scriptPath, &scriptFile, &error) ||
                              !cli::CheckInputFile(scriptFile, &error) || !LoadUiScript(scriptFile, &script, &error))) {
    fprintf(stderr, "twainhost: %s\n", cli::Printable(error).c_str());
    return 2;
  }
  std::string outFile;
  if (xfer == "file" && !cli::RootPath(out, &out, &error)) {
    fprintf(stderr, "twainhost: %s\n", cli::Printable(error).c_str());
    return 1;
  }
  if (!cli::HostPath(out, &outFile, &error) || !cli::CheckOutputFile(outFile, &error)) {
    fprintf(stderr, "twainhost: %s\n", cli::Printable(error).c_str());
    return 1;
  }
  if (pages > 0) {
    // The document feeder, for this many pages.
    CapValue feeder{CAP_FEEDERENABLED, TWTY_BOOL, 1}, count{CAP_XFERCOUNT, TWTY_INT16, static_cast<TW_UINT32>(pages)};
    caps.insert(caps.begin(), {feeder, count});
    capTexts.insert(capTexts.begin(), {"CAP_FEEDERENABLED=TRUE", "CAP_XFERCOUNT=" + std::to_string(pages)});
  }

  // Without the display nobody but the script acts at the window: its waits,
  // the window's timers and the simulated scanner then run on the layer's
  // virtual clock, so that `wait 1000` costs no second of real time. On the
  // display the person at the desktop acts on the real clock, and the script
  // with them.
  if (withUi && !WhDisplay_IsOn() && !WhClock_IsVirtual()) WhClock_UseVirtual(GetTickCount());

  TW_UINT16 rc = host.OpenSource();
  if (rc != TWRC_SUCCESS) {
    Failure(host, "open", rc);
    return 1;
  }
  int status = 0;
  for (size_t i = 0; status == 0 && i < caps.size(); ++i) {
    if (!SetCap(host, caps[i], capTexts[i])) status = 1;
  }
  if (status == 0 && hasFrame && !SetFrame(host, frame)) status = 1;

  TW_USERINTERFACE ui{};
  bool ready = false;
  if (status == 0 && withUi) {
    ready = RunUserInterface(host, &ui, script, &error);
    if (!ready) {
      fprintf(stderr, "twainhost: %s\n", cli::Printable(error).c_str());
      status = 1;
    }
  } else if (status == 0) {
    rc = host.Call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui);
    if (rc != TWRC_SUCCESS) status = (Failure(host, "enable", rc), 1);
  }
  host.RunEventLoop([&](const TwainNotice& n) { ready = ready || n.msg == MSG_XFERREADY; });
  if (status == 0 && !ready) {
    printf("enable: no MSG_XFERREADY\n");
    status = 1;
  }
  TW_SETUPMEMXFER setup{};
  if (status == 0) host.Call(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup);
  const uint32_t bufferBytes = setup.Preferred ? setup.Preferred : 65536;

  const int maxImages = pages > 0 ? pages : kMaxImages;
  for (int n = 1; status == 0 && n <= maxImages; ++n) {
    Image img;
    rc = host.Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &img.info);
    if (rc != TWRC_SUCCESS) {
      status = (Failure(host, "image information", rc), 1);
      break;
    }
    TW_PALETTE8 palette{};
    const bool hasPalette =
        img.info.PixelType == TWPT_PALETTE && host.Call(DG_IMAGE, DAT_PALETTE8, MSG_GET, &palette) == TWRC_SUCCESS;
    printf("image %d\n", n);
    PrintInfo(img.info);
    const auto start = std::chrono::steady_clock::now();
    const std::string path = ImagePath(xfer == "file" ? out : outFile, n);
    const int result = xfer == "native" ? NativeImage(host, path)
                       : xfer == "file"
                           ? FileImage(host, path)
                           : MemoryImage(host, &img, hasPalette ? &palette : nullptr, bufferBytes, cancelAfter, path);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    TW_PENDINGXFERS pending{};
    host.Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending);
    if (result == 1) {
      status = 1;
      break;
    }
    if (result == 2) break;
    if (xfer == "memory") printf("strips: %d\n", img.strips);
    printf("time: %.1f ms\n", ms);
    printf("written: %s\n", path.c_str());
    // More to come while the source reports pending transfers (a feeder).
    if (host.Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, &pending) != TWRC_SUCCESS || pending.Count == 0) break;
    // The flatbed answers 1 (this page); -1 is a feeder with paper.
    if (static_cast<TW_INT16>(pending.Count) != -1) break;
    printf("pending: %d\n", static_cast<TW_INT16>(pending.Count));
  }
  host.Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
  host.CloseSource();
  return status;
}
