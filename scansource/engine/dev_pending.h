// Entries of other modules that the device layer uses before they land.
#pragma once

// The preview's pixels per inch at 100 % zoom (the preview module's).
extern unsigned short g_viewDpi;
