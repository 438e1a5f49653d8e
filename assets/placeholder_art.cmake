# Placeholder until the art pipeline lands; delete with it.
list(APPEND MIZL_ASSET_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/placeholder_art.cpp)
