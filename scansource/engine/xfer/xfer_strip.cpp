// The strip reader: every image the source produces is read from the
// scanner strip by strip here, converted to the delivered format, tone
// mapped, inverted, cropped and turned, and placed as a tile of an
// application-style memory transfer record. DAT_IMAGEMEMXFER hands the
// application's record to it directly.
#include <stdio.h>
#include <string.h>

#include <new>

#include "bronvik.h"
#include "command_ids.h"
#include "dev_command.h"
#include "ds/ds_state.h"
#include "img/img_line.h"
#include "joblist.h"
#include "tone_sets.h"
#include "util_timers.h"
#include "window_hooks.h"
#include "unit_codes.h"
#include "uivalue.h"
#include "value_access.h"
#include "value_ids.h"
#include "xfer.h"
#include "xfer_run.h"
#include "dev/dev_scanner.h"
#include "xfer/xfer_state.h"
#include "window_seam.h"

uint32_t g_xferLineBytes;
int g_scanEnded;

namespace {

enum { kChunkBytes = 1048576, kMaxOpLines = 65535 };

// The converter error rows, one per channel, kept from the first strip of a
// transfer to its end so that the diffusion runs on across strips.
HGLOBAL g_errorRows[3];

// What the end handling needs to know about the strip that ends the transfer.
struct StripOutcome {
  int lines = 0;          // N of the strip
  int failedCommand = 0;  // result of a device command that failed, 0 if none
};

uint32_t DeviceHandle(void) { return static_cast<uint32_t>(ValueInt(kValDeviceHandle)); }

void FreeErrorRows(void) {
  for (HGLOBAL& row : g_errorRows) {
    if (row) GlobalFree(row);
    row = nullptr;
  }
}

bool AllocErrorRows(int scanMode, int highBits, int highBitsInForce) {
  FreeErrorRows();
  const bool needed = scanMode == MODE_256COLOR || scanMode == MODE_12BIT_COLOR || (highBits && !highBitsInForce);
  if (!needed) return true;
  const bool colour =
      scanMode == MODE_RGB || scanMode == MODE_CMYK || scanMode == MODE_256COLOR || scanMode == MODE_12BIT_COLOR;
  const SIZE_T bytes = static_cast<SIZE_T>(g_xferState.deviceBytesPerLine) * 4 + 10;
  for (int c = 0; c < (colour ? 3 : 1); ++c) {
    g_errorRows[c] = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
    if (!g_errorRows[c]) return false;
  }
  return true;
}

// Output bytes of one strip line for L device bytes of one pass.
int StripLineBytes(int scanMode, int lineBytes, int highBits) {
  switch (scanMode) {
    case MODE_CMYK: return lineBytes / 3 * 4;
    case MODE_256COLOR: return highBits ? lineBytes / 6 : lineBytes / 3;
    case MODE_16GRAY:
    case MODE_12BIT_COLOR: return lineBytes / 2;
    default: return lineBytes;
  }
}

// Delivered bytes of one line of `pixels` pixels, as the image information
// reports them.
int DeliveredLineBytes(int scanMode, int pixels) {
  const XferState& x = g_xferState;
  const int s = (x.bitsPerSample + 7) / 8;
  if (x.colourMode == QX_MODE_LINEART || x.colourMode == QX_MODE_HALFTONE) return (pixels + 7) / 8;
  switch (scanMode) {
    case MODE_CMYK: return 4 * pixels;
    case MODE_256COLOR: return pixels;
    case MODE_16GRAY: return pixels / 2;
    case MODE_12BIT_COLOR: return pixels * 3 / 2;
    default: return x.colourMode == QX_MODE_COLOR ? 3 * s * pixels : s * pixels;
  }
}

// Bytes of one pixel as the orientation operations move it.
int PixelUnit(int scanMode) {
  const XferState& x = g_xferState;
  if (x.colourMode != QX_MODE_COLOR || scanMode == MODE_256COLOR) return 1;
  return scanMode == MODE_CMYK ? 4 : 3;
}

// One read of `bytes` into `buffer`, preceded by the wait for the window's
// source. 0 when all arrived; otherwise what went wrong.
enum ReadResult { kReadOk, kReadFailed, kReadShort, kReadWaitFailed };

ReadResult ReadDevice(uint8_t* buffer, uint32_t bytes, int* failedCommand) {
  const uint32_t handle = DeviceHandle();
  int result = Dev_SendWaitCommand(handle, g_scanner.windowBlock.source, &g_scanner.devStatus);
  if (result != 0) {
    *failedCommand = result;
    return kReadWaitFailed;
  }
  uint32_t got = 0;
  g_scanner.devStatus.length = sizeof(DevStatus);
  result =
      g_scanner.cmdEntries.read ? g_scanner.cmdEntries.read(handle, buffer, bytes, &got, &g_scanner.devStatus) : -1;
  if (result != 0) return kReadFailed;
  return got == bytes ? kReadOk : kReadShort;
}

int* ErrorRow(int c) { return static_cast<int*>(GlobalLock(g_errorRows[c])); }
void UnlockRows(void) {
  for (HGLOBAL row : g_errorRows)
    if (row) GlobalUnlock(row);
}

void InvertStrip(uint8_t* data, int lineBytes, int lines) {
  for (int done = 0; done < lines; done += kMaxOpLines) {
    const int n = lines - done < kMaxOpLines ? lines - done : kMaxOpLines;
    Img_InvertLines(data + static_cast<size_t>(done) * lineBytes, static_cast<uint16_t>(lineBytes),
                    static_cast<uint16_t>(n));
  }
}

void MirrorStrip(uint8_t* data, int lineBytes, int lines, int colourMode) {
  for (int done = 0; done < lines; done += kMaxOpLines) {
    const int n = lines - done < kMaxOpLines ? lines - done : kMaxOpLines;
    Img_MirrorHorizontal(data + static_cast<size_t>(done) * lineBytes, static_cast<uint16_t>(lineBytes),
                         static_cast<uint16_t>(n), colourMode);
  }
}

// Packed modes hold samples of 4 bits, the first in the high nibble: two
// grey pixels a byte (2095), or two colour pixels in three bytes (2096).
// Their pixels are narrower than a byte, so they are turned by unpacking
// the strip to a sample a byte, turning that, and packing it again.
int PackedSamples(int scanMode) { return scanMode == MODE_16GRAY ? 1 : scanMode == MODE_12BIT_COLOR ? 3 : 0; }

int PackedLineBytes(int samples, int pixels) { return (pixels * samples + 1) / 2; }

bool QuarterTurn(int rotation) { return rotation == 1 || rotation == 3 || rotation == 6 || rotation == 7; }

void Orient(uint8_t* buffer, int stripLine, int lines, int colourMode, int rotation) {
  switch (rotation) {
    case 1: Img_RotateClockwise(buffer, stripLine, lines, colourMode); break;
    case 2: Img_Rotate180(buffer, stripLine, lines, colourMode); break;
    case 3: Img_RotateCounterClockwise(buffer, stripLine, lines, colourMode); break;
    case 4: MirrorStrip(buffer, stripLine, lines, colourMode); break;
    case 5: Img_FlipVertical(buffer, stripLine, lines); break;
    case 6: Img_MirrorAntiDiagonal(buffer, stripLine, lines, colourMode); break;
    case 7: Img_MirrorMainDiagonal(buffer, stripLine, lines, colourMode); break;
    default: break;
  }
}

// Turns a packed strip of `lines` lines of `pixels` pixels; answers the
// bytes of one line of the result (0 when no work block could be had, the
// strip left as it was).
int OrientPacked(uint8_t* buffer, int stripLine, int lines, int pixels, int samples, int colourMode, int rotation) {
  const int unpackedLine = pixels * samples;
  uint8_t* work = new (std::nothrow) uint8_t[static_cast<size_t>(unpackedLine) * lines];
  if (!work) return 0;
  for (int r = 0; r < lines; ++r) {
    const uint8_t* in = buffer + static_cast<size_t>(r) * stripLine;
    uint8_t* out = work + static_cast<size_t>(r) * unpackedLine;
    for (int i = 0; i < unpackedLine; ++i) out[i] = static_cast<uint8_t>((i & 1) ? in[i / 2] << 4 : in[i / 2] & 0xF0);
  }
  Orient(work, unpackedLine, lines, colourMode, rotation);
  const bool turned = QuarterTurn(rotation);
  const int outPixels = turned ? lines : pixels, outLines = turned ? pixels : lines;
  const int outLine = PackedLineBytes(samples, outPixels), outSamples = outPixels * samples;
  for (int r = 0; r < outLines; ++r) {
    const uint8_t* in = work + static_cast<size_t>(r) * outSamples;
    uint8_t* out = buffer + static_cast<size_t>(r) * outLine;
    for (int i = 0; i < outSamples; i += 2)
      out[i / 2] = static_cast<uint8_t>((in[i] & 0xF0) | (i + 1 < outSamples ? in[i + 1] >> 4 : 0));
  }
  delete[] work;
  return outLine;
}

// CMYK strips: the device's RGB lines lie in the last three quarters of the
// buffer and are expanded forward into four bytes a pixel, the grey part of
// the three inks going to black.
void RgbToCmyk(uint8_t* out, const uint8_t* rgb, int pixels) {
  for (int i = 0; i < pixels; ++i) {
    const int c = 255 - rgb[3 * i], m = 255 - rgb[3 * i + 1], y = 255 - rgb[3 * i + 2];
    const int k = c < m ? (c < y ? c : y) : (m < y ? m : y);
    out[4 * i] = static_cast<uint8_t>(c - k);
    out[4 * i + 1] = static_cast<uint8_t>(m - k);
    out[4 * i + 2] = static_cast<uint8_t>(y - k);
    out[4 * i + 3] = static_cast<uint8_t>(k);
  }
}

// The end of a transfer: every answer other than TWRC_SUCCESS comes here.
TW_UINT16 EndTransfer(TW_UINT16 rc, pTW_IMAGEMEMXFER record, const StripOutcome& outcome) {
  XferState& x = g_xferState;
  ScanJob* job = CurrentJob();
  const uint32_t handle = DeviceHandle();
  if (rc == TWRC_XFERDONE) {
    x.phase = kXferPhaseDone;
    if (job) job->status = 2;
  } else {
    if (outcome.failedCommand) Dev_ShowStatus(handle, outcome.failedCommand, &g_scanner.devStatus);
    x.phase = kXferPhaseEnded;
    if (job) job->status = 4;
    if (record) record->Columns = static_cast<TW_UINT32>(outcome.lines);
    x.linesLeft = x.lines = 0;
  }
  const bool busy = outcome.failedCommand && g_scanner.devStatus.status == QX_STATUS_BUSY;
  if (!busy && g_scanner.cmdEntries.command) {
    uint32_t source = g_scanner.windowBlock.source;
    g_scanner.devStatus.length = sizeof(DevStatus);
    if (g_scanner.cmdEntries.command(handle, QX_CMD_WAIT, &source, nullptr, &g_scanner.devStatus) == 0)
      Xfer_Progress(201);
    if (rc != TWRC_XFERDONE || (g_scanner.runKind == kRunBatchOrder && job && Job_DiffersFromNext(job)))
      g_scanner.endScanByte = 0xFF;
    uint8_t endByte = g_scanner.endScanByte;
    g_scanner.cmdEntries.command(handle, QX_CMD_END, &endByte, nullptr, &g_scanner.devStatus);
    g_scanEnded = 1;
  }
  Xfer_Progress(206);
  FreeErrorRows();
  return rc;
}

// Programs the device for a new pass: window, gamma, start.
TW_UINT16 StartPass(ScanJob* job, int scanMode, int highBits, int highBitsInForce, StripOutcome* outcome) {
  XferState& x = g_xferState;
  const uint32_t handle = DeviceHandle();
  HGLOBAL gamma = nullptr;
  g_scanner.windowPassesLeft = x.passesLeft;
  Dev_BuildScanWindow(&g_scanner.windowRoot, &g_settings, job, &gamma);
  if (x.passesLeft == x.passes) {
    if (g_scanner.runKind != kRunPrescan && job) {
      job->status = 1;
      JobList_Refresh(0);
    }
    Xfer_Progress(200);
    Xfer_Progress(g_scanner.runKind == kRunFromBatchFile || g_scanner.runKind == kRunFromTempFile ? 202 : 208);
    if (!AllocErrorRows(scanMode, highBits, highBitsInForce)) {
      Dev_FreeGammaBlock(&g_scanner.windowRoot, gamma);
      g_session.conditionCode = TWCC_LOWMEMORY;
      return TWRC_FAILURE;
    }
  }
  const uint32_t source = g_scanner.windowBlock.source;
  if (x.colourMode == QX_MODE_COLOR_3PASS) {
    g_scanner.windowBlock.channel = x.passesLeft == 3   ? QX_CHANNEL_RED
                                    : x.passesLeft == 2 ? QX_CHANNEL_GREEN
                                                        : QX_CHANNEL_BLUE;
    if (x.passesLeft < x.passes) {
      Dev_SendWaitCommand(handle, source, &g_scanner.devStatus);
      uint8_t endByte = g_scanner.endScanByte;
      g_scanner.cmdEntries.command(handle, QX_CMD_END, &endByte, nullptr, &g_scanner.devStatus);
    }
  }
  int result = Dev_SendWaitCommand(handle, source, &g_scanner.devStatus);
  if (result != 0) {
    Dev_FreeGammaBlock(&g_scanner.windowRoot, gamma);
    outcome->failedCommand = result;
    return TWRC_FAILURE;
  }
  g_scanner.devStatus.length = sizeof(DevStatus);
  result =
      g_scanner.cmdEntries.command(handle, QX_CMD_SET_WINDOW, &g_scanner.windowRoot, nullptr, &g_scanner.devStatus);
  Dev_FreeGammaBlock(&g_scanner.windowRoot, gamma);
  if (result != 0) {
    outcome->failedCommand = result;
    return TWRC_CANCEL;
  }
  result = Dev_SendWaitCommand(handle, source, &g_scanner.devStatus);
  if (result != 0) {
    outcome->failedCommand = result;
    return TWRC_FAILURE;
  }
  OutputDebugStringA("WEP DS 000\n");
  result = g_scanner.cmdEntries.command(handle, QX_CMD_START, nullptr, nullptr, &g_scanner.devStatus);
  if (result != 0) {
    OutputDebugStringA("WEP DS 001\n");
    outcome->failedCommand = result;
    return TWRC_FAILURE;
  }
  OutputDebugStringA("WEP DS 002\n");
  // A started scan is ended again by whoever stops it.
  g_scanEnded = 0;
  x.phase = kXferPhaseReading;
  g_xferLineBytes = static_cast<uint32_t>(x.deviceBytesPerLine / x.passes);
  x.passesLeft -= 1;
  return TWRC_SUCCESS;
}

// Reads N lines in chunks into a work buffer and converts them into `out`.
TW_UINT16 ReadConverted(uint8_t* out, int lines, int scanMode, int source, StripOutcome* outcome) {
  const XferState& x = g_xferState;
  const int lineBytes = static_cast<int>(g_xferLineBytes);
  const int highBits = ValueInt(kValHighBitDepth);
  const int deviceLine = lineBytes;
  int chunkLines = kChunkBytes / (deviceLine > 0 ? deviceLine : 1);
  if (chunkLines < 1) chunkLines = 1;
  const int take = lines < chunkLines ? lines : chunkLines;
  HGLOBAL workBlock = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<SIZE_T>(take) * deviceLine);
  uint8_t* work = workBlock ? static_cast<uint8_t*>(GlobalLock(workBlock)) : nullptr;
  if (!work) {
    if (workBlock) GlobalFree(workBlock);
    g_session.conditionCode = TWCC_LOWMEMORY;
    return TWRC_FAILURE;
  }
  const int outLine = StripLineBytes(scanMode, lineBytes, highBits);
  TW_UINT16 rc = TWRC_SUCCESS;
  for (int done = 0; done < lines && rc == TWRC_SUCCESS; done += take) {
    const int n = lines - done < take ? lines - done : take;
    const ReadResult read = ReadDevice(work, static_cast<uint32_t>(n) * deviceLine, &outcome->failedCommand);
    if (read == kReadWaitFailed) {
      rc = TWRC_FAILURE;
      break;
    }
    if (read == kReadFailed) {
      Xfer_Progress(209);
      rc = TWRC_CANCEL;
      break;
    }
    if (read == kReadShort) {
      if (source == SRC_FEEDER && x.linesLeft == x.lines && done == 0) {
        rc = TWRC_CANCEL;
      } else {
        g_session.conditionCode = TWCC_OPERATIONERROR;
        rc = TWRC_FAILURE;
      }
      break;
    }
    uint8_t* dst = out + static_cast<size_t>(done) * outLine;
    int pixelBytes = lineBytes;  // 8-bit bytes of one line after any reduction
    int* rows[3] = {nullptr, nullptr, nullptr};
    for (int c = 0; c < 3; ++c)
      if (g_errorRows[c]) rows[c] = ErrorRow(c);
    if (highBits && (scanMode == MODE_256COLOR || scanMode == MODE_12BIT_COLOR)) {
      Xfer_Reduce16To8Rgb(work, lineBytes / 6, n, work, rows);
      pixelBytes = lineBytes / 2;
    }
    if (g_scanner.hostToneMap) Img_ApplyToneLine(work, pixelBytes, n, x.colourMode, g_scanner.windowBlock.channel, 0);
    if (scanMode == MODE_256COLOR) {
      Xfer_Convert332(dst, pixelBytes / 3, n, work, rows);
    } else if (scanMode == MODE_12BIT_COLOR) {
      Xfer_Pack444(dst, pixelBytes / 3, n, work);
    } else {
      Xfer_Pack4BitGray(dst, pixelBytes, n, work);
    }
    UnlockRows();
  }
  GlobalUnlock(workBlock);
  GlobalFree(workBlock);
  return rc;
}

