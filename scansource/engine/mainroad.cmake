# The main road of a scan: open and enable, transfer set-up, image
# information, the strip reader with its converters, progress, the native
# and file transfers.
target_sources(zentro_engine PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/xfer_convert.cpp
  ${CMAKE_CURRENT_LIST_DIR}/xfer_imageinfo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/xfer_jobs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/xfer_native.cpp
  ${CMAKE_CURRENT_LIST_DIR}/xfer_preview.cpp
  ${CMAKE_CURRENT_LIST_DIR}/xfer_progress.cpp
  ${CMAKE_CURRENT_LIST_DIR}/xfer_progress_dlg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/xfer_run.cpp
  ${CMAKE_CURRENT_LIST_DIR}/xfer_save.cpp
  ${CMAKE_CURRENT_LIST_DIR}/xfer_setup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/xfer_strip.cpp)
