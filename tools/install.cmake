# The launcher that picks the program for the screen goes into bin/ beside both programs,
# which src/CMakeLists.txt installs there (MIZL_INSTALL_LAUNCHER_DIR and MIZL_INSTALL_PROGRAM_DIR
# move them).
install(PROGRAMS ${CMAKE_CURRENT_LIST_DIR}/mizlgroth DESTINATION ${MIZL_INSTALL_LAUNCHER_DIR})
