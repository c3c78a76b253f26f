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
};

std::vector<uint8_t> EncodeJobFile(const std::vector<JobRecord>& records);
// Fills `records`; false with a message in `error` for a malformed file (a
// length past the end, a reserved length, a truncated length field).
bool DecodeJobFile(std::span<const uint8_t> data, std::vector<JobRecord>& records, std::string& error);

// False with the system's reason in `error` (when given) for a file that
// cannot be written or read, a folder included.
bool WriteWholeFile(const std::string& path, std::span<const uint8_t> data, std::string* error = nullptr);
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& data, std::string* error = nullptr);

}  // namespace printdriver
