// The rendering part of a printer driver, as the spooler's printer device
// calls it: the DLL named by a printer's DriverPath exports these entries.
// The spooler opens the job on the printer (so the bytes pass through the
// driver's spool-side entries like any other job) and hands the renderer
// the printer handle to write the job through.
#pragma once

#include "winhost/gdi.h"
#include "winhost/winspool.h"

WH_BEGIN_C

// The page of a settings block (NULL: the driver's defaults).
typedef BOOL(WINAPI* PFN_DrvRenderCaps)(const void* devMode, WH_PRN_CAPS* caps);
// Starts the job's stream on `printer` (a started document): the settings
// block and the stream header. Answers the renderer's context or NULL.
typedef void*(WINAPI* PFN_DrvRenderStartDoc)(HANDLE printer, const void* devMode);
typedef BOOL(WINAPI* PFN_DrvRenderStartPage)(void* context);
typedef void(WINAPI* PFN_DrvRenderDraw)(void* context, const WH_PRN_OP* op);
typedef BOOL(WINAPI* PFN_DrvRenderEndPage)(void* context);
// Ends the stream and frees the context (also when it fails).
typedef BOOL(WINAPI* PFN_DrvRenderEndDoc)(void* context);
// Frees the context without ending the stream.
typedef void(WINAPI* PFN_DrvRenderAbort)(void* context);

WH_END_C
