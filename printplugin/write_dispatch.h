// Every DrvSplWritePrinter call: the first write with the settings block,
// then each later write by the first rule that applies to it.
#pragma once

#include "spl_job.h"

BOOL HandleFirstWrite(SplJobData* pData, LPVOID pBuf, DWORD cbBuf, LPDWORD pcWritten);
BOOL HandleLaterWrite(SplJobData* pData, LPVOID pBuf, DWORD cbBuf, LPDWORD pcWritten);
