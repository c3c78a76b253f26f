# wh_add_resources(TARGET script.rc [DEPENDS files...]): compiles a resource
# script with wh_rc at build time and links the resources into TARGET, which
# registers them with its module when it loads. Headers the script includes
# and the files its resources read are tracked through a depfile; DEPENDS
# names anything else the script relies on. The script's own folder is on the
# include path.
#
# A script is compiled once for the whole build, into an object library that
# every target naming it links (the data source's script alone makes a
# source file of 8 MB, and a dozen test programs and fuzzers carry it): the
# resources are the same bytes in each, and each module registers its own
# copy.
function(wh_add_resources target script)
  cmake_parse_arguments(R "" "" "DEPENDS" ${ARGN})
  get_filename_component(abs ${script} ABSOLUTE)
  get_filename_component(dir ${abs} DIRECTORY)
  # One object library per script (and list of extra dependencies), named
  # after the script's place in the tree.
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${abs})
  string(MAKE_C_IDENTIFIER "${rel}" id)
  if(R_DEPENDS)
    string(MD5 deps_hash "${R_DEPENDS}")
    string(SUBSTRING ${deps_hash} 0 8 deps_hash)
    string(APPEND id "_${deps_hash}")
  endif()
  set(lib wh_res_${id})
  if(NOT TARGET ${lib})
    set(stem ${CMAKE_BINARY_DIR}/resources/${id})
    file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/resources)
    add_custom_command(
      OUTPUT ${stem}_res.cpp ${stem}.res
      COMMAND wh_rc -I ${dir} -o ${stem}.res -c ${stem}_res.cpp -d ${stem}_res.d ${abs}
      DEPENDS wh_rc ${abs} ${R_DEPENDS}
      DEPFILE ${stem}_res.d
      COMMENT "Compiling resources ${rel}"
      VERBATIM)
    add_library(${lib} OBJECT ${stem}_res.cpp)
    wh_own_target(${lib})
    target_link_libraries(${lib} PRIVATE winhost)
  endif()
  target_sources(${target} PRIVATE $<TARGET_OBJECTS:${lib}>)
  add_dependencies(${target} ${lib})
endfunction()
