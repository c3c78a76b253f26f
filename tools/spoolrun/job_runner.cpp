#include "job_runner.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "winhost/spoolhost.h"
#include "winhost/winspool.h"

namespace spoolrun {

namespace {

// The text of the last message box logged after the first `before` ones.
std::string LastBoxSince(int before) {
  const int now = WhLog_Count(WH_EV_MSGBOX);
  if (now <= before) return "";
  WH_EVENT box{};
  WhLog_Get(WH_EV_MSGBOX, now - 1, &box);
  return box.text ? box.text : "";
}

}  // namespace

std::string ErrorWords(unsigned error) {
  switch (error) {
    case 39:   // ERROR_HANDLE_DISK_FULL
    case 112:  // ERROR_DISK_FULL
      return "the disk is full";
    case 2:  // ERROR_FILE_NOT_FOUND
    case 3:  // ERROR_PATH_NOT_FOUND
      return "a file the job needs is missing";
    case 5: return "access to a file the job needs is denied";
    case 8:   // ERROR_NOT_ENOUGH_MEMORY
    case 14:  // ERROR_OUTOFMEMORY
      return "there is not enough memory";
    case 13: return "the job's data is malformed";
    case 29: return "a file or device would not take the job's bytes";
    case 30: return "a file the job needs could not be read";
    case 63: return "the job was cancelled";
    case 1801: return "there is no such printer";
    default: return "";
  }
}

std::string FailureLine(const JobResult& result) {
  std::string why = result.reason;
  while (!why.empty() && (why.back() == '.' || why.back() == ' ' || why.back() == '\n' || why.back() == '\r'))
    why.pop_back();
  // A box says what the plug-in could not do; a full disk is the cause the
  // user acts on, so it is said too (other codes may only echo the box).
  const bool diskFull = result.lastError == 39 || result.lastError == 112;
  if (why.empty())
    why = ErrorWords(result.lastError);
  else if (diskFull)
    why += ": " + ErrorWords(result.lastError);
  return result.failure + (why.empty() ? "" : ": " + why) + " (error " + std::to_string(result.lastError) + ")";
}

JobResult RunJob(const std::string& printer, const RecordSource& next, const std::string& documentName) {
  JobResult result;
  HANDLE h = nullptr;
  std::string name = printer;
  if (!OpenPrinterA(name.data(), &h, nullptr)) {
    result.lastError = GetLastError();
    result.failure = "no printer named \"" + printer + "\"";
    return result;
  }
  result.opened = true;
  std::string doc = documentName;
  std::string raw = "RAW";
  DOC_INFO_1A info{doc.data(), nullptr, raw.data()};
  int boxes = WhLog_Count(WH_EV_MSGBOX);
  result.jobId = StartDocPrinterA(h, 1, reinterpret_cast<LPBYTE>(&info));
  if (result.jobId == 0) {
    result.lastError = GetLastError();
    result.failure = "the job was refused";
    result.reason = LastBoxSince(boxes);
    ClosePrinter(h);
    return result;
  }
  result.started = true;
  int i = 0;
  std::string readError;
  for (const printdriver::JobRecord* r; (r = next(readError)) != nullptr; ++i) {
    BOOL ok = TRUE;
    DWORD written = 0;
    boxes = WhLog_Count(WH_EV_MSGBOX);
    switch (r->kind) {
      case printdriver::JobRecord::kStartPage: ok = StartPagePrinter(h); break;
      case printdriver::JobRecord::kEndPage: ok = EndPagePrinter(h); break;
      case printdriver::JobRecord::kWrite:
        ok = WritePrinter(h, const_cast<uint8_t*>(r->Bytes().data()), static_cast<DWORD>(r->Bytes().size()), &written);
        break;
    }
    if (!ok) {
      result.lastError = GetLastError();
      result.failedRecord = i;
      result.failure = r->kind == printdriver::JobRecord::kWrite ? "write " + std::to_string(i) + " failed"
                                                                 : "page call " + std::to_string(i) + " failed";
      result.reason = LastBoxSince(boxes);
      AbortPrinter(h);
      ClosePrinter(h);
      return result;
    }
  }
  if (!readError.empty()) {
    result.failedRecord = i;
    result.failure = "record " + std::to_string(i) + " cannot be read: " + readError;
    AbortPrinter(h);
    ClosePrinter(h);
    return result;
  }
  // The spooler ends the document by passing the job on: a job that could
  // not reach the printer whole (a full disk under its output) has failed.
  if (!EndDocPrinter(h)) {
    result.lastError = GetLastError();
    result.failure = "the document could not be ended";
    ClosePrinter(h);
    return result;
  }
  ClosePrinter(h);
  result.completed = true;
  return result;
}

JobResult RunJob(const std::string& printer, const std::vector<printdriver::JobRecord>& records,
                 const std::string& documentName) {
  size_t at = 0;
  return RunJob(
      printer, [&](std::string&) { return at < records.size() ? &records[at++] : nullptr; }, documentName);
}

bool SaveDocuments(const std::string& printer, int onlyDoc, const std::string& path, std::string& error) {
  AsideFile file;
  if (!file.Open(path, error)) return false;
  for (int d = 0, documents = WhSpool_DocumentCount(printer.c_str()); d < documents; ++d) {
    WH_SPOOL_DOCUMENT doc{};
    WhSpool_GetDocument(printer.c_str(), d, &doc);
    if (onlyDoc != 0 ? onlyDoc != d + 1 : *doc.outputFile != 0) continue;
    if (!WhSpool_WriteDocumentTo(printer.c_str(), d, file.fd())) {
      // No half-written file is left behind, and an earlier one stays whole.
      error = std::strerror(errno);
      file.Discard();
      return false;
    }
  }
  return file.Commit(error);
}

TraceDrain::TraceDrain() { WhLog_SetDebugHandler(&TraceDrain::Take, this); }

TraceDrain::~TraceDrain() { WhLog_SetDebugHandler(nullptr, nullptr); }

void WINAPI TraceDrain::Take(const char*, void* self) { ++static_cast<TraceDrain*>(self)->lines_; }

namespace {

// Whether the open file `fd` is still the one the name `path` leads to.
bool StillNamed(int fd, const std::string& path) {
  struct stat open {
  }, named{};
  return fstat(fd, &open) == 0 && stat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
         open.st_ino == named.st_ino;
}

// The part files a killed run writing `path` left beside it: each one whose
// lock can be taken has no living writer and goes; one a running spoolrun
// holds stays.
void RemoveDeadParts(const std::string& path) {
  namespace fs = std::filesystem;
  const fs::path target(path);
  const std::string stem = target.filename().string() + ".part-";
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.size() != stem.size() + 6 || name.compare(0, stem.size(), stem) != 0) continue;
    const std::string part = it->path().string();
    int fd = open(part.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) continue;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0 && StillNamed(fd, part)) unlink(part.c_str());
    close(fd);
  }
}

}  // namespace

