// A page's controls, created inside the dialog from the localised copy of the
// page's dialog template, in the dialog's font and offset into the page area.
#include <stdio.h>
#include <string.h>

#include <string>

#include "window_seam.h"
#include "tab_internal.h"

namespace {

enum : uint32_t { kSetFont = 0x40 };  // DS_SETFONT
enum { kTextBytes = 128 };            // titles and class names, converted to ANSI

// Reads a template without passing the end of its block.
class TemplateReader {
 public:
  // Once a read runs past the end, ok_ turns false and the position jumps to the end, so each
  // later read fails too and yields 0; callers check ok() once after a series of reads.
  TemplateReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool ok() const { return ok_; }
  uint16_t Word() {
    if (size_ - at_ < 2) {
      ok_ = false;
      at_ = size_;
      return 0;
    }
    uint16_t v;
    memcpy(&v, data_ + at_, 2);
    at_ += 2;
    return v;
  }
  uint32_t Dword() {
    // Reading the low word into its own variable fixes the order; two calls in one expression
    // could run either way.
    const uint32_t low = Word();
    return low | (static_cast<uint32_t>(Word()) << 16);
  }
  // A field of 0xFFFF and an ordinal, or a terminated UTF-16 text.
  void Field(uint16_t* ordinal, std::u16string* text) {
    *ordinal = 0;
    text->clear();
    uint16_t w = Word();
    // FF FF 80 00 gives ordinal 0x80 and an empty text; a read failure in mid-text ends the loop
    // with what was read.
    if (w == 0xFFFF) {
      *ordinal = Word();
      return;
    }
    for (; ok_ && w; w = Word()) text->push_back(static_cast<char16_t>(w));
  }
  void Skip(size_t n) {
    if (size_ - at_ < n) {
      ok_ = false;
      at_ = size_;
      return;
    }
    at_ += n;
  }
  void Align() {
    // Rounds up to a multiple of 4 from the block's start, so 22 becomes 24; past the end it
    // clamps without failing, and the next read fails.
    const size_t next = (at_ + 3) & ~static_cast<size_t>(3);
    at_ = next < size_ ? next : size_;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
  bool ok_ = true;
};

// A UTF-16 text in the ANSI code page, cut to the buffer.
void Narrow(const std::u16string& text, char (&out)[kTextBytes]) {
  out[0] = '\0';
  if (text.empty()) return;
  const LPCWSTR wide = reinterpret_cast<LPCWSTR>(text.data());
  const int size = static_cast<int>(text.size());
  const int n = WideCharToMultiByte(CP_ACP, 0, wide, size, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return;
  std::string bytes(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide, size, bytes.data(), n, nullptr, nullptr);
  // The whole text is converted first, then at most 127 bytes are kept before the terminator.
  const size_t kept = bytes.size() < kTextBytes - 1 ? bytes.size() : kTextBytes - 1;
  memcpy(out, bytes.data(), kept);
  out[kept] = '\0';
}

const char* PredefinedClass(uint16_t ordinal) {
  switch (ordinal) {
    case 0x80: return "button";
    case 0x81: return "edit";
    case 0x83: return "listbox";
    case 0x84: return "scrollbar";
    case 0x85: return "combobox";
    // Any other ordinal, 0x82 among them, gives the static class.
    default: return "static";
  }
}

struct Item {
  DWORD style;
  short x, y, cx, cy;
  uint16_t id;
  char className[kTextBytes];
  char title[kTextBytes];
};

bool ReadItem(TemplateReader& in, Item* item) {
  in.Align();
  item->style = in.Dword();
  in.Dword();  // the extended style: the controls are made without one
  item->x = static_cast<short>(in.Word());
  item->y = static_cast<short>(in.Word());
  item->cx = static_cast<short>(in.Word());
  item->cy = static_cast<short>(in.Word());
  item->id = in.Word();
  uint16_t ordinal;
  std::u16string text;
  in.Field(&ordinal, &text);
  if (text.empty())
    strcpy(item->className, PredefinedClass(ordinal));
  else
    Narrow(text, item->className);
  in.Field(&ordinal, &text);
  Narrow(text, item->title);
  in.Skip(in.Word());  // creation data
  return in.ok();
}

bool CreateControls(TabbedDialogState* s, const uint8_t* data, size_t size) {
  HWND dialog = s->dialog;
  TemplateReader in(data, size);
  const uint32_t style = in.Dword();
  // An extended template has another layout.
  if ((style & 0xFFFF) == 1 && (style >> 16) == 0xFFFF) return false;
  // Skips the extended style; then come the item count and the dialog's own x, y, cx and cy.
  in.Dword();
  const uint16_t count = in.Word();
  for (int i = 0; i < 4; ++i) in.Word();
  uint16_t ordinal;
  std::u16string text;
  for (int i = 0; i < 3; ++i) in.Field(&ordinal, &text);  // menu, class, title
  if (style & kSetFont) {
    in.Word();
    in.Field(&ordinal, &text);
  }
  if (!in.ok()) return false;

  HFONT font = reinterpret_cast<HFONT>(SendMessageA(dialog, WM_GETFONT, 0, 0));
  HWND previous = nullptr;
  for (int i = 0; i < count; ++i) {
    Item item;
    if (!ReadItem(in, &item)) return false;
    // The rectangle carries x, y, cx, cy; MapDialogRect converts each to pixels, so right and
    // bottom become width and height.
    RECT r{item.x, item.y, item.cx, item.cy};
    MapDialogRect(dialog, &r);
    // Template coordinates are taken relative to the page area's top-left corner.
    HWND control = CreateWindowExA(0, item.className, item.title, item.style, r.left + s->pageArea.left,
                                   r.top + s->pageArea.top, r.right, r.bottom, dialog,
                                   reinterpret_cast<HMENU>(static_cast<UINT_PTR>(item.id)), s->instance, nullptr);
    if (!control) {
      // A failing VBControl is skipped; any other failure shows the kTabTextNoControl text
      // formatted with the id and class and stops, leaving the controls already made in place.
      if (lstrcmpiA(item.className, "VBControl") == 0) continue;
      char format[128], message[384];
      Tab_LoadText(s->instance, kTabTextNoControl, format, sizeof format);
      snprintf(message, sizeof message, format, static_cast<unsigned>(item.id), item.className);
      Tab_ShowMessage(s->instance, message, 0);
      return false;
    }
    if (font) SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    // Each control goes just below the one before, the first at the top, so the z-order follows
    // the template's item order.
    SetWindowPos(control, previous ? previous : HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    previous = control;
  }
  return true;
}

}  // namespace

bool Tab_CreatePageControls(TabbedDialogState* s) {
  // Expects currentPage to index a page; the localised copy is locked, parsed and freed here
  // whether or not the controls were made.
  const UINT templateId = s->pageTemplates[s->currentPage];
  HGLOBAL copy = Loc_BuildDialogTemplate(s->instance, MAKEINTRESOURCEA(templateId));
  if (!copy) return false;
  const uint8_t* data = static_cast<const uint8_t*>(GlobalLock(copy));
  bool created = false;
  if (data) {
    created = CreateControls(s, data, GlobalSize(copy));
    GlobalUnlock(copy);
  }
  GlobalFree(copy);
  return created;
}
