#include "job_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace printdriver {
namespace {

std::string TruncatedLength(uint64_t at) { return "truncated record length at offset " + std::to_string(at); }
std::string ReservedLength(uint64_t at) { return "reserved record length at offset " + std::to_string(at); }
std::string PastTheEnd(uint64_t at) {
  return "record at offset " + std::to_string(at) + " runs past the end of the file";
}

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
    if (r.kind == JobRecord::kWrite) out.insert(out.end(), r.bytes.begin(), r.bytes.end());
  }
  return out;
}

bool DecodeJobFile(std::span<const uint8_t> data, std::vector<JobRecord>& records, std::string& error) {
  records.clear();
  size_t pos = 0;
  while (pos < data.size()) {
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
  if (fd_ >= 0) close(fd_);
}

bool JobFileReader::Open(const std::string& path, std::string& error) {
  if (fd_ >= 0) close(fd_);
  fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st {};
  if (fd_ < 0 || fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
    // A folder opens but does not read; a pipe has no records to seek over.
    error = fd_ < 0 ? std::strerror(errno) : S_ISDIR(st.st_mode) ? std::strerror(EISDIR) : "not a regular file";
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    return false;
  }
  size_ = static_cast<uint64_t>(st.st_size);
  windowAt_ = 0;
  windowLength_ = 0;
  posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
  return Rewind();
}

bool JobFileReader::CheckAll() {
  if (!Rewind()) return Fail("cannot go back to the first record");
  // Only the length fields are looked at, through the read window, which
  // passes over the bytes of long writes unread (see LengthsReadAt): a job
  // is mostly a few long image blocks, whose bytes the check would
  // otherwise copy once more than the job itself does. No record's bytes
  // are copied out.
  JobRecord record;
  lengthsRead_ = kLengthsRead;
  while (Next(record, false)) {
  }
  std::string found = error_;
  Rewind();
  error_ = found;
  return error_.empty();
}

bool JobFileReader::Rewind() {
  pos_ = 0;
  stuck_ = false;
  error_.clear();
  return fd_ >= 0;
}

bool JobFileReader::Fail(std::string message) {
  error_ = std::move(message);
  stuck_ = true;
  return false;
}

size_t JobFileReader::ReadSome(uint64_t offset, uint8_t* out, size_t size) {
  size_t got = 0;
  while (got < size) {
    ssize_t n = pread(fd_, out + got, size - got, static_cast<off_t>(offset + got));
    if (n < 0 && errno == EINTR) continue;
    // The file got shorter than it was when it was opened.
    if (n == 0) errno = EIO;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  return got;
}

bool JobFileReader::ReadAt(uint64_t offset, uint8_t* out, size_t size) {
  return ReadSome(offset, out, size) == size || Fail(std::strerror(errno));
}

size_t JobFileReader::LengthsReadAt(uint64_t offset) {
  // A field that lies just past the window follows a run of short records,
  // which a larger read serves better; one far past it follows a long
  // write, passed over, and starts small again. The reads stay in order,
  // so a file on the disk is still read ahead as one sequential stream.
  const uint64_t end = windowAt_ + windowLength_;
  lengthsRead_ =
      offset >= windowAt_ && offset < end + kLengthsRead ? std::min(lengthsRead_ * 2, kWindowSize) : kLengthsRead;
  return lengthsRead_;
}

const uint8_t* JobFileReader::View(uint64_t offset, size_t size, bool lengthsOnly) {
  if (offset < windowAt_ || offset + size > windowAt_ + windowLength_) {
    // As much of the window as the file still holds: a file that got
    // shorter since it was opened fails at the first record it cut, not
    // before. The window is made at its full size when it is first needed
    // (again after the end let it go), so that a read into it clears
    // nothing first.
    if (window_.size() < kWindowSize) window_.resize(kWindowSize);
    const size_t readSize = lengthsOnly ? std::max(size, LengthsReadAt(offset)) : kWindowSize;
    windowAt_ = offset;
    windowLength_ = ReadSome(offset, window_.data(), readSize);
    if (windowLength_ < size) {
      windowLength_ = 0;
      Fail(std::strerror(errno));
      return nullptr;
    }
  }
  return window_.data() + (offset - windowAt_);
}

bool JobFileReader::NextInPlace(JobRecord& record) { return Read(record, true, true); }

bool JobFileReader::Next(JobRecord& record, bool withBytes) { return Read(record, withBytes, false); }

bool JobFileReader::Read(JobRecord& record, bool withBytes, bool inPlace) {
  record.view = {};
  if (fd_ < 0 || stuck_ || pos_ >= size_) {
    record.bytes.clear();
    // At the end the window is let go: what comes after the job (its
    // replay) can take the same memory. A rewind makes it anew.
    if (pos_ >= size_) std::vector<uint8_t>().swap(window_);
    windowLength_ = 0;
    return false;
  }
  const uint64_t at = pos_;
  const uint8_t* lengthField = size_ - pos_ < 4 ? nullptr : View(pos_, 4, !withBytes);
  if (!lengthField) {
    record.bytes.clear();
    return size_ - pos_ < 4 ? Fail(TruncatedLength(at)) : false;
  }
  pos_ += 4;
  uint32_t length = ReadLength(lengthField);
  const bool known = KindOf(length, record.kind);
  if (!known || record.kind != JobRecord::kWrite || size_ - pos_ < length || !withBytes) record.bytes.clear();
  if (!known) return Fail(ReservedLength(at));
  if (record.kind != JobRecord::kWrite) return true;
  if (size_ - pos_ < length) return Fail(PastTheEnd(at));
  if (withBytes && length < kWindowSize) {
    // Copied out of the window into the buffer, which keeps its capacity:
    // no allocation and no clearing on the way.
    const uint8_t* bytes = View(pos_, length);
    if (!bytes) {
      record.bytes.clear();
      return false;
    }
    if (inPlace) {
      record.bytes.clear();
      record.view = std::span<const uint8_t>(bytes, length);
    } else {
      record.bytes.assign(bytes, bytes + length);
    }
  } else if (withBytes) {
    // A record longer than the window is read straight into its buffer.
    record.bytes.resize(length);
    if (!ReadAt(pos_, record.bytes.data(), length)) {
      record.bytes.clear();
      return false;
    }
  }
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
  int writeError = errno;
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
  data.clear();
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) data.insert(data.end(), buffer, buffer + n);
  // A folder opens but does not read.
  bool ok = std::ferror(f) == 0;
  int readError = errno;
  std::fclose(f);
  if (!ok && error) *error = std::strerror(readError);
  return ok;
}

}  // namespace printdriver
