# wh_own_target(TARGET): our own code builds with warnings on; with WH_WERROR
# (the project's scripts and CI turn it on) they are errors.
function(wh_own_target target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
  if(WH_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  # GCC 12 at -O2/-O3 reports overlapping copies inside libstdc++'s own
  # char_traits for every "text" + std::string (GCC bug 105651); the warning
  # points into the compiler's headers, not at a fault here, so it stays a
  # warning there instead of failing the build.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
  # A shared library with its own copy of the C++ library frees that copy's
  # exception pool when it is unloaded (CMakeLists.txt, WH_STATIC_CXX_LIBRARY).
  get_target_property(type ${target} TYPE)
  if(WH_PRIVATE_CXX_LIBRARY AND (type STREQUAL "SHARED_LIBRARY" OR type STREQUAL "MODULE_LIBRARY"))
    target_sources(${target} PRIVATE $<TARGET_OBJECTS:wh_cxx_library_release>)
  endif()
endfunction()

# wh_subdirs(): add every sub-folder that holds a CMakeLists.txt, in name order.
macro(wh_subdirs)
  file(GLOB _wh_children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT _wh_children)
  foreach(_wh_child ${_wh_children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${_wh_child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${_wh_child}/CMakeLists.txt)
      add_subdirectory(${_wh_child})
    endif()
  endforeach()
endmacro()

# wh_test_code(TARGET): a target of the tests' own code (a test program, its
# precompiled header, a fixture's objects) compiles at WH_TEST_OPTIMIZE; the
# precompiled header and the programs that read it must agree on it.
function(wh_test_code target)
  target_compile_options(${target} PRIVATE ${WH_TEST_OPTIMIZE})
endfunction()

# wh_test(NAME SOURCES... [LIBS ...]): one GoogleTest executable, registered case by case with CTest.
# Its sources compile with the precompiled header of wh_test_headers().
function(wh_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES} ${T_UNPARSED_ARGUMENTS})
  wh_own_target(${name})
  wh_test_code(${name})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  target_precompile_headers(${name} REUSE_FROM wh_test_headers)
  target_compile_options(${name} PRIVATE ${WH_TEST_HEADERS_OPTIONS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  # A program's sources compile as one (WH_TEST_UNITY): GoogleTest's
  # templates and the inline code of the headers are then compiled once a
  # program instead of once a source.
  if(WH_TEST_UNITY)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 0)
    # The combined source includes the program's sources, so GCC takes a
    # fixture in an anonymous namespace of a test source for one of a
    # header and warns that the cases built on it "use the anonymous
    # namespace"; in a test source that is what it is meant to do.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "WH_BUILD_OUT=${CMAKE_BINARY_DIR}/out")
endfunction()

# wh_test_headers(): the header every test program's sources share, compiled
# once: GoogleTest's (and the few standard headers it does not bring) is most
# of what the compiler reads for each test source. It is built by a program of
# its own with the flags of a test program, so that every test program can
# use it; a source reads it before its own first line (it needs no include of
# GoogleTest of its own, but keeps it so that it builds without the header).
function(wh_test_headers)
  set(main ${CMAKE_CURRENT_BINARY_DIR}/wh_test_headers.cpp)
  file(CONFIGURE OUTPUT ${main} CONTENT "int main() { return 0; }\n")
  add_executable(wh_test_headers ${main})
  wh_own_target(wh_test_headers)
  wh_test_code(wh_test_headers)
  target_link_libraries(wh_test_headers PRIVATE GTest::gtest GTest::gtest_main)
  target_precompile_headers(wh_test_headers PRIVATE <gtest/gtest.h> <filesystem> <fstream> <string> <vector>)
  set_target_properties(wh_test_headers PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  # ccache caches a compile that reads a precompiled header when the header's
  # predefined macros and __TIME__ may differ (scripts/build sets its
  # sloppiness) and, for its preprocessor mode, when the compile says which
  # header it read.
  if(CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache" AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    set(WH_TEST_HEADERS_OPTIONS -fpch-preprocess PARENT_SCOPE)
    target_compile_options(wh_test_headers PRIVATE -fpch-preprocess)
  endif()
endfunction()

# What a machine root holds. wh_root_install(TARGET WINPATH...) installs a built
# library or program into every root that tools/mkroot lays out, under the
# given Windows path(s) ("C:\\WINDOWS\\BRONVIK.DLL"). wh_root_install_file(FILE
# WINPATH...) does the same for a source file (a .loc file, an INI file). A
# Windows path of the form "@devices\\NAME" puts the file into the root's
# device folder instead (device stand-ins the layer loads itself).
# The list is written to <build>/out/root-manifest.txt, one "source|winpath" a line.
set_property(GLOBAL PROPERTY WH_ROOT_MANIFEST "")
function(wh_root_install target)
  foreach(p ${ARGN})
    set_property(GLOBAL APPEND PROPERTY WH_ROOT_MANIFEST "$<TARGET_FILE:${target}>|${p}")
  endforeach()
  set_property(GLOBAL APPEND PROPERTY WH_ROOT_TARGETS ${target})
endfunction()
function(wh_root_install_file file)
  get_filename_component(abs ${file} ABSOLUTE)
  foreach(p ${ARGN})
    set_property(GLOBAL APPEND PROPERTY WH_ROOT_MANIFEST "${abs}|${p}")
  endforeach()
endfunction()
function(wh_write_root_manifest)
  get_property(lines GLOBAL PROPERTY WH_ROOT_MANIFEST)
  list(JOIN lines "\n" content)
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/out/root-manifest.txt CONTENT "${content}\n")
endfunction()
include(${CMAKE_CURRENT_LIST_DIR}/Resources.cmake)

# Where `cmake --install` puts the data source: a folder of its own where the
# Linux TWAIN source manager looks (<prefix>/lib/twain/<folder>/), with the
# layer beside it; and the machine root a user's first run copies.
set(WH_TWAIN_INSTALL_DIR lib/twain/Zentro32)
set(WH_ROOT_TEMPLATE_INSTALL_DIR share/winhost/root-template)
