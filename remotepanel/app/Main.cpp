// The program's one application object.
#include "RcpApp.h"

CRcpApp theApp;
