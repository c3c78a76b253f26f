// The state the main road of a scan keeps between its steps: the transfer
// that the image information sets up and the strip reader consumes, the
// device scan's end, the file transfer's name, the transfers still to come
// and the run of the job list. Only the engine's modules read and write it;
// the window starts a run and ends a transfer through xfer.h and xfer_run.h.
#pragma once

#include <stdint.h>

#include "records.h"
#include "winhost/win32.h"

// The one transfer in progress (image information -> strip reader).
struct XferState {
  int linesLeft;           // device lines still to read in the current pass
  int lines;               // device lines of one pass
  int deviceBytesPerLine;  // bytes of one device line over all passes
  int pixelsPerLine;       // pixels of one device line
  int bitsPerSample;
  int xResolution, yResolution;
  int colourMode;  // device colour mode of the request
  int phase;       // 0 set up, 4 a pass is being read, 3 ended, 1 done, 2 batch file failed
  int passesLeft, passes;
  int outLines, outLinesLeft;  // delivered lines (before rotation)
  int outBytesPerLine;
  int outPixels;  // delivered pixels of one line (before rotation)
};

// The orientation the transfers apply: value 7212, which is 0 for line
// art, for the class of application that takes its images unturned, while
// a prescan runs and with high bit depth in force; nothing is turned while
// the scan run writes its temporary or batch file.
int Xfer_Orientation(void);

enum { kXferPhaseSetUp = 0, kXferPhaseDone = 1, kXferPhaseFileFailed = 2, kXferPhaseEnded = 3, kXferPhaseReading = 4 };

extern XferState g_xferState;
extern uint32_t g_xferLineBytes;  // device bytes of one line of one pass
extern int g_scanEnded;           // the device scan has been ended with command 0x32
extern char g_xferFileName[256];
// Transfers still to come in an enable without the window (-1: as many as
// come); 0 with the window, whose job run announces each one.
extern int g_xfersLeft;

// The run of the job list.
extern ScanJob* g_nextJob;      // the next job of the running list
extern ScanJob* g_runStartJob;  // the current job when the run started
extern HFILE g_batchFile;       // 0 when closed
extern HFILE g_tempFile;

// The application ended the transfer of the job the run announced: the run
// goes on from the message loop.
void Xfer_ContinueRun(void);
// A disable ends a run still in progress: no further job is taken.
void Xfer_EndRun(void);
// The close of the source closes and deletes the temporary and batch files
// and forgets the run, whose jobs it frees.
void Xfer_CloseRunFiles(void);
