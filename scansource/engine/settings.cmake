# Setting files, built-in defaults and the preset slots.
target_sources(zentro_engine PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/cfg_defaults.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cfg_dialogs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cfg_file.cpp)
# The preset slots and the defaults file, in the Windows directory.
foreach(preset kvnew01.ini kvnew02.ini kvnew03.ini kvnew04.ini kvnew05.ini kvdef32.ini)
  wh_root_install_file(${CMAKE_SOURCE_DIR}/scansource/resources/presets/${preset} "C:\\WINDOWS\\${preset}")
endforeach()
