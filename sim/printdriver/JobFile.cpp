/*
 * Turns job records into bytes and back, in memory or one record at a time from a file, and reads
 * or writes whole files. JobFileReader keeps its own offset pos_ beside the stdio stream and
 * checks each length against the size taken at Open. Each read either moves pos_ past a whole
 * record or calls Fail. Fail sets stuck_, so every later Next returns false until Rewind clears
 * it. CheckAll walks the lengths only, then rewinds and keeps what it found.
 */
#include "JobFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <sys/stat.h>

namespace printdriver {
namespace {

std::string TruncatedLength(uint64_t at) { return "truncated record length at offset " + std::to_string(at); }
std::string ReservedLength(uint64_t at) { return "reserved record length at offset " + std::to_string(at); }
std::string PastTheEnd(uint64_t at) {
  return "record at offset " + std::to_string(at) + " runs past the end of the file";
}

// Little-endian: the bytes 10 00 00 00 give 16.
uint32_t ReadLength(const uint8_t* p) {
  uint32_t length = 0;
  for (int i = 0; i < 4; ++i) length |= static_cast<uint32_t>(p[i]) << (8 * i);
  return length;
}

// The kind of record a length field stands for; false for a reserved value.
bool KindOf(uint32_t length, JobRecord::Kind& kind) {
  kind = length == kStartPageRecord ? JobRecord::kStartPage
         : length == kEndPageRecord ? JobRecord::kEndPage
                                    : JobRecord::kWrite;
  // Both page markers have the top bit set, so any other such length is reserved. 0xFFFFFFFD is
  // one example. A write can therefore hold at most 0x7FFFFFFF bytes.
  return kind != JobRecord::kWrite || (length & 0x80000000u) == 0;
}

}  // namespace

std::vector<uint8_t> EncodeJobFile(const std::vector<JobRecord>& records) {
  std::vector<uint8_t> out;
  for (const auto& r : records) {
    uint32_t length = r.kind == JobRecord::kStartPage ? kStartPageRecord
                      : r.kind == JobRecord::kEndPage ? kEndPageRecord
                                                      : static_cast<uint32_t>(r.bytes.size());
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(length >> (8 * i)));
    // A page record writes only its 4-byte marker, and any bytes it holds are dropped.
    if (r.kind == JobRecord::kWrite) out.insert(out.end(), r.bytes.begin(), r.bytes.end());
  }
  return out;
}

bool DecodeJobFile(std::span<const uint8_t> data, std::vector<JobRecord>& records, std::string& error) {
  // On failure, records keeps the records decoded before the bad one.
  records.clear();
  size_t pos = 0;
  while (pos < data.size()) {
    // pos never passes data.size(), so this subtraction cannot wrap. With 3 bytes left, the error
    // names pos.
    if (data.size() - pos < 4) {
      error = TruncatedLength(pos);
      return false;
    }
    uint32_t length = ReadLength(data.data() + pos);
    size_t at = pos;
    pos += 4;
    JobRecord r;
    if (!KindOf(length, r.kind)) {
      error = ReservedLength(at);
      return false;
    }
    if (r.kind == JobRecord::kWrite) {
      // The remaining room is compared with length, rather than pos + length with the size, so a
      // huge length cannot overflow.
      if (data.size() - pos < length) {
        error = PastTheEnd(at);
        return false;
      }
      r.bytes.assign(data.begin() + static_cast<std::ptrdiff_t>(pos),
                     data.begin() + static_cast<std::ptrdiff_t>(pos + length));
      pos += length;
    }
    records.push_back(std::move(r));
  }
  return true;
}

JobFileReader::~JobFileReader() {
  if (file_) std::fclose(file_);
}

