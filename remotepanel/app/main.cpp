// The program's one application object.
#include "rcp_app.h"

CRcpApp theApp;
