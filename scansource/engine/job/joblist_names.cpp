#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "joblist.h"
#include "util/util_path.h"

static const char* const kExtension[6] = {".BMP", ".TIF", ".PCX", ".PSD", ".TGA", ".JPG"};
constexpr size_t kNameSize = sizeof(ScanJob::name);

void Job_SetExtension(char* name, int fileType) {
  size_t len = strlen(name);
  if (len >= 4 && name[len - 4] == '.') name[len -= 4] = '\0';
  if (fileType < 0 || fileType > 5) return;
  // A base too long for the name field gives up its end to the extension.
  if (len + 4 >= kNameSize) name[len = kNameSize - 5] = '\0';
  memcpy(name + len, kExtension[fileType], 5);
}

void Job_SetDefaultDirectory(char* directory) {
  char cwd[130];
  const DWORD len = GetCurrentDirectoryA(129, cwd);
  // A working directory longer than 128 characters counts as unreadable.
  if (len == 0 || len > 128) {
    directory[0] = '\0';
    return;
  }
  if (cwd[len - 1] != '\\') strcpy(cwd + len, "\\");
  strcpy(directory, cwd);
}

int Job_MakeFileName(ScanJob* job) {
  char base[kNameSize];
  int counter;
  if (!job->name[0]) {
    strcpy(base, "QORN");
    counter = job->number;
  } else {
    memcpy(base, job->name, kNameSize);
    base[kNameSize - 1] = '\0';
    size_t len = strlen(base);
    if (len >= 4 && base[len - 4] == '.') base[len -= 4] = '\0';
    size_t digits = 0;
    while (digits < 4 && digits < len && base[len - 1 - digits] >= '0' && base[len - 1 - digits] <= '9') ++digits;
    counter = digits ? atoi(base + len - digits) : 0;
    base[len - digits] = '\0';
  }
  counter %= 10000;
  if (counter < 0) counter += 10000;

  // Every counter is tried once; a directory where all of them are taken
  // leaves the name as it was and reports failure.
  for (int tries = 0; tries < 10000; ++tries) {
    char candidate[kNameSize + 8];
    for (;;) {
      snprintf(candidate, sizeof candidate, "%s%d", base, counter);
      if (strlen(candidate) <= 8) break;
      base[strlen(base) - 1] = '\0';
    }
    Job_SetExtension(candidate, job->fileType);
    char path[MAX_PATH + kNameSize];
    const bool joined = Path_Join(job->directory, candidate, path, sizeof path) != 0;
    if (!(joined && Path_FileExists(path)) && !Job_NameInUse(job->number, job->directory, candidate)) {
      strcpy(job->name, candidate);
      return 1;
    }
    counter = counter == 9999 ? 0 : counter + 1;
  }
  return 0;
}
