// Job files: what a print job's driver handed to the spooler, call by call.
//
// A job file is a sequence of records, each a 32-bit little-endian length and
// that many bytes: one spooler write. Two length values with the top bit set
// stand for the driver's page calls and carry no bytes: kStartPageRecord
// (StartPagePrinter) and kEndPageRecord (EndPagePrinter).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace printdriver {

constexpr uint32_t kStartPageRecord = 0xFFFFFFFFu;
constexpr uint32_t kEndPageRecord = 0xFFFFFFFEu;

struct JobRecord {
  enum Kind { kWrite, kStartPage, kEndPage };
  Kind kind = kWrite;
  std::vector<uint8_t> bytes;  // the write's bytes (empty for page calls)
  // Set by JobFileReader::NextInPlace instead of `bytes`: the write's bytes
  // where the reader holds them, valid until its next call (a copy of the
  // record does not keep them).
  std::span<const uint8_t> view{};
  std::span<const uint8_t> Bytes() const { return view.data() ? view : std::span<const uint8_t>(bytes); }
};

std::vector<uint8_t> EncodeJobFile(const std::vector<JobRecord>& records);
// Fills `records`; false with a message in `error` for a malformed file (a
// length past the end, a reserved length, a truncated length field).
bool DecodeJobFile(std::span<const uint8_t> data, std::vector<JobRecord>& records, std::string& error);

// Reads a job file record by record, holding one record at a time, so that a
// job of any size goes through in the memory of its largest write. The same
// files are malformed as for DecodeJobFile, with the same messages. The
// file is read a window at a time and each record copied out of it into the
// record's buffer, which keeps its capacity (or, by NextInPlace, shown where
// it is); a write longer than the window is read straight into its buffer.
class JobFileReader {
 public:
  JobFileReader() = default;
  JobFileReader(const JobFileReader&) = delete;
  JobFileReader& operator=(const JobFileReader&) = delete;
  ~JobFileReader();
  // False with the system's reason in `error` for a file that cannot be read.
  bool Open(const std::string& path, std::string& error);
  // The next record into `record` (its buffer reused); with `withBytes`
  // false a write's bytes are passed over and `record.bytes` is left empty.
  // False at the end of the file and for a malformed record or a read
  // error, which error() then tells.
  bool Next(JobRecord& record, bool withBytes = true);
  // The same, with a write shorter than the read window left where it is
  // read: `record.view` shows it until the next call, and no byte is copied.
  bool NextInPlace(JobRecord& record);
  // Back to the first record.
  bool Rewind();
  // Walks every record from the first, reading only the lengths, and goes
  // back to the first: false with the first malformed record (or read
  // error) in error(), so that a job can be refused before any of it runs.
  bool CheckAll();
  const std::string& error() const { return error_; }

 private:
  bool Fail(std::string message);
  bool Read(JobRecord& record, bool withBytes, bool inPlace);
  // `size` bytes at `offset`; false with the reason in error() when fewer come.
  bool ReadAt(uint64_t offset, uint8_t* out, size_t size);
  // Up to `size` bytes at `offset`: how many came (errno says why no more).
  size_t ReadSome(uint64_t offset, uint8_t* out, size_t size);
  // `size` bytes at `offset` (less than the window) through the read
  // window: records are read from the file a window at a time, not a read
  // each (a job is mostly small records); a window that does not hold them
  // is read anew from `offset`: a whole window, or for a walk over the
  // length fields alone (`lengthsOnly`) as much as LengthsReadAt says. Null
  // with the reason in error() when fewer come; valid until the next call.
  const uint8_t* View(uint64_t offset, size_t size, bool lengthsOnly = false);
  // How much to read at `offset` for a walk over the length fields alone.
  size_t LengthsReadAt(uint64_t offset);
  static constexpr size_t kWindowSize = 128 * 1024;
  // A walk over the lengths starts with reads this small.
  static constexpr size_t kLengthsRead = 2048;
  size_t lengthsRead_ = kLengthsRead;
  int fd_ = -1;
  uint64_t size_ = 0;
  uint64_t pos_ = 0;
  bool stuck_ = false;           // a record failed: nothing more until Rewind
  std::vector<uint8_t> window_;  // windowLength_ bytes of the file from windowAt_
  uint64_t windowAt_ = 0;
  size_t windowLength_ = 0;
  std::string error_;
};

// False with the system's reason in `error` (when given) for a file that
// cannot be written or read, a folder included.
bool WriteWholeFile(const std::string& path, std::span<const uint8_t> data, std::string* error = nullptr);
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& data, std::string* error = nullptr);

}  // namespace printdriver
