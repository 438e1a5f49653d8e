# Sprites, font and pictures, compiled into art_data.cpp by asset_tools/art_compiler. A picture whose
# PGM is not there yet compiles blank; the glob notices when it arrives.
set(MIZL_ART_SOURCE ${CMAKE_CURRENT_BINARY_DIR}/art_data.cpp)
set(MIZL_ART_SPRITES ${CMAKE_CURRENT_LIST_DIR}/sprites/sprites.art)
set(MIZL_ART_FONT ${CMAKE_CURRENT_LIST_DIR}/font/font.art)
file(GLOB MIZL_ART_PGMS CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/pictures/*.pgm)

set(MIZL_ART_PICTURE_ARGS "")
foreach(pic IN ITEMS logo title)
  set(pgm ${CMAKE_CURRENT_LIST_DIR}/pictures/${pic}.pgm)
  string(TOUPPER ${pic} name)
  if(pgm IN_LIST MIZL_ART_PGMS)
    list(APPEND MIZL_ART_PICTURE_ARGS PIC_${name} ${pgm})
  else()
    message(STATUS "art: ${pgm} not there yet, PIC_${name} compiles blank")
  endif()
endforeach()

add_custom_command(
  OUTPUT ${MIZL_ART_SOURCE}
  COMMAND art_compiler ${MIZL_ART_SOURCE} ${MIZL_ART_SPRITES} ${MIZL_ART_FONT}
          ${MIZL_ART_PICTURE_ARGS}
  DEPENDS art_compiler ${MIZL_ART_SPRITES} ${MIZL_ART_FONT} ${MIZL_ART_PGMS}
  COMMENT "Compiling sprites, font and pictures"
  VERBATIM)
list(APPEND MIZL_ASSET_SOURCES ${MIZL_ART_SOURCE})
