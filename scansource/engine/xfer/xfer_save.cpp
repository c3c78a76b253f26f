// A job saved to an image file: the current job scanned strip by strip into
// the outside image-file library FELDROS.DLL, which writes the file through
// the handle the source opened.
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <new>

#include "ds/ds_state.h"
#include "feldros.h"
#include "joblist.h"
#include "loc_table.h"
#include "text_ids.h"
#include "uivalue.h"
#include "util/util_save.h"
#include "value_ids.h"
#include "winhost/token.h"
#include "xfer.h"
#include "xfer_run.h"
#include "xfer/xfer_state.h"
#include "window_seam.h"

namespace {

int16_t FeldrosPixelType(int pixelType) {
  switch (pixelType) {
    case TWPT_BW: return FELDROS_PT_BW;
    case TWPT_GRAY: return FELDROS_PT_GRAY;
    case TWPT_RGB: return FELDROS_PT_RGB;
    case TWPT_PALETTE: return FELDROS_PT_PALETTE;
    case TWPT_CMYK: return FELDROS_PT_CMYK;
    default: return FELDROS_PT_OTHER;
  }
}

// The library's orientation for the job's rotation value: rows as they are,
// reversed, or rows and columns exchanged.
uint32_t FeldrosOrientation(int rotation) {
  if (rotation == 0 || rotation == 4) return 0;
  if (rotation == 2 || rotation == 5) return 2;
  return 1;
}

// The palette block the library gets: greys, black and white, or the
// source's own palette; null (and no entries) for the other types.
HGLOBAL MakePalette(int pixelType, uint16_t* count) {
  *count = 0;
  TW_PALETTE8 palette{};
  int entries = 0;
  if (pixelType == TWPT_GRAY) {
    entries = 256;
  } else if (pixelType == TWPT_BW) {
    entries = 2;
  } else if (pixelType == TWPT_PALETTE) {
    if (DS_Entry(&g_session.appIdentity, DG_IMAGE, DAT_PALETTE8, MSG_GET, &palette) != TWRC_SUCCESS) return nullptr;
    entries = palette.NumColors > 256 ? 256 : palette.NumColors;
  }
  if (entries == 0) return nullptr;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 4u * static_cast<SIZE_T>(entries));
  uint8_t* table = block ? static_cast<uint8_t*>(GlobalLock(block)) : nullptr;
  if (!table) {
    if (block) GlobalFree(block);
    return nullptr;
  }
  for (int i = 0; i < entries; ++i) {
    uint8_t* e = table + 4 * i;
    if (pixelType == TWPT_PALETTE) {
      e[0] = palette.Colors[i].Channel3, e[1] = palette.Colors[i].Channel2, e[2] = palette.Colors[i].Channel1;
    } else {
      const uint8_t v = pixelType == TWPT_BW ? static_cast<uint8_t>(i * 255) : static_cast<uint8_t>(i);
      e[0] = e[1] = e[2] = v;
    }
  }
  GlobalUnlock(block);
  *count = static_cast<uint16_t>(entries);
  return block;
}

int ValueOf(int id) {
  int v = 0;
  UIValue_Get(id, &v);
  return v;
}

}  // namespace

