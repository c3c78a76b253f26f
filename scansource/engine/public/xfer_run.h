// The scan run: the end-of-transfer step of the user interface, the
// lowered resolution of whole-image passes, and the native and file
// transfers built on the strip reader.
#pragma once

#include "twain.h"
#include "records.h"
#include "winhost/win32.h"

enum { UIM_MARQUEE_ON = 1039, UIM_MARQUEE_OFF = 1040 };
// The main window's message that goes on with the next job of the run.
enum { kMsgContinueRun = 1051 };

// The prescan and scan buttons enabled again, the busy state ended, the
// preview's marquees back on, and the device status's end-of-transfer flag.
void Xfer_EndTransferUI(void);
// The lower resolution a whole-image pass is scanned at.
int Xfer_ReduceResolution(int dpi);

// The whole image as a packed bottom-up DIB in a new movable block that the
// caller frees: TWRC_XFERDONE with the block, or another code and null.
TW_UINT16 Xfer_NativeImage(HGLOBAL* out);
// That DIB written as a BMP file: TWRC_XFERDONE, or the failing code.
TW_UINT16 Xfer_FileImage(const char* name);

// The current job scanned into the image file `path` through FELDROS.DLL;
// 1 when the file was written and kept.
int Xfer_SaveToFile(const char* path);

// The run of the job list: start 1 begins it, start 0 goes on with the next
// job, which is saved to its file or announced to the application. The run
// goes on by itself from the message loop (message 1051 to the main window)
// after a file job and after the application ends an announced job's
// transfer; a continuation while an announced job is still the
// application's, or with no run, does nothing.
void Xfer_RunJobs(int start);
// The job scanned into a temporary file (a 44-byte header, then the lines,
// colour interleaved); 1 when written. The batch file is the same for the
// bounding job of all jobs.
int Xfer_WriteTempFile(const char* path, ScanJob* job);
int Xfer_WriteBatchFile(const char* path);
