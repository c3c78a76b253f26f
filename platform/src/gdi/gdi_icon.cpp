// Bitmaps, icons and cursors from module resources and files, the built-in
// system icons and cursors, and icon drawing with the AND/XOR masks.
#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "gdi_bitmap.h"
#include "gdi_draw.h"
#include "winhost/resources.h"
#include "winhost/user.h"

namespace wh::gdi {

// A packed DIB (header, colours, bits) into a surface; false when malformed.
static bool DecodePacked(const BYTE* data, size_t size, Surface& out, int& bpp, int heightDivisor = 1,
                         Surface* mask = nullptr) {
  // Turns packed DIB bytes from resources or files into bitmap and icon objects, and draws icons
  // with their masks. DecodePacked is the single decoder: it adjusts the header, checks sizes,
  // unpacks rows into a Surface and, for icons, reads the AND mask that follows the colour bits.
  // Icon and cursor loading first picks one image from a resource group or file directory by size,
  // then decodes it. System ids given with no module come from Builtin's cache instead. Each
  // exported entry point other than the DrawIcon and DestroyCursor wrappers takes the global
  // recursive lock, and the shared flag decides whether DestroyIcon actually removes an object.
  if (size < sizeof(BITMAPCOREHEADER)) return false;
  DWORD hs;
  std::memcpy(&hs, data, 4);
  if (hs > size) return false;
  DibFormat f;
  // The header is copied into a buffer padded with zeros to cover a full 256-entry colour table
  // plus 12 bytes of bitfield masks. ParseDib can then read the colour table without going past
  // the end of short data, and the height can be edited without touching the caller's bytes.
  std::vector<BYTE> header(data, data + std::min<size_t>(size, hs + 256 * 4 + 12));
  header.resize(hs + 256 * 4 + 12, 0);
  // The header's height counts both masks for icons.
  if (heightDivisor > 1 && hs >= sizeof(BITMAPINFOHEADER)) {
    LONG h;
    std::memcpy(&h, header.data() + 8, 4);
    // For icons the stored height covers the colour image and the mask together. A 32x32 icon
    // stores 64, which is halved to 32 here.
    h /= heightDivisor;
    std::memcpy(header.data() + 8, &h, 4);
  } else if (heightDivisor > 1 && hs == sizeof(BITMAPCOREHEADER)) {
    WORD h;
    std::memcpy(&h, header.data() + 6, 2);
    h = (WORD)(h / heightDivisor);
    std::memcpy(header.data() + 6, &h, 2);
  }
  if (!ParseDib(reinterpret_cast<const BITMAPINFO*>(header.data()), DIB_RGB_COLORS, nullptr, f)) return false;
  // Core headers use 3-byte colour entries and the others use 4. With BI_BITFIELDS, the 12 mask
  // bytes take the place of the colour table when working out where the bits start.
  size_t colorBytes = f.colors.size() * (hs == sizeof(BITMAPCOREHEADER) ? 3 : 4);
  if (f.compression == BI_BITFIELDS) colorBytes = 12;
  size_t offset = hs + colorBytes;
  size_t need = offset + f.stride * (size_t)f.height;
  // Rejects data whose bits would run past the end, before anything is resized or written.
  if (need > size) return false;
  SurfaceResize(out, (int)f.width, (int)f.height, 0);
  for (int y = 0; y < (int)f.height; ++y) {
    // Bottom-up DIBs store the last row first, so the row order is flipped unless the height
    // marked the image as top-down.
    int row = f.topDown ? y : (int)f.height - 1 - y;
    DecodeRow(f, data + offset + (size_t)row * f.stride, out.Row(y), 0, (int)f.width);
  }
  bpp = f.bpp;
  if (mask) {
    // The AND mask follows: 1 bit per pixel, bottom-up, rows padded to 4 bytes.
    size_t mstride = (((size_t)f.width + 31) / 32) * 4;
    SurfaceResize(*mask, (int)f.width, (int)f.height, 0);
    // If the data ends before a complete mask, the mask stays all zero from the resize and the
    // image is still accepted.
    if (need + mstride * (size_t)f.height <= size) {
      for (int y = 0; y < (int)f.height; ++y) {
        const BYTE* m = data + need + (size_t)((int)f.height - 1 - y) * mstride;
        // A mask bit of 1 becomes white, so ANDing it with the destination keeps the destination
        // pixel, while 0 clears it.
        for (int x = 0; x < (int)f.width; ++x) mask->Set(x, y, ((m[x >> 3] >> (7 - (x & 7))) & 1) ? 0xFFFFFF : 0);
      }
    }
  }
  return true;
}

static HBITMAP BitmapFromPacked(const BYTE* data, size_t size, bool dibSection, bool mono) {
  auto b = std::make_shared<BitmapObj>();
  b->surface = std::make_shared<Surface>();
  int bpp = 0;
  if (!DecodePacked(data, size, *b->surface, bpp)) return nullptr;
  // A two-colour black and white image becomes a monochrome bitmap.
  bool bw = bpp == 1;
  if (bw)
    for (uint32_t p : b->surface->pixels)
      if (p != 0 && p != 0xFFFFFF) bw = false;
  // Bitmaps that are not monochrome take 8 bits when the "screenbpp" profile value is 8, and 32
  // bits otherwise.
  b->bpp = (bw || mono) ? 1 : (int)ProfileInt("screenbpp", 24) == 8 ? 8 : 32;
  if (mono && !bw)
    for (uint32_t& p : b->surface->pixels) p = NearestMono(p);
  if (dibSection) {
    // A 32-bit top-down DIB section with the same pixels.
    b->dib = true;
    // A negative height marks the DIB section as top-down, so its rows follow the same order as
    // the surface.
    b->header = BITMAPINFOHEADER{
        sizeof(BITMAPINFOHEADER), b->surface->width, -b->surface->height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    b->masks[0] = 0xFF0000, b->masks[1] = 0xFF00, b->masks[2] = 0xFF;
    b->bitsSize = (size_t)b->surface->width * b->surface->height * 4;
    // At least one byte is allocated, so an empty image still gets a non-null bits pointer.
    b->bits = (BYTE*)std::calloc(1, b->bitsSize ? b->bitsSize : 1);
    b->bpp = 32;
    b->Push();
  }
  return (HBITMAP)AddObject(b);
}

static const BYTE* Resource(HINSTANCE inst, LPCSTR name, LPCSTR type, DWORD& size) {
  HRSRC r = FindResourceA(inst, name, type);
  if (!r) return nullptr;
  HGLOBAL g = LoadResource(inst, r);
  // The size is filled in even if LoadResource fails, but the caller only uses it when the
  // returned pointer is non-null.
  size = SizeofResource(inst, r);
  return g ? (const BYTE*)LockResource(g) : nullptr;
}

static bool ReadImageFile(LPCSTR winPath, std::string& content) {
  std::string linux;
  // Map turns the given path into one that ifstream can open. Failing to map or to open the file
  // returns false and leaves `content` untouched.
  if (!winPath || !Map(winPath, linux)) return false;
  std::ifstream in(linux, std::ios::binary);
  if (!in) return false;
  content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

// ---- icons ----

static std::shared_ptr<IconObj> IconFromImage(const BYTE* data, size_t size, bool icon, int hotX, int hotY) {
  auto ic = std::make_shared<IconObj>();
  ic->icon = icon;
  ic->hotX = hotX, ic->hotY = hotY;
  ic->color = std::make_shared<Surface>();
  ic->mask = std::make_shared<Surface>();
  int bpp = 0;
  // Passing a divisor of 2 and a mask surface makes DecodePacked treat the data as an icon image
  // with its AND mask. If decoding fails, no object is created.
  if (!DecodePacked(data, size, *ic->color, bpp, 2, ic->mask.get())) return nullptr;
  ic->width = ic->color->width, ic->height = ic->color->height;
  return ic;
}

// Picks the directory entry nearest the wanted size, then the deepest.
static int PickEntry(const BYTE* dir, size_t size, bool icon, int want, WORD& id) {
  // A group directory has a 6-byte header with the entry count at offset 4, followed by 14-byte
  // entries. Each entry holds the bit count at offset 6 and the image resource id at offset 12.
  if (size < 6) return -1;
  WORD count;
  std::memcpy(&count, dir + 4, 2);
  int best = -1, bestScore = 0;
  for (int i = 0; i < count; ++i) {
    const BYTE* e = dir + 6 + i * 14;
    if ((size_t)(e - dir) + 14 > size) break;
    int w, bits;
    WORD eid;
    if (icon) {
      // In an icon entry, a width byte of 0 means 256. Cursor entries store the width as a 16-bit
      // value instead.
      w = e[0] ? e[0] : 256;
      WORD bc;
      std::memcpy(&bc, e + 6, 2);
      bits = bc;
    } else {
      WORD cw, bc;
      std::memcpy(&cw, e, 2);
      std::memcpy(&bc, e + 6, 2);
      w = cw;
      bits = bc;
    }
    std::memcpy(&eid, e + 12, 2);
    // The width distance is weighted by 100 so it outweighs colour depth. With want 32, a 32-wide
    // 32-bit entry scores 32, a 32-wide 4-bit entry scores 4, and a 48-wide 32-bit entry scores
    // -1568. Ties keep the earlier entry.
    int score = -std::abs(w - want) * 100 + bits;
    if (best < 0 || score > bestScore) best = i, bestScore = score, id = eid;
  }
  return best;
}

static HICON LoadIconResource(HINSTANCE inst, LPCSTR name, bool icon, int want) {
  DWORD size = 0;
  const BYTE* dir = Resource(inst, name, icon ? RT_GROUP_ICON : RT_GROUP_CURSOR, size);
  WORD id = 0;
  if (!dir || PickEntry(dir, size, icon, want, id) < 0) return nullptr;
  DWORD isize = 0;
  const BYTE* img = Resource(inst, MAKEINTRESOURCEA(id), icon ? RT_ICON : RT_CURSOR, isize);
  if (!img) return nullptr;
  int hx = 0, hy = 0;
  if (!icon) {
    // A cursor image begins with a 16-bit hotspot x and y, which are skipped before the DIB is
    // decoded.
    if (isize < 4) return nullptr;
    WORD x, y;
    std::memcpy(&x, img, 2), std::memcpy(&y, img + 2, 2);
    hx = x, hy = y;
    img += 4, isize -= 4;
  }
  auto ic = IconFromImage(img, isize, icon, hx, hy);
  if (!ic) return nullptr;
  return (HICON)AddObject(ic);
}

// An .ico or .cur file: a directory of 16-byte entries with file offsets.
static HICON LoadIconFile(LPCSTR path, bool icon, int want) {
  std::string f;
  if (!ReadImageFile(path, f) || f.size() < 6) return nullptr;
  const BYTE* d = (const BYTE*)f.data();
  WORD count;
  std::memcpy(&count, d + 4, 2);
  int best = -1, bestScore = 0;
  // Entries are read only while the whole 16-byte entry lies inside the file. Here the choice is
  // made by width alone.
  for (int i = 0; i < count && 6 + (size_t)(i + 1) * 16 <= f.size(); ++i) {
    const BYTE* e = d + 6 + i * 16;
    int w = e[0] ? e[0] : 256;
    int score = -std::abs(w - want);
    if (best < 0 || score > bestScore) best = i, bestScore = score;
  }
  if (best < 0) return nullptr;
  const BYTE* e = d + 6 + best * 16;
  DWORD bytes, offset;
  std::memcpy(&bytes, e + 8, 4), std::memcpy(&offset, e + 12, 4);
  // The bounds check compares the size against the room left after the offset, so offset plus size
  // cannot overflow.
  if (offset > f.size() || bytes > f.size() - offset) return nullptr;
  WORD hx, hy;
  std::memcpy(&hx, e + 4, 2), std::memcpy(&hy, e + 6, 2);
  // Bytes 4 to 7 of an entry hold the hotspot only for cursors, so icons get a hotspot of 0,0.
  auto ic = IconFromImage(d + offset, bytes, icon, icon ? 0 : hx, icon ? 0 : hy);
  return ic ? (HICON)AddObject(ic) : nullptr;
}

// The system's own icons and cursors, drawn once and shared.
static HICON Builtin(WORD id, bool icon) {
  static std::map<int, HICON> made;
  // The key keeps an icon and a cursor with the same id apart. Id 32513 gives 65027 as an icon and
  // 65026 as a cursor.
  int key = id * 2 + (icon ? 1 : 0);
  auto it = made.find(key);
  if (it != made.end()) return it->second;
  auto ic = std::make_shared<IconObj>();
  ic->icon = icon;
  // Shared built-ins are never removed by DestroyIcon, so the handles kept in `made` remain valid.
  ic->shared = true;
  ic->width = ic->height = 32;
  ic->color = SurfaceCreate(32, 32, 0);
  // The mask starts all white, which leaves every pixel transparent. `put` then paints the colour
  // and clears the mask only for pixels inside the 32x32 image.
  ic->mask = SurfaceCreate(32, 32, 0xFFFFFF);
  auto put = [&](const Region& r, uint32_t c) {
    for (const RECT& q : r.Rects())
      for (int y = q.top; y < q.bottom; ++y)
        for (int x = q.left; x < q.right; ++x)
          if (ic->color->Inside(x, y)) ic->color->Set(x, y, c), ic->mask->Set(x, y, 0);
  };
  if (icon) {
    switch (id) {
      case 32513:
        put(Region::Ellipse(1, 1, 31, 31), 0xFF0000);
        put(Region::FromRect(9, 14, 23, 18), 0xFFFFFF);
        break;
      case 32514:
        put(Region::Ellipse(1, 1, 31, 31), 0xFFFFFF);
        put(Region::FromRect(14, 8, 18, 20), 0x0000FF);
        put(Region::FromRect(14, 22, 18, 26), 0x0000FF);
        break;
      case 32515: {
        POINT tri[] = {{16, 1}, {31, 30}, {1, 30}};
        int n = 3;
        put(Region::Polygon(tri, &n, 1, ALTERNATE), 0xFFFF00);
        put(Region::FromRect(14, 10, 18, 22), 0);
        put(Region::FromRect(14, 24, 18, 28), 0);
        break;
      }
      case 32516:
        put(Region::Ellipse(1, 1, 31, 31), 0x0000FF);
        put(Region::FromRect(14, 13, 18, 26), 0xFFFFFF);
        put(Region::FromRect(14, 6, 18, 10), 0xFFFFFF);
        break;
      default:
        put(Region::FromRect(2, 4, 30, 28), 0xFFFFFF);
        put(Region::FromRect(2, 4, 30, 9), 0x000080);
        break;
    }
  } else {
    ic->hotX = ic->hotY = 0;
    switch (id) {
      case 32513:
        ic->hotX = 16, ic->hotY = 16;
        put(Region::FromRect(15, 6, 17, 26), 0);
        break;  // I-beam
      case 32515:
        ic->hotX = 16, ic->hotY = 16;
        put(Region::FromRect(15, 4, 17, 29), 0);
        put(Region::FromRect(4, 15, 29, 17), 0);
        break;
      case 32514:
        ic->hotX = 16, ic->hotY = 16;
        put(Region::Ellipse(6, 6, 26, 26), 0);
        break;  // wait
      default: {
        POINT arrow[] = {{0, 0}, {0, 20}, {5, 15}, {11, 21}, {13, 19}, {8, 14}, {14, 14}};
        int n = 7;
        put(Region::Polygon(arrow, &n, 1, ALTERNATE), 0);
        break;
      }
    }
  }
  HICON h = (HICON)AddObject(ic);
  made[key] = h;
  return h;
}

static bool SystemId(HINSTANCE inst, LPCSTR name) {
  // Only integer ids in this range with no module count as system ids, so a named resource or any
  // module handle goes to the normal loaders.
  return !inst && IS_INTRESOURCE(name) && (WORD)(uintptr_t)name >= 32512 && (WORD)(uintptr_t)name <= 32651;
}

static std::shared_ptr<Surface> CopyOf(HBITMAP h, bool* mono = nullptr) {
  auto b = Find<BitmapObj>(h);
  if (!b) return nullptr;
  b->Pull();
  if (mono) *mono = b->Mono();
  // The surface is copied, so later drawing on the source bitmap does not change the icon.
  return std::make_shared<Surface>(*b->surface);
}

// Draws an icon: the AND mask clears, the colour image is XORed in.
static void DrawIconDevice(Dc& dc, int x, int y, const IconObj& ic, int w, int h, UINT flags) {
  Surface* t = dc.Target();
  if (!t || !ic.mask) return;
  POINT o = DeviceToTarget(dc);
  Region clip = EffectiveClip(dc);
  bool monoIcon = !ic.color;  // the mask holds the AND half over the XOR half
  int ih = ic.height;
  for (int j = 0; j < h; ++j) {
    // Rows and columns are scaled by nearest neighbour. Drawing a 32-pixel icon 64 pixels high
    // maps target row 5 to source row 2.
    int sy = j * ih / h, ty = y + o.y + j;
    // Only spans inside the effective clip are visited, so clipped pixels are never read or
    // written.
    clip.ForSpans(ty, x + o.x, x + o.x + w, [&](int x0, int x1) {
      for (int tx = x0; tx < x1; ++tx) {
        int sx = (tx - x - o.x) * ic.width / w;
        uint32_t andBit = (flags & DI_MASK) ? ic.mask->Get(sx, sy) : 0;
        uint32_t xorPx = 0;
        // A mask-only icon keeps its XOR image in the lower half of the mask, ih rows below the
        // AND bits.
        if (flags & DI_IMAGE) xorPx = monoIcon ? ic.mask->Get(sx, sy + ih) : ic.color->Get(sx, sy);
        if (!(flags & DI_MASK)) andBit = 0;
        // With DI_MASK the AND step clears where the mask is 0, and without it the AND value is 0
        // and clears the whole drawn area. The XOR image is then applied, and the alpha byte is
        // dropped.
        t->Set(tx, ty, ((t->Get(tx, ty) & andBit) ^ xorPx) & 0xFFFFFF);
      }
    });
  }
}

}  // namespace wh::gdi

using namespace wh::gdi;
using wh::ProfileInt;

WH_BEGIN_C

WH_EXPORT HBITMAP WINAPI LoadBitmapA(HINSTANCE inst, LPCSTR name) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  DWORD size = 0;
  const BYTE* data = Resource(inst, name, RT_BITMAP, size);
  if (!data) return nullptr;
  return BitmapFromPacked(data, size, false, false);
}

WH_EXPORT HICON WINAPI LoadIconA(HINSTANCE inst, LPCSTR name) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  if (SystemId(inst, name)) return Builtin((WORD)(uintptr_t)name, true);
  // Outside the system ids, a null module cannot name a resource, so loading fails.
  if (!inst) return nullptr;
  HICON h = LoadIconResource(inst, name, true, GetSystemMetrics(SM_CXICON));
  if (auto ic = Find<IconObj>(h)) ic->shared = true;  // LoadIcon's icons are shared
  return h;
}