int Xfer_SaveToFile(const char* path) {
  char library[MAX_PATH];
  const UINT n = GetWindowsDirectoryA(library, sizeof library);
  if (n == 0 || n + sizeof "\\" FELDROS_LIBRARY_NAME > sizeof library) return 0;
  strcat(library, "\\" FELDROS_LIBRARY_NAME);
  HMODULE module = LoadLibraryA(library);
  const PFN_FileFormat fileFormat =
      module ? reinterpret_cast<PFN_FileFormat>(reinterpret_cast<void*>(GetProcAddress(module, "FileFormat")))
             : nullptr;
  if (!fileFormat) {
    MessageBoxA(GetFocus(), "Can not find the DLL for image file format process!", "Error", MB_OK);
    if (module) FreeLibrary(module);
    return 0;
  }

  TW_IMAGEINFO info{};
  if (Xfer_GetImageInfo(&info) != TWRC_SUCCESS) {
    FreeLibrary(module);
    return 0;
  }
  if (info.ImageWidth <= 0 || info.ImageLength <= 0) {
    MessageBeep(0xFFFFFFFFu);
    Loc_MessageBox(GetFocus(), kTxtMsgScanAreaTooSmall, kTxtMsgError, MB_OK);
    FreeLibrary(module);
    return 0;
  }
  // The library writes beside the file (an aside file of this save's own),
  // which takes the file's place only once the image is whole: a failed,
  // cancelled or interrupted scan leaves a file of that name as it was, and
  // a second save of the same name at once writes its own aside file.
  PathAside aside;
  const HANDLE created = path && path[0] ? Path_CreateAside(path, &aside) : INVALID_HANDLE_VALUE;
  const HFILE file =
      created == INVALID_HANDLE_VALUE ? HFILE_ERROR : static_cast<HFILE>(reinterpret_cast<intptr_t>(created));
  if (file == HFILE_ERROR) {
    FreeLibrary(module);
    return 0;
  }

  const int rotation = Xfer_Orientation();
  FeldrosBegin begin{};
  snprintf(begin.path, sizeof begin.path, "%s", path);
  begin.fileType = static_cast<uint16_t>(ValueOf(kValFileType));
  begin.width = static_cast<uint32_t>(info.ImageWidth);
  begin.length = static_cast<uint32_t>(info.ImageLength);
  begin.pixelType = FeldrosPixelType(info.PixelType);
  begin.bitsPerPixel = static_cast<uint16_t>(info.BitsPerPixel);
  begin.bitsPerSample = static_cast<uint16_t>(info.BitsPerSample[0]);
  begin.xResolution = static_cast<uint32_t>(info.XResolution.Whole);
  begin.yResolution = static_cast<uint32_t>(info.YResolution.Whole);
  begin.jpegQuality = begin.fileType == FELDROS_TYPE_JPEG ? static_cast<uint16_t>(ValueOf(kValJpegQuality)) : 0;
  HGLOBAL palette = MakePalette(info.PixelType, &begin.paletteCount);
  const void* paletteEntries = palette ? GlobalLock(palette) : nullptr;
  begin.palette = paletteEntries ? WhToken_FromPointer(paletteEntries) : 0;
  begin.orientation = FeldrosOrientation(rotation);

  bool finish = false;
  bool written = true;
  TW_UINT16 rc = TWRC_FAILURE;
  uint8_t* strip = nullptr;
  if (fileFormat(FELDROS_OP_BEGIN, file, &begin) != 0) {
    Loc_MessageBox(GetFocus(), kTxtMsgErrorOpenFile, kTxtMsgError, MB_OK);
  } else {
    // Whole lines within 64 KiB, and never less than one delivered line.
    const uint32_t rowBytes = static_cast<uint32_t>(info.BitsPerPixel) * static_cast<uint32_t>(info.ImageWidth) / 8;
    uint32_t bytes = rowBytes ? rowBytes * (65535 / rowBytes > 0 ? 65535 / rowBytes : 1) : 65535;
    if (bytes < g_xferLineBytes * 4) bytes = g_xferLineBytes * 4;
    strip = new (std::nothrow) uint8_t[bytes];
    if (strip) {
      const DWORD token = WhToken_FromPointer(strip);
      do {
        TW_IMAGEMEMXFER tile{};
        tile.Memory.Flags = TWMF_POINTER;
        tile.Memory.Length = bytes;
        tile.Memory.TheMem = strip;
        rc = Xfer_ReadStrip(&tile);
        if (rc == TWRC_SUCCESS || rc == TWRC_XFERDONE) {
          FeldrosStrip part{tile.XOffset, tile.YOffset, tile.BytesWritten, tile.BytesPerRow, begin.orientation, token};
          if (fileFormat(FELDROS_OP_STRIP, file, &part) != 0) {
            Loc_MessageBox(GetFocus(), kTxtMsgErrorWriteFile, kTxtMsgError, MB_OK);
            written = false;
            // The device's scan ends here, not with a half-read pass.
            if (rc == TWRC_SUCCESS) Xfer_ReadStrip(nullptr);
            break;
          }
        }
        if (rc != TWRC_SUCCESS) finish = true;
      } while (rc == TWRC_SUCCESS);
      WhToken_Release(token);
    }
  }
  // Only a complete scan keeps its file: a cancelled or failed one would
  // leave a part of the image that looks like a saved page.
  bool keep = false;
  if (finish && written && rc == TWRC_XFERDONE) {
    uint32_t zero = 0;
    keep = fileFormat(FELDROS_OP_FINISH, file, &zero) == 0;
  }
  if (keep) keep = FlushFileBuffers(reinterpret_cast<HANDLE>(static_cast<intptr_t>(file))) != 0;
  _lclose(file);
  if (keep) {
    keep = Path_ReplaceWithAside(&aside, path) != 0;
    if (!keep) Loc_MessageBox(GetFocus(), kTxtMsgErrorWriteFile, kTxtMsgError, MB_OK);
  } else {
    Path_DropAside(&aside);
  }
  delete[] strip;
  if (begin.palette) WhToken_Release(begin.palette);
  if (palette) {
    GlobalUnlock(palette);
    GlobalFree(palette);
  }
  FreeLibrary(module);
  return keep ? 1 : 0;
}
