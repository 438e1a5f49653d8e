# The recordings in sounds/ become the stored blocks compiled into every program.
set(MIZL_SOUND_FILES
  game_over alien_hit player_hit saucer saucer_hit start
  shot game_start march_1 march_2 march_3 march_4)
list(TRANSFORM MIZL_SOUND_FILES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/sounds/)
list(TRANSFORM MIZL_SOUND_FILES APPEND .wav)
add_custom_command(
  OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/sound_blocks.cpp
  COMMAND sound_compiler ${CMAKE_CURRENT_BINARY_DIR}/sound_blocks.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/sounds
  DEPENDS sound_compiler ${MIZL_SOUND_FILES}
  COMMENT "Compiling the recordings in assets/sounds"
  VERBATIM)
list(APPEND MIZL_ASSET_SOURCES ${CMAKE_CURRENT_BINARY_DIR}/sound_blocks.cpp)
