// CString: the class library's ANSI string (bytes of the ANSI code page).
#pragma once

#include <string>

#include "winhost/win32.h"

class CString {
 public:
  CString() = default;
  CString(LPCSTR text) : m_s(text ? text : "") {}
  CString(LPCSTR text, int length) : m_s(text ? text : "", text && length > 0 ? (size_t)length : 0) {}
  CString(char ch, int repeat = 1) : m_s(repeat > 0 ? (size_t)repeat : 0, ch) {}
  CString(const std::string& text) : m_s(text) {}

  int GetLength() const { return (int)m_s.size(); }
  BOOL IsEmpty() const { return m_s.empty(); }
  void Empty() { m_s.clear(); }
  char GetAt(int index) const { return index >= 0 && index < GetLength() ? m_s[(size_t)index] : '\0'; }
  char operator[](int index) const { return GetAt(index); }
  void SetAt(int index, char ch);
  operator LPCSTR() const { return m_s.c_str(); }
  LPCSTR GetString() const { return m_s.c_str(); }
  const std::string& str() const { return m_s; }

  CString& operator=(LPCSTR text);
  CString& operator+=(const CString& other);
  CString& operator+=(LPCSTR text);
  CString& operator+=(char ch);
  friend CString operator+(const CString& a, const CString& b);
  friend CString operator+(const CString& a, LPCSTR b);
  friend CString operator+(LPCSTR a, const CString& b);
  friend CString operator+(const CString& a, char b);

  int Compare(LPCSTR other) const;        // lstrcmp order
  int CompareNoCase(LPCSTR other) const;  // lstrcmpi order
  friend bool operator==(const CString& a, const CString& b) { return a.m_s == b.m_s; }
  friend bool operator==(const CString& a, LPCSTR b) { return a.m_s == (b ? b : ""); }
  friend bool operator!=(const CString& a, const CString& b) { return !(a == b); }
  friend bool operator!=(const CString& a, LPCSTR b) { return !(a == b); }

  // Case-sensitive; -1 when not found or when start lies past the end.
  int Find(char ch, int start = 0) const;
  int Find(LPCSTR sub, int start = 0) const;
  int ReverseFind(char ch) const;
  CString Mid(int first) const;
  CString Mid(int first, int count) const;
  CString Left(int count) const;
  CString Right(int count) const;
  void MakeUpper();  // CharUpperA
  void MakeLower();
  // Exact-case replacement of every occurrence; answers the number replaced.
  int Replace(LPCSTR old, LPCSTR replacement);
  int Replace(char old, char replacement);
  void TrimLeft();
  void TrimRight();

  // printf rules into ANSI text.
  void Format(LPCSTR format, ...) __attribute__((format(printf, 2, 3)));
  // A string of the program's resources (AfxGetResourceHandle); FALSE when missing.
  BOOL LoadString(UINT id);

  // A writable buffer of at least minLength characters plus the terminator;
  // ReleaseBuffer takes the text up to the first zero (or newLength).
  LPSTR GetBuffer(int minLength);
  void ReleaseBuffer(int newLength = -1);

 private:
  std::string m_s;
};
