/*
 * Holds the recursive lock that every recorder entry point takes, and text helpers: ANSI/UTF-16
 * conversion through the active code page, and byte-wise uppercasing so printer names compare
 * without regard to case.
 */
#include <cctype>

#include "spooler.h"

namespace spool {

std::recursive_mutex& Lock() {
  static std::recursive_mutex mutex;
  return mutex;
}

std::u16string Wide(const std::string& ansi) {
  if (ansi.empty()) return {};
  int n = MultiByteToWideChar(CP_ACP, 0, ansi.c_str(), static_cast<int>(ansi.size()), nullptr, 0);
  std::u16string out(static_cast<size_t>(n > 0 ? n : 0), u'\0');
  if (n > 0) MultiByteToWideChar(CP_ACP, 0, ansi.c_str(), static_cast<int>(ansi.size()), out.data(), n);
  return out;
}

std::string Ansi(const WCHAR* wide) {
  if (!wide || !*wide) return {};
  int n = WideCharToMultiByte(CP_ACP, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  // A count of 1 is only the terminator, so an empty or failed conversion gives an empty string;
  // the resize then drops the terminator.
  if (n <= 1) return {};
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide, -1, out.data(), n, nullptr, nullptr);
  out.resize(static_cast<size_t>(n - 1));
  return out;
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace spool
