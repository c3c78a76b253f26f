// What the device layer reads of the scan window's preview.
#pragma once

// The preview's pixels per inch at 100 % zoom (the preview module's).
extern unsigned short g_viewDpi;
