// The seam between the engine and the scan window: everything the window
// (ui/, enhance/, tabdialog/) may reach of the engine besides the value store
// (uivalue.h, value_ids.h, value_access.h and the command ids). The window's
// files include this header and the store's, and nothing else of
// engine/public.
//
// Settings go through the value store by value id. What the store does not
// hold is reached through the narrow entries of the headers below; the few
// records and flags the window must name are declared here, each with the
// reason it is named. The engine's own state is in its modules' private
// headers, out of the window's view.
//
// A resolution the user picks, followed end to end: the resolution menu's
// handler (Resolution, ui_commands.cpp) stores the command id as value 7215
// (SetValueInt(kValResolution, id)); the store's row puts it in the current
// job's dpiCode or lpiCode (kResolutionField, cfg/uivalue_table.cpp); at the
// scan, Dev_BuildScanWindow (dev/dev_window.cpp) takes the job's output
// resolution (UI_GetOutputDpi, Job_GetOutputResolution) into the window
// block, which the strip reader sends as command 0x21, QX_CMD_SET_WINDOW
// (xfer/xfer_strip.cpp).
#pragma once

#include <stdint.h>

#include "cfg_settings.h"    // setting files and presets (Cfg_...)
#include "ctl_slider.h"      // the slider control
#include "dev_blocks.h"      // the device's blocks B and C (Dev_Caps, Dev_Areas)
#include "dev_command.h"     // the command layer (Dev_ReopenScanner, Dev_SetRunKind ...)
#include "dib_file.h"        // preview images and BMP files (Dib_...)
#include "ds_module.h"       // the close request (DS_SendCloseRequest)
#include "job_predicates.h"  // predicates on the current job
#include "job_readouts.h"    // readouts of the current job
#include "joblist.h"         // the job list and run kinds (Job_..., RunKind)
#include "loc_table.h"       // localised texts, dialogs and the UI font (Loc_...)
#include "pvw_coords.h"      // the preview's coordinates (Pvw_...)
#include "records.h"         // the records' layouts
#include "tone_sets.h"       // tone tables and histograms (Img_..., Crv_...)
#include "txt_helpers.h"     // text helpers
#include "unit_codes.h"      // scan codes and units of the menus' commands
#include "util_timers.h"     // the busy state and the UI timer
#include "win_helpers.h"     // drawing, the marquee (Win_...)
#include "window_hooks.h"    // what the window implements for the engine
#include "winhost/win32.h"
#include "xfer.h"      // enable and hide, the progress dialog, the prescan
#include "xfer_run.h"  // the scan run (Xfer_RunJobs, Xfer_EndTransferUI)

// The source-wide settings. The window reads and stores them by value id;
// it names the record only to hand it whole to the entries that take one
// (the setting files and presets, Job_ResetTone).
extern ScanSettings g_settings;
// Everything the window creates (value 7006). The window builds and owns
// these handles; the engine reads them to reach the window's controls.
extern UIHandleBlock g_uiHandles;
// The head of the job list, in creation order. The preview draws every
// job's frame and the scan checks every file job's drive, so the window
// walks the list.
extern ScanJob* g_jobList;
// The histogram sets. The histogram and levels dialogs count the preview's
// samples into set 0 and draw it; no value id holds them.
extern HistogramSet g_histogramSets[kHistogramSetCount];
// Entry i of each table: (i / 51) x 36, x 6 and x 1, so that the red, green
// and blue entries of a colour add up to its index in the 216-colour cube.
// The preview's renderer reads them for every pixel.
extern uint8_t g_cubeIndexRed[256];
extern uint8_t g_cubeIndexGreen[256];
extern uint8_t g_cubeIndexBlue[256];

// Flags of the session the window's controls follow.
extern int g_uiShown;  // 1 while the application has the scan window shown
extern int g_uiBusy;   // 1 while a prescan or scan runs (UI_SetBusy)
// 1 when the last user values read came from a file of the current format:
// the defaults button loads preset 1 then, else the built-in defaults.
extern int g_lastSettingsCurrent;

// What the window reads of the data source's module and session.
extern int g_versionAbove39;      // the application speaks TWAIN above 1.9
extern char g_initScanPath[256];  // the preview image kept from the last session
extern HINSTANCE g_resInstance;   // the module holding the resources
// The main window's accelerators: the window loads them when it builds the
// main window, and the source's message loop translates by them.
extern HACCEL g_accelTable;
