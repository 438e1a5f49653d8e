# The two programs' window sizes, read from the profile headers (SCREEN_W and SCREEN_H of
# <profile>/build_profile.hpp), the one place they are written. The launcher and the page get
# them from here at build time: MIZL_SCREEN_W_<profile> and MIZL_SCREEN_H_<profile>, and
# MIZL_PROFILES_JS, the page's PROFILES table. A change to a header reconfigures the build.
function(mizl_read_window_sizes)
  set(js_entries "")
  foreach(profile IN LISTS MIZL_PROFILES)
    set(header ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/${profile}/build_profile.hpp)
    set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${header})
    file(READ ${header} text)
    foreach(side W H)
      if(NOT text MATCHES "constexpr int SCREEN_${side} = ([0-9]+);")
        message(FATAL_ERROR "${header}: no constexpr int SCREEN_${side} = <number>;")
      endif()
      set(MIZL_SCREEN_${side}_${profile} ${CMAKE_MATCH_1} PARENT_SCOPE)
      set(${side} ${CMAKE_MATCH_1})
    endforeach()
    string(APPEND js_entries "    ${profile}: { width: ${W}, height: ${H} },\n")
  endforeach()
  set(MIZL_PROFILES_JS "${js_entries}" PARENT_SCOPE)
endfunction()
