// The main road of a scan: open, enable and disable, the image information,
// the strip reader and its converters, the progress dialog and the preview
// scan. The state they share is the engine's own (xfer/xfer_state.h).
#pragma once

#include <stdint.h>

#include "twain.h"
#include "winhost/win32.h"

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
