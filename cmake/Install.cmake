# `cmake --install BUILD [--prefix P]` (component "twain"): the data source as
# the Linux source manager finds it, a real file in P/lib/twain/Zentro32/, with
# libwinhost and the display back end beside it, found through $ORIGIN; and
# the template of the machine root that the layer copies into the user's data
# folder on first use (platform/src/kernel/root_default.cpp). Installed files carry
# no path into the build tree.
#
# The display back end is there only when SDL2 was found.
set(wh_twain_targets winhost Zentro32)
if(TARGET winhost_display)
  list(APPEND wh_twain_targets winhost_display)
endif()
# Installed as files, their search path set to $ORIGIN by the install script
# below: a target installed as a target gets a build-tree search path padded
# with empty entries for the install to rewrite, and an empty entry is the
# current folder, from which every program of the build tree would then load
# the libraries it needs.
foreach(t ${wh_twain_targets})
  install(FILES $<TARGET_FILE:${t}> DESTINATION ${WH_TWAIN_INSTALL_DIR} COMPONENT twain
          PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endforeach()

# Each installation gives its layer a name of its own ("libwh" and five
# random letters or digits, as long as the build tree's "libwinhost.so"), so
# that another copy of the layer loaded into the same process (a TWAIN manager
# loads every source it lists) cannot take the libraries of this one's
# machine. The source and the display back end ask for the layer beside them
# by path; the root's libraries ask for it by that name (the layer rebinds a
# root made earlier when it loads its libraries, platform/src/kernel/layer_binding.cpp).
find_program(WH_PATCHELF patchelf)
install(CODE "set(WH_PATCHELF \"${WH_PATCHELF}\")
set(WH_LAYER_DIR \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${WH_TWAIN_INSTALL_DIR}\")" COMPONENT twain)
install(SCRIPT ${CMAKE_CURRENT_LIST_DIR}/InstallLayerName.cmake COMPONENT twain)

# The template is a machine root laid out by mkroot (every file the build puts
# into a root). Its libraries are loaded into a process that already holds
# libwinhost, so they need no search path: the build's is taken out.
install(CODE "
  set(template \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${WH_ROOT_TEMPLATE_INSTALL_DIR}\")
  message(STATUS \"Laying out the machine root template: \${template}\")
  execute_process(COMMAND \"$<TARGET_FILE:mkroot>\" \"\${template}\" --force RESULT_VARIABLE rc OUTPUT_QUIET)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR \"mkroot could not lay out \${template}\")
  endif()
  file(GLOB_RECURSE files LIST_DIRECTORIES false \"\${template}/*\")
  foreach(f \${files})
    if(NOT IS_SYMLINK \"\${f}\")
      file(READ \"\${f}\" magic LIMIT 4 HEX)
      if(magic STREQUAL \"7f454c46\")
        file(RPATH_REMOVE FILE \"\${f}\")
        execute_process(COMMAND \"${WH_PATCHELF}\" --replace-needed libwinhost.so \"\${WH_LAYER_NAME}\" \"\${f}\"
                        RESULT_VARIABLE rc)
        if(NOT rc EQUAL 0)
          message(FATAL_ERROR \"patchelf could not bind \${f} to the layer\")
        endif()
      endif()
    endif()
  endforeach()
" COMPONENT twain)
