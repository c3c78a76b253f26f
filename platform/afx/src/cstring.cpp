/*
 * CString holds its text in a std::string, m_s. A null LPCSTR counts as an empty string, and
 * out-of-range indices are clamped or ignored instead of failing. Format sizes its output in a
 * first pass, then writes it. GetBuffer and ReleaseBuffer are used as a pair: the caller writes
 * through the pointer from GetBuffer, then ReleaseBuffer trims the string to its real length.
 */
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "afxwin.h"

// An index outside 0..length-1 leaves the string unchanged.
void CString::SetAt(int index, char ch) {
  if (index >= 0 && index < GetLength()) m_s[(size_t)index] = ch;
}

CString& CString::operator=(LPCSTR text) {
  m_s = text ? text : "";
  return *this;
}
CString& CString::operator+=(const CString& other) {
  m_s += other.m_s;
  return *this;
}
CString& CString::operator+=(LPCSTR text) {
  if (text) m_s += text;
  return *this;
}
CString& CString::operator+=(char ch) {
  m_s += ch;
  return *this;
}
CString operator+(const CString& a, const CString& b) { return CString(a.m_s + b.m_s); }
CString operator+(const CString& a, LPCSTR b) { return CString(a.m_s + (b ? b : "")); }
CString operator+(LPCSTR a, const CString& b) { return CString((a ? a : "") + b.m_s); }
CString operator+(const CString& a, char b) { return CString(a.m_s + b); }

// The ordering comes from lstrcmpA; a null argument compares as the empty string.
int CString::Compare(LPCSTR other) const { return lstrcmpA(m_s.c_str(), other ? other : ""); }
int CString::CompareNoCase(LPCSTR other) const { return lstrcmpiA(m_s.c_str(), other ? other : ""); }

int CString::Find(char ch, int start) const {
  if (start < 0) start = 0;
  if (start >= GetLength()) return -1;
  size_t at = m_s.find(ch, (size_t)start);
  return at == std::string::npos ? -1 : (int)at;
}
int CString::Find(LPCSTR sub, int start) const {
  if (!sub) return -1;
  if (start < 0) start = 0;
  // Unlike the character search, a start equal to the length is allowed. So Find("", 3) on "abc"
  // answers 3.
  if (start > GetLength()) return -1;
  size_t at = m_s.find(sub, (size_t)start);
  return at == std::string::npos ? -1 : (int)at;
}
int CString::ReverseFind(char ch) const {
  size_t at = m_s.rfind(ch);
  return at == std::string::npos ? -1 : (int)at;
}
CString CString::Mid(int first) const { return Mid(first, GetLength()); }
// substr stops at the end of the string, so "hello".Mid(3, 10) gives "lo".
CString CString::Mid(int first, int count) const {
  if (first < 0) first = 0;
  if (count < 0) count = 0;
  if (first >= GetLength()) return CString();
  return CString(m_s.substr((size_t)first, (size_t)count));
}
CString CString::Left(int count) const { return Mid(0, count); }
CString CString::Right(int count) const {
  if (count <= 0) return CString();
  if (count >= GetLength()) return *this;
  // "hello".Right(2) starts at 5 - 2 = 3 and gives "lo".
  return CString(m_s.substr(m_s.size() - (size_t)count));
}
void CString::MakeUpper() {
  if (!m_s.empty()) CharUpperA(&m_s[0]);
}
void CString::MakeLower() {
  if (!m_s.empty()) CharLowerA(&m_s[0]);
}
int CString::Replace(LPCSTR old, LPCSTR replacement) {
  if (!old || !*old) return 0;
  std::string with = replacement ? replacement : "";
  size_t oldLen = strlen(old);
  int count = 0;
  // The search goes on after the inserted text, so a replacement that holds old is not replaced
  // again. With "a" to "aa" on "aa", the matches are at 0 and then 2, giving "aaaa" and a count of
  // 2.
  for (size_t at = m_s.find(old); at != std::string::npos; at = m_s.find(old, at + with.size())) {
    m_s.replace(at, oldLen, with);
    ++count;
  }
  return count;
}
int CString::Replace(char old, char replacement) {
  int count = 0;
  for (char& c : m_s)
    if (c == old) {
      c = replacement;
      ++count;
    }
  return count;
}
void CString::TrimLeft() {
  size_t i = 0;
  while (i < m_s.size() && (m_s[i] == ' ' || m_s[i] == '\t' || m_s[i] == '\r' || m_s[i] == '\n')) ++i;
  m_s.erase(0, i);
}
void CString::TrimRight() {
  while (!m_s.empty() && (m_s.back() == ' ' || m_s.back() == '\t' || m_s.back() == '\r' || m_s.back() == '\n'))
    m_s.pop_back();
}

void CString::Format(LPCSTR format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  // The first vsnprintf uses up args, so the second pass needs its own copy.
  va_copy(again, args);
  int n = vsnprintf(nullptr, 0, format, args);
  va_end(args);
  // A negative count means formatting failed; the string becomes empty.
  if (n < 0) {
    va_end(again);
    m_s.clear();
    return;
  }
  // One extra byte holds the terminator vsnprintf writes; the resize below drops it.
  std::string out((size_t)n + 1, '\0');
  vsnprintf(&out[0], out.size(), format, again);
  va_end(again);
  out.resize((size_t)n);
  m_s = out;
}

BOOL CString::LoadString(UINT id) {
  // A resource string longer than this buffer comes back cut short.
  char buffer[4096];
  int n = ::LoadStringA(AfxGetResourceHandle(), id, buffer, (int)sizeof buffer);
  // A missing or empty resource clears the string and answers FALSE.
  if (n <= 0) {
    m_s.clear();
    return FALSE;
  }
  m_s.assign(buffer, (size_t)n);
  return TRUE;
}

LPSTR CString::GetBuffer(int minLength) {
  // The buffer never shrinks below the current text. It has minLength + 1 bytes, padded with
  // zeros, so the caller can write a terminator.
  if (minLength < GetLength()) minLength = GetLength();
  m_s.resize((size_t)minLength + 1, '\0');
  return &m_s[0];
}
void CString::ReleaseBuffer(int newLength) {
  // A negative length means the text ends at the first NUL written into the buffer.
  if (newLength < 0) newLength = (int)strnlen(m_s.c_str(), m_s.size());
  if ((size_t)newLength > m_s.size()) newLength = (int)m_s.size();
  m_s.resize((size_t)newLength);
}
