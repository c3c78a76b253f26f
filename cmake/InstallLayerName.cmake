# Run by `cmake --install` (cmake/Install.cmake) with WH_PATCHELF and
# WH_LAYER_DIR set: gives the installed layer a name of its own and binds the
# source and the display back end to the layer beside them by path. Sets
# WH_LAYER_NAME for the template's libraries.
if(NOT WH_PATCHELF)
  message(FATAL_ERROR "patchelf is needed to install the data source (scripts/setup installs it)")
endif()
string(RANDOM LENGTH 5 ALPHABET abcdefghijklmnopqrstuvwxyz0123456789 tag)
set(WH_LAYER_NAME "libwh${tag}.so")
message(STATUS "The installed layer's name: ${WH_LAYER_NAME}")
execute_process(COMMAND "${WH_PATCHELF}" --set-soname "${WH_LAYER_NAME}" "${WH_LAYER_DIR}/libwinhost.so"
                RESULT_VARIABLE rc)
file(GLOB bound "${WH_LAYER_DIR}/*.ds" "${WH_LAYER_DIR}/libwinhost_display.so")
# The installed libraries look for what they need beside themselves only.
foreach(f "${WH_LAYER_DIR}/libwinhost.so" ${bound})
  if(rc EQUAL 0)
    execute_process(COMMAND "${WH_PATCHELF}" --set-rpath "\$ORIGIN" "${f}" RESULT_VARIABLE rc)
  endif()
endforeach()
foreach(f ${bound})
  if(rc EQUAL 0)
    execute_process(COMMAND "${WH_PATCHELF}" --replace-needed libwinhost.so "\$ORIGIN/libwinhost.so" "${f}"
                    RESULT_VARIABLE rc)
  endif()
endforeach()
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "patchelf could not name the layer in ${WH_LAYER_DIR}")
endif()
