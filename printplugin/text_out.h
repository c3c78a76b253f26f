// Text-out capture: the bytes between two text-out markers are held in a
// file and sent at the end of their page.
#pragma once

#include "spl_job.h"

bool InTextOutCaptureMode();
BOOL TextOutCaptureWrite(SplJobData* pData, LPVOID pBuf, DWORD cbBuf, LPDWORD pcWritten);
// At the end of each page: sends what was captured; TRUE when there is nothing to send.
BOOL TextOutReplay(SplJobData* pData);
