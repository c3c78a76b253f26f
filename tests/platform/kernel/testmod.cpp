// A test module: a DllMain that reads its own string table, two exports, and
// a resource blob registered before DllMain runs.
#include <cstring>

#include "winhost/win32.h"

namespace {
HWND g_window = nullptr;
unsigned char g_blob[1024];
size_t g_size = 0;
int g_attachString = -1;

void Put16(unsigned v) {
  g_blob[g_size++] = (unsigned char)(v & 0xFF);
  g_blob[g_size++] = (unsigned char)(v >> 8);
}
void Put32(unsigned v) {
  Put16(v & 0xFFFF);
  Put16(v >> 16);
}
void PutId(const char* name, unsigned id) {
  if (name) {
    for (const char* p = name; *p; p++) Put16((unsigned char)*p);
    Put16(0);
  } else {
    Put16(0xFFFF);
    Put16(id);
  }
}
void Align() {
  while (g_size % 4) g_blob[g_size++] = 0;
}
// One .res entry: header (sizes, type, name, padding, version fields), then data.
void Entry(const char* type, unsigned typeId, const char* name, unsigned nameId, const unsigned char* data,
           unsigned size) {
  size_t start = g_size;
  Put32(size);
  Put32(0);  // header size, patched below
  PutId(type, typeId);
  PutId(name, nameId);
  Align();
  Put32(0);
  Put16(0x1030);
  Put16(0x0409);
  Put32(0);
  Put32(0);
  unsigned header = (unsigned)(g_size - start);
  g_blob[start + 4] = (unsigned char)header;
  if (size) memcpy(g_blob + g_size, data, size);
  g_size += size;
  Align();
}

void BuildBlob() {
  // The empty first entry.
  Entry(nullptr, 0, nullptr, 0, nullptr, 0);
  // String block 1: ids 0-15; id 1 "Hello", id 3 thirty characters.
  unsigned char strings[256];
  size_t n = 0;
  auto str = [&](const char* s) {
    size_t len = strlen(s);
    strings[n++] = (unsigned char)len;
    strings[n++] = 0;
    for (size_t i = 0; i < len; i++) {
      strings[n++] = (unsigned char)s[i];
      strings[n++] = 0;
    }
  };
  const char* texts[16] = {"", "Hello", "", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123"};
  for (int i = 0; i < 16; i++) str(texts[i] ? texts[i] : "");
  Entry(nullptr, 6, nullptr, 1, strings, (unsigned)n);
  const unsigned char dialog[4] = {1, 2, 3, 4};
  Entry(nullptr, 5, "STATUS_DIALOG", 0, dialog, 4);
  unsigned char tabbed[52];
  for (int i = 0; i < 52; i++) tabbed[i] = (unsigned char)i;
  Entry("TABBEDDIALOG", 0, nullptr, 390, tabbed, 52);
}

BOOL WINAPI TestModMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    char buf[32];
    g_attachString = LoadStringA(instance, 1, buf, sizeof buf);
    OutputDebugStringA("testmod attach\n");
  } else if (reason == DLL_PROCESS_DETACH) {
    OutputDebugStringA("testmod detach\n");
    // A detach that closes its window, as a source's does.
    if (IsWindow(g_window)) DestroyWindow(g_window);
  }
  return TRUE;
}
}  // namespace

static void __attribute__((constructor(101))) RegisterTestResources() {
  BuildBlob();
  WhModule_RegisterResources((const void*)&RegisterTestResources, g_blob, g_size);
}

WH_DLLMAIN(TestModMain)

extern "C" WH_EXPORT int TestMod_Add(int a, int b) { return a + b; }
extern "C" WH_EXPORT int TestMod_AttachString(void) { return g_attachString; }
extern "C" WH_EXPORT HMODULE TestMod_Self(void) { return WhModule_FromAddress((const void*)&TestMod_Add); }

// Objects whose code lives in this module, for the unload tests: a class of
// its own, a window of it with a child, a window timer and a thread timer
// with procedures here, and an idle handler.
namespace {
int g_destroyed = 0;

LRESULT CALLBACK TestModProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_DESTROY) g_destroyed++;
  return DefWindowProcA(h, msg, wp, lp);
}
void CALLBACK TestModTimer(HWND, UINT, UINT_PTR, DWORD) {}
BOOL WINAPI TestModIdle(void) { return FALSE; }
}  // namespace

extern "C" WH_EXPORT HWND TestMod_MakeObjects(void) {
  HINSTANCE self = (HINSTANCE)WhModule_FromAddress((const void*)&TestMod_Add);
  WNDCLASSA wc{};
  wc.lpfnWndProc = TestModProc;
  wc.hInstance = self;
  wc.lpszClassName = "TestModClass";
  RegisterClassA(&wc);
  g_window =
      CreateWindowExA(0, "TestModClass", "mod", WS_OVERLAPPEDWINDOW, 0, 0, 100, 80, nullptr, nullptr, self, nullptr);
  CreateWindowExA(0, "TestModClass", "child", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, g_window, nullptr, self, nullptr);
  SetTimer(g_window, 1, 100, TestModTimer);
  SetTimer(nullptr, 0, 100, TestModTimer);
  WhUser_AddIdleHandler(TestModIdle);
  return g_window;
}
extern "C" WH_EXPORT int TestMod_Destroyed(void) { return g_destroyed; }
extern "C" WH_EXPORT void TestMod_Release(void) { WhModule_ReleaseObjects((const void*)&TestMod_Add); }
