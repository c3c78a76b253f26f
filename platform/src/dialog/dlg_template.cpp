// Dialog templates: the binary DLGTEMPLATE and DLGTEMPLATEEX forms with
// their items, read with every field checked against the resource's size.
#include <cstring>

#include "dlg_internal.h"

namespace wh::dlg {
namespace {

// Reads little-endian fields; a read past the end marks the reader failed.
class Reader {
 public:
  // A size of 0 means the size is unknown; the bound then becomes half the largest size_t, so pos_
  // + n cannot overflow the check.
  Reader(const BYTE* p, size_t size) : base_(p), size_(size ? size : (size_t)-1 / 2) {}
  bool ok() const { return ok_; }
  size_t pos() const { return pos_; }
  // align4 rounds the position up to a multiple of 4 from the start of the data, so 13 becomes 16
  // and 16 stays 16.
  void align4() { pos_ = (pos_ + 3) & ~(size_t)3; }
  template <class T>
  T get() {
    T v{};
    // After one failed read every later read answers a zeroed value, so callers need to check ok()
    // only at chosen points.
    if (!ok_ || pos_ + sizeof(T) > size_) {
      ok_ = false;
      return v;
    }
    memcpy(&v, base_ + pos_, sizeof(T));
    pos_ += sizeof(T);
    return v;
  }
  void skip(size_t n) {
    if (!ok_ || pos_ + n > size_)
      ok_ = false;
    else
      pos_ += n;
  }
  const BYTE* here() const { return base_ + pos_; }
  // A NUL-terminated UTF-16 string in the template's code page.
  std::string text() {
    std::u16string s;
    for (;;) {
      WORD c = get<WORD>();
      if (!ok_ || c == 0) break;
      if (s.size() > 0xFFFF) {  // no field is that long: a template without its terminator
        ok_ = false;
        break;
      }
      s.push_back((char16_t)c);
    }
    return ToAnsi(reinterpret_cast<const WCHAR*>(s.c_str()), (int)s.size());
  }
  // A name-or-ordinal field: 0x0000 none, 0xFFFF plus an ordinal, or a string.
  std::string nameOrOrdinal(WORD* ordinal) {
    *ordinal = 0;
    WORD first = get<WORD>();
    if (!ok_ || first == 0) return "";
    if (first == 0xFFFF) {
      *ordinal = get<WORD>();
      // An ordinal comes back as "#" plus its decimal value, so 0x0082 gives "#130", and the
      // ordinal itself is written to *ordinal.
      return std::string("#").append(std::to_string(*ordinal));
    }
    // Any other first WORD is the string's first character, so the reader steps back and text()
    // reads it again.
    pos_ -= 2;
    return text();
  }

 private:
  const BYTE* base_;
  size_t size_;
  size_t pos_ = 0;
  bool ok_ = true;
};

}  // namespace

// OrdinalClass maps the predefined class atoms 0x80 to 0x85 to their names; any other ordinal
// gives an empty name.
const char* OrdinalClass(WORD ordinal) {
  switch (ordinal) {
    case 0x80: return "Button";
    case 0x81: return "Edit";
    case 0x82: return "Static";
    case 0x83: return "ListBox";
    case 0x84: return "ScrollBar";
    case 0x85: return "ComboBox";
  }
  return "";
}

bool ParseTemplate(const void* data, size_t size, DialogDesc* out) {
  if (!data || !out) return false;
  Reader r(static_cast<const BYTE*>(data), size);
  DialogDesc d;
  WORD version = r.get<WORD>(), signature = r.get<WORD>();
  // A DLGTEMPLATEEX begins with version 1 and signature 0xFFFF. Any other template begins with its
  // style DWORD, so reading starts over from the first byte.
  d.extended = version == 1 && signature == 0xFFFF;
  WORD count;
  if (d.extended) {
    d.helpId = r.get<DWORD>();
    d.exStyle = r.get<DWORD>();
    d.style = r.get<DWORD>();
  } else {
    Reader again(static_cast<const BYTE*>(data), size);
    r = again;
    d.style = r.get<DWORD>();
    d.exStyle = r.get<DWORD>();
  }
  count = r.get<WORD>();
  d.x = r.get<short>();
  d.y = r.get<short>();
  d.cx = r.get<short>();
  d.cy = r.get<short>();
  WORD ordinal;
  // The ordinals of the menu and class fields are dropped, and those fields keep their "#n" text.
  d.menu = r.nameOrOrdinal(&ordinal);
  d.cls = r.nameOrOrdinal(&ordinal);
  d.title = r.text();
  // The font block is present only when DS_SETFONT is set; the extended form adds weight, italic
  // and character set.
  if (d.style & DS_SETFONT) {
    d.hasFont = true;
    d.pointSize = r.get<WORD>();
    if (d.extended) {
      d.weight = r.get<WORD>();
      d.italic = r.get<BYTE>() != 0;
      r.get<BYTE>();  // character set
    }
    d.face = r.text();
  }
  if (!r.ok()) return false;
  for (WORD i = 0; i < count; ++i) {
    // Every item starts on a DWORD boundary.
    r.align4();
    ItemDesc it;
    if (d.extended) {
      it.helpId = r.get<DWORD>();
      it.exStyle = r.get<DWORD>();
      it.style = r.get<DWORD>();
    } else {
      it.style = r.get<DWORD>();
      it.exStyle = r.get<DWORD>();
    }
    it.x = r.get<short>();
    it.y = r.get<short>();
    it.cx = r.get<short>();
    it.cy = r.get<short>();
    // The item id is a DWORD in the extended form and a WORD in the classic form.
    it.id = d.extended ? r.get<DWORD>() : r.get<WORD>();
    it.cls = r.nameOrOrdinal(&ordinal);
    if (ordinal) {
      it.cls = OrdinalClass(ordinal);
      if (it.cls.empty()) return false;  // an ordinal that names no predefined class
    }
    // A class field of 0x0000 gives no name, and the template is rejected.
    if (it.cls.empty()) return false;
    // The title may be an ordinal, such as a resource id, and it then stays in "#n" form.
    it.title = r.nameOrOrdinal(&ordinal);
    WORD extra = r.get<WORD>();
    if (!r.ok()) return false;
    if (extra) {
      // The stored length counts the bytes that follow it.
      size_t bytes = extra;
      const BYTE* p = r.here();
      r.skip(bytes);
      if (!r.ok()) return false;
      // The creation data is kept with a leading WORD that counts itself: 6 stored bytes become 8
      // bytes of data, starting with the value 8.
      it.data.resize(2 + bytes);
      WORD len = (WORD)(2 + bytes);
      memcpy(it.data.data(), &len, 2);
      memcpy(it.data.data() + 2, p, bytes);
    }
    d.items.push_back(std::move(it));
  }
  if (!r.ok()) return false;
  *out = std::move(d);
  return true;
}

bool LoadTemplate(HINSTANCE instance, LPCSTR name, DialogDesc* out) {
  HRSRC res = FindResourceA(instance, name, RT_DIALOG);
  if (!res) return false;
  HGLOBAL g = LoadResource(instance, res);
  const void* p = g ? LockResource(g) : nullptr;
  DWORD size = SizeofResource(instance, res);
  // A missing, empty or unlockable resource fails without parsing.
  return p && size && ParseTemplate(p, size, out);
}

}  // namespace wh::dlg