// The lines of this strip: as many as the caller's buffer holds, at most the
// lines left; a turned packed strip keeps every tile's edge on a byte and
// must fit the buffer once packed. 0 when none fits.
int StripLines(const TW_IMAGEMEMXFER* record, int stripLine, int packed, int rotation) {
  const XferState& x = g_xferState;
  int lines = stripLine > 0 ? static_cast<int>(record->Memory.Length / static_cast<uint32_t>(stripLine)) : 0;
  if (lines > x.outLinesLeft) lines = x.outLinesLeft;
  if (packed && QuarterTurn(rotation)) {
    // A turned packed strip becomes columns of the image: an even count keeps
    // every tile's edge on a byte, and the packed result must fit the buffer.
    const int left = x.outLinesLeft;
    if (lines > 1 && lines < left) {
      const bool reverse = rotation == 3 || rotation == 7;
      if (reverse ? (lines & 1) : ((left - lines) & 1)) --lines;
    }
    while (lines > 1 && static_cast<uint32_t>(PackedLineBytes(packed, lines)) * x.outPixels > record->Memory.Length)
      --lines;
  }
  return lines;
}

// The caller's buffer, locked when it is a handle; null with the condition
// code set when the record names no usable buffer.
uint8_t* StripBuffer(const TW_IMAGEMEMXFER* record) {
  if (record->Memory.Flags & TWMF_HANDLE) {
    // A handle's block has a size the layer knows: one smaller than the
    // length the record declares would take the strip past its end. A
    // pointer buffer cannot be measured and is trusted as declared.
    const HGLOBAL block = static_cast<HGLOBAL>(record->Memory.TheMem);
    const SIZE_T size = block ? GlobalSize(block) : 0;
    if (size != 0 && size < record->Memory.Length) {
      g_session.conditionCode = TWCC_BADVALUE;
      return nullptr;
    }
    uint8_t* buffer = size != 0 ? static_cast<uint8_t*>(GlobalLock(block)) : nullptr;
    if (!buffer) g_session.conditionCode = TWCC_OPERATIONERROR;
    return buffer;
  }
  if (!(record->Memory.Flags & TWMF_POINTER)) {
    g_session.conditionCode = TWCC_BADVALUE;
    return nullptr;
  }
  uint8_t* buffer = static_cast<uint8_t*>(record->Memory.TheMem);
  if (!buffer) g_session.conditionCode = TWCC_OPERATIONERROR;
  return buffer;
}

