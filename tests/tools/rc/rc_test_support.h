// Helpers for the resource compiler tests: scripts compiled from inline text
// in a scratch folder, and expected bytes written as hex and UTF-16 text.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "compiler.h"

namespace rctest {

// Turns hex text into bytes and skips every character that is not a hex digit, so spaces can group
// the digits. Digits pair up as high then low nibble, so "4d 5a" gives 0x4D 0x5A, and an odd digit
// left at the end is dropped.
inline rc::Bytes H(const std::string& hex) {
  rc::Bytes b;
  int hi = -1;
  for (char c : hex) {
    int v = std::isxdigit(static_cast<unsigned char>(c)) ? std::stoi(std::string(1, c), nullptr, 16) : -1;
    if (v < 0) continue;
    if (hi < 0) {
      hi = v;
    } else {
      b.push_back(static_cast<uint8_t>(hi * 16 + v));
      hi = -1;
    }
  }
  return b;
}

// ASCII text as zero-terminated UTF-16LE.
inline rc::Bytes W(const std::string& s) {
  rc::Bytes b;
  for (char c : s) {
    b.push_back(static_cast<uint8_t>(c));
    b.push_back(0);
  }
  b.push_back(0);
  b.push_back(0);
  return b;
}

// Takes `a` by value and appends `b`, so expected layouts read as H("...") + W("...") without
// changing either operand.
inline rc::Bytes operator+(rc::Bytes a, const rc::Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Lowercase hex with a space after every second byte, one 16-bit word per group: {0x01, 0x00,
// 0x41} gives "0100 41".
inline std::string Dump(const rc::Bytes& b) {
  std::string s;
  char buf[4];
  for (size_t i = 0; i < b.size(); ++i) {
    std::snprintf(buf, sizeof buf, "%02x", b[i]);
    s += buf;
    if (i % 2 == 1) s += ' ';
  }
  return s;
}

class ScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the XXXXXX in place, so the template must be a writable array; each test
    // gets its own folder, which TearDown removes whole.
    char tmpl[] = "/tmp/rc_test_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  void WriteFile(const std::string& name, const std::string& content) const {
    std::ofstream(dir_ / name, std::ios::binary) << content;
  }
  rc::Compiled Compile(const std::string& script) const {
    // Every call compiles under the same name, test.rc in the scratch folder, with default
    // options.
    std::string path = (dir_ / "test.rc").string();
    return rc::Compile(path, &script, rc::CompileOptions{});
  }
  // The one resource of the given type (and name, when given) in the script.
  const rc::Resource& Find(const rc::Compiled& c, uint16_t type, const rc::ResId* name = nullptr) const {
    const rc::Resource* found = nullptr;
    for (const rc::Resource& r : c.resources) {
      // String-typed resources never match; a given name must agree on isString, ordinal and name
      // text.
      if (r.type.isString || r.type.ordinal != type) continue;
      if (name && (r.name.isString != name->isString || r.name.ordinal != name->ordinal || r.name.name != name->name))
        continue;
      // A second match fails the test but the loop goes on, so the last match is the one returned.
      EXPECT_EQ(found, nullptr) << "more than one resource of type " << type;
      found = &r;
    }
    // With no match it throws rather than return a reference to nothing.
    if (!found) throw std::runtime_error("no resource of type " + std::to_string(type));
    return *found;
  }

  std::filesystem::path dir_;
};

}  // namespace rctest
