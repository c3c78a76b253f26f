// Drives one job through the spooler, as an application printing raw data
// would: open the printer, start a document, hand over every write and page
// call of a job file, end the document.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "job_file.h"
#include "winhost/host.h"

namespace spoolrun {

struct JobResult {
  bool opened = false;
  bool started = false;  // StartDocPrinter gave a job id
  unsigned jobId = 0;
  int failedRecord = -1;   // index of the first record whose call failed; -1 for none
  bool completed = false;  // every record went through and the document ended
  unsigned lastError = 0;  // GetLastError after the failing call
  std::string failure;     // what failed, for people
  // Why, in the words of the last message box the failing call showed (the
  // driver's own account of its refusal); empty when it showed none.
  std::string reason;
};

// What a refused print call's error code means for the person printing, in
// words ("the disk is full"); empty for a code without words of its own.
std::string ErrorWords(unsigned error);
// The line spoolrun ends a failed job with: what failed, why (the driver's
// box, else the error code's words) and the code:
//   write 12 failed: the disk is full (error 112)
std::string FailureLine(const JobResult& result);

// The next record of a job, or null when there are no more; the record
// stays valid until the next call. Null with `error` set: the job cannot be
// read further.
using RecordSource = std::function<const printdriver::JobRecord*(std::string& error)>;

// Stops at the first failing call (or a record that cannot be read) and
// aborts the job, as a printing application does when the spooler refuses
// a write.
JobResult RunJob(const std::string& printer, const RecordSource& next,
                 const std::string& documentName = "spoolrun job");
JobResult RunJob(const std::string& printer, const std::vector<printdriver::JobRecord>& records,
                 const std::string& documentName = "spoolrun job");

// Writes what reached the printer to the host file `path`: every document
// printed to the printer itself, one after the other (a document the job
// printed into a file of its own stays out), or document `onlyDoc` (from 1)
// alone. Streams the recorder's bytes; leaves no file when a write fails,
// with the system's reason in `error`.
bool SaveDocuments(const std::string& printer, int onlyDoc, const std::string& path, std::string& error);

// The printer output of a job written to `path` as the job prints (the
// documents printed to the printer itself, one after the other): the
// recorder passes them on to a temporary file beside `path`, which takes
// its name when the job completed and goes away otherwise, so that a failed
// job leaves no output file and an earlier one as it was. The temporary file
// (`path` + ".part-" and six characters) is locked (flock) while it is
// written; Begin removes those of `path` whose lock is free, which a killed
// run left, and leaves those a running one holds.
// The driver's debug trace while it lives: each line is let go during the
// call that writes it (WINHOST_TRACE=1 prints it on stderr) and the layer's
// event log keeps none, so that a job of any length holds none of its trace
// (a line or more a record, and one a page at the end of a document).
class TraceDrain {
 public:
  TraceDrain();
  TraceDrain(const TraceDrain&) = delete;
  TraceDrain& operator=(const TraceDrain&) = delete;
  ~TraceDrain();
  // The lines let go so far.
  size_t lines() const { return lines_; }

 private:
  static void WINAPI Take(const char* text, void* self);
  size_t lines_ = 0;
};

class PrinterOutput {
 public:
  PrinterOutput() = default;
  PrinterOutput(const PrinterOutput&) = delete;
  PrinterOutput& operator=(const PrinterOutput&) = delete;
  ~PrinterOutput() { Discard(); }
  // False with the system's reason in `error` when the file cannot be made.
  bool Begin(const std::string& printer, const std::string& path, std::string& error);
  bool Finish(std::string& error);
  void Discard();

 private:
  bool Stop();
  void Close();
  std::string printer_, path_, temporary_;
  int fd_ = -1;
};

}  // namespace spoolrun
