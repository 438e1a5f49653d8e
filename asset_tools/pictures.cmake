# The painter of the logo and title pictures. The PGMs it writes are committed in
# assets/pictures/; `cmake --build <dir> --target pictures` paints them afresh there.
add_executable(picture_painter ${CMAKE_CURRENT_SOURCE_DIR}/picture_painter.cpp)

add_custom_target(pictures
  COMMAND picture_painter ${PROJECT_SOURCE_DIR}/assets/pictures
  COMMENT "Painting assets/pictures/logo.pgm and assets/pictures/title.pgm"
  VERBATIM)

# The committed pictures must be exactly what the painter paints.
if(MIZL_BUILD_TESTS)
  add_test(NAME pictures_reproduce
    COMMAND picture_painter --check ${PROJECT_SOURCE_DIR}/assets/pictures)
  set_tests_properties(pictures_reproduce PROPERTIES LABELS "assets")
endif()
