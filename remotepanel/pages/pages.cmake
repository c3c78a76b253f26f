# The Phonebook, Information and Firmware Update pages with their dialogs.
add_library(remotepanel_pages STATIC
  ${CMAKE_CURRENT_LIST_DIR}/FwUp.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Info.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Phonebook.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PhonebookTable.cpp)
wh_own_target(remotepanel_pages)
target_include_directories(remotepanel_pages PUBLIC ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/res)
target_link_libraries(remotepanel_pages PUBLIC remotepanel_app remotepanel_device afx)
