// The window and shell functions setup uses beyond the kernel.
#pragma once

#include "winhost/shell.h"
#include "winhost/user.h"
#include "winhost/win32.h"
