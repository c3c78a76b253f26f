// The close request the scan window may send. What it reads of the data
// source's module and session is declared in window_seam.h.
#pragma once

#include "winhost/win32.h"

// Asks the application to close the source (MSG_CLOSEDSREQ).
void DS_SendCloseRequest(void);
