// The engine with the simulated scanner behind BRONVIK.DLL and the English
// localisation file in the test's machine root, driven through DS_Entry as
// an application would drive it, with a source-manager stand-in that
// records the notices the source sends.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "command_ids.h"
#include "dev_command.h"
#include "engine_fixture.h"
#include "simscanner/control.h"
#include "simscanner/test_image.h"
#include "xfer.h"

// MSG_XFERREADY notices the source sent since the test began.
extern int g_xferReadyNotices;

// One image as the application assembles it from memory-transfer tiles.
struct ScannedImage {
  TW_IMAGEINFO info{};
  std::vector<TW_IMAGEMEMXFER> tiles;
  std::vector<uint8_t> pixels;  // ImageLength rows of `rowBytes` (per plane for planar colour)
  int rowBytes = 0;
  int planes = 1;
  TW_UINT16 lastRc = TWRC_SUCCESS;
  TW_UINT16 lastCc = TWCC_SUCCESS;

  uint8_t At(int plane, int row, int byte) const {
    return pixels[(static_cast<size_t>(plane) * info.ImageLength + row) * rowBytes + byte];
  }
};

class ScanTest : public EngineTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  static void Set(const char* key, const char* value) { ASSERT_TRUE(SimScanner_Set(key, value)); }

  TW_UINT16 Call(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, void* data);
  TW_UINT16 Cc();
  TW_UINT16 Open();
  TW_UINT16 Close();
  TW_UINT16 Enable(int showUI = 0);
  TW_UINT16 Disable();
  TW_UINT16 EndXfer(int* count = nullptr);
  TW_UINT16 Pending(int* count);
  // Open and enable without the user interface, with the current job given
  // this mode, frame (1/1200 inch) and resolution code.
  void OpenForScan(int scanMode, RECT frame = RECT{1200, 1200, 1800, 1500}, int dpiCode = RES_DPI_100);
  // Image information, then memory transfers of `bufferBytes` each until the
  // transfer ends; `stopAfter` strips then stops (0: no limit) and
  // `beforeStrip` runs before every request but the first.
  ScannedImage Transfer(uint32_t bufferBytes = 65536, int stopAfter = 0, void (*beforeStrip)(int) = nullptr);
  // The expected 8-bit value of channel c (-1 grey) at output pixel (i, j)
  // of the current job's window, after the composite tone table.
  uint8_t Expected(int c, int i, int j, uint32_t sheet = 0, uint8_t channelSelect = 0) const;
  // The same before any tone table: what a window without a gamma block
  // delivers (a prescan).
  uint8_t Untoned(int c, int i, int j) const;
  std::vector<std::string> Log(const std::string& prefix) const;
  int State() const { return g_session.dsState; }  // a DsState

  TW_IDENTITY app_{};
  TW_IDENTITY source_{};
};
