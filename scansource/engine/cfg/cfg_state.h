// The setting files' own state: the choices the load and save dialogs
// remember between calls. Only the settings module reads and writes it.
#pragma once

extern int g_loadAppend;   // a load adds the file's jobs to the list
extern int g_saveAllJobs;  // a save keeps every job, not only the current one
