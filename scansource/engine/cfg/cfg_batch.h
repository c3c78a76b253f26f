// One save of a setting file. The keys a save writes are gathered in memory
// over the sections and keys the file holds now (a key written again takes
// its old line's place, a new one goes at the end of its section, a new
// section at the end of the file), and the whole file is then written beside
// the old one and replaces it in one step: a save that fails or is cut off
// leaves the old file, never a mix of old and new values.
#pragma once

#include <stddef.h>

#include <string>
#include <unordered_map>
#include <vector>

// The full path of a setting file: a bare file name lives in the Windows
// directory, as the profile functions take it.
void Cfg_FullPath(const char* path, char* out, size_t size);

class CfgBatch {
 public:
  explicit CfgBatch(const char* path);
  void Write(const char* section, const char* key, const char* value);
  void WriteInt(const char* section, const char* key, int value);
  // 1 when the file holds every key written, 0 when it could not be
  // written (the old file is left as it was).
  int Commit();

 private:
  struct Section {
    std::string name;
    std::vector<std::string> lines;  // "key=value", as the file has them
    // The line of each key name (upper-cased, trimmed): its first one.
    std::unordered_map<std::string, size_t> index;
  };
  Section& Find(const char* section);
  std::string path_;
  std::vector<Section> sections_;
};

struct ScanSettings;
// The keys of Cfg_SaveFile, into a batch.
void Cfg_WriteSettings(CfgBatch& out, int allJobs, ScanSettings* settings);
// Cfg_SaveFile for a save the user asked for: a failure is shown (the file
// could not be written) and answers 0.
int Cfg_SaveFileReported(const char* path, int allJobs, ScanSettings* settings);
// The same for a batch already filled.
int Cfg_CommitReported(CfgBatch& out);
