// The scan run: the job list taken job by job (saved to files or announced
// to the application), and the temporary and batch files that whole-image
// passes and one-pass batches are scanned into first.
#include <stdio.h>
#include <string.h>

#include <initializer_list>
#include <new>

#include "command_ids.h"
#include "dev_blocks.h"
#include "dev_command.h"
#include "ds/ds_state.h"
#include "job_predicates.h"
#include "job_readouts.h"
#include "joblist.h"
#include "loc_table.h"
#include "text_ids.h"
#include "tone_sets.h"
#include "records.h"
#include "window_hooks.h"
#include "uivalue.h"
#include "util_timers.h"
#include "value_ids.h"
#include "xfer.h"
#include "xfer_run.h"
#include "dev/dev_scanner.h"
#include "xfer/xfer_state.h"
#include "job/joblist_batch.h"
#include "window_seam.h"

ScanJob* g_nextJob;
ScanJob* g_runStartJob;
HFILE g_batchFile;
HFILE g_tempFile;

namespace {

enum { kTempHeaderBytes = 44, kFeeder = SRC_FEEDER };

void MakeCurrent(ScanJob* job) { UIValue_Set(kValCurrentJob, &job); }

void EnableScanButtons(BOOL enable) {
  for (int button : {kButtonPrescan, kButtonScan})
    if (g_uiHandles.buttons[button].wnd) EnableWindow(g_uiHandles.buttons[button].wnd, enable);
}

void TellPreview(UINT message) {
  if (g_uiHandles.preview) SendMessageA(g_uiHandles.preview, message, 0, 0);
}

void CloseAndDelete(HFILE* file, const char* path) {
  if (*file && static_cast<uint32_t>(*file) == g_scanner.fileBlock.file) g_scanner.fileBlock.file = 0;
  if (*file && *file != HFILE_ERROR) _lclose(*file);
  if (*file) DeleteFileA(path);
  *file = 0;
}

uint32_t DeviceHandle(void) {
  int handle = 0;
  UIValue_Get(kValDeviceHandle, &handle);
  return static_cast<uint32_t>(handle);
}

bool FromFeeder(const ScanJob* job) { return job && job->source == kFeeder; }

void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

bool WriteAll(HFILE file, const uint8_t* data, size_t bytes) {
  while (bytes > 0) {
    const UINT chunk = bytes > 0x40000000u ? 0x40000000u : static_cast<UINT>(bytes);
    if (_lwrite(file, reinterpret_cast<const char*>(data), chunk) != chunk) return false;
    data += chunk;
    bytes -= chunk;
  }
  return true;
}

// A three-pass strip of one channel into the interleaved lines of the file:
// the first pass lays the lines down, the later ones read them back and
// fill in their channel, so that after the blue pass the file holds the
// same interleaved pixels as a one-pass scan.
bool PutChannel(HFILE file, const uint8_t* strip, uint32_t firstLine, uint32_t lines, uint32_t planeLine,
                uint32_t sampleBytes, int channel, uint8_t* work) {
  const uint32_t pixelLine = 3 * planeLine;
  const size_t bytes = static_cast<size_t>(lines) * pixelLine;
  const LONG at = static_cast<LONG>(kTempHeaderBytes + static_cast<uint64_t>(firstLine) * pixelLine);
  if (channel == 0) {
    memset(work, 0, bytes);
  } else if (_llseek(file, at, 0) != at || _lread(file, work, static_cast<UINT>(bytes)) != bytes) {
    return false;
  }
  const uint32_t pixels = planeLine / sampleBytes;
  for (uint32_t r = 0; r < lines; ++r) {
    const uint8_t* in = strip + static_cast<size_t>(r) * planeLine;
    uint8_t* out = work + static_cast<size_t>(r) * pixelLine;
    for (uint32_t i = 0; i < pixels; ++i)
      memcpy(out + (3 * i + static_cast<uint32_t>(channel)) * sampleBytes, in + i * sampleBytes, sampleBytes);
  }
  return _llseek(file, at, 0) == at && WriteAll(file, work, bytes);
}

}  // namespace

