// FreeType and libpng loaded on first use. The layer calls a handful of their
// entries (text drawing and measuring, PNG screenshots); many programs never
// draw text nor write a PNG, and loading the two libraries (with zlib and
// Brotli behind them) at start-up costs every process five shared objects.
// So the layer does not link them: these definitions, with the libraries'
// own prototypes from their headers, open the library by its soname the
// first time one of its entries is called and forward to it. Without the
// library an entry answers as the library answers a failure (an error code,
// no glyph, no table, a failed write), which its callers already handle, and
// the layer says once on stderr which library it could not load.
#include <dlfcn.h>

#include <cstdio>
#include <cstring>

// Hidden: the layer's own calls bind here, and nothing else in the process
// (a library that uses FreeType itself) is routed through these.
#pragma GCC visibility push(hidden)
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include <png.h>
#pragma GCC visibility pop

namespace {

void* Open(const char* soname) {
  void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (!handle) std::fprintf(stderr, "winhost: cannot load %s (%s)\n", soname, dlerror());
  return handle;
}

// Each library is opened once, by the first thread that needs it.
void* FreeType() {
  static void* const handle = Open("libfreetype.so.6");
  return handle;
}

void* Png() {
  static void* const handle = Open("libpng16.so.16");
  return handle;
}

template <typename F>
F Entry(void* library, const char* name) {
  void* entry = library ? dlsym(library, name) : nullptr;
  if (library && !entry) std::fprintf(stderr, "winhost: the library has no entry %s\n", name);
  return reinterpret_cast<F>(entry);
}

// The real entry `name` of `library`, looked up at the first call.
#define WH_REAL(library, name) static const auto real = Entry<decltype(&name)>(library(), #name)

}  // namespace

extern "C" {

FT_Error FT_Init_FreeType(FT_Library* alibrary) {
  WH_REAL(FreeType, FT_Init_FreeType);
  if (real) return real(alibrary);
  if (alibrary) *alibrary = nullptr;
  return FT_Err_Cannot_Open_Resource;
}

FT_Error FT_New_Face(FT_Library library, const char* filepathname, FT_Long face_index, FT_Face* aface) {
  WH_REAL(FreeType, FT_New_Face);
  if (real) return real(library, filepathname, face_index, aface);
  if (aface) *aface = nullptr;
  return FT_Err_Invalid_Library_Handle;
}

FT_Error FT_Done_Face(FT_Face face) {
  WH_REAL(FreeType, FT_Done_Face);
  return real ? real(face) : FT_Err_Invalid_Face_Handle;
}

FT_Error FT_Set_Pixel_Sizes(FT_Face face, FT_UInt pixel_width, FT_UInt pixel_height) {
  WH_REAL(FreeType, FT_Set_Pixel_Sizes);
  return real ? real(face, pixel_width, pixel_height) : FT_Err_Invalid_Face_Handle;
}

void FT_Set_Transform(FT_Face face, FT_Matrix* matrix, FT_Vector* delta) {
  WH_REAL(FreeType, FT_Set_Transform);
  if (real) real(face, matrix, delta);
}

FT_Error FT_Load_Glyph(FT_Face face, FT_UInt glyph_index, FT_Int32 load_flags) {
  WH_REAL(FreeType, FT_Load_Glyph);
  return real ? real(face, glyph_index, load_flags) : FT_Err_Invalid_Face_Handle;
}

FT_UInt FT_Get_Char_Index(FT_Face face, FT_ULong charcode) {
  WH_REAL(FreeType, FT_Get_Char_Index);
  return real ? real(face, charcode) : 0;
}

FT_Error FT_Render_Glyph(FT_GlyphSlot slot, FT_Render_Mode render_mode) {
  WH_REAL(FreeType, FT_Render_Glyph);
  return real ? real(slot, render_mode) : FT_Err_Invalid_Slot_Handle;
}

FT_Error FT_Outline_Decompose(FT_Outline* outline, const FT_Outline_Funcs* func_interface, void* user) {
  WH_REAL(FreeType, FT_Outline_Decompose);
  return real ? real(outline, func_interface, user) : FT_Err_Invalid_Outline;
}

void* FT_Get_Sfnt_Table(FT_Face face, FT_Sfnt_Tag tag) {
  WH_REAL(FreeType, FT_Get_Sfnt_Table);
  return real ? real(face, tag) : nullptr;
}

int png_image_write_to_file(png_imagep image, const char* file, int convert_to_8bit, const void* buffer,
                            png_int_32 row_stride, const void* colormap) {
  WH_REAL(Png, png_image_write_to_file);
  if (real) return real(image, file, convert_to_8bit, buffer, row_stride, colormap);
  if (image) {
    image->warning_or_error = PNG_IMAGE_ERROR;
    std::snprintf(image->message, sizeof image->message, "%s", "libpng16.so.16 cannot be loaded");
  }
  return 0;
}

void png_image_free(png_imagep image) {
  WH_REAL(Png, png_image_free);
  if (real) real(image);
}

}  // extern "C"
