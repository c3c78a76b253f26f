// wh_rc: compiles a resource script into a .res file and a C++ source that
// registers the resources with the module it is linked into.
//
//   wh_rc [-I DIR]... [-D NAME[=VALUE]]... [-l LANGID] [-o OUT.res] [-c OUT.cpp] [-d OUT.d] SCRIPT.rc
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>

#include "compiler.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: wh_rc [-I DIR]... [-D NAME[=VALUE]]... [-l LANGID] [-o OUT.res] [-c OUT.cpp] [-d OUT.d] "
               "SCRIPT.rc\n");
  return 2;
}

bool WriteFile(const std::string& path, const void* data, size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  return static_cast<bool>(out);
}

std::string EscapeMake(const std::string& s) {
  std::string o;
  for (char c : s) {
    if (c == ' ' || c == '#') o += '\\';
    if (c == '$') o += '$';
    o += c;
  }
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  rc::CompileOptions options;
  std::string script, resOut, cppOut, depOut;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](const char* flag) -> std::string {
      if (a.size() > 2) return a.substr(2);
      if (i + 1 >= argc) {
        std::fprintf(stderr, "wh_rc: %s needs a value\n", flag);
        std::exit(Usage());
      }
      return argv[++i];
    };
    if (a.rfind("-I", 0) == 0) {
      options.preprocess.includeDirs.push_back(value("-I"));
    } else if (a.rfind("-D", 0) == 0) {
      std::string d = value("-D");
      size_t eq = d.find('=');
      options.preprocess.defines[d.substr(0, eq)] = eq == std::string::npos ? "" : d.substr(eq + 1);
    } else if (a.rfind("-l", 0) == 0) {
      std::string lang = value("-l");
      char* end = nullptr;
      unsigned long id = std::strtoul(lang.c_str(), &end, 0);
      if (lang.empty() || *end || id > 0xFFFF) {
        std::fprintf(stderr, "wh_rc: bad language id %s\n", lang.c_str());
        return Usage();
      }
      options.language = static_cast<uint16_t>(id);
    } else if (a.rfind("-o", 0) == 0) {
      resOut = value("-o");
    } else if (a.rfind("-c", 0) == 0) {
      cppOut = value("-c");
    } else if (a.rfind("-d", 0) == 0) {
      depOut = value("-d");
    } else if (a == "-h" || a == "--help") {
      Usage();
      return 0;
    } else if (!a.empty() && a[0] == '-') {
      std::fprintf(stderr, "wh_rc: unknown option %s\n", a.c_str());
      return Usage();
    } else if (script.empty()) {
      script = a;
    } else {
      return Usage();
    }
  }
  if (script.empty() || (resOut.empty() && cppOut.empty())) return Usage();

  try {
    rc::Compiled compiled = rc::Compile(script, nullptr, options);
    rc::Bytes blob = rc::WriteResFile(compiled.resources);
    if (!resOut.empty() && !WriteFile(resOut, blob.data(), blob.size())) {
      std::fprintf(stderr, "wh_rc: cannot write %s\n", resOut.c_str());
      return 1;
    }
    if (!cppOut.empty()) {
      std::string src = rc::WriteRegistrationSource(blob, script);
      if (!WriteFile(cppOut, src.data(), src.size())) {
        std::fprintf(stderr, "wh_rc: cannot write %s\n", cppOut.c_str());
        return 1;
      }
    }
    if (!depOut.empty()) {
      std::string d = EscapeMake(cppOut.empty() ? resOut : cppOut) + ":";
      for (const std::string& dep : compiled.dependencies) d += " \\\n  " + EscapeMake(dep);
      d += "\n";
      if (!WriteFile(depOut, d.data(), d.size())) {
        std::fprintf(stderr, "wh_rc: cannot write %s\n", depOut.c_str());
        return 1;
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "wh_rc: error: %s\n", e.what());
    return 1;
  }
  return 0;
}
