// A page body: the PCL XL bytes (little-endian binding) that a watermark or
// overlay file holds and that go into the middle of another job's pages. A
// file that does not read as such a body (cut short, another binding,
// escapes, or operators that open or end pages, sessions or streams) would
// break every page it went into, so both are checked before they go in.
#pragma once

#include "local_alloc.h"
#include "winhost/win32.h"

// Empty when `data` is a body that can stand inside a page, else what is
// wrong, in words. Besides the tags, the order is checked as an interpreter
// reads it: every data value is named by an attribute id, every attribute
// list ends with an operator, and embedded data follows an operator.
KvString BodyProblem(const BYTE* data, DWORD size);
