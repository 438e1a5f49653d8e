# The web edition, built with Emscripten (emcmake cmake ... -DMIZL_HOST_TOOLS=<native build>).
#
# The asset compilers run on the build machine, so they come from a native build of this same
# tree (tools/setup.sh web-build makes one in build-web/host/). SDL 1.2 is Emscripten's own,
# built into the compiler; the PkgConfig::SDL target stands for it so that the game library
# links the same way as on the desktop.
#
# mizl_add_web_program(<target> <profile> [ENTRY <source>] [<extra sources>...])
#   links <target>.js, the WebAssembly inside it, from mizl_game_<profile>, the web entry (ENTRY replaces
#   web_platform/main.cpp), the web platform files (the canvas, Web Audio and the SDL calls
#   Emscripten's SDL lacks) and every web link flag. Test builds add their seams as extra
#   sources.

set(MIZL_HOST_TOOLS "" CACHE PATH
  "A native build of this tree holding asset_tools/art_compiler and asset_tools/sound_compiler")
if(NOT MIZL_HOST_TOOLS)
  message(FATAL_ERROR
    "The web build needs -DMIZL_HOST_TOOLS=<native build dir> (see tools/setup.sh web-build)")
endif()
foreach(tool art_compiler sound_compiler)
  if(NOT EXISTS ${MIZL_HOST_TOOLS}/asset_tools/${tool})
    message(FATAL_ERROR
      "${MIZL_HOST_TOOLS}/asset_tools/${tool} is missing: build the native host tools first")
  endif()
  add_executable(${tool} IMPORTED GLOBAL)
  set_target_properties(${tool} PROPERTIES IMPORTED_LOCATION ${MIZL_HOST_TOOLS}/asset_tools/${tool})
endforeach()

add_library(PkgConfig::SDL INTERFACE IMPORTED GLOBAL)
add_compile_options("SHELL:-include ${PROJECT_SOURCE_DIR}/web_platform/sdl_extra.hpp")

set(MIZL_WEB_PLATFORM_SOURCES
  ${PROJECT_SOURCE_DIR}/web_platform/screen.cpp
  ${PROJECT_SOURCE_DIR}/web_platform/clock.cpp
  ${PROJECT_SOURCE_DIR}/web_platform/audio.cpp
  ${PROJECT_SOURCE_DIR}/web_platform/events.cpp)
# The page's side of clock.cpp, screen.cpp, events.cpp and audio.cpp: plain functions run as the
# program's script loads (before SDL starts), which the C++ files' EM_JS bodies call.
set(MIZL_WEB_PRE_JS
  ${PROJECT_SOURCE_DIR}/web_platform/clock.js
  ${PROJECT_SOURCE_DIR}/web_platform/screen.js
  ${PROJECT_SOURCE_DIR}/web_platform/events.js
  ${PROJECT_SOURCE_DIR}/web_platform/audio.js)

# ASYNCIFY lets the game keep its own main cycle: SDL_Delay, and the yield after each frame,
# hand control back to the browser and resume where they left off. The memory is fixed at
# start-up (the 2500 x 1300 window's surface is 13 MB), so views of it never go stale.
# SINGLE_FILE puts the program's WebAssembly into its script: a page opened from disk
# (file://) may load a script but may not fetch a .wasm beside it, and one file either loads
# whole or fails as one.
set(MIZL_WEB_LINK_FLAGS
  -sASYNCIFY=1
  -sSINGLE_FILE=1
  -sINITIAL_MEMORY=67108864
  -sALLOW_MEMORY_GROWTH=0
  -sEXIT_RUNTIME=0
  -sENVIRONMENT=web
  -sEXPORTED_RUNTIME_METHODS=[]
  -sDISABLE_EXCEPTION_CATCHING=1)
foreach(script IN LISTS MIZL_WEB_PRE_JS)
  list(APPEND MIZL_WEB_LINK_FLAGS "SHELL:--pre-js ${script}")
endforeach()

function(mizl_add_web_program target profile)
  cmake_parse_arguments(PARSE_ARGV 2 web "" "ENTRY" "")
  if(NOT web_ENTRY)
    set(web_ENTRY ${PROJECT_SOURCE_DIR}/web_platform/main.cpp)
  endif()
  add_executable(${target} ${web_ENTRY} ${MIZL_WEB_PLATFORM_SOURCES} ${web_UNPARSED_ARGUMENTS})
  target_link_libraries(${target} PRIVATE mizl_game_${profile})
  target_compile_options(${target} PRIVATE -fno-exceptions -fno-rtti)
  target_link_options(${target} PRIVATE ${MIZL_WEB_LINK_FLAGS})
  set_target_properties(${target} PROPERTIES SUFFIX ".js" LINK_DEPENDS "${MIZL_WEB_PRE_JS}")
endfunction()