int Xfer_WriteTempFile(const char* path, ScanJob* job) {
  ScanJob* before = g_settings.currentJob;
  MakeCurrent(job);
  int result = 0;
  TW_IMAGEINFO info{};
  HFILE file = HFILE_ERROR;
  uint8_t* strip = nullptr;
  uint8_t* work = nullptr;
  do {
    if (Xfer_GetImageInfo(&info) != TWRC_SUCCESS) break;
    if (info.ImageWidth <= 0 || info.ImageLength <= 0) {
      MessageBeep(0xFFFFFFFFu);
      Loc_MessageBox(GetFocus(), kTxtMsgScanAreaTooSmall, kTxtMsgError, MB_OK);
      break;
    }
    WindowRoot root{};
    HGLOBAL gamma = nullptr;
    Dev_BuildScanWindow(&root, &g_settings, job, &gamma);
    if (gamma) GlobalFree(gamma);
    const ScanWindowBlock& w = g_scanner.windowBlock;
    // The device's lines as they come (a three-pass scan's three channels
    // interleaved), which is what the command library reads back.
    const XferState& x = g_xferState;
    const uint32_t lineBytes = static_cast<uint32_t>(x.deviceBytesPerLine);
    OFSTRUCT where{};
    // Read as well as written: a three-pass file is interleaved in place.
    file = path && path[0] ? OpenFile(path, &where, OF_CREATE | OF_READWRITE) : HFILE_ERROR;
    if (file == HFILE_ERROR) {
      Loc_MessageBox(GetFocus(), kTxtMsgErrorOpenFile, kTxtMsgError, MB_OK);
      break;
    }
    uint8_t header[kTempHeaderBytes];
    memcpy(header, "QORN", 4);
    Put32(header + 4, w.colorMode == 5 ? 6 : w.colorMode);
    Put32(header + 8, w.channel);
    Put32(header + 12, w.bitsPerSample);
    Put32(header + 16, static_cast<uint32_t>(Dev_OpticalResolution()));
    Put32(header + 20, w.left);
    Put32(header + 24, w.top);
    Put32(header + 28, lineBytes);
    Put32(header + 32, static_cast<uint32_t>(x.outLines));
    Put32(header + 36, w.xResolution);
    Put32(header + 40, w.yResolution);
    if (!WriteAll(file, header, sizeof header)) break;

    const bool planar = x.passes == 3;
    const uint32_t bufferBytes = lineBytes ? lineBytes * (65535 / lineBytes > 0 ? 65535 / lineBytes : 1) : 0;
    strip = bufferBytes ? new (std::nothrow) uint8_t[bufferBytes] : nullptr;
    work = planar && bufferBytes ? new (std::nothrow) uint8_t[bufferBytes] : nullptr;
    if (!strip || (planar && !work)) break;
    const uint32_t sampleBytes = static_cast<uint32_t>(x.bitsPerSample + 7) / 8;
    TW_UINT16 rc = TWRC_SUCCESS;
    bool ok = true;
    do {
      TW_IMAGEMEMXFER tile{};
      tile.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
      tile.Memory.Length = planar ? bufferBytes / 3 : bufferBytes;
      tile.Memory.TheMem = strip;
      rc = Xfer_ReadStrip(&tile);
      if (rc == TWRC_SUCCESS || rc == TWRC_XFERDONE) {
        if (planar) {
          // The pass this strip belongs to: the passes left are counted down
          // when the next pass starts.
          const int channel = x.passes - 1 - x.passesLeft;
          ok = PutChannel(file, strip, tile.YOffset, tile.Rows, lineBytes / 3, sampleBytes, channel, work);
        } else {
          ok = WriteAll(file, strip, tile.BytesWritten);
        }
      }
    } while (ok && rc == TWRC_SUCCESS);
    if (ok && rc == TWRC_SUCCESS) rc = TWRC_FAILURE;
    if (!ok && rc == TWRC_SUCCESS) Xfer_ReadStrip(nullptr);
    result = ok && rc == TWRC_XFERDONE ? 1 : 0;
  } while (false);
  delete[] strip;
  delete[] work;
  if (file != HFILE_ERROR) {
    _lclose(file);
    if (!result) DeleteFileA(path);
  }
  MakeCurrent(before);
  return result;
}

