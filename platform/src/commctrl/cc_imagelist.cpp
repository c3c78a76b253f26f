// Image lists: images of one size kept as pixels, cut from bitmap resources
// (packed DIBs of 1, 4, 8, 24 or 32 bits) with a mask colour made transparent.
#include <algorithm>
#include <cstring>

#include "dialog/dlg_internal.h"
#include "winhost/gdi.h"

// In one list every image is cx by cy pixels in row-major order. flags and grow are stored, but
// drawing reads only the pixels, the size and background.
struct _IMAGELIST {
  int cx = 0, cy = 0;
  UINT flags = 0;
  int grow = 1;
  COLORREF background = CLR_NONE;
  std::vector<std::vector<COLORREF>> images;  // cx * cy pixels each, CLR_NONE where transparent
};

namespace {

// Recursive because ImageList_Draw holds it while calling Known, which locks it again.
std::recursive_mutex g_mutex;
std::vector<_IMAGELIST*>& Lists() {
  // Allocated once and never freed, so the registry is not destroyed with the other statics at
  // exit.
  static auto* v = new std::vector<_IMAGELIST*>;
  return *v;
}

// A handle counts only while it is in the registry, between ImageList_Create and
// ImageList_Destroy. A null or foreign pointer fails here before the exports that take a list
// dereference it.
bool Known(HIMAGELIST l) {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  return l && std::find(Lists().begin(), Lists().end(), l) != Lists().end();
}

template <class T>
bool ReadAt(const BYTE* p, size_t size, size_t at, T* out) {
  // The bounds check comes before a byte copy, so reads need no alignment and never pass size.
  if (at + sizeof(T) > size) return false;
  memcpy(out, p + at, sizeof(T));
  return true;
}

// Decodes a packed DIB into rows of 0x00BBGGRR, top row first.
bool DecodeDib(const BYTE* p, size_t size, int* width, int* height, std::vector<COLORREF>* pixels) {
  DWORD headerSize;
  int32_t w, hgt;
  WORD bits;
  DWORD compression, used;
  // The fields are read at the BITMAPINFOHEADER offsets: width at 4, height at 8, bit count at 14,
  // compression at 16 and colours used at 32. A larger header also passes, because only headerSize
  // is used to find what follows.
  if (!ReadAt(p, size, 0, &headerSize) || headerSize < 40 || !ReadAt(p, size, 4, &w) || !ReadAt(p, size, 8, &hgt) ||
      !ReadAt(p, size, 14, &bits) || !ReadAt(p, size, 16, &compression) || !ReadAt(p, size, 32, &used))
    return false;
  if (w <= 0 || hgt == 0 || w > 16384 || std::abs(hgt) > 16384) return false;
  if (compression != 0 && compression != 3) return false;  // no run-length encoded images
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return false;
  bool topDown = hgt < 0;
  int h = std::abs(hgt);
  // The palette has biClrUsed entries when that is set, otherwise 2 to the bit count; 24- and
  // 32-bit images have none.
  size_t colours = bits <= 8 ? (used ? used : (1u << bits)) : 0;
  // With BI_BITFIELDS and a 40-byte header, three DWORD masks follow the header. They are skipped,
  // not applied, and 32-bit pixels are read as blue, green and red bytes.
  size_t table = headerSize + (compression == 3 && headerSize == 40 ? 12 : 0);
  size_t data = table + colours * 4;
  // Rows are padded to 4 bytes. For example, 10 pixels at 4 bits are 40 bits, rounded up to 64,
  // which is 8 bytes.
  size_t stride = (((size_t)w * bits + 31) / 32) * 4;
  // This one check covers the header, the colour table and every row, because data already
  // includes the table.
  if (data + stride * (size_t)h > size) return false;
  pixels->assign((size_t)w * (size_t)h, 0);
  for (int y = 0; y < h; ++y) {
    // A bottom-up image stores its last row first, so output row y is read from row h-1-y; either
    // way the output is top row first.
    const BYTE* row = p + data + stride * (size_t)(topDown ? y : h - 1 - y);
    for (int x = 0; x < w; ++x) {
      COLORREF c = 0;
      if (bits <= 8) {
        // At 4 bits the even pixel is the high nibble; at 1 bit the leftmost pixel is the top bit.
        // An index past the table gives black.
        size_t index = bits == 8   ? row[x]
                       : bits == 4 ? (row[x / 2] >> (x % 2 ? 0 : 4)) & 15
                                   : (row[x / 8] >> (7 - x % 8)) & 1;
        if (index < colours) {
          const BYTE* q = p + table + index * 4;  // blue, green, red, reserved
          c = (COLORREF)q[2] | ((COLORREF)q[1] << 8) | ((COLORREF)q[0] << 16);
        }
      } else {
        const BYTE* q = row + (size_t)x * (bits / 8);
        c = (COLORREF)q[2] | ((COLORREF)q[1] << 8) | ((COLORREF)q[0] << 16);
      }
      (*pixels)[(size_t)y * (size_t)w + (size_t)x] = c;
    }
  }
  *width = w;
  *height = h;
  return true;
}

// Cuts a strip into w / cx images from the left and appends them, returning the index of the
// first. For example, 48 pixels wide with cx 16 gives three images. Columns past the last whole
// image are dropped and rows past cy are ignored; when h < cy the missing rows stay transparent. A
// pixel equal to the mask colour, compared without its top byte, becomes CLR_NONE.
int AddPixels(HIMAGELIST l, int w, int h, const std::vector<COLORREF>& px, COLORREF mask) {
  if (l->cx <= 0 || w < l->cx) return -1;
  int first = (int)l->images.size();
  int count = w / l->cx;
  for (int n = 0; n < count; ++n) {
    std::vector<COLORREF> img((size_t)l->cx * (size_t)l->cy, CLR_NONE);
    for (int y = 0; y < l->cy && y < h; ++y)
      for (int x = 0; x < l->cx; ++x) {
        COLORREF c = px[(size_t)y * (size_t)w + (size_t)(n * l->cx + x)];
        img[(size_t)y * (size_t)l->cx + (size_t)x] = mask != CLR_NONE && c == (mask & 0xFFFFFF) ? CLR_NONE : c;
      }
    l->images.push_back(std::move(img));
  }
  return first;
}

}  // namespace

