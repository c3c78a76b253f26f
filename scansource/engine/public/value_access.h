// Short forms of the value store for the values read most: the current job
// and int values by id. The window reads the engine's settings through them,
// and so do the engine's own modules that keep no record of their own.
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

// The preview image shown (value 7007), or null while there is none.
inline HGLOBAL PreviewDib() {
  HGLOBAL dib = nullptr;
  UIValue_Get(kValPreviewDib, &dib);
  return dib;
}
