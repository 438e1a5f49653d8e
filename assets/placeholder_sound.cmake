# Placeholder until the sound pipeline lands; delete with it.
list(APPEND MIZL_ASSET_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/placeholder_sound.cpp)
