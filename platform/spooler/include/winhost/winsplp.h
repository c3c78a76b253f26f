// The spool-side entry points of a printer driver: the spooler loads the
// printer driver's configuration file and, when it exports them, hands every
// job to these entries before its bytes reach the port.
#pragma once

#include "winhost/winspool.h"

WH_BEGIN_C

// Answers the driver's job handle for a job on `printer`, or NULL to refuse the job.
typedef HANDLE(WINAPI* PFN_DrvSplStartDoc)(HANDLE printer, DWORD jobId);
typedef BOOL(WINAPI* PFN_DrvSplWritePrinter)(HANDLE job, LPVOID buffer, DWORD size, LPDWORD written);
typedef BOOL(WINAPI* PFN_DrvSplStartPage)(HANDLE job);
typedef BOOL(WINAPI* PFN_DrvSplEndPage)(HANDLE job);
typedef void(WINAPI* PFN_DrvSplEndDoc)(HANDLE job);
typedef void(WINAPI* PFN_DrvSplAbort)(HANDLE job);
typedef void(WINAPI* PFN_DrvSplClose)(HANDLE job);

HANDLE WINAPI DrvSplStartDoc(HANDLE printer, DWORD jobId);
BOOL WINAPI DrvSplWritePrinter(HANDLE job, LPVOID buffer, DWORD size, LPDWORD written);
BOOL WINAPI DrvSplStartPage(HANDLE job);
BOOL WINAPI DrvSplEndPage(HANDLE job);
void WINAPI DrvSplEndDoc(HANDLE job);
void WINAPI DrvSplAbort(HANDLE job);
void WINAPI DrvSplClose(HANDLE job);

WH_END_C
