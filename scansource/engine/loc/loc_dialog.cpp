// Localised copies of dialog templates: the UI font, and the texts of
// buttons and statics by their control ids.
#include <stdint.h>
#include <string.h>

#include <vector>

#include "ds/ds_state.h"
#include "loc_table.h"
#include "loc/loc_state.h"
#include "window_seam.h"

namespace {

// The header style bit that makes a template carry a point size and a face name.
enum : uint32_t { kSetFont = 0x40 };  // DS_SETFONT
// Class ordinals for buttons and statics, as they follow 0xFFFF in a class field.
enum : uint16_t { kButtonClass = 0x0080, kStaticClass = 0x0082 };

// Reads a resource without passing its end; any read past it marks the
// template as malformed.
class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool ok() const { return ok_; }
  size_t at() const { return at_; }
  // memcpy reads a little-endian word at any offset; reading past the end returns 0 through Fail.
  uint16_t Word() {
    if (at_ + 2 > size_) return Fail();
    uint16_t v;
    memcpy(&v, data_ + at_, 2);
    at_ += 2;
    return v;
  }
  // The low word is read in its own statement because the order of two Word calls in one
  // expression would be unspecified.
  uint32_t Dword() {
    const uint32_t low = Word();
    return low | (static_cast<uint32_t>(Word()) << 16);
  }
  // A name or ordinal field, or a plain string (`ordinalAllowed` false), as
  // its raw words including the terminator or the ordinal.
  std::vector<uint16_t> Field(bool ordinalAllowed = true) {
    std::vector<uint16_t> words;
    const uint16_t first = Word();
    words.push_back(first);
    // A failed read or an empty field yields just the one word.
    if (!ok_ || first == 0) return words;
    if (ordinalAllowed && first == 0xFFFF) {
      words.push_back(Word());
      return words;
    }
    // The terminating zero is kept as the last word; a failed read ends the loop with a 0
    // appended.
    for (uint16_t w = first; ok_ && w != 0;) words.push_back(w = Word());
    return words;
  }
  // Rounds up to a multiple of 4, so 6 becomes 8; if that passes the end, the next read fails.
  void Align() { at_ = (at_ + 3) & ~static_cast<size_t>(3); }
  // Returns a pointer into the resource, not a copy.
  const uint8_t* Bytes(size_t n) {
    if (at_ + n > size_) {
      Fail();
      return nullptr;
    }
    const uint8_t* p = data_ + at_;
    at_ += n;
    return p;
  }

 private:
  // Parking at the end makes every later read fail too.
  uint16_t Fail() {
    ok_ = false;
    at_ = size_;
    return 0;
  }
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
  bool ok_ = true;
};

