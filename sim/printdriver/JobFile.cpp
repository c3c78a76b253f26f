#include "JobFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace printdriver {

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
      error = "truncated record length at offset " + std::to_string(pos);
      return false;
    }
    uint32_t length = 0;
    for (int i = 0; i < 4; ++i) length |= static_cast<uint32_t>(data[pos + i]) << (8 * i);
    size_t at = pos;
    pos += 4;
    JobRecord r;
    if (length == kStartPageRecord) {
      r.kind = JobRecord::kStartPage;
    } else if (length == kEndPageRecord) {
      r.kind = JobRecord::kEndPage;
    } else if (length & 0x80000000u) {
      error = "reserved record length at offset " + std::to_string(at);
      return false;
    } else {
      if (data.size() - pos < length) {
        error = "record at offset " + std::to_string(at) + " runs past the end of the file";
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

bool WriteWholeFile(const std::string& path, std::span<const uint8_t> data, std::string* error) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    if (error) *error = std::strerror(errno);
    return false;
  }
  bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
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
