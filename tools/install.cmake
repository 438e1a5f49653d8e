# The launcher that fits the game to the screen goes into bin/ beside both programs,
# which src/CMakeLists.txt installs there (MIZL_INSTALL_LAUNCHER_DIR and MIZL_INSTALL_PROGRAM_DIR
# move them: the Debian package puts the launcher in games/, the programs in lib/games/mizlgroth/).
install(PROGRAMS ${CMAKE_CURRENT_LIST_DIR}/mizlgroth DESTINATION ${MIZL_INSTALL_LAUNCHER_DIR})
