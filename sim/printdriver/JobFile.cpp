#include "JobFile.h"

#include <fstream>
#include <iterator>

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

bool WriteWholeFile(const std::string& path, std::span<const uint8_t> data) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  return static_cast<bool>(out);
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& data) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

}  // namespace printdriver
