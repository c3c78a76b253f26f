// BITMAP, ICON and CURSOR from files: packed DIBs, and the single images of an
// icon or cursor file with the group directory that lists them.
#include "parser.h"

namespace rc {

namespace {

uint32_t Get16(const Bytes& b, size_t at) { return b[at] | (b[at + 1] << 8); }
uint32_t Get32(const Bytes& b, size_t at) { return Get16(b, at) | (Get16(b, at + 2) << 16); }

}  // namespace

void Parser::Bitmap(ResId name) {
  uint16_t flags = MemoryOptions(kMoveable | kPure);
  Common c{language_};
  while (CommonStatement(c)) continue;
  std::string path = FilePath();
  Bytes file = ReadResourceFile(path);
  // The resource is the file without its 14-byte BITMAPFILEHEADER.
  if (file.size() < 14 + 12 || file[0] != 'B' || file[1] != 'M') FailFile(path + " is not a BMP file");
  uint32_t headerSize = Get32(file, 14);
  if (headerSize < 12 || 14 + headerSize > file.size()) FailFile(path + " has a bad bitmap header");
  Add(ResId::Ord(kRtBitmap), name, flags, c, Bytes(file.begin() + 14, file.end()));
}

void Parser::IconOrCursor(ResId name, bool cursor) {
  uint16_t flags = MemoryOptions(kMoveable | kPure | kDiscardable);
  Common c{language_};
  while (CommonStatement(c)) continue;
  std::string path = FilePath();
  Bytes file = ReadResourceFile(path);
  // ICONDIR: reserved 0, type (1 icon, 2 cursor), count; then 16-byte entries.
  if (file.size() < 6 || Get16(file, 0) != 0 || Get16(file, 2) != (cursor ? 2u : 1u))
    FailFile(path + (cursor ? " is not a cursor file" : " is not an icon file"));
  uint32_t count = Get16(file, 4);
  if (count == 0 || 6 + 16 * count > file.size()) FailFile(path + " has a bad image directory");

  Writer group;
  group.u16(0);
  group.u16(cursor ? 2 : 1);
  group.u16(count);
  for (uint32_t i = 0; i < count; ++i) {
    size_t e = 6 + 16 * i;
    uint32_t size = Get32(file, e + 8), offset = Get32(file, e + 12);
    if (offset > file.size() || size > file.size() - offset || size < 4)
      FailFile(path + ": image " + std::to_string(i) + " lies outside the file");
    Bytes image(file.begin() + offset, file.begin() + offset + size);
    bool dib = size >= 40 && Get32(image, 0) == 40;
    uint32_t planes = dib ? Get16(image, 12) : Get16(file, e + 4);
    uint32_t bits = dib ? Get16(image, 14) : Get16(file, e + 6);
    uint16_t id = nextImageId_++;
    Writer w;
    if (cursor) {
      // A cursor image starts with its hot spot, taken from the file's directory entry.
      w.u16(Get16(file, e + 4));
      w.u16(Get16(file, e + 6));
      planes = dib ? planes : 1;
      bits = dib ? bits : 1;
    }
    w.bytes(image);
    uint32_t stored = static_cast<uint32_t>(w.size());
    Add(ResId::Ord(cursor ? kRtCursor : kRtIcon), ResId::Ord(id), kMoveable | kDiscardable, c, w.take());

    if (cursor) {
      // Cursor directory entries: width, height (of the DIB: both masks), planes, bits, size, id.
      uint32_t width = dib ? Get32(image, 4) : (file[e] ? file[e] : 256);
      uint32_t height = dib ? Get32(image, 8) : 2 * (file[e + 1] ? file[e + 1] : 256);
      group.u16(width);
      group.u16(height);
    } else {
      group.u8(file[e]);      // width
      group.u8(file[e + 1]);  // height
      group.u8(file[e + 2]);  // colour count
      group.u8(0);
    }
    group.u16(planes);
    group.u16(bits);
    group.u32(stored);
    group.u16(id);
  }
  Add(ResId::Ord(cursor ? kRtGroupCursor : kRtGroupIcon), name, flags, c, group.take());
}

}  // namespace rc