WH_EXPORT HCURSOR WINAPI LoadCursorA(HINSTANCE inst, LPCSTR name) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  if (SystemId(inst, name)) return Builtin((WORD)(uintptr_t)name, false);
  if (!inst) return nullptr;
  HCURSOR h = LoadIconResource(inst, name, false, 32);
  if (auto ic = Find<IconObj>(h)) ic->shared = true;
  return h;
}

WH_EXPORT HANDLE WINAPI LoadImageA(HINSTANCE inst, LPCSTR name, UINT type, int cx, int cy, UINT flags) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  bool file = (flags & LR_LOADFROMFILE) != 0;
  if (type == IMAGE_BITMAP) {
    if (file) {
      std::string f;
      // A file bitmap must start with "BM". Its file header is skipped, and the rest is decoded as
      // a packed DIB.
      if (!ReadImageFile(name, f) || f.size() < sizeof(BITMAPFILEHEADER) || f[0] != 'B' || f[1] != 'M') return nullptr;
      return BitmapFromPacked((const BYTE*)f.data() + sizeof(BITMAPFILEHEADER), f.size() - sizeof(BITMAPFILEHEADER),
                              (flags & LR_CREATEDIBSECTION) != 0, (flags & LR_MONOCHROME) != 0);
    }
    DWORD size = 0;
    const BYTE* data = Resource(inst, name, RT_BITMAP, size);
    return data ? BitmapFromPacked(data, size, (flags & LR_CREATEDIBSECTION) != 0, (flags & LR_MONOCHROME) != 0)
                : nullptr;
  }
  if (type != IMAGE_ICON && type != IMAGE_CURSOR) return nullptr;
  bool icon = type == IMAGE_ICON;
  // The wanted size is cx when given, then the system icon width if LR_DEFAULTSIZE is set, and
  // otherwise 32. Only the width takes part in choosing an entry.
  int want = cx ? cx : (flags & LR_DEFAULTSIZE) ? GetSystemMetrics(SM_CXICON) : 32;
  if (!file && SystemId(inst, name)) return Builtin((WORD)(uintptr_t)name, icon);
  HICON h = file ? LoadIconFile(name, icon, want) : LoadIconResource(inst, name, icon, want);
  // A loaded image is shared only when LR_SHARED asks for it, unlike LoadIconA and LoadCursorA,
  // which always share.
  if (auto ic = Find<IconObj>(h)) ic->shared = (flags & LR_SHARED) != 0;
  (void)cy;
  return h;
}

