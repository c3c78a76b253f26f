// Drives one job through the spooler, as an application printing raw data
// would: open the printer, start a document, hand over every write and page
// call of a job file, end the document.
#pragma once

#include <string>
#include <vector>

#include "JobFile.h"

namespace spoolrun {

struct JobResult {
  bool opened = false;
  bool started = false;      // StartDocPrinter gave a job id
  unsigned jobId = 0;
  int failedRecord = -1;     // index of the first record whose call failed; -1 for none
  bool completed = false;    // every record went through and the document ended
  unsigned lastError = 0;    // GetLastError after the failing call
  std::string failure;       // what failed, for people
};

// Stops at the first failing call and aborts the job, as a printing
// application does when the spooler refuses a write.
JobResult RunJob(const std::string& printer, const std::vector<printdriver::JobRecord>& records,
                 const std::string& documentName = "spoolrun job");

}  // namespace spoolrun
