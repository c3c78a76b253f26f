// The one application object of setup.
#include "installer_app.h"

CInstallerApp g_theApp;
