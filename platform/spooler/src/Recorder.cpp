// The printer-output recorder: every document that reached a printer, with
// the bytes of each WritePrinter call.
#include <map>

#include "Spooler.h"

namespace spool {
namespace {

// One record per document that reached a port. writes keeps each WritePrinter call as its own
// entry, empty ones included, and bytes is their running sum. ended is set once; aborted only says
// how the document ended.
struct Document {
  DWORD jobId = 0;
  std::string name, datatype, outputFile;
  std::vector<std::vector<BYTE>> writes;
  DWORD bytes = 0;
  bool ended = false, aborted = false;
};

using DocumentList = std::vector<std::unique_ptr<Document>>;

// Documents per printer, keyed by the upper-cased printer name so lookups ignore case. A
// document's index is its place in its printer's list, and the map is built on first use.
std::map<std::string, DocumentList>& Printers() {
  static std::map<std::string, DocumentList> printers;
  return printers;
}

// Answers null for an unknown printer or an index outside the list, so a caller holding an index
// from before a clear or drop does nothing.
Document* Find(const std::string& printer, int index) {
  auto found = Printers().find(Upper(printer));
  if (found == Printers().end() || index < 0 || static_cast<size_t>(index) >= found->second.size()) return nullptr;
  return found->second[static_cast<size_t>(index)].get();
}

// Joins the writes in their order into the output file, replacing any file already there. When the
// file cannot be created, the document stays recorded and nothing is written.
void WriteOutputFile(const Document& doc) {
  HANDLE file = CreateFileA(doc.outputFile.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  for (const auto& w : doc.writes) {
    DWORD written = 0;
    if (!w.empty()) WriteFile(file, w.data(), static_cast<DWORD>(w.size()), &written, nullptr);
  }
  CloseHandle(file);
}

}  // namespace

// Answers the new document's index: with two documents already on the printer it answers 2. An
// empty datatype is recorded as RAW.
int BeginDocument(const std::string& printer, DWORD jobId, const std::string& name, const std::string& datatype,
                  const std::string& outputFile) {
  std::lock_guard<std::recursive_mutex> guard(Lock());
  auto doc = std::make_unique<Document>();
  doc->jobId = jobId;
  doc->name = name;
  doc->datatype = datatype.empty() ? "RAW" : datatype;
  doc->outputFile = outputFile;
  DocumentList& list = Printers()[Upper(printer)];
  list.push_back(std::move(doc));
  return static_cast<int>(list.size() - 1);
}

// A null buffer records an empty write, so a write of 3 bytes and one of nothing give two entries
// and bytes 3.
void AppendWrite(const std::string& printer, int document, const void* data, DWORD size) {
  std::lock_guard<std::recursive_mutex> guard(Lock());
  Document* doc = Find(printer, document);
  if (!doc) return;
  const BYTE* bytes = static_cast<const BYTE*>(data);
  doc->writes.emplace_back(bytes, bytes + (data ? size : 0));
  doc->bytes += data ? size : 0;
}

// Only the first end counts. The output file is written only for a document that ended without
// abort.
void EndDocument(const std::string& printer, int document, bool aborted) {
  std::lock_guard<std::recursive_mutex> guard(Lock());
  Document* doc = Find(printer, document);
  if (!doc || doc->ended) return;
  doc->ended = true;
  doc->aborted = aborted;
  if (!doc->outputFile.empty() && !aborted) WriteOutputFile(*doc);
}

// Leaves the indices of earlier documents unchanged, which port handles may still hold.
void DropDocument(const std::string& printer, int document) {
  std::lock_guard<std::recursive_mutex> guard(Lock());
  auto found = Printers().find(Upper(printer));
  if (found == Printers().end()) return;
  // Only the last document can be dropped: the one just begun for a refused job.
  if (document >= 0 && static_cast<size_t>(document) + 1 == found->second.size()) found->second.pop_back();
}

}  // namespace spool

using namespace spool;

extern "C" {

int WINAPI WhSpool_DocumentCount(const char* printer) {
  std::lock_guard<std::recursive_mutex> guard(Lock());
  auto found = Printers().find(Upper(printer ? printer : ""));
  return found == Printers().end() ? 0 : static_cast<int>(found->second.size());
}

// The string pointers point into the recorder and stay valid only until the document is dropped or
// the recorder is cleared.
BOOL WINAPI WhSpool_GetDocument(const char* printer, int index, WH_SPOOL_DOCUMENT* out) {
  std::lock_guard<std::recursive_mutex> guard(Lock());
  Document* doc = Find(printer ? printer : "", index);
  if (!doc || !out) return FALSE;
  out->jobId = doc->jobId;
  out->name = doc->name.c_str();
  out->datatype = doc->datatype.c_str();
  out->outputFile = doc->outputFile.c_str();
  out->writes = static_cast<int>(doc->writes.size());
  out->bytes = doc->bytes;
  out->ended = doc->ended;
  out->aborted = doc->aborted;
  return TRUE;
}

BOOL WINAPI WhSpool_GetWrite(const char* printer, int document, int index, const BYTE** data, DWORD* size) {
  std::lock_guard<std::recursive_mutex> guard(Lock());
  Document* doc = Find(printer ? printer : "", document);
  if (!doc || index < 0 || static_cast<size_t>(index) >= doc->writes.size()) return FALSE;
  const auto& w = doc->writes[static_cast<size_t>(index)];
  if (data) *data = w.data();
  if (size) *size = static_cast<DWORD>(w.size());
  return TRUE;
}

// Copies at most size bytes in write order and answers the document's full byte count. With 10
// recorded bytes and a 4-byte buffer it copies 4 and answers 10; a null out only measures.
DWORD WINAPI WhSpool_GetDocumentBytes(const char* printer, int document, BYTE* out, DWORD size) {
  std::lock_guard<std::recursive_mutex> guard(Lock());
  Document* doc = Find(printer ? printer : "", document);
  if (!doc) return 0;
  DWORD copied = 0;
  for (const auto& w : doc->writes) {
    for (BYTE b : w) {
      if (!out || copied >= size) break;
      out[copied++] = b;
    }
  }
  return doc->bytes;
}

// Forgets every printer's documents; indices still held by open port handles then find nothing, so
// their writes are ignored.
void WINAPI WhSpool_ClearRecorder(void) {
  std::lock_guard<std::recursive_mutex> guard(Lock());
  Printers().clear();
}

}  // extern "C"
