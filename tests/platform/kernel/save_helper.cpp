// A program that saves through the layer: an INI key and a file written with
// WriteFile, both given the text of its one argument. Run in a machine root
// (WINHOST_ROOT) by the fault tests, on a full disk or with a kill point.
// Exit 0 when both saves went, 1 with the failure on standard error.
#include <cstdio>
#include <cstring>

#include "winhost/win32.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const char* text = argv[1];
  if (!WritePrivateProfileStringA("saved", "text", text, "C:\\WINDOWS\\SAVE.INI")) {
    fprintf(stderr, "ini: error %lu\n", (unsigned long)GetLastError());
    return 1;
  }
  HANDLE f = CreateFileA("C:\\SAVE.TXT", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD put = 0;
  BOOL ok = f != INVALID_HANDLE_VALUE && WriteFile(f, text, (DWORD)strlen(text), &put, nullptr);
  DWORD error = GetLastError();
  if (f != INVALID_HANDLE_VALUE) CloseHandle(f);
  if (!ok) {
    fprintf(stderr, "file: error %lu\n", (unsigned long)error);
    return 1;
  }
  return 0;
}
