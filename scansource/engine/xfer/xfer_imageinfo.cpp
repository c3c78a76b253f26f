// DG_IMAGE requests that describe the image: its information (which also
// prepares the transfer state), the current frame as a layout, and the
// palette of 256-colour images.
#include <string.h>

#include "bronvik.h"
#include "command_ids.h"
#include "dev_blocks.h"
#include "dev_command.h"
#include "ds/ds_state.h"
#include "joblist.h"
#include "engine_helpers.h"
#include "pvw/pvw_palettes.h"
#include "text_ids.h"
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

// Filled by each successful Xfer_GetImageInfo with the line counts, sizes and sample layout of the
// coming transfer, with its phase reset to set-up.
XferState g_xferState;

// Every failure records its condition code in g_session before returning TWRC_FAILURE.
static TW_UINT16 Fail(TW_UINT16 cc) {
  g_session.conditionCode = cc;
  return TWRC_FAILURE;
}

// The value is cut to 16 bits with no fraction.
static TW_FIX32 Whole(int value) {
  TW_FIX32 f;
  f.Whole = static_cast<TW_INT16>(value);
  f.Frac = 0;
  return f;
}

int Xfer_Orientation(void) {
  // Runs that write the batch or temporary file report orientation 0; other runs use the
  // rotate-flip value.
  if (g_scanner.runKind == kRunBatchFileWrite || g_scanner.runKind == kRunTempFileWrite) return 0;
  return ValueInt(kValRotateFlip);
}