// The host's tone map, the line-art inversion and the automatic sharpening
// over the lines read.
TW_UINT16 AdjustStrip(uint8_t* at, int lineBytes, int lines, const ScanJob* job) {
  const XferState& x = g_xferState;
  if (g_scanner.hostToneMap) Img_ApplyToneLine(at, lineBytes, lines, x.colourMode, g_scanner.windowBlock.channel, 0);
  if (x.colourMode == QX_MODE_LINEART || x.colourMode == QX_MODE_HALFTONE) {
    // The job's effective inversion, which also holds what the
    // application's class asks for.
    const bool invert = job && ValueInt(kValInvert);
    if (invert != (g_session.appClass == kAppClassOmniPage)) InvertStrip(at, lineBytes, lines);
  }
  if (!job || !job->autoAdjust || UI_IsLineArt()) return TWRC_SUCCESS;
  const bool colour = x.colourMode == QX_MODE_COLOR;
  PixelBlock block{};
  block.width = colour ? x.deviceBytesPerLine / 3 : x.deviceBytesPerLine;
  block.lines = lines;
  block.bitsPerPixel = colour ? 24 : 8;
  block.bytesPerPixel = colour ? 3 : 1;
  block.stride = lineBytes;
  block.rgbOrder = 1;
  block.strength = 100;
  const int switches[2] = {0, 1};
  int error = 0;
  Img_SharpenAndHue(at, &block, switches, &error);
  if (error == 0) return TWRC_SUCCESS;
  g_session.conditionCode = TWCC_OPERATIONERROR;
  return TWRC_FAILURE;
}

