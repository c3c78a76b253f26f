// The resource compiler: the input is a resource script, compiled as if it
// were fuzz.rc in a folder that also holds a small header and a data file
// for it to include and read. A script may be refused only with rc::Error;
// any other exception, a crash or a sanitizer report is a fault.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "compiler.h"

namespace fs = std::filesystem;

namespace {

// The folder, made once and removed when the process ends.
const std::string& ScriptPath() {
  static std::string path;
  if (path.empty()) {
    const char* tmp = getenv("TMPDIR");
    std::string pattern = std::string((tmp && *tmp) ? tmp : "/tmp") + "/wh-rc-fuzz-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back(0);
    if (!mkdtemp(buf.data())) abort();
    static std::string dir = buf.data();
    std::ofstream(dir + "/ids.h") << "#define IDD_MAIN 100\n#define IDC_OK 1\n#define IDS_TITLE 7\n";
    std::ofstream(dir + "/data.bin", std::ios::binary) << std::string("\x00\x01\x02\x03\xff", 5);
    atexit([] {
      std::error_code ec;
      fs::remove_all(dir, ec);
    });
    path = dir + "/fuzz.rc";
  }
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string script(reinterpret_cast<const char*>(data), size);
  try {
    rc::Compiled compiled = rc::Compile(ScriptPath(), &script, rc::CompileOptions{});
    for (const rc::Resource& r : compiled.resources) (void)r.data.size();
  } catch (const rc::Error&) {
  }
  return 0;
}
