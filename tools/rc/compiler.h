// Compiles a resource script into resources.
#pragma once

#include <string>
#include <vector>

#include "lexer.h"
#include "res.h"

namespace rc {

struct CompileOptions {
  PreprocessOptions preprocess;
  uint16_t language = 0x0409;  // until a LANGUAGE statement says otherwise
};

struct Compiled {
  std::vector<Resource> resources;
  std::set<std::string> dependencies;  // the script, its includes and every file a resource reads
};

// Compiles the script at `path`; with `text` non-null, compiles that text as
// if it were the file's content (files it names are still found from the
// file's folder). Throws rc::Error with "file:line: message".
Compiled Compile(const std::string& path, const std::string* text, const CompileOptions& options);

}  // namespace rc
