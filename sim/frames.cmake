# The panel's monitoring frames, built for tests (protocol library, monitor) and the simulator.
add_library(varnel_sim_frames STATIC
  ${CMAKE_CURRENT_LIST_DIR}/MonitorFrames.h
  ${CMAKE_CURRENT_LIST_DIR}/MonitorFrames.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LoadedProtocol.h
)
target_include_directories(varnel_sim_frames PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(varnel_sim_frames PUBLIC varnel_protocol_api varnel_common)