TW_UINT16 Xfer_GetImageInfo(pTW_IMAGEINFO info) {
  ScanJob* job = CurrentJob();
  if (!job || !info) return Fail(TWCC_OPERATIONERROR);
  const int scanMode = job->scanMode;

  ScanSizeRequest request;
  ScanSizeReply reply;
  memset(&reply, 0, sizeof reply);
  Dev_BuildSizeRequest(&request, job);
  // The status block's length is set before the size command; on a nonzero result that block is
  // shown and the request fails with TWCC_SEQERROR.
  g_scanner.devStatus.length = sizeof(DevStatus);
  const int result = Xfer_DeviceCommand(QX_CMD_SCAN_SIZE, &request, &reply);
  if (result != 0) {
    Dev_ShowStatus(static_cast<uint32_t>(ValueInt(kValDeviceHandle)), result, &g_scanner.devStatus);
    return Fail(TWCC_SEQERROR);
  }
  int highest = 0;
  // The resolution check runs only when the maximum output resolution could be read, that is when
  // UIValue_Get returns 0.
  if (UIValue_Get(kValMaxOutputDpi, &highest) == 0 &&
      (request.xResolution > highest || request.yResolution > highest)) {
    Loc_MessageBox(UIFx_FocusWindow(), kTxtMsgDpiOutOfRange, kTxtMsgError, MB_OK);
    return Fail(TWCC_OPERATIONERROR);
  }

  const int colourMode = request.colorMode;
  const int bytesPerLine = static_cast<int>(reply.bytesPerLine);
  const int sampleBytes = (request.bitsPerSample + 7) / 8;
  // A device reply without lines or bytes cannot be transferred.
  if (bytesPerLine <= 0 || reply.lines == 0 || reply.lines > 0x7FFFFFFF) return Fail(TWCC_OPERATIONERROR);
  int pixels;
  // Pixels per device line: line art and halftone hold 8 per byte (100 bytes give 800); 16-grey
  // uses the even byte count; colour divides by sample bytes and 3 (6000 bytes of 16-bit samples
  // give 1000); grey divides by sample bytes.
  if (colourMode == QX_MODE_LINEART || colourMode == QX_MODE_HALFTONE) {
    pixels = bytesPerLine * 8;
  } else if (scanMode == MODE_16GRAY) {
    pixels = bytesPerLine & ~1;
  } else if (colourMode == QX_MODE_COLOR) {
    pixels = bytesPerLine / sampleBytes / 3;
  } else {
    pixels = bytesPerLine / sampleBytes;
  }

  const int resolution = Job_GetOutputResolution(job);
  int width = pixels;
  int length = static_cast<int>(reply.lines);
  // A custom scale replaces the device size: the frame, in bed units, is turned into inches and
  // converted to pixels at the output resolution; a size of 0 or less fails.
  if (job->scaleId == SCALE_CUSTOM) {
    const float frameWidth = (job->frame.right - job->frame.left) / static_cast<float>(kBedUnitsPerInch);
    const float frameHeight = (job->frame.bottom - job->frame.top) / static_cast<float>(kBedUnitsPerInch);
    width = static_cast<int>(Unit_Convert(job->scaleX, kUnitPixel, job->widthUnit, frameWidth, resolution));
    length = static_cast<int>(Unit_Convert(job->scaleY, kUnitPixel, job->heightUnit, frameHeight, resolution));
    if (width <= 0 || length <= 0) return Fail(TWCC_OPERATIONERROR);
  }

  memset(info, 0, sizeof *info);
  info->XResolution = Whole(resolution);
  info->YResolution = Whole(resolution);
  const int rotation = Xfer_Orientation();
  // Rotation codes 1, 3, 6 and 7 swap the reported width and length.
  const bool exchanged = rotation == 1 || rotation == 3 || rotation == 6 || rotation == 7;
  info->ImageWidth = exchanged ? length : width;
  info->ImageLength = exchanged ? width : length;

  int bitsPerPixel = colourMode == QX_MODE_LINEART || colourMode == QX_MODE_HALFTONE ? 1
                     : colourMode == QX_MODE_GREY                                    ? sampleBytes * 8
                                                                                     : sampleBytes * 24;
  // These scan modes override the bits derived from the colour mode.
  if (scanMode == MODE_256COLOR) bitsPerPixel = 8;
  if (scanMode == MODE_12BIT_COLOR) bitsPerPixel = 12;
  if (scanMode == MODE_16GRAY) bitsPerPixel = 4;
  if (scanMode == MODE_CMYK) bitsPerPixel = 32;
  info->BitsPerPixel = static_cast<TW_INT16>(bitsPerPixel);
  info->Planar = colourMode == QX_MODE_COLOR_3PASS ? 1 : 0;
  info->Compression = TWCP_NONE;
  // 12-bit colour reports three samples of 4 bits and CMYK four of 8; other modes under 24 bits
  // report one sample, typed black-and-white at 1 bit, palette for 256-colour and grey otherwise.
  if (bitsPerPixel < 24 && scanMode != MODE_12BIT_COLOR) {
    info->SamplesPerPixel = 1;
    info->BitsPerSample[0] = static_cast<TW_INT16>(bitsPerPixel);
    info->PixelType = bitsPerPixel == 1 ? TWPT_BW : scanMode == MODE_256COLOR ? TWPT_PALETTE : TWPT_GRAY;
  } else {
    const int samples = scanMode == MODE_CMYK ? 4 : 3;
    info->SamplesPerPixel = static_cast<TW_INT16>(samples);
    info->PixelType = scanMode == MODE_CMYK ? TWPT_CMYK : TWPT_RGB;
    for (int i = 0; i < samples; ++i) info->BitsPerSample[i] = static_cast<TW_INT16>(bitsPerPixel / samples);
  }

  XferState& x = g_xferState;
  x.linesLeft = x.lines = static_cast<int>(reply.lines);
  // A three-pass colour scan has 3 passes, and a device line holds all of them: 3 times the
  // reply's bytes per line.
  x.passes = x.passesLeft = colourMode == QX_MODE_COLOR_3PASS ? 3 : 1;
  x.pixelsPerLine = pixels;
  x.deviceBytesPerLine = x.passes * bytesPerLine;
  x.xResolution = request.xResolution;
  x.yResolution = request.yResolution;
  x.bitsPerSample = scanMode == MODE_16GRAY ? 4 : scanMode == MODE_12BIT_COLOR ? 12 : request.bitsPerSample;
  x.colourMode = colourMode;
  x.phase = kXferPhaseSetUp;
  // The output side uses the possibly scaled width and length, unswapped, while lines and
  // pixelsPerLine keep the device's.
  x.outLines = x.outLinesLeft = length;
  x.outPixels = width;
  // Output bytes per line: 801 line-art pixels need (801 + 7) / 8 = 101; 1000 pixels of 12-bit
  // colour need 1 * 1000 * 3 / 2 = 1500.
  if (colourMode == QX_MODE_LINEART || colourMode == QX_MODE_HALFTONE) {
    x.outBytesPerLine = (width + 7) / 8;
  } else if (scanMode == MODE_16GRAY) {
    x.outBytesPerLine = width / 2;
  } else if (scanMode == MODE_12BIT_COLOR) {
    x.outBytesPerLine = sampleBytes * width * 3 / 2;
  } else if (colourMode == QX_MODE_COLOR) {
    x.outBytesPerLine = sampleBytes * width * 3;
  } else {
    x.outBytesPerLine = sampleBytes * width;
  }
  return TWRC_SUCCESS;
}

