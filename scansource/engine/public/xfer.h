// The main road of a scan: the transfer state that the image information
// fills and the strip reader consumes, the strip reader and its converters,
// the progress dialog and the preview scan, and the connection state that
// open, enable and disable keep.
#pragma once

#include <stdint.h>

#include "twain.h"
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

enum { kXferPhaseSetUp = 0, kXferPhaseDone = 1, kXferPhaseFileFailed = 2, kXferPhaseEnded = 3, kXferPhaseReading = 4 };

extern XferState g_xferState;
extern uint32_t g_xferLineBytes;  // device bytes of one line of one pass
extern int g_scanEnded;           // the device scan has been ended with command 0x32
extern char g_xferFileName[256];
extern int g_uiShown;
extern int g_disabledOnce;
// Transfers still to come in an enable without the window (-1: as many as
// come); 0 with the window, whose job run announces each one.
extern int g_xfersLeft;

// Open, enable, hide and close.
TW_UINT16 DS_EnableSource(int showUI);
TW_UINT16 DS_HideUI(int showUI);
int Dev_GetModelType(const char* productString);

// Image information; also prepares the transfer state.
TW_UINT16 Xfer_GetImageInfo(pTW_IMAGEINFO info);

// One strip into an application-style record (null: end a half-read pass).
TW_UINT16 Xfer_ReadStrip(pTW_IMAGEMEMXFER record);
// One command to the open device (value 7102); -1 while no library is bound.
int Xfer_DeviceCommand(uint32_t code, void* in, void* out);
// Ends a transfer under way (state 7) that the application breaks off: a
// pass half read is ended, and the device's scan ends once, so that the
// next scan finds the device ready. Nothing is sent in other states.
void Xfer_EndDeviceScan(void);

// Converters.
void Xfer_Convert332(uint8_t* destination, int pixels, int lines, const uint8_t* source, int* errors[3]);
void Xfer_Pack444(uint8_t* destination, int pixels, int lines, const uint8_t* source);
void Xfer_Reduce16To8Rgb(uint8_t* destination, int pixels, int lines, const uint8_t* source, int* errors[3]);
void Xfer_Reduce16To8Gray(uint8_t* destination, int samples, int lines, const uint8_t* source, int* errors);
void Xfer_Pack4BitGray(uint8_t* destination, int samples, int lines, const uint8_t* source);

// The progress dialog and the preview scan.
int Xfer_Progress(int code);
// A new scan run (Scan pressed, or an enable without the scan window): the
// parking texts are counted afresh.
void Xfer_ProgressNewRun(void);
INT_PTR CALLBACK Xfer_ProgressDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
void Xfer_PumpMessages(void);
int Xfer_PreviewScan(void);
// The progress dialog's window while it is open.
HWND Xfer_ProgressWindow(void);

enum { UIM_PROGRESS = 1124 };
