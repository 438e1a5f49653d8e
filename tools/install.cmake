# The launcher that fits the game to the screen goes into bin/ beside both programs,
# which src/CMakeLists.txt installs there.
install(PROGRAMS ${CMAKE_CURRENT_LIST_DIR}/mizlgroth DESTINATION ${CMAKE_INSTALL_BINDIR})
