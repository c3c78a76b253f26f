// The printer-output recorder: every document that reached a printer, with
// the bytes of each WritePrinter call. A document's bytes go to an unnamed
// host temporary file, gathered into pieces of up to 256 KiB while the
// document is open, so that the recorder holds only the size of each write
// and one piece in memory, however large the job.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>

#include "spooler.h"

namespace spool {
namespace {

// The piece in which writes are gathered and a document is read back: few
// writes to the file or sink, and small enough to stay in the processor's
// cache between gathering and writing.
constexpr size_t kPiece = 256 * 1024;
// An ended document this small is kept in memory and lets its file go, so
// that a job of many small documents does not hold as many files open.
constexpr uint64_t kSmallDocument = 64 * 1024;

struct Document;

// A printer's sink: the host file its documents are passed on to, and
// those of them not yet passed on whole, in the order they began. With
// `writeback`, the disk is asked to start writing each stretch as soon as
// it is written, from where the file stood when the sink was set (`at`).
// A write the file refused (a full disk) leaves it short of what was passed
// on, with part of a stretch at its end: the sink then takes nothing more
// (`error`, the errno of that write), so that no stretch is written twice,
// and every later write and the sink's end answer the failure.
struct Sink {
  int fd = -1;
  bool writeback = false;
  off_t at = 0;
  int error = 0;
  std::deque<Document*> waiting;
};

struct Document {
  DWORD jobId = 0;
  std::string name, datatype, outputFile;
  int file = -1;  // the bytes, in a host temporary file made at the first byte
  int writes = 0;
  // Where each write ends in the document (it starts where the one before
  // ends), for a document that is kept: one passed on is not read back.
  std::vector<uint64_t> ends;
  uint64_t bytes = 0;  // in all: the first `stored` in the file, the rest in `gathered`
  uint64_t stored = 0;
  std::vector<BYTE> gathered;
  bool ended = false, aborted = false;
  // Passed on to its printer's sink instead of kept; the first such
  // document still open writes straight to the sink (`sink`), later ones
  // wait in their own file until it ends.
  bool passedOn = false;
  Sink* sink = nullptr;

