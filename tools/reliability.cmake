# Tools that measure the whole program: the bare SDL 1.2 loop of each profile's window size,
# and the frame meter that tools/frame_rate.sh puts in front of SDL with LD_PRELOAD.
foreach(profile wqhd hd)
  add_executable(bare_loop_${profile} ${CMAKE_CURRENT_SOURCE_DIR}/bare_loop.cpp)
  target_include_directories(bare_loop_${profile} PRIVATE
    ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/src/shell/profiles/${profile})
  target_link_libraries(bare_loop_${profile} PRIVATE PkgConfig::SDL)
endforeach()

add_library(frame_meter SHARED ${CMAKE_CURRENT_SOURCE_DIR}/frame_meter.cpp)
target_link_libraries(frame_meter PRIVATE ${CMAKE_DL_LIBS})
target_include_directories(frame_meter PRIVATE ${SDL_INCLUDE_DIRS})
