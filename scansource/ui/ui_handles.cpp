/*
 * Defines the single process-wide handle record and the preview's job-creation flag.
 */
#include "ui_handles.h"

UIHandleBlock g_uiHandles;
int g_pvwCreatingJob;