bool AsideFile::Open(const std::string& path, std::string& error) {
  Discard();
  path_ = path;
  RemoveDeadParts(path);
  // The part file is locked while it is written, so that a later run can
  // tell it from one a killed run left. A run that removed it between its
  // making and its locking is answered with a new one.
  for (int attempt = 0; attempt < 8 && fd_ < 0; ++attempt) {
    temporary_ = path + ".part-XXXXXX";
    fd_ = mkostemp(temporary_.data(), O_CLOEXEC);
    if (fd_ < 0) break;
    if (flock(fd_, LOCK_EX) == 0 && StillNamed(fd_, temporary_)) break;
    close(fd_);
    fd_ = -1;
  }
  if (fd_ < 0) {
    error = std::strerror(errno == 0 ? EAGAIN : errno);
    temporary_.clear();
    return false;
  }
  struct stat earlier {};
  replacing_ = lstat(path.c_str(), &earlier) == 0;
  return true;
}

bool AsideFile::Commit(std::string& error) {
  if (fd_ < 0) {
    error = std::strerror(EBADF);
    return false;
  }
  // A file that takes the place of an earlier one reaches the disk before
  // the name moves, so that a power cut leaves the old file or the new one.
  // A new name is not flushed: nothing stored under it can be lost, and the
  // flush of a long job's output cost as much as printing it. Renamed while
  // still locked: no other run takes it for a dead one's.
  struct stat earlier {};
  const bool replacing = lstat(path_.c_str(), &earlier) == 0;
  const bool ok = (!replacing || fsync(fd_) == 0) && std::rename(temporary_.c_str(), path_.c_str()) == 0;
  if (!ok) {
    error = std::strerror(errno);
    std::remove(temporary_.c_str());
  }
  Close();
  temporary_.clear();
  return ok;
}

void AsideFile::Discard() {
  if (!temporary_.empty()) std::remove(temporary_.c_str());
  Close();
  temporary_.clear();
}

void AsideFile::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

bool PrinterOutput::Begin(const std::string& printer, const std::string& path, std::string& error) {
  Discard();
  printer_ = printer;
  if (!file_.Open(path, error)) return false;
  // Only an output that replaces an earlier one is flushed at the end (see
  // AsideFile::Commit), so only then is its writing to the disk started as
  // it goes.
  if (!WhSpool_SetSinkEx(printer.c_str(), file_.fd(), file_.replacing() ? WH_SINK_WRITEBACK : 0)) {
    error = std::strerror(errno);
    Discard();
    return false;
  }
  return true;
}

bool PrinterOutput::Finish(std::string& error) {
  if (file_.fd() < 0) {
    error = std::strerror(EBADF);
    return false;
  }
  // The sink ends, passing on what the recorder still holds; a kill at any
  // point leaves the old output, or none, and a part file the next run
  // removes.
  if (!WhSpool_SetSink(printer_.c_str(), -1)) {
    error = std::strerror(errno);
    file_.Discard();
    return false;
  }
  return file_.Commit(error);
}

void PrinterOutput::Discard() {
  if (file_.fd() >= 0) WhSpool_SetSink(printer_.c_str(), -1);
  file_.Discard();
}

}  // namespace spoolrun