int Xfer_WriteBatchFile(const char* path) {
  ScanJob* before = g_settings.currentJob;
  ScanJob* bounding = Job_MakeBoundingJob();
  if (!bounding) return 0;
  const int result = Xfer_WriteTempFile(path, bounding);
  MakeCurrent(before);
  Job_Free(bounding);
  return result;
}

namespace {

// The run in progress: started by Scan, ended by its last job (or by a
// disable or close of the source on the way).
bool g_runActive;
// A job of the run was announced and the application has not yet ended its
// transfer: the run waits for that end before it goes on.
bool g_runAnnounced;
// How the run takes its jobs (single jobs, batch order or from the batch
// file); a job scanned through the temporary file changes the run kind for
// itself only.
int g_runOrder = kRunSingleJobs;

// The run goes on from the message loop: the main window's message 1051
// takes the next job once the current call has returned.
void ContinueFromTheLoop(void) {
  if (g_uiHandles.mainWnd) PostMessageA(g_uiHandles.mainWnd, kMsgContinueRun, 0, 0);
}

ScanJob* AfterInRun(ScanJob* job) { return g_runOrder == kRunBatchOrder ? Job_NextInBatch(job) : job->next; }

// The end of the run: files closed and deleted, the current job back to the
// one the run started with, the jobs not taken aborted, the batch order
// cleared and the window ready for the next scan.
void EndRun(void) {
  CloseAndDelete(&g_batchFile, g_batchFilePath);
  CloseAndDelete(&g_tempFile, g_tempFilePath);
  MakeCurrent(g_runStartJob);
  Img_BuildToneTables(256, Img_ToneFlagsForScan(1), 1);
  TellPreview(UIM_MARQUEE_ON);
  for (ScanJob* rest = g_nextJob; rest; rest = AfterInRun(rest)) rest->status = 5;
  Job_ClearBatch();
  JobList_Refresh(1);
  EnableScanButtons(TRUE);
  UI_SetBusy(0);
  UI_RefreshControls();
  g_nextJob = nullptr;
  g_runActive = false;
  g_runAnnounced = false;
  g_scanner.runKind = g_runOrder;
  // Nothing was left announced: the source waits for its user again, in
  // state 5, also after a run whose jobs all went to files.
  if (g_session.dsState == kDsXferReady) g_session.dsState = kDsEnabled;
}

}  // namespace

void Xfer_ContinueRun(void) {
  if (!g_runActive || !g_runAnnounced) return;
  g_runAnnounced = false;
  ContinueFromTheLoop();
}

void Xfer_EndRun(void) {
  if (g_runActive) EndRun();
}

void Xfer_CloseRunFiles(void) {
  CloseAndDelete(&g_batchFile, g_batchFilePath);
  CloseAndDelete(&g_tempFile, g_tempFilePath);
  // The jobs go with the close: nothing of the run may point at them.
  Job_ClearBatch();
  g_nextJob = g_runStartJob = nullptr;
  g_runActive = g_runAnnounced = false;
}

