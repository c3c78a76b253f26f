// The engine's helper modules, for the files that use most of them.
#pragma once

#include "dib_file.h"
#include "job_readouts.h"
#include "joblist.h"
#include "loc_table.h"
#include "records.h"
#include "window_hooks.h"
#include "unit_codes.h"
#include "util_timers.h"
#include "win_helpers.h"
#include "winhost/win32.h"