// One read of the strip's device lines straight into `at`.
TW_UINT16 ReadLines(uint8_t* at, int lines, int source, StripOutcome* outcome) {
  const XferState& x = g_xferState;
  switch (ReadDevice(at, static_cast<uint32_t>(lines) * g_xferLineBytes, &outcome->failedCommand)) {
    case kReadWaitFailed: return TWRC_FAILURE;
    case kReadFailed: Xfer_Progress(209); return TWRC_CANCEL;
    case kReadShort:
      if (source == SRC_FEEDER && x.linesLeft == x.lines) return TWRC_CANCEL;
      g_session.conditionCode = TWCC_OPERATIONERROR;
      return TWRC_FAILURE;
    default: return TWRC_SUCCESS;
  }
}

// A scan into the temporary or batch file keeps the device's lines as they
// come, only toned where the host applies the tones: the run reads them back
// through the command library as the device would deliver them, and the
// strip reader then converts them (palette, packed, CMYK), inverts and
// sharpens them once, as in a scan straight from the device.
TW_UINT16 ReadRaw(uint8_t* buffer, int lines, int source, StripOutcome* outcome) {
  const XferState& x = g_xferState;
  const TW_UINT16 rc = ReadLines(buffer, lines, source, outcome);
  if (rc == TWRC_SUCCESS && g_scanner.hostToneMap && x.bitsPerSample <= 8)
    Img_ApplyToneLine(buffer, static_cast<int>(g_xferLineBytes), lines, x.colourMode, g_scanner.windowBlock.channel, 0);
  return rc;
}