TW_UINT16 DS_OpImageInfo(DsOperation* op) {
  // Accepted only in the transfer-ready state, only as MSG_GET and only with a data pointer.
  if (g_session.dsState != kDsXferReady) return Fail(TWCC_SEQERROR);
  if (op->msg != MSG_GET) return Fail(TWCC_BADPROTOCOL);
  if (!op->data) return Fail(TWCC_BADVALUE);
  if (g_session.appClass == kAppClassPhotoshop) Xfer_SetWatchdog(1);
  return Xfer_GetImageInfo(static_cast<pTW_IMAGEINFO>(op->data));
}

// The layout in whole inches; the bed is W x H pixels at the optical
// resolution R.
static void FillLayout(pTW_IMAGELAYOUT layout, int left, int top, int right, int bottom) {
  layout->Frame.Left = Whole(left);
  layout->Frame.Top = Whole(top);
  layout->Frame.Right = Whole(right);
  layout->Frame.Bottom = Whole(bottom);
  layout->DocumentNumber = layout->PageNumber = layout->FrameNumber = 1;
}

// The fraction is in 1/65536ths: Whole 2 with Frac 32768 is 2.5 inches.
static double Inches(TW_FIX32 f) { return f.Whole + f.Frac / 65536.0; }

// Left and top are clamped into 0 to the bed size, and right and bottom to at most the bed size,
// each stored in bed units in turn; a right or bottom not beyond left or top fails with the
// earlier sides already stored. Any clamp gives TWRC_CHECKSTATUS, so a right of 9 on an 8.5-inch
// bed becomes 8.5.
static TW_UINT16 SetLayout(pTW_IMAGELAYOUT layout, ScanJob* job, double bedWidth, double bedHeight) {
  bool adjusted = false;
  double left = Inches(layout->Frame.Left);
  if (left > bedWidth) left = bedWidth, adjusted = true;
  if (left < 0) left = 0, adjusted = true;
  job->frame.left = static_cast<LONG>(left * kBedUnitsPerInch);
  double right = Inches(layout->Frame.Right);
  if (right > bedWidth) {
    right = bedWidth, adjusted = true;
  } else if (!(right > left)) {
    return Fail(TWCC_BADVALUE);
  }
  job->frame.right = static_cast<LONG>(right * kBedUnitsPerInch);
  double top = Inches(layout->Frame.Top);
  if (top > bedHeight) top = bedHeight, adjusted = true;
  if (top < 0) top = 0, adjusted = true;
  job->frame.top = static_cast<LONG>(top * kBedUnitsPerInch);
  double bottom = Inches(layout->Frame.Bottom);
  if (bottom > bedHeight) {
    bottom = bedHeight, adjusted = true;
  } else if (!(bottom > top)) {
    return Fail(TWCC_BADVALUE);
  }
  job->frame.bottom = static_cast<LONG>(bottom * kBedUnitsPerInch);
  return adjusted ? TWRC_CHECKSTATUS : TWRC_SUCCESS;
}

