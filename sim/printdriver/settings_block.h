// The driver's settings block: the 1625-byte device-mode record that opens
// every job, the public device-mode part followed by the driver's own part.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace printdriver {

constexpr size_t kSettingsBlockSize = 1625;

struct SettingsField {
  const char* name;
  size_t offset;
  enum Type { kU8, kI16, kU16, kI32, kU32, kWide, kAnsi } type;
  size_t width;  // bytes
};

// Every field the stand-in can set by name ("PageOrder", "dmCopies", "OverlayName" …).
const std::vector<SettingsField>& SettingsFields();
const SettingsField* FindSettingsField(const std::string& name);

class SettingsBlock {
 public:
  // A block for `printerName` with the public part's sizes, portrait, one copy.
  explicit SettingsBlock(const std::string& printerName);

  // Sets a numeric or text field; false for an unknown name or a bad value.
  bool Set(const std::string& name, const std::string& value);
  void SetNumber(const std::string& name, long value);
  long Number(const std::string& name) const;

  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace printdriver