// One read of the strip's device lines straight into the caller's buffer
// (CMYK: into its last quarter, from which the inks are written), then the
// adjustments.
TW_UINT16 ReadPlain(uint8_t* buffer, int lines, int stripLine, int scanMode, int source, const ScanJob* job,
                    StripOutcome* outcome) {
  const int lineBytes = static_cast<int>(g_xferLineBytes);
  uint8_t* at = scanMode == MODE_CMYK ? buffer + static_cast<size_t>(lines) * stripLine / 4 : buffer;
  TW_UINT16 rc = ReadLines(at, lines, source, outcome);
  if (rc != TWRC_SUCCESS) return rc;
  rc = AdjustStrip(at, lineBytes, lines, job);
  // CMYK inks come from the finished RGB pixels, so the conversion runs
  // last, over the adjusted colours.
  if (rc == TWRC_SUCCESS && scanMode == MODE_CMYK) RgbToCmyk(buffer, at, lines * lineBytes / 3);
  return rc;
}

// Crops each line to the delivered width; the strip's new line length.
int CropToDeliveredWidth(uint8_t* buffer, int lines, int stripLine, int scanMode) {
  const XferState& x = g_xferState;
  if (x.pixelsPerLine == x.outPixels) return stripLine;
  const int outLine = DeliveredLineBytes(scanMode, x.outPixels);
  if (outLine >= stripLine) return stripLine;
  for (int r = 1; r < lines; ++r)
    memmove(buffer + static_cast<size_t>(r) * outLine, buffer + static_cast<size_t>(r) * stripLine, outLine);
  return outLine;
}

