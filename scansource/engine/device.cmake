target_sources(zentro_engine PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/dev_library.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dev_commands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dev_messages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dev_portlock.cpp)
# The device messages, in English.
wh_root_install_file(${CMAKE_CURRENT_LIST_DIR}/KvqxMSG.loc "C:\\WINDOWS\\KvqxMSG.loc")
target_sources(zentro_engine PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/dev_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dev_exact.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dev_defaults.cpp)
