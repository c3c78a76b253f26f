// A fresh machine root and a data source just attached, with no job, no
// device descriptor and no scan window.
#pragma once

#include <string.h>

#include <string>

#include "dev_blocks.h"
#include "ds/ds_state.h"
#include "job_predicates.h"
#include "records.h"
#include "recording_hooks.h"
#include "tone_sets.h"
#include "uivalue.h"
#include "winhost_test.h"

class EngineTest : public WinhostTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Re-runs the attach initialisation (after the root has been prepared).
  void Attach();
  // A new job that becomes the current one.
  ScanJob* MakeCurrentJob();
  ScanJob* MakeJob();
  void SetCapsU16(int offset, int value);
  void SetAreasU16(int offset, int value);
  // Pretends the scan window exists.
  void FakeMainWindow();
  // An application identity as the source manager passes it.
  static TW_IDENTITY AppIdentity(TW_UINT32 id, const char* productName = "TestApp");
  // The files beside the file `winPath` whose names are its name and more
  // (the aside files a save left).
  static int AsideFiles(const std::string& winPath);

 private:
  std::vector<ScanJob*> jobs_;
};