bool JobFileReader::Open(const std::string& path, std::string& error) {
  // Open may be called again on the same reader, and the earlier file is closed first.
  if (file_) std::fclose(file_);
  file_ = std::fopen(path.c_str(), "rb");
  struct stat st {};
  if (!file_ || fstat(fileno(file_), &st) != 0 || !S_ISREG(st.st_mode)) {
    // A folder opens but does not read; a pipe has no records to seek over.
    error = !file_ ? std::strerror(errno) : S_ISDIR(st.st_mode) ? std::strerror(EISDIR) : "not a regular file";
    if (file_) std::fclose(file_);
    file_ = nullptr;
    return false;
  }
  // size_ is taken once here, and Next checks every length against it rather than against what
  // reads return.
  size_ = static_cast<uint64_t>(st.st_size);
  // A large buffer: records are read a MiB at a time, and the length-only
  // pass seeks within the buffer.
  std::setvbuf(file_, nullptr, _IOFBF, 1024 * 1024);
  // Rewind's fseek comes only after setvbuf, which is allowed only before the first operation on
  // the stream.
  return Rewind();
}

bool JobFileReader::CheckAll() {
  if (!Rewind()) return Fail("cannot go back to the first record");
  JobRecord record;
  while (Next(record, false)) {
  }
  // Rewind clears error_, so the walk's result is saved and put back, and the reader is left at
  // the first record.
  std::string found = error_;
  Rewind();
  error_ = found;
  return error_.empty();
}

bool JobFileReader::Rewind() {
  pos_ = 0;
  stuck_ = false;
  error_.clear();
  return file_ && std::fseek(file_, 0, SEEK_SET) == 0;
}

// stuck_ makes every later Next return false until Rewind.
bool JobFileReader::Fail(std::string message) {
  error_ = std::move(message);
  stuck_ = true;
  return false;
}

bool JobFileReader::Next(JobRecord& record, bool withBytes) {
  // The bytes are cleared first, so a page record or a failure leaves no stale bytes behind.
  record.bytes.clear();
  // At the end of the file this returns false with error_ empty, which is how CheckAll tells the
  // end from a failure.
  if (!file_ || stuck_ || pos_ >= size_) return false;
  const uint64_t at = pos_;
  uint8_t field[4];
  if (size_ - pos_ < 4) return Fail(TruncatedLength(at));
  if (std::fread(field, 1, 4, file_) != 4) return Fail(std::strerror(errno));
  pos_ += 4;
  uint32_t length = ReadLength(field);
  if (!KindOf(length, record.kind)) return Fail(ReservedLength(at));
  if (record.kind != JobRecord::kWrite) return true;
  // For example, with size_ 10, pos_ 4 after the field and a length of 8, only 6 bytes remain, so
  // this fails at offset 0.
  if (size_ - pos_ < length) return Fail(PastTheEnd(at));
  if (withBytes) {
    record.bytes.resize(length);
    if (length > 0 && std::fread(record.bytes.data(), 1, length, file_) != length) return Fail(std::strerror(errno));
  } else if (length > 0 && std::fseek(file_, static_cast<long>(length), SEEK_CUR) != 0) {
    return Fail(std::strerror(errno));
  }
  // pos_ must follow the stream by hand, since every bound check above uses it.
  pos_ += length;
  return true;
}

bool WriteWholeFile(const std::string& path, std::span<const uint8_t> data, std::string* error) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    if (error) *error = std::strerror(errno);
    return false;
  }
  // An empty span may have no data pointer at all.
  bool ok = data.empty() || std::fwrite(data.data(), 1, data.size(), f) == data.size();
  // errno is saved before fclose can change it.
  int writeError = errno;
  // fclose flushes the buffer, so a write that seemed fine can fail only here, and then fclose's
  // errno is reported.
  if (std::fclose(f) != 0 && ok) {
    ok = false;
    writeError = errno;
  }
  if (!ok) {
    // No half-written file is left behind.
    std::remove(path.c_str());
    if (error) *error = std::strerror(writeError);
  }
  return ok;
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& data, std::string* error) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    if (error) *error = std::strerror(errno);
    return false;
  }
  // data is cleared only once the open succeeds, so a failed open leaves its old contents.
  data.clear();
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) data.insert(data.end(), buffer, buffer + n);
  // A folder opens but does not read.
  bool ok = std::ferror(f) == 0;
  // fread returns 0 both at the end and on error, and ferror tells them apart. After a read error,
  // data holds what was read before it.
  int readError = errno;
  std::fclose(f);
  if (!ok && error) *error = std::strerror(readError);
  return ok;
}

}  // namespace printdriver
