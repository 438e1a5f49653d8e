# The icon painter draws the desktop icons from the game's sprites at every hicolor size
# (PNG, through zlib); `--target icons` paints them into <build>/icons.
find_package(ZLIB)
if(ZLIB_FOUND)
  add_executable(icon_painter ${CMAKE_CURRENT_LIST_DIR}/icon_painter.cpp)
  target_link_libraries(icon_painter PRIVATE mizl_assets ZLIB::ZLIB)
  add_custom_command(
    OUTPUT ${PROJECT_BINARY_DIR}/icons/256x256/mizlgroth.png
    COMMAND icon_painter ${PROJECT_BINARY_DIR}/icons
    DEPENDS icon_painter
    COMMENT "Painting the desktop icons"
    VERBATIM)
  add_custom_target(icons DEPENDS ${PROJECT_BINARY_DIR}/icons/256x256/mizlgroth.png)
endif()