void Xfer_RunJobs(int start) {
  XferState& x = g_xferState;
  if (start) {
    g_session.dsState = kDsXferReady;
    UI_SetBusy(1);
    EnableScanButtons(FALSE);
    for (ScanJob* job = g_jobList; job; job = job->next) job->status = 0;
    JobList_Refresh(1);
    TellPreview(UIM_MARQUEE_OFF);
    x.phase = kXferPhaseSetUp;
    Xfer_ProgressNewRun();
    if (!Job_IsBatchMode()) {
      g_scanner.runKind = kRunSingleJobs;
    } else if (Dev_BatchInOnePass()) {
      g_scanner.runKind = kRunBatchFileWrite;
      if (Xfer_WriteBatchFile(g_batchFilePath)) {
        OFSTRUCT where{};
        g_batchFile = OpenFile(g_batchFilePath, &where, OF_READ);
        if (g_batchFile == HFILE_ERROR) {
          g_batchFile = 0;
          x.phase = kXferPhaseFileFailed;
        }
        // The command library reads each job's image from this file.
        g_scanner.fileBlock.file = static_cast<uint32_t>(g_batchFile);
      } else {
        x.phase = kXferPhaseFileFailed;
      }
      g_scanner.runKind = kRunFromBatchFile;
    } else {
      g_scanner.runKind = kRunBatchOrder;
      Job_BuildBatch();
    }
    g_runOrder = g_scanner.runKind;
    g_runActive = true;
    g_runAnnounced = false;
    g_runStartJob = g_settings.currentJob;
    g_nextJob = g_runOrder == kRunBatchOrder ? (g_batchList ? g_batchList->job : nullptr) : g_jobList;
  } else if (!g_runActive || g_runAnnounced) {
    // No run, or its announced job is still the application's: a
    // continuation now would take a job the application has not finished.
    return;
  }

  // The temporary file lives for one job, and so does the run kind it gave.
  CloseAndDelete(&g_tempFile, g_tempFilePath);
  g_scanner.runKind = g_runOrder;
  JobList_Refresh(0);

  ScanJob* job = g_nextJob;
  if (job && FromFeeder(job) && !Dev_IsPaperInFeeder(DeviceHandle(), &g_scanner.devStatus)) job = nullptr;
  // A source disabled or closed meanwhile takes no further job.
  if (g_session.dsState < kDsEnabled) job = nullptr;

  // Every end of a transfer leaves the phase ended; only one whose image did
  // not arrive whole (cancelled, failed or reset) ends the run, so that the
  // application can take the further jobs one after the other.
  const ScanJob* last = g_settings.currentJob;
  const bool stopped = x.phase == kXferPhaseFileFailed || (x.phase == kXferPhaseEnded && !(last && last->status == 2));
  if (!job || stopped) {
    EndRun();
    return;
  }
  MakeCurrent(job);
  if ((g_runOrder != kRunFromBatchFile && Job_NeedsWholeImagePass()) || Cfg_IsAutoDeskewOn()) {
    g_scanner.runKind = kRunTempFileWrite;
    const int written = Xfer_WriteTempFile(g_tempFilePath, job);
    g_scanner.runKind = kRunFromTempFile;
    OFSTRUCT where{};
    g_tempFile = written ? OpenFile(g_tempFilePath, &where, OF_READWRITE) : 0;
    if (g_tempFile == HFILE_ERROR) g_tempFile = 0;
    if (!g_tempFile) x.phase = kXferPhaseFileFailed;
    g_scanner.fileBlock.file = static_cast<uint32_t>(g_tempFile);
  }
  // The next job is chosen before this one is handed over: the application
  // may take the image and end its transfer from inside the notice.
  ScanJob* after = AfterInRun(job);
  // A single job scans every sheet of the feeder.
  int jobs = 0;
  UIValue_Get(kValJobCount, &jobs);
  if (!(jobs <= 1 && FromFeeder(job))) g_nextJob = after;
  if (job->toFile) {
    char path[sizeof job->directory + sizeof job->name + 2];
    snprintf(path, sizeof path, "%s%s", job->directory, job->name);
    Xfer_SaveToFile(path);
    Job_MakeFileName(job);
    if (!g_disabledOnce) Xfer_EndTransferUI();
    ContinueFromTheLoop();
  } else {
    g_runAnnounced = true;
    DS_SendXferReady();
  }
}
