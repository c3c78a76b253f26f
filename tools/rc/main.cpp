// wh_rc: compiles a resource script into a .res file and a C++ source that
// registers the resources with the module it is linked into.
//
//   wh_rc [-I DIR]... [-D NAME[=VALUE]]... [-l LANGID] [-o OUT.res] [-c OUT.cpp] [-d OUT.d] SCRIPT.rc
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>

#include <string>
#include <vector>

#include "cli.h"
#include "compiler.h"

namespace {

// Printed to stdout for -h or --help, with exit code 0.
const char kUsage[] =
    "usage: wh_rc [-I DIR]... [-D NAME[=VALUE]]... [-l LANGID] [-o OUT.res] [-c OUT.cpp] [-d OUT.d] SCRIPT.rc\n";

// A command line that cannot be run: one line saying why, exit 2.
int Misuse(const std::string& why) {
  // Exit code 2 marks a bad command line, which keeps it apart from failed compiles and writes,
  // which return 1.
  std::fprintf(stderr, "wh_rc: %s (wh_rc --help shows the usage)\n", why.c_str());
  return 2;
}

// Truncates any existing file. The result reflects whether opening and writing succeeded.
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
    // "-Ifoo" yields "foo". A bare "-I" takes the next argument and advances i past it; when none
    // is left the program exits with code 2.
    auto value = [&](const char* flag) -> std::string {
      if (a.size() > 2) return a.substr(2);
      if (i + 1 >= argc) std::exit(Misuse(std::string(flag) + " needs a value"));
      return argv[++i];
    };
    // rfind at position 0 is a prefix test, so both the attached and the separate form of each
    // option match.
    if (a.rfind("-I", 0) == 0) {
      options.preprocess.includeDirs.push_back(value("-I"));
    } else if (a.rfind("-D", 0) == 0) {
      std::string d = value("-D");
      size_t eq = d.find('=');
      // NAME without = is defined as an empty string, and a later -D of the same name replaces an
      // earlier one.
      options.preprocess.defines[d.substr(0, eq)] = eq == std::string::npos ? "" : d.substr(eq + 1);
    } else if (a.rfind("-l", 0) == 0) {
      std::string lang = value("-l");
      char* end = nullptr;
      // Base 0 accepts decimal, 0x hex and leading-0 octal, so "0x409" and "1033" give the same
      // id; empty text, trailing characters and values above 0xFFFF are rejected.
      unsigned long id = std::strtoul(lang.c_str(), &end, 0);
      if (lang.empty() || *end || id > 0xFFFF) {
        return Misuse("bad language id " + lang);
      }
      options.language = static_cast<uint16_t>(id);
    } else if (a.rfind("-o", 0) == 0) {
      resOut = value("-o");
    } else if (a.rfind("-c", 0) == 0) {
      cppOut = value("-c");
    } else if (a.rfind("-d", 0) == 0) {
      depOut = value("-d");
    } else if (a == "-h" || a == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (!a.empty() && a[0] == '-') {
      return Misuse("unknown option " + a);
    } else if (script.empty()) {
      script = a;
    } else {
      return Misuse("one script only: " + script + " and " + a);
    }
  }
  if (script.empty()) return Misuse("no script given");
  // A -d output alone is not enough; at least one of the .res and .cpp outputs is required.
  if (resOut.empty() && cppOut.empty()) return Misuse("no output given (-o OUT.res or -c OUT.cpp)");
  // Every file is checked before anything is written, and a failure takes
  // away what this run wrote, so that no empty or partial output is left.
  std::string error;
  bool ok = cli::CheckInputFile(script, &error);
  for (const std::string* out : {&resOut, &cppOut, &depOut})
    ok = ok && (out->empty() || cli::CheckOutputFile(*out, &error));
  if (!ok) {
    std::fprintf(stderr, "wh_rc: %s\n", error.c_str());
    return 1;
  }
  // Each path is recorded before its write, so a file left partly written by a failed write is
  // removed too.
  std::vector<std::string> written;
  auto fail = [&](const std::string& why) {
    for (const std::string& path : written) std::remove(path.c_str());
    std::fprintf(stderr, "wh_rc: %s\n", why.c_str());
    return 1;
  };

  try {
    rc::Compiled compiled = rc::Compile(script, nullptr, options);
    // The .res bytes are built even when only -c is given, because the registration source is
    // generated from them.
    rc::Bytes blob = rc::WriteResFile(compiled.resources);
    if (!resOut.empty()) {
      written.push_back(resOut);
      if (!WriteFile(resOut, blob.data(), blob.size())) return fail("cannot write " + resOut);
    }
    if (!cppOut.empty()) {
      std::string src = rc::WriteRegistrationSource(blob, script);
      written.push_back(cppOut);
      if (!WriteFile(cppOut, src.data(), src.size())) return fail("cannot write " + cppOut);
    }
    if (!depOut.empty()) {
      // The rule's target is the .cpp output when there is one, otherwise the .res; each
      // dependency goes on its own continued line.
      std::string d = EscapeMake(cppOut.empty() ? resOut : cppOut) + ":";
      for (const std::string& dep : compiled.dependencies) d += " \\\n  " + EscapeMake(dep);
      d += "\n";
      written.push_back(depOut);
      if (!WriteFile(depOut, d.data(), d.size())) return fail("cannot write " + depOut);
    }
  } catch (const std::exception& e) {
    // Errors from compiling or writing also remove every file written so far.
    return fail(std::string("error: ") + e.what());
  }
  return 0;
}
