# Tone tables, histograms, curves and the line operations.
target_sources(zentro_engine PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/img_curve.cpp
  ${CMAKE_CURRENT_LIST_DIR}/img_estimate.cpp
  ${CMAKE_CURRENT_LIST_DIR}/img_levels.cpp
  ${CMAKE_CURRENT_LIST_DIR}/img_line.cpp
  ${CMAKE_CURRENT_LIST_DIR}/img_tables.cpp)
target_sources(zentro_engine PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/img_palette.cpp)