// Turns the strip as the job asks and says where it goes in the image.
void TurnAndPlace(pTW_IMAGEMEMXFER record, uint8_t* buffer, int stripLine, int lines, int scanMode, int packed,
                  int rotation) {
  const XferState& x = g_xferState;
  int turnedLine = lines * PixelUnit(scanMode);
  if (packed && rotation != 0 && rotation != 5) {
    const int packedLine = OrientPacked(buffer, stripLine, lines, x.outPixels, packed, x.colourMode, rotation);
    if (packedLine > 0) turnedLine = packedLine;
  } else {
    Orient(buffer, stripLine, lines, x.colourMode, rotation);
  }
  const bool reverse = rotation == 2 || rotation == 3 || rotation == 5 || rotation == 7;
  record->Compression = TWCP_NONE;
  if (QuarterTurn(rotation)) {
    record->Columns = static_cast<TW_UINT32>(lines);
    record->Rows = static_cast<TW_UINT32>(x.outPixels);
    record->BytesPerRow = static_cast<TW_UINT32>(turnedLine);
    record->YOffset = 0;
    record->XOffset = static_cast<TW_UINT32>(reverse ? x.outLines - x.outLinesLeft : x.outLinesLeft - lines);
  } else {
    record->Columns = static_cast<TW_UINT32>(x.outPixels);
    record->Rows = static_cast<TW_UINT32>(lines);
    record->BytesPerRow = static_cast<TW_UINT32>(stripLine);
    record->XOffset = 0;
    record->YOffset = static_cast<TW_UINT32>(reverse ? x.outLinesLeft - lines : x.outLines - x.outLinesLeft);
  }
  record->BytesWritten = record->BytesPerRow * record->Rows;
}

