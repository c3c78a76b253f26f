# The engine's records and helpers: scan codes and units, the job list, the
# localisation table.
target_sources(zentro_engine PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ctl_slider.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dib_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/job_fitframe.cpp
  ${CMAKE_CURRENT_LIST_DIR}/job_readouts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/joblist_batch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/joblist_list.cpp
  ${CMAKE_CURRENT_LIST_DIR}/joblist_names.cpp
  ${CMAKE_CURRENT_LIST_DIR}/joblist_resolution.cpp
  ${CMAKE_CURRENT_LIST_DIR}/joblist_own.cpp
  ${CMAKE_CURRENT_LIST_DIR}/loc_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/loc_dialogbox.cpp
  ${CMAKE_CURRENT_LIST_DIR}/loc_font.cpp
  ${CMAKE_CURRENT_LIST_DIR}/loc_keys.cpp
  ${CMAKE_CURRENT_LIST_DIR}/loc_table.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pvw_coords.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pvw_palettes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/txt_helpers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/unit_codes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/unit_convert.cpp
  ${CMAKE_CURRENT_LIST_DIR}/unit_output.cpp
  ${CMAKE_CURRENT_LIST_DIR}/util_path.cpp
  ${CMAKE_CURRENT_LIST_DIR}/util_timers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/win_draw.cpp
  ${CMAKE_CURRENT_LIST_DIR}/win_helpers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/win_marquee.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pvw_display.cpp)

# The English texts, where the installer puts them: the Windows directory.
wh_root_install_file(${CMAKE_CURRENT_LIST_DIR}/../resources/Zentro.loc "C:\\WINDOWS\\Zentro.loc")
