# wh_own_target(TARGET): our own code builds with warnings on and treated as errors.
function(wh_own_target target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror -Wno-unused-parameter)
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

# wh_test(NAME SOURCES... [LIBS ...]): one GoogleTest executable, registered case by case with CTest.
function(wh_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES} ${T_UNPARSED_ARGUMENTS})
  wh_own_target(${name})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "WH_BUILD_OUT=${CMAKE_BINARY_DIR}/out")
endfunction()
