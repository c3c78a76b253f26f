# The capability table and the negotiation of DAT_CAPABILITY.
target_sources(zentro_engine PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/cap_apply.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cap_items.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cap_op.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cap_reply.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cap_set.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cap_table.cpp)
