# The sound tools: sound_synth makes the recordings in assets/sounds/ (run the `sounds` target
# after changing it, and commit the WAVs); sound_compiler turns them into the stored blocks.
add_executable(sound_synth ${CMAKE_CURRENT_LIST_DIR}/sound_synth.cpp)
target_include_directories(sound_synth PRIVATE ${PROJECT_SOURCE_DIR}/src)

add_executable(sound_compiler ${CMAKE_CURRENT_LIST_DIR}/sound_compiler.cpp)
target_include_directories(sound_compiler PRIVATE ${PROJECT_SOURCE_DIR}/src)

add_custom_target(sounds
  COMMAND sound_synth ${PROJECT_SOURCE_DIR}/assets/sounds
  COMMENT "Making the recordings in assets/sounds"
  VERBATIM)
