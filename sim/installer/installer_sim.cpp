#include "installer_sim.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "sim_files.h"
#include "winhost/host.h"

namespace installersim {
namespace {
const char kSection[] = "installer";

std::string Root() { return WhRoot_Dir() ? WhRoot_Dir() : ""; }

std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return "";
  size_t b = s.find_last_not_of(" \t\r\n");
  return s.substr(a, b - a + 1);
}

// Case-insensitive equality of whole strings; comparing sizes first keeps a prefix from matching.
bool SameNoCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  // A missing file reads as no lines.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The line index of key in the [installer] sections (the last one given
// counts), or -1; *sectionEnd gets where a new key goes.
int FindKey(const std::vector<std::string>& lines, const std::string& key, int* sectionEnd) {
  bool inSection = false;
  int found = -1;
  *sectionEnd = -1;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string t = Trim(lines[i]);
    // Any header line ends the current section; only [installer], in any letter case, opens one.
    if (!t.empty() && t[0] == '[') {
      inSection = SameNoCase(t, std::string("[") + kSection + "]");
      // An empty section still gets its insert point right after its header.
      if (inSection) *sectionEnd = (int)i + 1;
      continue;
    }
    if (!inSection) continue;
    // The insert point follows the last non-blank line of the last [installer] section, so a new
    // key goes before trailing blank lines.
    if (!t.empty()) *sectionEnd = (int)i + 1;
    size_t eq = t.find('=');
    // Later matches replace earlier ones, so the last occurrence of a key wins.
    if (eq != std::string::npos && SameNoCase(Trim(t.substr(0, eq)), key)) found = (int)i;
  }
  return found;
}
}  // namespace

std::string SimIniPath() { return Root() + "/sim.ini"; }
std::string LogPath() { return Root() + "/sim/installer.log"; }
std::string RecordPath() { return Root() + "/sim/installer.rec"; }

std::string Get(const std::string& key) {
  std::vector<std::string> lines = ReadLines(SimIniPath());
  int end;
  int at = FindKey(lines, key, &end);
  if (at < 0) return "";
  std::string t = Trim(lines[(size_t)at]);
  // The value is everything after the first '=', trimmed, so a line a = b=c gives b=c.
  return Trim(t.substr(t.find('=') + 1));
}

void Set(const std::string& key, const std::string& value) {
  std::vector<std::string> lines = ReadLines(SimIniPath());
  int end;
  int at = FindKey(lines, key, &end);
  std::string line = key + "=" + value;
  if (at >= 0) {
    // An existing line is replaced in place, in key=value form without its old spacing.
    lines[(size_t)at] = line;
  } else if (end >= 0) {
    lines.insert(lines.begin() + end, line);
  } else {
    // With no [installer] section at all, one is appended at the end of the file.
    lines.push_back(std::string("[") + kSection + "]");
    lines.push_back(line);
  }
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  simsupport::WriteTextAtomic(SimIniPath(), text);
}

bool PopAnswer(const std::string& entry, int* answer) {
  std::string key = "answers." + entry;
  std::string queue = Get(key);
  if (queue.empty()) return false;
  // Example: "7, 1,0" pops 7 and leaves "1,0"; popping the last value leaves an empty queue.
  size_t comma = queue.find(',');
  std::string first = Trim(queue.substr(0, comma));
  Set(key, comma == std::string::npos ? "" : Trim(queue.substr(comma + 1)));
  // An empty first item, as in ",3", is still removed from the queue but gives no answer, so the
  // caller falls back to its default.
  if (first.empty()) return false;
  *answer = atoi(first.c_str());
  return true;
}

void LogLine(const std::string& line) {
  // Creates <root>/sim when it is missing; mkdir's result is ignored.
  mkdir((Root() + "/sim").c_str(), 0777);
  FILE* f = fopen(LogPath().c_str(), "a");
  // A log that cannot be opened drops the line.
  if (!f) return;
  fprintf(f, "%s\n", line.c_str());
  fclose(f);
}

int LogCall(const char* library, const char* entry, const std::string& args, int answer, const InstallInfo& info) {
  mkdir((Root() + "/sim").c_str(), 0777);
  int index = 0;
  FILE* rec = fopen(RecordPath().c_str(), "ab");
  if (rec) {
    fseek(rec, 0, SEEK_END);
    // The seek to the end makes ftell give the file size, so the index is the number of records
    // already there; it stays 0 when the record file cannot be opened.
    index = (int)(ftell(rec) / (long)sizeof(InstallInfo));
    fwrite(&info, sizeof info, 1, rec);
    fclose(rec);
  }
  std::ostringstream line;
  line << "call n=" << index << " lib=" << library << " entry=" << entry << " args=" << args << " answer=" << answer
       << " mode=" << info.nSetupMode << " os=" << info.nOSVersion;
  LogLine(line.str());
  return index;
}

std::vector<std::string> ReadLog() { return ReadLines(LogPath()); }

std::vector<Call> ReadCalls() {
  std::vector<Call> calls;
  std::ifstream rec(RecordPath(), std::ios::binary);
  for (const std::string& line : ReadLog()) {
    // Only call lines count; load, free and box lines are skipped.
    if (line.rfind("call ", 0) != 0) continue;
    Call c;
    std::istringstream words(line.substr(5));
    for (std::string w; words >> w;) {
      size_t eq = w.find('=');
      // Words without '=' are skipped, so an argument string that held spaces would be cut at the
      // first one.
      if (eq == std::string::npos) continue;
      std::string k = w.substr(0, eq), v = w.substr(eq + 1);
      if (k == "n") c.index = atoi(v.c_str());
      if (k == "lib") c.library = v;
      if (k == "entry") c.entry = v;
      if (k == "args") c.args = v;
      if (k == "answer") c.answer = atoi(v.c_str());
    }
    // clear undoes a failed read of an earlier record, so that this seek and read can still work.
    rec.clear();
    rec.seekg((std::streamoff)c.index * (std::streamoff)sizeof(InstallInfo));
    rec.read(reinterpret_cast<char*>(&c.info), sizeof c.info);
    calls.push_back(c);
  }
  return calls;
}

}  // namespace installersim
