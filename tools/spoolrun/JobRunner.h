// Drives one job through the spooler, as an application printing raw data
// would: open the printer, start a document, hand over every write and page
// call of a job file, end the document.
#pragma once

#include <functional>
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

// The next record of a job, or null when there are no more; the record
// stays valid until the next call. Null with `error` set: the job cannot be
// read further.
using RecordSource = std::function<const printdriver::JobRecord*(std::string& error)>;

// Stops at the first failing call (or a record that cannot be read) and
// aborts the job, as a printing application does when the spooler refuses
// a write.
JobResult RunJob(const std::string& printer, const RecordSource& next, const std::string& documentName = "spoolrun job");
JobResult RunJob(const std::string& printer, const std::vector<printdriver::JobRecord>& records,
                 const std::string& documentName = "spoolrun job");

// Writes what reached the printer to the host file `path`: every document
// printed to the printer itself, one after the other (a document the job
// printed into a file of its own stays out), or document `onlyDoc` (from 1)
// alone. Streams the recorder's bytes; leaves no file when a write fails,
// with the system's reason in `error`.
bool SaveDocuments(const std::string& printer, int onlyDoc, const std::string& path, std::string& error);

}  // namespace spoolrun