TW_UINT16 DS_OpImageLayout(DsOperation* op) {
  pTW_IMAGELAYOUT layout = static_cast<pTW_IMAGELAYOUT>(op->data);
  // Reading is allowed from the open state to transfer-ready; setting and resetting are allowed
  // only in the open state.
  const bool readable = g_session.dsState >= kDsOpen && g_session.dsState <= kDsXferReady;
  const bool writable = g_session.dsState == kDsOpen;
  switch (op->msg) {
    case MSG_GET:
    case MSG_GETDEFAULT:
      if (!readable) return Fail(TWCC_BADPROTOCOL);
      break;
    case MSG_SET:
      OutputDebugStringA(writable ? "\n\nDSState == STATE4 \n\n" : "\n\nDSState != STATE4 \n\n");
      // MSG_SET gets the same writable check as MSG_RESET.
      [[fallthrough]];
    case MSG_RESET:
      if (!writable) return Fail(TWCC_BADPROTOCOL);
      break;
    default: return Fail(TWCC_BADPROTOCOL);
  }
  ScanJob* job = CurrentJob();
  if (!layout || !job) return Fail(TWCC_BADVALUE);
  const int r = Dev_OpticalResolution();
  const int bedW = ValueInt(kValScanAreaWidth), bedH = ValueInt(kValScanAreaHeight);
  switch (op->msg) {
    // The default is the whole bed, truncated to whole inches: 10200 pixels at 1200 give 8.
    case MSG_GETDEFAULT: FillLayout(layout, 0, 0, bedW / r, bedH / r); return TWRC_SUCCESS;
    case MSG_SET: return SetLayout(layout, job, static_cast<double>(bedW) / r, static_cast<double>(bedH) / r);
    case MSG_RESET:
      // The reset frame is the whole bed in bed units, computed in 64 bits before the cast, and is
      // then reported as MSG_GET reports it.
      job->frame = RECT{0, 0, static_cast<LONG>(static_cast<int64_t>(bedW) * kBedUnitsPerInch / r),
                        static_cast<LONG>(static_cast<int64_t>(bedH) * kBedUnitsPerInch / r)};
      [[fallthrough]];
    default:  // MSG_GET
      // Frame sides are truncated to whole inches.
      FillLayout(layout, job->frame.left / kBedUnitsPerInch, job->frame.top / kBedUnitsPerInch,
                 job->frame.right / kBedUnitsPerInch, job->frame.bottom / kBedUnitsPerInch);
      return TWRC_SUCCESS;
  }
}

TW_UINT16 DS_OpPalette8(DsOperation* op) {
  // Readable from the open state through transferring, and only with MSG_GET.
  if (g_session.dsState < kDsOpen || g_session.dsState > kDsTransferring || op->msg != MSG_GET)
    return Fail(TWCC_BADPROTOCOL);
  pTW_PALETTE8 palette = static_cast<pTW_PALETTE8>(op->data);
  if (!palette) return Fail(TWCC_BADVALUE);
  // All 256 entries come from g_transferPalette, each with its own index.
  palette->NumColors = 256;
  palette->PaletteType = TWPA_RGB;
  const RGBQUAD* colours = g_transferPalette;
  for (int i = 0; i < 256; ++i) {
    palette->Colors[i].Index = static_cast<TW_UINT8>(i);
    palette->Colors[i].Channel1 = colours[i].rgbRed;
    palette->Colors[i].Channel2 = colours[i].rgbGreen;
    palette->Colors[i].Channel3 = colours[i].rgbBlue;
  }
  return TWRC_SUCCESS;
}