  Document() = default;
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;
  ~Document() {
    if (file >= 0) close(file);
  }
  uint64_t Start(size_t write) const { return write == 0 ? 0 : ends[write - 1]; }
};

using DocumentList = std::vector<std::unique_ptr<Document>>;

std::map<std::string, DocumentList>& Printers() {
  static std::map<std::string, DocumentList> printers;
  return printers;
}

std::map<std::string, Sink>& Sinks() {
  static std::map<std::string, Sink> sinks;
  return sinks;
}

// The bytes of the write WhSpool_GetWrite answered last.
std::vector<BYTE>& LastWrite() {
  static std::vector<BYTE> bytes;
  return bytes;
}

// Every write of a job looks its printer up: the last printer found is
// kept, under the spelling it was asked by, until the recorder forgets
// every document.
struct LastFound {
  std::string name;
  DocumentList* list = nullptr;
};
LastFound& Last() {
  static LastFound last;
  return last;
}

// The documents of a printer, or null.
DocumentList* ListOf(const std::string& printer) {
  LastFound& last = Last();
  if (last.list && printer == last.name) return last.list;
  auto found = Printers().find(Upper(printer));
  if (found == Printers().end()) return nullptr;
  last.name = printer;
  last.list = &found->second;
  return last.list;
}

Document* Find(const std::string& printer, int index) {
  DocumentList* list = ListOf(printer);
  if (!list || index < 0 || static_cast<size_t>(index) >= list->size()) return nullptr;
  return (*list)[static_cast<size_t>(index)].get();
}

// A host temporary file that goes away with its descriptor.
int TemporaryFile() {
  const char* dir = std::getenv("TMPDIR");
  std::string path = std::string(dir && *dir ? dir : "/tmp") + "/whspool-XXXXXX";
  int fd = mkstemp(path.data());
  if (fd >= 0) unlink(path.c_str());
  return fd;
}

// Writes at `at` in the file, or where the file stands when `at` is -1;
// false with errno set.
bool WriteAll(int fd, const BYTE* data, size_t size, off_t at = -1) {
  while (size > 0) {
    ssize_t n = at < 0 ? ::write(fd, data, size) : pwrite(fd, data, size, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
    if (at >= 0) at += n;
  }
  return true;
}

// Written to a sink: the bytes go where the file stands. With writeback,
// each time the file passes a multiple of kWriteback the disk is asked to
// start writing that stretch: a caller that flushes the file when it is
// whole then waits for its last stretch only, where it waited for the whole
// output to be written; the order and the bytes are the same. A sink that
// cannot take the request (a pipe) just writes. Without it the disk writes
// when it will, and a file that is never flushed costs no early writing.
constexpr off_t kWriteback = 8 << 20;

bool WriteToSink(Sink& sink, const BYTE* data, size_t size) {
  if (sink.error == 0 && WhFile_WriteHost(sink.fd, data, size) != size) sink.error = errno ? errno : EIO;
  if (sink.error != 0) {
    errno = sink.error;
    return false;
  }
  if (!sink.writeback || sink.at < 0) return true;
  const off_t from = sink.at / kWriteback * kWriteback;
  sink.at += static_cast<off_t>(size);
  const off_t to = sink.at / kWriteback * kWriteback;
  if (to > from) sync_file_range(sink.fd, from, to - from, SYNC_FILE_RANGE_WRITE);
  return true;
}

// Reads `size` bytes of the document from `offset` into `out`, from the
// file and the gathered bytes; false when the file gives fewer.
bool ReadAt(const Document& doc, uint64_t offset, BYTE* out, size_t size) {
  while (size > 0 && offset < doc.stored) {
    ssize_t n = pread(doc.file, out, static_cast<size_t>(std::min<uint64_t>(size, doc.stored - offset)),
                      static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    out += n;
    size -= static_cast<size_t>(n);
    offset += static_cast<uint64_t>(n);
  }
  if (size > 0) std::memcpy(out, doc.gathered.data() + (offset - doc.stored), size);
  return true;
}

// Puts bytes after those stored: into the sink for the document writing
// there, else into its file.
bool Put(Document& doc, const BYTE* data, size_t size) {
  if (!(doc.sink ? WriteToSink(*doc.sink, data, size) : WriteAll(doc.file, data, size, static_cast<off_t>(doc.stored))))
    return false;
  doc.stored += size;
  return true;
}

// Moves the gathered bytes on; they stay gathered when they cannot be put.
bool Store(Document& doc) {
  if (doc.gathered.empty()) return true;
  if (!Put(doc, doc.gathered.data(), doc.gathered.size())) return false;
  doc.gathered.clear();
  return true;
}

// Hands the document's bytes to `take` piece by piece; false when a read or
// `take` fails.
template <class Take>
bool ForEachPiece(const Document& doc, Take take) {
  std::vector<BYTE> piece(static_cast<size_t>(std::min<uint64_t>(doc.bytes, kPiece)));
  for (uint64_t at = 0; at < doc.bytes;) {
    size_t n = static_cast<size_t>(std::min<uint64_t>(doc.bytes - at, kPiece));
    if (!ReadAt(doc, at, piece.data(), n) || !take(piece.data(), n)) return false;
    at += n;
  }
  return true;
}

// The document next in its sink: what it holds goes there, and its later
// writes go straight after.
bool Promote(Document& doc, Sink& sink) {
  bool ok = ForEachPiece(doc, [&](const BYTE* data, size_t size) { return WriteToSink(sink, data, size); });
  if (doc.file >= 0) close(doc.file);
  doc.file = -1;
  std::vector<BYTE>().swap(doc.gathered);
  doc.stored = doc.bytes;
  doc.sink = &sink;
  return ok;
}

// Passes on the documents at the head of a sink that have ended, and starts
// the next one writing there; with `all`, every document, ended or not.
bool Advance(Sink& sink, bool all) {
  bool ok = true;
  while (!sink.waiting.empty()) {
    Document* front = sink.waiting.front();
    if (!front->sink) ok = Promote(*front, sink) && ok;
    if (!front->ended && !all) break;
    ok = Store(*front) && ok;
    front->sink = nullptr;
    sink.waiting.pop_front();
  }
  return ok;
}

// The document printed into its own file; false (errno ENOSPC for a full
// disk) when the file could not take it all.
bool WriteOutputFile(const Document& doc) {
  HANDLE file =
      CreateFileA(doc.outputFile.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    errno = EACCES;
    return false;
  }
  bool ok = ForEachPiece(doc, [&](const BYTE* data, size_t size) {
    DWORD written = 0;
    if (WriteFile(file, data, static_cast<DWORD>(size), &written, nullptr) && written == size) return true;
    errno = GetLastError() == ERROR_DISK_FULL ? ENOSPC : EIO;
    return false;
  });
  const int error = errno;
  CloseHandle(file);
  errno = error;
  return ok;
}

}  // namespace

DWORD WriteErrorOf(int error) { return error == ENOSPC || error == EDQUOT ? ERROR_DISK_FULL : ERROR_WRITE_FAULT; }

int BeginDocument(const std::string& printer, DWORD jobId, const std::string& name, const std::string& datatype,
                  const std::string& outputFile) {
  std::lock_guard<std::recursive_mutex> guard(Lock());
  auto doc = std::make_unique<Document>();
  doc->jobId = jobId;
  doc->name = name;
  doc->datatype = datatype.empty() ? "RAW" : datatype;
  doc->outputFile = outputFile;
  auto sink = Sinks().find(Upper(printer));
  if (sink != Sinks().end() && sink->second.fd >= 0 && outputFile.empty()) {
    doc->passedOn = true;
    sink->second.waiting.push_back(doc.get());
    if (sink->second.waiting.size() == 1) doc->sink = &sink->second;
  }
  DocumentList& list = Printers()[Upper(printer)];
  list.push_back(std::move(doc));
  return static_cast<int>(list.size() - 1);
}

bool AppendWrite(const std::string& printer, int document, const void* data, DWORD size) {
  std::lock_guard<std::recursive_mutex> guard(Lock());
  Document* doc = Find(printer, document);
  if (!doc) return true;
  if (!data) size = 0;
  // Once its sink refused a write the document cannot reach the printer
  // whole: it takes nothing more.
  if (size > 0 && doc->sink && doc->sink->error) {
    errno = doc->sink->error;
    return false;
  }
  if (size > 0) {
    if (doc->file < 0 && !doc->sink) doc->file = TemporaryFile();
    // A write that cannot be put is refused, never recorded short; what
    // was gathered before it stays.
    if (doc->file < 0 && !doc->sink) return false;
    const BYTE* bytes = static_cast<const BYTE*>(data);
    if (size >= kPiece) {
      if (!Store(*doc) || !Put(*doc, bytes, size)) return false;
    } else {
      // Gathered bytes go on in whole pieces, so that the file or sink is
      // written a piece at a time at multiples of the piece: a write that
      // fills the piece goes partly with it and the rest stays gathered.
      if (doc->gathered.capacity() < kPiece) doc->gathered.reserve(kPiece);
      const size_t before = doc->gathered.size(), room = kPiece - before;
      const size_t now = std::min<size_t>(size, room);
      doc->gathered.insert(doc->gathered.end(), bytes, bytes + now);
      if (doc->gathered.size() == kPiece && !Store(*doc)) {
        doc->gathered.resize(before);
        return false;
      }
      doc->gathered.insert(doc->gathered.end(), bytes + now, bytes + size);
    }
  }
  doc->bytes += size;
  ++doc->writes;
  if (!doc->passedOn) doc->ends.push_back(doc->bytes);
  return true;
}

bool EndDocument(const std::string& printer, int document, bool aborted) {
  std::lock_guard<std::recursive_mutex> guard(Lock());
  Document* doc = Find(printer, document);
  if (!doc || doc->ended) return true;
  int error = 0;
  doc->ended = true;
  doc->aborted = aborted;
  std::vector<BYTE> small;
  if (!doc->passedOn && doc->file >= 0 && doc->bytes <= kSmallDocument) {
    small.resize(static_cast<size_t>(doc->bytes));
    if (!ReadAt(*doc, 0, small.data(), small.size())) small.clear();
  }
  if (doc->file >= 0 && small.size() == doc->bytes) {
    close(doc->file);
    doc->file = -1;
    doc->stored = 0;
    doc->gathered = std::move(small);
  } else if (Store(*doc)) {
    // An ended document gives its piece back (kept when the file is full).
    std::vector<BYTE>().swap(doc->gathered);
  } else if (doc->sink) {
    // Its sink refused the rest: the printer does not get it whole.
    error = errno;
  }
  if (!doc->outputFile.empty() && !aborted && !WriteOutputFile(*doc) && !error) error = errno;
  auto sink = Sinks().find(Upper(printer));
  if (doc->passedOn && sink != Sinks().end() && !Advance(sink->second, false) && !error) error = errno;
  // The first failure is the one told.
  if (error) errno = error;
  return error == 0;
}

bool PassOn(const std::string& printer, int document) {
  std::lock_guard<std::recursive_mutex> guard(Lock());
  Document* doc = Find(printer, document);
  // Only a document writing to its sink: one waiting behind another keeps
  // its bytes in its own file until its turn.
  return !doc || !doc->sink || Store(*doc);
}

void DropDocument(const std::string& printer, int document) {
  std::lock_guard<std::recursive_mutex> guard(Lock());
  auto found = Printers().find(Upper(printer));
  if (found == Printers().end()) return;
  // Only the last document can be dropped: the one just begun for a refused
  // job, which holds no bytes.
  if (document < 0 || static_cast<size_t>(document) + 1 != found->second.size()) return;
  Document* doc = found->second.back().get();
  auto sink = Sinks().find(Upper(printer));
  if (sink != Sinks().end()) std::erase(sink->second.waiting, doc);
  found->second.pop_back();
  if (sink != Sinks().end()) Advance(sink->second, false);
}

}  // namespace spool

using namespace spool;

extern "C" {

int WINAPI WhSpool_DocumentCount(const char* printer) {
  std::lock_guard<std::recursive_mutex> guard(Lock());
  auto found = Printers().find(Upper(printer ? printer : ""));
  return found == Printers().end() ? 0 : static_cast<int>(found->second.size());
}

BOOL WINAPI WhSpool_GetDocument(const char* printer, int index, WH_SPOOL_DOCUMENT* out) {
  std::lock_guard<std::recursive_mutex> guard(Lock());
  Document* doc = Find(printer ? printer : "", index);
  if (!doc || !out) return FALSE;
  out->jobId = doc->jobId;
  out->name = doc->name.c_str();
  out->datatype = doc->datatype.c_str();
  out->outputFile = doc->outputFile.c_str();
  out->writes = doc->writes;
  out->bytes = static_cast<DWORD>(doc->bytes);
  out->ended = doc->ended;
  out->aborted = doc->aborted;
  return TRUE;
}

BOOL WINAPI WhSpool_GetWrite(const char* printer, int document, int index, const BYTE** data, DWORD* size) {
  std::lock_guard<std::recursive_mutex> guard(Lock());
  Document* doc = Find(printer ? printer : "", document);
  if (!doc || doc->passedOn || index < 0 || static_cast<size_t>(index) >= doc->ends.size()) return FALSE;
  const size_t i = static_cast<size_t>(index);
  const uint64_t start = doc->Start(i);
  std::vector<BYTE>& bytes = LastWrite();
  bytes.resize(static_cast<size_t>(doc->ends[i] - start));
  if (!bytes.empty() && !ReadAt(*doc, start, bytes.data(), bytes.size())) return FALSE;
  if (data) *data = bytes.data();
  if (size) *size = static_cast<DWORD>(bytes.size());
  return TRUE;
}

DWORD WINAPI WhSpool_GetDocumentBytes(const char* printer, int document, BYTE* out, DWORD size) {
  std::lock_guard<std::recursive_mutex> guard(Lock());
  Document* doc = Find(printer ? printer : "", document);
  if (!doc) return 0;
  size_t n = doc->passedOn ? 0 : static_cast<size_t>(std::min<uint64_t>(doc->bytes, size));
  if (out && n > 0 && !ReadAt(*doc, 0, out, n)) return 0;
  return static_cast<DWORD>(doc->bytes);
}

BOOL WINAPI WhSpool_WriteDocumentTo(const char* printer, int document, int fd) {
  std::lock_guard<std::recursive_mutex> guard(Lock());
  Document* doc = Find(printer ? printer : "", document);
  if (!doc || doc->passedOn) {
    errno = EINVAL;
    return FALSE;
  }
  return ForEachPiece(*doc, [&](const BYTE* data, size_t size) { return WhFile_WriteHost(fd, data, size) == size; });
}

BOOL WINAPI WhSpool_SetSinkEx(const char* printer, int fd, DWORD flags) {
  std::lock_guard<std::recursive_mutex> guard(Lock());
  Sink& sink = Sinks()[Upper(printer ? printer : "")];
  // The sink that is let go answers for every write it refused.
  bool ok = sink.fd < 0 || Advance(sink, true);
  const int error = sink.error ? sink.error : errno;
  ok = ok && sink.error == 0;
  sink.error = 0;
  sink.fd = fd;
  sink.writeback = fd >= 0 && (flags & WH_SINK_WRITEBACK) != 0;
  // A sink that cannot tell where it stands (a pipe) takes no writeback.
  sink.at = sink.writeback ? lseek(fd, 0, SEEK_CUR) : 0;
  if (!ok) errno = error;
  return ok;
}

BOOL WINAPI WhSpool_SetSink(const char* printer, int fd) { return WhSpool_SetSinkEx(printer, fd, 0); }

void WINAPI WhSpool_ClearRecorder(void) {
  std::lock_guard<std::recursive_mutex> guard(Lock());
  for (auto& [name, sink] : Sinks()) sink.waiting.clear();
  Last() = LastFound{};
  Printers().clear();
  std::vector<BYTE>().swap(LastWrite());
}

}  // extern "C"
