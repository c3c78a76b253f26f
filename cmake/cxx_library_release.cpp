// Linked into every shared library that carries its own copy of the C++
// library (WH_STATIC_CXX_LIBRARY). That copy allocates its emergency
// exception pool (about 73 KB) when the library is loaded and never frees it;
// a library that is loaded and unloaded again and again (the data source at
// every open and close, the stand-ins it loads) would leave one pool behind
// each time. The copy's own release call frees it when the library is
// unloaded, after which nothing of the library runs any more.
namespace __gnu_cxx {
void __freeres() noexcept;
}

namespace {
__attribute__((destructor)) void ReleaseCxxLibraryPool() { __gnu_cxx::__freeres(); }
}  // namespace