extern "C" {

WH_EXPORT HIMAGELIST WINAPI ImageList_Create(int cx, int cy, UINT flags, int initial, int grow) {
  // initial is checked but reserves nothing, and grow is kept at least 1.
  if (cx <= 0 || cy <= 0 || initial < 0) return nullptr;
  auto* l = new _IMAGELIST;
  l->cx = cx;
  l->cy = cy;
  l->flags = flags;
  l->grow = std::max(1, grow);
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  Lists().push_back(l);
  return l;
}

WH_EXPORT BOOL WINAPI ImageList_Destroy(HIMAGELIST list) {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  auto it = std::find(Lists().begin(), Lists().end(), list);
  if (it == Lists().end()) return FALSE;
  Lists().erase(it);
  delete list;
  return TRUE;
}

WH_EXPORT int WINAPI ImageList_GetImageCount(HIMAGELIST list) { return Known(list) ? (int)list->images.size() : 0; }

WH_EXPORT BOOL WINAPI ImageList_SetImageCount(HIMAGELIST list, UINT count) {
  if (!Known(list)) return FALSE;
  // Growing adds fully transparent images; shrinking drops images from the end.
  list->images.resize(count, std::vector<COLORREF>((size_t)list->cx * (size_t)list->cy, CLR_NONE));
  return TRUE;
}

WH_EXPORT BOOL WINAPI ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy) {
  if (!Known(list) || !cx || !cy) return FALSE;
  *cx = list->cx;
  *cy = list->cy;
  return TRUE;
}

