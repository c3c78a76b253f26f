// A stand-in for the driver's overlay library that holds no overlays: the
// plug-in loads the library at every job, so a printer needs one in its
// driver folder even when nothing prints with an overlay.
#include <cstdint>

extern "C" {
__attribute__((visibility("default"))) uint32_t getOverlaySize(const char* name) { return 0; }
__attribute__((visibility("default"))) int32_t ReadOverlay(void* block) { return 0; }
}
