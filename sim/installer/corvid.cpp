// Corvid: loaded and freed by setup, no entries called.
#include "entries.h"

INSTALLERSIM_LIBRARY(Corvid)
