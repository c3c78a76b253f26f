#include "settings_file.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "file_aside.h"
#include "machine_data.h"
#include "afxwin.h"

namespace {
constexpr char kSettingsSection[] = "Settings";
constexpr char kAdvancedSection[] = "Advanced";

// The "Settings" keys in the order they are written, with their block positions.
struct SettingKey {
  const char* key;
  SettingIndex index;
};
const SettingKey kSettingKeys[kSettingsCount] = {
    {"Cassette #1 paper size", kCassetteSize},
    {"Bypass paper size", kBypassSize},
    {"Sending confirmation", kSendingConfirmation},
    {"Bypass paper type", kBypassType},
    {"Remote receive code", kRemoteReceiveCode},
    {"Clock mode", kClockMode},
    {"Discard size", kDiscardSize},
    {"Rings to answer", kRingsToAnswer},
    {"Redial interval", kRedialInterval},
    {"Redial count", kRedialCount},
    {"Power save ", kPowerSave},  // the key has always carried this blank
    {"Auto journal", kAutoJournal},
    {"Local ID", kLocalId},
    {"Rx reduction", kRxReduction},
    {"Horizontal reduction", kHorizontalReduction},
    {"ECM mode", kEcmMode},
    {"Memory transmission", kMemoryTransmission},
};

// The "Advanced" keys: a text field (size counts the terminator) or a byte of MachineData.
struct AdvancedKey {
  const char* key;
  size_t offset;
  size_t size;  // 0 for a number
};
#define PANEL_TEXT(key, field) \
  { key, offsetof(MachineData, field), sizeof(MachineData::field) }
#define PANEL_NUMBER(key, field) \
  { key, offsetof(MachineData, field), 0 }
const AdvancedKey kAdvancedKeys[] = {
    PANEL_TEXT("Terminal ID Name", terminalIdName),
    PANEL_TEXT("Terminal ID Number", terminalIdNumber),
    PANEL_TEXT("Customer Name", customerName),
    PANEL_TEXT("Customer Number", customerNumber),
    PANEL_TEXT("Service number", serviceNumber),
    PANEL_TEXT("Serial number", serialNumber),
    PANEL_NUMBER("Receive mode", receiveMode),
    PANEL_NUMBER("Speaker", speaker),
    PANEL_NUMBER("Ringer volume", ringerVolume),
    PANEL_NUMBER("USB mode", usbMode),
    PANEL_NUMBER("Fax duplex", faxDuplex),
    PANEL_NUMBER("Language", language),
    PANEL_TEXT("Prefix dial", prefixDial),
    PANEL_NUMBER("Alarm sound", alarmSound),
    PANEL_NUMBER("Key sound", keySound),
    PANEL_NUMBER("Toner save", tonerSave),
    PANEL_NUMBER("Notify toner low", notifyTonerLow),
};
#undef PANEL_TEXT
#undef PANEL_NUMBER

char* Field(MachineData& data, const AdvancedKey& k) { return reinterpret_cast<char*>(&data) + k.offset; }
const char* Field(const MachineData& data, const AdvancedKey& k) {
  return reinterpret_cast<const char*>(&data) + k.offset;
}

// The names of the keys a section holds, as the profile functions list them.
class SectionKeys {
 public:
  SectionKeys(const char* section, const char* path) {
    std::string buffer(8192, '\0');
    DWORD got = GetPrivateProfileStringA(section, NULL, "", buffer.data(), (DWORD)buffer.size(), path);
    buffer.resize(got);
    for (size_t at = 0; at < buffer.size();) {
      size_t end = buffer.find('\0', at);
      if (end == std::string::npos) end = buffer.size();
      if (end > at) names_.push_back(buffer.substr(at, end - at));
      at = end + 1;
    }
  }
  bool Empty() const { return names_.empty(); }
  // Key names are compared as the profile functions compare them: without
  // case and without the blanks around them.
  bool Has(const char* key) const {
    std::string want = key;
    while (!want.empty() && want.back() == ' ') want.pop_back();
    for (const std::string& name : names_)
      if (lstrcmpiA(name.c_str(), want.c_str()) == 0) return true;
    return false;
  }

 private:
  std::vector<std::string> names_;
};

// A number value: its leading decimal digits (0 when there are none), as the
// C library reads them; false when it does not fit a byte.
bool ReadNumber(const char* section, const char* key, const char* path, unsigned char* out) {
  char text[32] = "";
  GetPrivateProfileStringA(section, key, "", text, sizeof text, path);
  long value = std::strtol(text, nullptr, 10);
  if (value < 0 || value > 255) return false;
  *out = (unsigned char)value;
  return true;
}

BOOL WriteNumber(const char* section, const char* key, unsigned value, const char* path) {
  char text[16];
  wsprintfA(text, "%u", value);
  return WritePrivateProfileStringA(section, key, text, path);
}
}  // namespace

// The file is made as always, empty and then one write a key, but under its
// aside name: it replaces the old file only once every key is in it.
int SaveSettingsFile(const char* path) {
  CFileAside aside(path);
  HANDLE file = aside.Create();
  if (file == INVALID_HANDLE_VALUE) return 0;
  CloseHandle(file);
  const char* to = aside.AsidePath();
  const MachineData& d = g_machineData;
  for (const SettingKey& k : kSettingKeys)
    if (!WriteNumber(kSettingsSection, k.key, d.settings[k.index], to)) return 0;
  for (const AdvancedKey& k : kAdvancedKeys) {
    const char* field = Field(d, k);
    BOOL written = k.size ? WritePrivateProfileStringA(kAdvancedSection, k.key, field, to)
                          : WriteNumber(kAdvancedSection, k.key, (unsigned char)*field, to);
    if (!written) return 0;
  }
  if (!WritePrivateProfileStringA(NULL, NULL, NULL, to)) return 0;
  return aside.Replace() ? 1 : 0;
}

SettingsLoadResult LoadSettingsFile(const char* path) {
  HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
  if (file == INVALID_HANDLE_VALUE) return kSettingsNotOpened;
  CloseHandle(file);

  // A file cut short would put zeros and empty texts in place of the values
  // it lost, and a number too big for its byte would load as some other
  // value; such a file loads nothing. A file without the "Advanced" section
  // is whole: its machine values load as empty texts and zeros.
  SectionKeys settings(kSettingsSection, path), advanced(kAdvancedSection, path);
  for (const SettingKey& k : kSettingKeys)
    if (!settings.Has(k.key)) return kSettingsIncomplete;
  if (!advanced.Empty())
    for (const AdvancedKey& k : kAdvancedKeys)
      if (!advanced.Has(k.key)) return kSettingsIncomplete;

  MachineData next = g_machineData;
  for (const SettingKey& k : kSettingKeys)
    if (!ReadNumber(kSettingsSection, k.key, path, &next.settings[k.index])) return kSettingsOutOfRange;
  for (const AdvancedKey& k : kAdvancedKeys) {
    char* field = Field(next, k);
    if (k.size) {
      // A longer text is cut to the field's width.
      std::memset(field, 0, k.size);
      GetPrivateProfileStringA(kAdvancedSection, k.key, "", field, (DWORD)k.size, path);
    } else if (!ReadNumber(kAdvancedSection, k.key, path, reinterpret_cast<unsigned char*>(field))) {
      return kSettingsOutOfRange;
    }
  }
  g_machineData = next;
  return kSettingsLoaded;
}
