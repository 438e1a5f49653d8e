# The art compiler turns the text art and pictures of assets/ into constant data (assets/art.cmake
# runs it). The catalog sheet draws all of that art at 4x: `--target catalog` rewrites
# docs/catalog.png.
add_executable(art_compiler ${CMAKE_CURRENT_LIST_DIR}/art_compiler.cpp)

add_executable(catalog_sheet ${CMAKE_CURRENT_LIST_DIR}/catalog_sheet.cpp)
target_link_libraries(catalog_sheet PRIVATE mizl_assets)

add_custom_target(catalog
  COMMAND catalog_sheet ${CMAKE_CURRENT_BINARY_DIR}/catalog.pgm
  COMMAND convert ${CMAKE_CURRENT_BINARY_DIR}/catalog.pgm -strip
          -define png:exclude-chunks=date,time ${PROJECT_SOURCE_DIR}/docs/catalog.png
  DEPENDS catalog_sheet
  COMMENT "Drawing docs/catalog.png"
  VERBATIM)