// Counts the strip off, reports the progress and, after the last strip of the
// last pass, ends the transfer.
TW_UINT16 CountStrip(pTW_IMAGEMEMXFER record, int lines, StripOutcome& outcome) {
  XferState& x = g_xferState;
  x.outLinesLeft -= lines;
  x.linesLeft -= lines;
  const int progress = 100 - x.passesLeft * 100 / x.passes - x.outLinesLeft * 100 / (x.passes * x.outLines);
  Xfer_Progress(progress);
  if (x.passesLeft > 0) {
    if (x.outLinesLeft == 0) {
      x.linesLeft = x.lines;
      x.outLinesLeft = x.outLines;
    }
    return TWRC_SUCCESS;
  }
  if (x.outLinesLeft > 0) return TWRC_SUCCESS;
  Xfer_Progress(100);
  return EndTransfer(TWRC_XFERDONE, record, outcome);
}

}  // namespace

int Xfer_DeviceCommand(uint32_t code, void* in, void* out) {
  if (!g_scanner.cmdEntries.command) return -1;
  g_scanner.devStatus.length = sizeof(DevStatus);
  return g_scanner.cmdEntries.command(DeviceHandle(), code, in, out, &g_scanner.devStatus);
}

TW_UINT16 Xfer_ReadStrip(pTW_IMAGEMEMXFER record) {
  XferState& x = g_xferState;
  StripOutcome outcome;
  if (x.phase == kXferPhaseEnded) return EndTransfer(TWRC_CANCEL, record, outcome);
  if (x.phase == kXferPhaseFileFailed) return EndTransfer(TWRC_FAILURE, record, outcome);
  // Without a bound device nothing can be read.
  if (!g_scanner.cmdEntries.command || !g_scanner.cmdEntries.read) {
    g_session.conditionCode = TWCC_SEQERROR;
    return TWRC_FAILURE;
  }
  if (!record) return EndTransfer(TWRC_FAILURE, record, outcome);

  const int highBits = ValueInt(kValHighBitDepth);
  const int highBitsInForce = ValueInt(kValHighBitDepthInForce);
  const int scanMode = ValueInt(kValScanMode);
  const int source = ValueInt(kValSource);
  ScanJob* job = CurrentJob();

  if (x.outLinesLeft == x.outLines && x.outLines > 0 && x.passesLeft > 0) {
    const TW_UINT16 rc = StartPass(job, scanMode, highBits, highBitsInForce, &outcome);
    if (rc != TWRC_SUCCESS) return EndTransfer(rc, record, outcome);
  }

  char line[96];
  snprintf(line, sizeof line, "pImageXfer->Memory.Length = %x, (UINT)dwBytesPerLine = %x\n",
           static_cast<unsigned>(record->Memory.Length), static_cast<unsigned>(g_xferLineBytes));
  OutputDebugStringA(line);
  // A buffer shorter than one device line fails without a condition code.
  if (record->Memory.Length < g_xferLineBytes) {
    OutputDebugStringA("WEP DSX 00-1\n");
    return EndTransfer(TWRC_FAILURE, record, outcome);
  }
  OutputDebugStringA("WEP DSX 00-2\n");
  OutputDebugStringA("WEP DSX 01\n");

  // Nothing left to deliver (or no pass set up, no line to measure by).
  if (x.outLinesLeft <= 0 || g_xferLineBytes == 0) {
    g_session.conditionCode = TWCC_OPERATIONERROR;
    return EndTransfer(TWRC_FAILURE, record, outcome);
  }
  // A buffer the source would own fails without a condition code.
  if (record->Memory.Flags & TWMF_DSOWNS) return EndTransfer(TWRC_FAILURE, record, outcome);
  const bool raw = g_scanner.runKind == kRunBatchFileWrite || g_scanner.runKind == kRunTempFileWrite;
  int stripLine =
      raw ? static_cast<int>(g_xferLineBytes) : StripLineBytes(scanMode, static_cast<int>(g_xferLineBytes), highBits);
  const int rotation = Xfer_Orientation();
  const int packed = raw ? 0 : PackedSamples(scanMode);
  const int lines = StripLines(record, stripLine, packed, rotation);
  if (lines <= 0) {
    g_session.conditionCode = TWCC_OPERATIONERROR;
    return EndTransfer(TWRC_FAILURE, record, outcome);
  }
  outcome.lines = lines;

  uint8_t* buffer = StripBuffer(record);
  if (!buffer) return EndTransfer(TWRC_FAILURE, record, outcome);
  struct Unlock {
    bool on;
    HGLOBAL h;
    ~Unlock() {
      if (on) GlobalUnlock(h);
    }
  } unlock{(record->Memory.Flags & TWMF_HANDLE) != 0, static_cast<HGLOBAL>(record->Memory.TheMem)};

  if (Xfer_Progress(209)) return EndTransfer(TWRC_CANCEL, record, outcome);

  const bool converted = scanMode == MODE_256COLOR || scanMode == MODE_12BIT_COLOR || scanMode == MODE_16GRAY;
  const TW_UINT16 rc = raw         ? ReadRaw(buffer, lines, source, &outcome)
                       : converted ? ReadConverted(buffer, lines, scanMode, source, &outcome)
                                   : ReadPlain(buffer, lines, stripLine, scanMode, source, job, &outcome);
  if (rc != TWRC_SUCCESS) return EndTransfer(rc, record, outcome);

  if (!raw) stripLine = CropToDeliveredWidth(buffer, lines, stripLine, scanMode);
  TurnAndPlace(record, buffer, stripLine, lines, scanMode, packed, rotation);
  return CountStrip(record, lines, outcome);
}

TW_UINT16 DS_OpImageMemXfer(DsOperation* op) {
  if (op->msg != MSG_GET) {
    g_session.conditionCode = TWCC_BADPROTOCOL;
    return TWRC_FAILURE;
  }
  // No state is refused: the request moves the source to state 7 and the
  // strip reader answers it, which fails on its own where nothing can be
  // read (no device bound, no transfer set up).
  if (!op->data) {
    g_session.conditionCode = TWCC_BADVALUE;
    return TWRC_FAILURE;
  }
  g_session.dsState = kDsTransferring;
  if (g_session.appClass == kAppClassPhotoshop) Xfer_SetWatchdog(0);
  return Xfer_ReadStrip(static_cast<pTW_IMAGEMEMXFER>(op->data));
}
