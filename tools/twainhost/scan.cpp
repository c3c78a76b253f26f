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
// transfer's DIB is written behind a file header; both are put in place
// whole, in one step (WriteWhole). A file transfer has the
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

namespace {

enum { kMaxImages = 100 };

struct Image {
  TW_IMAGEINFO info{};
  std::vector<uint8_t> data;  // rows top-down as delivered (planes one after another when planar)
  int rowBytes = 0;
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

// Puts a whole output file in place in one step: the layer writes it aside
// under a name of this writer's own and renames it over the old file, so a
// kill or a full disk leaves the earlier scan as it was (as the source's
// file transfer does). False with the last error set.
bool WriteWhole(const std::string& path, const std::vector<uint8_t>& bytes) {
  if (bytes.size() > 0xFFFFFFFFu) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
  // A bare file name lies in the current folder, where its aside copy goes too.
  const std::string where = path.find('/') == std::string::npos ? "./" + path : path;
  return WhFile_Replace(where.c_str(), bytes.data(), static_cast<DWORD>(bytes.size())) != FALSE;
}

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

// One delivered pixel of a colour image as red, green, blue.
void ColourAt(const Image& img, int x, int y, uint8_t rgb[3]) {
  const TW_IMAGEINFO& info = img.info;
  const uint8_t* row = img.data.data() + static_cast<size_t>(y) * img.rowBytes;
  if (img.planes == 3) {
    for (int c = 0; c < 3; ++c) rgb[c] = img.data[(static_cast<size_t>(c) * info.ImageLength + y) * img.rowBytes + x];
  } else if (info.PixelType == TWPT_CMYK) {
    const uint8_t* p = row + 4 * x;
    for (int c = 0; c < 3; ++c) {
      const int v = 255 - p[c] - p[3];
      rgb[c] = static_cast<uint8_t>(v < 0 ? 0 : v);
    }
  } else if (info.BitsPerPixel == 12) {
    const uint8_t* p = row + x / 2 * 3;
    if (x % 2 == 0) {
      rgb[0] = Nibble(p[0], true), rgb[1] = Nibble(p[0], false), rgb[2] = Nibble(p[1], true);
    } else {
      rgb[0] = Nibble(p[1], false), rgb[1] = Nibble(p[2], true), rgb[2] = Nibble(p[2], false);
    }
  } else if (info.BitsPerPixel == 48) {
    for (int c = 0; c < 3; ++c) rgb[c] = row[6 * x + 2 * c + 1];
  } else {
    for (int c = 0; c < 3; ++c) rgb[c] = row[3 * x + c];
  }
}

// A BMP file: bottom-up rows padded to four bytes; 1-, 4- and 8-bit images
// with their palette, colour as 24-bit BGR. Samples of 16 bits (grey and
// colour deeper than 8 bits) keep their high byte.
bool WriteBmp(const std::string& path, const Image& img, const TW_PALETTE8* palette) {
  const TW_IMAGEINFO& info = img.info;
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
  } else if (info.PixelType == TWPT_RGB || info.PixelType == TWPT_CMYK) {
    if (info.PixelType == TWPT_RGB && info.BitsPerPixel != 24 && info.BitsPerPixel != 48 && info.BitsPerPixel != 12) {
      SetLastError(ERROR_NOT_SUPPORTED);  // no BMP form for this image
      return false;
    }
    bits = 24;
  } else {
    SetLastError(ERROR_NOT_SUPPORTED);
    return false;
  }
  const uint32_t stride = (static_cast<uint32_t>(width) * bits + 31) / 32 * 4;
  const uint32_t offset = 14 + 40 + static_cast<uint32_t>(colours.size());
  std::vector<uint8_t> out;
  out.reserve(offset + stride * height);
  out.push_back('B');
  out.push_back('M');
  Put32(out, offset + stride * height);
  Put32(out, 0);
  Put32(out, offset);
  Put32(out, 40);
  Put32(out, static_cast<uint32_t>(width));
  Put32(out, static_cast<uint32_t>(height));
  Put16(out, 1);
  Put16(out, static_cast<uint32_t>(bits));
  Put32(out, 0);
  Put32(out, stride * height);
  const uint32_t ppm = static_cast<uint32_t>(info.XResolution.Whole * 39.37007874015747 + 0.5);
  Put32(out, ppm);
  Put32(out, ppm);
  Put32(out, bits <= 8 ? static_cast<uint32_t>(colours.size() / 4) : 0);
  Put32(out, 0);
  out.insert(out.end(), colours.begin(), colours.end());
  std::vector<uint8_t> line(stride);
  for (int y = height - 1; y >= 0; --y) {
    std::fill(line.begin(), line.end(), 0);
    if (bits < 24 && info.BitsPerPixel == 16) {
      const uint8_t* row = img.data.data() + static_cast<size_t>(y) * img.rowBytes;
      for (int x = 0; x < width; ++x) line[x] = row[2 * x + 1];
    } else if (bits < 24) {
      const size_t n = std::min<size_t>(static_cast<size_t>(img.rowBytes), stride);
      memcpy(line.data(), img.data.data() + static_cast<size_t>(y) * img.rowBytes, n);
    } else {
      for (int x = 0; x < width; ++x) {
        uint8_t rgb[3];
        ColourAt(img, x, y, rgb);
        line[3 * x] = rgb[2], line[3 * x + 1] = rgb[1], line[3 * x + 2] = rgb[0];
      }
    }
    out.insert(out.end(), line.begin(), line.end());
  }
  return WriteWhole(path, out);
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

// Transfers one image; 0 done, 1 failed, 2 cancelled.
int TransferImage(TwainHost& host, Image* img, uint32_t bufferBytes, int cancelAfter) {
  const TW_IMAGEINFO& info = img->info;
  img->planes = info.Planar ? info.SamplesPerPixel : 1;
  const int planeBits = info.Planar ? info.BitsPerPixel / info.SamplesPerPixel : info.BitsPerPixel;
  img->rowBytes = (info.ImageWidth * planeBits + 7) / 8;
  img->data.assign(static_cast<size_t>(img->rowBytes) * info.ImageLength * img->planes, 0);
  std::vector<uint8_t> buffer(bufferBytes);
  int plane = 0, rowsInPlane = 0;
  const int bytesPerPixel = planeBits >= 8 ? planeBits / 8 : 0;
  for (;;) {
    if (cancelAfter >= 0 && img->strips >= cancelAfter) {
      printf("cancelled after %d strips\n", img->strips);
      return 2;
    }
    TW_IMAGEMEMXFER x{};
    x.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
    x.Memory.Length = bufferBytes;
    x.Memory.TheMem = buffer.data();
    const TW_UINT16 rc = host.Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &x);
    if (rc == TWRC_CANCEL) {
      printf("transfer cancelled by the source after %d strips\n", img->strips);
      return 2;
    }
    if (rc != TWRC_SUCCESS && rc != TWRC_XFERDONE) {
      Failure(host, "transfer", rc);
      return 1;
    }
    ++img->strips;
    for (TW_UINT32 r = 0; r < x.Rows; ++r) {
      const size_t row = x.YOffset + r;
      const size_t at = (static_cast<size_t>(plane) * info.ImageLength + row) * img->rowBytes +
                        static_cast<size_t>(x.XOffset) * bytesPerPixel;
      if (row >= static_cast<size_t>(info.ImageLength) || at + x.BytesPerRow > img->data.size()) continue;
      memcpy(&img->data[at], buffer.data() + static_cast<size_t>(r) * x.BytesPerRow, x.BytesPerRow);
    }
    rowsInPlane += static_cast<int>(x.Rows);
    if (img->planes > 1 && rowsInPlane >= info.ImageLength) ++plane, rowsInPlane = 0;
    if (rc == TWRC_XFERDONE) return 0;
  }
}

// A native transfer's packed DIB as a BMP file: the file header, then the
// block as it is.
bool WriteDib(const std::string& path, const uint8_t* dib, size_t size) {
  if (size < 40) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  const uint32_t colours = dib[32] | (dib[33] << 8) | (dib[34] << 16) | (static_cast<uint32_t>(dib[35]) << 24);
  std::vector<uint8_t> file;
  file.reserve(14 + size);
  file.push_back('B');
  file.push_back('M');
  Put32(file, static_cast<uint32_t>(14 + size));
  Put32(file, 0);
  Put32(file, 14 + 40 + 4 * colours);
  file.insert(file.end(), dib, dib + size);
  return WriteWhole(path, file);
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
  const uint8_t* dib = static_cast<const uint8_t*>(GlobalLock(handle));
  const bool ok = dib && WriteDib(path, dib, GlobalSize(handle));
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
                       : xfer == "file" ? FileImage(host, path)
                                        : TransferImage(host, &img, bufferBytes, cancelAfter);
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
    if (xfer == "memory" && !WriteBmp(path, img, hasPalette ? &palette : nullptr)) {
      CannotWrite(path);
      status = 1;
      break;
    }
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
