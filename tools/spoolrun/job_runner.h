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
// alone. Streams the recorder's bytes into a part file of its own beside
// `path` (AsideFile), which takes the name once it is whole; when a write
// fails the part file goes, an earlier `path` stays as it was, and `error`
// holds the system's reason.
bool SaveDocuments(const std::string& printer, int onlyDoc, const std::string& path, std::string& error);

// A file written aside, beside the file `path` it is to replace: the part
// file `path` + ".part-" and six characters, a name of this writer's own,
// locked (flock) while it is written and renamed to `path` in one step
// when it is whole, so that a kill or a full disk leaves the old `path`,
// or none, and two writers give one whole version. Open removes the part
// files of `path` whose lock is free, which a killed run left, and leaves
// those a running one holds.
class AsideFile {
 public:
  AsideFile() = default;
  AsideFile(const AsideFile&) = delete;
  AsideFile& operator=(const AsideFile&) = delete;
  ~AsideFile() { Discard(); }
  // False with the system's reason in `error` when the part file cannot be made.
  bool Open(const std::string& path, std::string& error);
  int fd() const { return fd_; }
  // Whether `path` was there when the part file was made.
  bool replacing() const { return replacing_; }
  // Puts the part file in place of `path`: flushed to the disk first when it
  // replaces a file, so that a power cut leaves the old one or the new one.
  // False with the system's reason, the part file removed.
  bool Commit(std::string& error);
  // Removes the part file; `path` stays as it was.
  void Discard();

 private:
  void Close();
  std::string path_, temporary_;
  int fd_ = -1;
  bool replacing_ = false;
};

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

// The printer output of a job written to `path` as the job prints (the
// documents printed to the printer itself, one after the other): the
// recorder passes them on to an AsideFile of `path`, which takes its name
// when the job completed and goes away otherwise, so that a failed job
// leaves no output file and an earlier one as it was.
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
  std::string printer_;
  AsideFile file_;
};

}  // namespace spoolrun