// Collects the rewritten template. Align pads with zeros counted from the start of the copy, so
// items land on the same 4-byte boundaries the input uses.
class Writer {
 public:
  void Word(uint16_t v) { Raw(&v, 2); }
  void Dword(uint32_t v) { Raw(&v, 4); }
  void Words(const std::vector<uint16_t>& words) {
    for (uint16_t w : words) Word(w);
  }
  void Raw(const void* p, size_t n) {
    const uint8_t* b = static_cast<const uint8_t*>(p);
    bytes_.insert(bytes_.end(), b, b + n);
  }
  void Align() {
    while (bytes_.size() % 4) bytes_.push_back(0);
  }
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

// An ANSI text as a terminated UTF-16 string.
std::vector<uint16_t> Wide(const char* text) {
  // The first call measures the length including the terminator; a failed conversion leaves a lone
  // terminator.
  const int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  std::vector<uint16_t> words(n > 0 ? n : 1, 0);
  if (n > 0) MultiByteToWideChar(CP_ACP, 0, text, -1, reinterpret_cast<LPWSTR>(words.data()), n);
  words.back() = 0;
  return words;
}

// Rewrites a standard dialog template. The header is kept as read, except for the font when a UI
// font is set. Each button or static item gets the localised string for its control id as its
// text. Returns false on any read past the end, leaving out partly written.
bool Localise(const uint8_t* data, size_t size, Writer* out) {
  Reader in(data, size);
  uint32_t style = in.Dword();
  const uint32_t exStyle = in.Dword();
  const uint16_t count = in.Word();
  uint16_t box[4];
  for (uint16_t& v : box) v = in.Word();
  const std::vector<uint16_t> menu = in.Field();
  const std::vector<uint16_t> cls = in.Field();
  const std::vector<uint16_t> title = in.Field(false);
  uint16_t points = 0;
  std::vector<uint16_t> face;
  if (style & kSetFont) {
    points = in.Word();
    face = in.Field(false);
  }
  if (!in.ok()) return false;
  // A UI font sets the font bit, so a template without font fields gains them; the point size is
  // truncated to 16 bits.
  if (g_uiFont) {
    style |= kSetFont;
    points = static_cast<uint16_t>(g_uiPointSize);
    face = Wide(g_uiLogFont.lfFaceName);
  }
  out->Dword(style);
  out->Dword(exStyle);
  out->Word(count);
  for (uint16_t v : box) out->Word(v);
  out->Words(menu);
  out->Words(cls);
  out->Words(title);
  if (style & kSetFont) {
    out->Word(points);
    out->Words(face);
  }
  // Each item starts on a 4-byte boundary in both the input and the copy.
  for (int item = 0; item < count; ++item) {
    in.Align();
    out->Align();
    const uint32_t itemStyle = in.Dword();
    const uint32_t itemExStyle = in.Dword();
    uint16_t place[4];
    for (uint16_t& v : place) v = in.Word();
    const uint16_t id = in.Word();
    const std::vector<uint16_t> itemClass = in.Field();
    std::vector<uint16_t> text = in.Field();
    // The byte count of the item's creation data, which is copied unchanged.
    const uint16_t extra = in.Word();
    const uint8_t* extraBytes = in.Bytes(extra);
    if (!in.ok()) return false;
    const bool labelled = itemClass.size() == 2 && itemClass[0] == 0xFFFF &&
                          (itemClass[1] == kButtonClass || itemClass[1] == kStaticClass);
    char localised[1024];
    // An ordinal text is replaced as well; a lookup returning 0 keeps the original text.
    if (labelled && Loc_GetString(id, localised, sizeof localised) > 0) text = Wide(localised);
    out->Dword(itemStyle);
    out->Dword(itemExStyle);
    for (uint16_t v : place) out->Word(v);
    out->Word(id);
    out->Words(itemClass);
    out->Words(text);
    out->Word(extra);
    if (extra) out->Raw(extraBytes, extra);
  }
  return true;
}

}  // namespace

// Reads the named template from g_resInstance; the instance argument is not used. Returns a
// moveable block the caller frees, or null when the resource is missing, malformed or memory runs
// out.
HGLOBAL Loc_BuildDialogTemplate(HINSTANCE, const char* name) {
  HRSRC resource = FindResourceA(g_resInstance, name, RT_DIALOG);
  if (!resource) return nullptr;
  HGLOBAL loaded = LoadResource(g_resInstance, resource);
  const uint8_t* data = loaded ? static_cast<const uint8_t*>(LockResource(loaded)) : nullptr;
  if (!data) return nullptr;
  const DWORD size = SizeofResource(g_resInstance, resource);
  Writer copy;
  uint16_t head[2] = {0, 0};
  if (size >= 4) memcpy(head, data, 4);
  // dlgVer 1 followed by signature 0xFFFF marks an extended template.
  if (head[0] == 1 && head[1] == 0xFFFF) {
    // An extended template is copied as it is: its dialog still opens, in
    // the resource's own font and texts.
    copy.Raw(data, size);
  } else if (!Localise(data, size, &copy)) {
    return nullptr;
  }
  HGLOBAL block = GlobalAlloc(GHND, copy.bytes().size());
  void* p = block ? GlobalLock(block) : nullptr;
  if (!p) {
    if (block) GlobalFree(block);
    return nullptr;
  }
  memcpy(p, copy.bytes().data(), copy.bytes().size());
  GlobalUnlock(block);
  return block;
}
