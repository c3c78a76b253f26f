// The one application object of setup.
#include "InstallerApp.h"

CInstallerApp g_theApp;