WH_EXPORT HICON WINAPI CreateIconIndirect(PICONINFO info) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  if (!info || !info->hbmMask) return nullptr;
  auto ic = std::make_shared<IconObj>();
  ic->icon = info->fIcon != 0;
  ic->hotX = (int)info->xHotspot, ic->hotY = (int)info->yHotspot;
  ic->mask = CopyOf(info->hbmMask);
  if (!ic->mask) return nullptr;
  if (info->hbmColor) {
    ic->color = CopyOf(info->hbmColor);
    if (!ic->color) return nullptr;
    ic->width = ic->color->width, ic->height = ic->color->height;
  } else {
    // Without a colour bitmap, the mask holds the AND half above the XOR half, so the icon is half
    // as tall as the mask.
    ic->width = ic->mask->width, ic->height = ic->mask->height / 2;
  }
  // Icons always get their centre as the hotspot, so a 32x32 icon uses (16,16) whatever the
  // ICONINFO says. Only cursors keep the given hotspot.
  if (ic->icon) ic->hotX = ic->width / 2, ic->hotY = ic->height / 2;
  return (HICON)AddObject(ic);
}

WH_EXPORT BOOL WINAPI GetIconInfo(HICON icon, PICONINFO out) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  auto ic = Find<IconObj>(icon);
  if (!ic || !out) return FALSE;
  out->fIcon = ic->icon;
  out->xHotspot = (DWORD)ic->hotX, out->yHotspot = (DWORD)ic->hotY;
  // The caller owns copies of the bitmaps.
  auto mask = std::make_shared<BitmapObj>();
  mask->surface = std::make_shared<Surface>(*ic->mask);
  mask->bpp = 1;
  out->hbmMask = (HBITMAP)AddObject(mask);
  out->hbmColor = nullptr;
  if (ic->color) {
    auto color = std::make_shared<BitmapObj>();
    color->surface = std::make_shared<Surface>(*ic->color);
    color->bpp = (int)ProfileInt("screenbpp", 24) == 8 ? 8 : 32;
    out->hbmColor = (HBITMAP)AddObject(color);
  }
  return TRUE;
}

