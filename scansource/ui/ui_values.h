// The scan window's short forms of the value store, through which it reads
// the engine's settings (ScanSettings and Preferences) by value id.
#pragma once

#include "records.h"
#include "uivalue.h"
#include "value_ids.h"

// The job the window shows, or null while there is none.
inline ScanJob* CurrentJob() {
  ScanJob* job = nullptr;
  UIValue_Get(kValCurrentJob, &job);
  return job;
}

// An int value; 0 for a value the store does not hold now.
inline int ValueInt(int id) {
  int v = 0;
  UIValue_Get(id, &v);
  return v;
}

inline void SetValueInt(int id, int v) { UIValue_Set(id, &v); }