WH_EXPORT BOOL WINAPI ImageList_Remove(HIMAGELIST list, int index) {
  if (!Known(list)) return FALSE;
  // Index -1 empties the list.
  if (index == -1) {
    list->images.clear();
    return TRUE;
  }
  if (index < 0 || index >= (int)list->images.size()) return FALSE;
  list->images.erase(list->images.begin() + index);
  return TRUE;
}

WH_EXPORT COLORREF WINAPI ImageList_SetBkColor(HIMAGELIST list, COLORREF color) {
  if (!Known(list)) return CLR_NONE;
  COLORREF old = list->background;
  list->background = color;
  return old;
}

WH_EXPORT COLORREF WINAPI ImageList_GetBkColor(HIMAGELIST list) { return Known(list) ? list->background : CLR_NONE; }

WH_EXPORT int WINAPI WhImageList_AddDib(HIMAGELIST list, const void* packedDib, size_t size, COLORREF mask) {
  if (!Known(list) || !packedDib) return -1;
  int w, h;
  std::vector<COLORREF> px;
  if (!DecodeDib(static_cast<const BYTE*>(packedDib), size, &w, &h, &px)) return -1;
  return AddPixels(list, w, h, px, mask);
}

WH_EXPORT COLORREF WINAPI WhImageList_GetPixel(HIMAGELIST list, int index, int x, int y) {
  if (!Known(list) || index < 0 || index >= (int)list->images.size() || x < 0 || y < 0 || x >= list->cx ||
      y >= list->cy)
    return CLR_NONE;
  return list->images[(size_t)index][(size_t)y * (size_t)list->cx + (size_t)x];
}

WH_EXPORT HIMAGELIST WINAPI ImageList_LoadImageA(HINSTANCE instance, LPCSTR name, int cx, int grow, COLORREF mask,
                                                 UINT type, UINT flags) {
  (void)flags;
  // Only bitmaps are loaded, and flags is ignored. Images take the bitmap's full height, and the
  // list is created with ILC_MASK only when a mask colour is given.
  if (type != 0 /*IMAGE_BITMAP*/ || cx <= 0) return nullptr;
  HRSRC res = FindResourceA(instance, name, RT_BITMAP);
  if (!res) return nullptr;
  HGLOBAL g = LoadResource(instance, res);
  const void* p = g ? LockResource(g) : nullptr;
  DWORD size = SizeofResource(instance, res);
  int w, h;
  std::vector<COLORREF> px;
  if (!p || !DecodeDib(static_cast<const BYTE*>(p), size, &w, &h, &px) || w < cx) return nullptr;
  HIMAGELIST l = ImageList_Create(cx, h, mask == CLR_NONE ? ILC_COLOR : ILC_MASK, w / cx, grow);
  if (!l) return nullptr;
  AddPixels(l, w, h, px, mask);
  return l;
}

}  // extern "C"

WH_EXPORT BOOL WINAPI ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style) {
  // The image is copied under the lock and drawn after the lock is released. The SetPixelV calls
  // run unlocked, and a destroy from another thread cannot free the pixels mid-draw.
  std::vector<COLORREF> px;
  int cx, cy;
  COLORREF background;
  {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    if (!Known(list) || index < 0 || index >= (int)list->images.size() || !dc) return FALSE;
    px = list->images[(size_t)index];
    cx = list->cx;
    cy = list->cy;
    background = list->background;
  }
  // Transparent pixels keep what is under them unless the list has a
  // background colour and the call does not ask for transparency.
  bool fill = !(style & ILD_TRANSPARENT) && background != CLR_NONE;
  for (int row = 0; row < cy; ++row)
    for (int col = 0; col < cx; ++col) {
      COLORREF c = px[(size_t)row * (size_t)cx + (size_t)col];
      if (c == CLR_NONE) {
        if (!fill) continue;
        c = background;
      }
      SetPixelV(dc, x + col, y + row, c);
    }
  return TRUE;
}
