// Entries of the six installer dialog libraries (Ambrel, Corvid, Tessin,
// Pallor, Quiven, Norvik), looked up by name with GetProcAddress. Plain C
// functions; InstallInfo by value is a copy of the whole record.
#pragma once

#include "installer/install_info.h"
#include "winhost/types.h"

WH_BEGIN_C

// Tessin
typedef void* (*PFN_SdBackGourndImage)(InstallInfo info);  // object whose u32 at +28 is the background window
typedef void (*PFN_SdBackGourndScreenUpdateRect)(InstallInfo info, RECT rect, int update);
typedef int (*PFN_SdSetupType)(InstallInfo info);
typedef int (*PFN_SdLanguageAndComponent)(InstallInfo* info);
typedef int (*PFN_SdDeviceConnection)(InstallInfo info, int beforeCopy);
typedef int (*PFN_SdFinish)(InstallInfo info);
typedef int (*PFN_SdMaintenance)(InstallInfo info);
typedef int (*PFN_SdMaintenanceComponent)(InstallInfo* info);
// Norvik
typedef int (*PFN_SdAutoRunDlg)(InstallInfo info, int maintenance);
// Pallor
typedef int (*PFN_FileCopyAndSystempUpdate)(InstallInfo info);
// Quiven
typedef int (*PFN_SdTeatPagePrinting)(InstallInfo info, int deviceConnected);
// Ambrel
typedef void (*PFN_RemoveHardwareWizardDialog)(void);
typedef void (*PFN_StartPreventPnP)(char* pnpKey);
typedef void (*PFN_EndPreventPnP)(char* pnpKey);
typedef void (*PFN_SystemRefresh)(void);
// count: > 0 connected, -1 the computer's USB host does not work, other not connected.
typedef void (*PFN_GetDevicePort)(char* manufacture, char* mdlValue, char* vidPidValue, char* port20, int* count);
typedef DWORD (*PFN_GetDiskFreeSpaceKV)(DWORD disk);  // free megabytes

// Offset of the background window handle in the object SdBackGourndImage returns.
#define SDBACKGROUND_WINDOW_OFFSET 28

WH_END_C
