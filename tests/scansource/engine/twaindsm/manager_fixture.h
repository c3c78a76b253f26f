// The fixture of the tests that drive the built data source under the
// stand-in source manager, as a Linux TWAIN client drives it: the manager
// loaded with dlopen, the source found in a folder of the search root and
// loaded by the manager, containers from the manager's calloc, notices
// through the client's registered callback.
#pragma once

#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "simscanner/control.h"
#include "twaindsm/twaindsm.h"
#include "winhost_test.h"

namespace twaindsm_test {

// The notices, as the callback records them: on the client's thread for an
// enable without the window, on the source's own thread with it.
inline std::mutex g_noticeMutex;
inline std::condition_variable g_noticed;
inline std::vector<TW_UINT16> g_notices;

inline TW_UINT16 Notified(pTW_IDENTITY, pTW_IDENTITY, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF) {
  if (dg == DG_CONTROL && dat == DAT_NULL) {
    std::lock_guard<std::mutex> lock(g_noticeMutex);
    g_notices.push_back(msg);
  }
  g_noticed.notify_all();
  return TWRC_SUCCESS;
}

inline std::vector<TW_UINT16> Notices() {
  std::lock_guard<std::mutex> lock(g_noticeMutex);
  return g_notices;
}

// Waits until the callback has brought `count` notices. The real-time limit
// only ends a test that would otherwise hang.
inline std::vector<TW_UINT16> AwaitNotices(size_t count) {
  std::unique_lock<std::mutex> lock(g_noticeMutex);
  g_noticed.wait_for(lock, std::chrono::seconds(60), [count] { return g_notices.size() >= count; });
  return g_notices;
}

inline int CountWindows() {
  int windows = 0;
  EnumWindows([](HWND, LPARAM count) -> BOOL { return ++*reinterpret_cast<int*>(count), TRUE; },
              reinterpret_cast<LPARAM>(&windows));
  return windows;
}

inline uint32_t U32(const uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// An image as the client holds it: rows top-down, samples in the source's
// order (RGB), whatever transfer brought it.
struct Image {
  int width = 0, height = 0, bits = 0;
  std::vector<uint8_t> rows;
  int RowBytes() const { return (width * bits + 7) / 8; }
  bool operator==(const Image& o) const = default;
};

// A packed DIB (a native block or a BMP file's body) as an Image.
inline Image FromDib(const uint8_t* dib) {
  Image image;
  image.width = static_cast<int>(U32(dib + 4));
  image.height = static_cast<int>(U32(dib + 8));
  image.bits = dib[14] | (dib[15] << 8);
  const uint32_t colours = U32(dib + 32);
  const int stride = (image.RowBytes() + 3) / 4 * 4;
  const uint8_t* pixels = dib + 40 + 4 * colours;
  for (int y = 0; y < image.height; ++y) {
    const uint8_t* row = pixels + static_cast<size_t>(image.height - 1 - y) * stride;
    const size_t at = image.rows.size();
    image.rows.insert(image.rows.end(), row, row + image.RowBytes());
    if (image.bits == 24)
      for (int x = 0; x < image.width; ++x) std::swap(image.rows[at + 3 * x], image.rows[at + 3 * x + 2]);
  }
  return image;
}

class ManagerTest : public WinhostTest {
 protected:
  void SetUp() override {
    WinhostTest::SetUp();
    InstallFile(BuildOut() + "/bronvik.so", "C:\\WINDOWS\\BRONVIK.DLL");
    InstallFile(ZENTRO_LOC_FILE, "C:\\WINDOWS\\Zentro.loc");
    SimScanner_Reset();
    {
      std::lock_guard<std::mutex> lock(g_noticeMutex);
      g_notices.clear();
    }
    // The source's folder holds a real copy, as an installation does.
    search_ = RootDir() + "/twain";
    ASSERT_EQ(mkdir(search_.c_str(), 0755), 0);
    ASSERT_EQ(mkdir((search_ + "/zentro").c_str(), 0755), 0);
    Copy(BuildOut() + "/Zentro32.ds", search_ + "/zentro/Zentro32.ds");
    setenv(TWAINDSM_SEARCH_ROOT_VARIABLE, search_.c_str(), 1);
    manager_ = dlopen(TWAINDSM_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(manager_, nullptr) << dlerror();
    dsm_ = reinterpret_cast<DSMENTRYPROC>(dlsym(manager_, "DSM_Entry"));
    ASSERT_NE(dsm_, nullptr);
    strcpy(app_.ProductName, "ManagerTest");
    app_.ProtocolMajor = 2;
    ASSERT_EQ(dsm_(&app_, nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, nullptr), TWRC_SUCCESS);
    ASSERT_EQ(dsm_(&app_, nullptr, DG_CONTROL, DAT_ENTRYPOINT, MSG_GET, &entry_), TWRC_SUCCESS);
  }
  void TearDown() override {
    if (manager_) {
      if (open_) Close();
      dsm_(&app_, nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, nullptr);
      dlclose(manager_);
    }
    unsetenv(TWAINDSM_SEARCH_ROOT_VARIABLE);
    WinhostTest::TearDown();
  }
  static void Copy(const std::string& from, const std::string& to) {
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary);
    out << in.rdbuf();
    ASSERT_TRUE(out.good()) << to;
  }

  TW_UINT16 Manager(TW_UINT16 dat, TW_UINT16 msg, void* data) {
    return dsm_(&app_, nullptr, DG_CONTROL, dat, msg, data);
  }
  TW_UINT16 Call(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, void* data) {
    return dsm_(&app_, &source_, dg, dat, msg, data);
  }
  TW_UINT16 Cc() {
    TW_STATUS status{};
    Call(DG_CONTROL, DAT_STATUS, MSG_GET, &status);
    return status.ConditionCode;
  }
  // Opens the first source the manager lists and registers the callback.
  void Open() {
    source_ = TW_IDENTITY{};
    ASSERT_EQ(Manager(DAT_IDENTITY, MSG_GETFIRST, &source_), TWRC_SUCCESS);
    ASSERT_EQ(Manager(DAT_IDENTITY, MSG_OPENDS, &source_), TWRC_SUCCESS);
    open_ = true;
    TW_CALLBACK callback{};
    callback.CallBackProc = reinterpret_cast<TW_MEMREF>(&Notified);
    ASSERT_EQ(Call(DG_CONTROL, DAT_CALLBACK, MSG_REGISTER_CALLBACK, &callback), TWRC_SUCCESS);
    // A small frame keeps the images small: one inch by half an inch.
    TW_IMAGELAYOUT layout{};
    layout.Frame.Left.Whole = 1;
    layout.Frame.Top.Whole = 1;
    layout.Frame.Right.Whole = 2;
    layout.Frame.Bottom.Whole = 1;
    layout.Frame.Bottom.Frac = 0x8000;
    const TW_UINT16 rc = Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET, &layout);
    ASSERT_TRUE(rc == TWRC_SUCCESS || rc == TWRC_CHECKSTATUS) << Cc();
  }
  void Close() {
    ASSERT_EQ(Manager(DAT_IDENTITY, MSG_CLOSEDS, &source_), TWRC_SUCCESS);
    open_ = false;
  }
  // Enables without the source's window: the notice comes through the
  // callback before the enable returns.
  void Enable() {
    const size_t before = Notices().size();
    TW_USERINTERFACE ui{};
    ASSERT_EQ(Call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS);
    const std::vector<TW_UINT16> notices = Notices();
    ASSERT_EQ(notices.size(), before + 1);
    EXPECT_EQ(notices.back(), MSG_XFERREADY);
  }
  // Enables with the source's window; the script steps pushed before act in
  // it, and the notice they bring arrives through the callback.
  void EnableWithWindow(TW_UINT16 expected) {
    const size_t before = Notices().size();
    TW_USERINTERFACE ui{};
    ui.ShowUI = TRUE;
    ASSERT_EQ(Call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS);
    const std::vector<TW_UINT16> notices = AwaitNotices(before + 1);
    ASSERT_EQ(notices.size(), before + 1) << "no notice came through the callback";
    EXPECT_EQ(notices.back(), expected);
  }
  void EndAndDisable() {
    TW_PENDINGXFERS pending{};
    ASSERT_EQ(Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending), TWRC_SUCCESS);
    TW_USERINTERFACE ui{};
    ASSERT_EQ(Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS);
  }
  // A one-value container from the manager's allocator, as a client makes it.
  TW_UINT16 SetOne(TW_UINT16 cap, TW_UINT16 type, TW_UINT32 value) {
    TW_CAPABILITY c{};
    c.Cap = cap;
    c.ConType = TWON_ONEVALUE;
    c.hContainer = entry_.DSM_MemAllocate(sizeof(TW_ONEVALUE));
    auto one = static_cast<pTW_ONEVALUE>(entry_.DSM_MemLock(c.hContainer));
    one->ItemType = type;
    one->Item = value;
    entry_.DSM_MemUnlock(c.hContainer);
    const TW_UINT16 rc = Call(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &c);
    entry_.DSM_MemFree(c.hContainer);
    return rc;
  }
  TW_IMAGEINFO Info() {
    TW_IMAGEINFO info{};
    EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS) << Cc();
    return info;
  }
  // Memory transfers of `buffer` bytes each, the tiles placed as rows;
  // `stopAfter` strips, then returns what arrived (0: to the end).
  Image Memory(uint32_t buffer = 4096, int stopAfter = 0, TW_UINT16* last = nullptr) {
    const TW_IMAGEINFO info = Info();
    Image image{info.ImageWidth, info.ImageLength, info.BitsPerPixel, {}};
    image.rows.assign(static_cast<size_t>(image.RowBytes()) * image.height, 0);
    std::vector<uint8_t> strip(buffer);
    TW_UINT16 rc = TWRC_SUCCESS;
    for (int n = 0; rc == TWRC_SUCCESS && (!stopAfter || n < stopAfter); ++n) {
      TW_IMAGEMEMXFER x{};
      x.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
      x.Memory.Length = buffer;
      x.Memory.TheMem = strip.data();
      rc = Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &x);
      if (rc != TWRC_SUCCESS && rc != TWRC_XFERDONE) break;
      for (TW_UINT32 r = 0; r < x.Rows && x.YOffset + r < static_cast<TW_UINT32>(image.height); ++r)
        memcpy(&image.rows[(x.YOffset + r) * image.RowBytes()], &strip[r * x.BytesPerRow], image.RowBytes());
    }
    if (last) *last = rc;
    EXPECT_TRUE(stopAfter || rc == TWRC_XFERDONE) << rc << " cc " << Cc();
    return image;
  }
  // The native transfer; the client frees the block with free(), as the
  // TWAIN rules of this platform say.
  Image Native() {
    TW_HANDLE handle = nullptr;
    const TW_UINT16 rc = Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle);
    EXPECT_EQ(rc, TWRC_XFERDONE) << Cc();
    if (!handle) return Image{};
    const Image image = FromDib(static_cast<const uint8_t*>(handle));
    free(handle);
    return image;
  }
  Image File(const std::string& path) {
    TW_SETUPFILEXFER setup{};
    snprintf(setup.FileName, sizeof setup.FileName, "%s", path.c_str());
    setup.Format = TWFF_BMP;
    EXPECT_EQ(Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &setup), TWRC_SUCCESS);
    TW_UINT32 unused = 0;
    EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, &unused), TWRC_XFERDONE) << Cc();
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bmp((std::istreambuf_iterator<char>(in)), {});
    if (bmp.size() < 54 || bmp[0] != 'B' || bmp[1] != 'M' || U32(&bmp[2]) != bmp.size()) {
      ADD_FAILURE() << "no BMP file at " << path;
      return Image{};
    }
    return FromDib(bmp.data() + 14);
  }
  // Whether the layer can size a block it did not allocate (a client's
  // calloc container); until it can, the tests that set capabilities wait.
  std::string search_;
  void* manager_ = nullptr;
  DSMENTRYPROC dsm_ = nullptr;
  TW_ENTRYPOINT entry_{};
  TW_IDENTITY app_{};
  TW_IDENTITY source_{};
  bool open_ = false;
};

}  // namespace twaindsm_test
