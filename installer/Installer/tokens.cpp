// Addresses in the 32-bit fields of InstallInfo travel as the layer's tokens.
#include "installer_app.h"
#include "winhost/token.h"

uint32_t InstallerToken(const void* pointer) { return pointer ? WhToken_FromPointer(pointer) : 0; }
void* InstallerPointer(uint32_t token) { return token ? WhToken_ToPointer(token) : nullptr; }