WH_EXPORT HICON WINAPI CopyIcon(HICON icon) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  auto ic = Find<IconObj>(icon);
  if (!ic) return nullptr;
  // The copy is never shared and starts with `selected` reset, so DestroyIcon removes it even when
  // the original is a shared icon.
  auto copy = std::make_shared<IconObj>(*ic);
  copy->shared = false;
  copy->selected = 0;
  return (HICON)AddObject(copy);
}

WH_EXPORT BOOL WINAPI DestroyIcon(HICON icon) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  auto ic = Find<IconObj>(icon);
  if (!ic) return FALSE;
  // TRUE is returned for shared icons so callers see success, while the object stays in place for
  // other holders.
  if (ic->shared) return TRUE;  // shared icons live on
  return RemoveObject((HGDIOBJ)icon);
}

WH_EXPORT BOOL WINAPI DestroyCursor(HCURSOR cursor) { return DestroyIcon(cursor); }

WH_EXPORT BOOL WINAPI DrawIconEx(HDC h, int x, int y, HICON icon, int w, int ht, UINT step, HBRUSH flicker,
                                 UINT flags) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  auto dc = FindDc(h);
  auto ic = Find<IconObj>(icon);
  if (!dc || !ic || !dc->Raster()) return FALSE;
  // When the flags ask for neither mask nor image, both are drawn.
  if (!(flags & DI_NORMAL)) flags |= DI_NORMAL;
  // A size of 0 means the system icon size with DI_DEFAULTSIZE, and the icon's own size without
  // it.
  if (w == 0) w = (flags & DI_DEFAULTSIZE) ? GetSystemMetrics(SM_CXICON) : ic->width;
  if (ht == 0) ht = (flags & DI_DEFAULTSIZE) ? GetSystemMetrics(SM_CYICON) : ic->height;
  if (w <= 0 || ht <= 0 || ic->width <= 0 || ic->height <= 0) return FALSE;
  DrawScope scope(*dc);
  POINT p = ToDevice(*dc, POINT{x, y});
  DrawIconDevice(*dc, p.x, p.y, *ic, w, ht, flags);
  (void)step, (void)flicker;
  return TRUE;
}

WH_EXPORT BOOL WINAPI DrawIcon(HDC h, int x, int y, HICON icon) {
  return DrawIconEx(h, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL);
}

WH_END_C
