# wh_add_resources(TARGET script.rc [DEPENDS files...]): compiles a resource
# script with wh_rc at build time and links the resources into TARGET, which
# registers them with its module when it loads. Headers the script includes
# and the files its resources read are tracked through a depfile; DEPENDS
# names anything else the script relies on. The script's own folder is on the
# include path.
function(wh_add_resources target script)
  cmake_parse_arguments(R "" "" "DEPENDS" ${ARGN})
  get_filename_component(abs ${script} ABSOLUTE)
  get_filename_component(dir ${abs} DIRECTORY)
  get_filename_component(base ${script} NAME_WE)
  set(stem ${CMAKE_CURRENT_BINARY_DIR}/${target}_${base})
  add_custom_command(
    OUTPUT ${stem}_res.cpp ${stem}.res
    COMMAND wh_rc -I ${dir} -I ${CMAKE_CURRENT_SOURCE_DIR} -o ${stem}.res -c ${stem}_res.cpp -d ${stem}_res.d ${abs}
    DEPENDS wh_rc ${abs} ${R_DEPENDS}
    DEPFILE ${stem}_res.d
    COMMENT "Compiling resources ${script} for ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE ${stem}_res.cpp)
endfunction()
