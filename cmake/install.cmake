# Installing Dromelka like any desktop game, and the .deb made from that.
# The game opens "media/..." relative to the folder it runs in, so the command
# on the PATH is a launcher that changes into the data folder and runs the
# game kept under libexec.

set(DROMELKA_APP_ID org.dromelka.dromelka)
set(DROMELKA_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)

if(WIN32)
  # The icon group "IKONA" that file managers show for the program file.
  target_sources(dromelka PRIVATE ${DROMELKA_PACKAGING_DIR}/dromelka.rc)
else()
  include(GNUInstallDirs)
  set(DROMELKA_DATA_DIR ${CMAKE_INSTALL_DATADIR}/dromelka)
  set(DROMELKA_GAME_DIR ${CMAKE_INSTALL_LIBEXECDIR}/dromelka)

  install(TARGETS dromelka RUNTIME DESTINATION ${DROMELKA_GAME_DIR})
  install(FILES
      media/courier_16.png
      media/kursor.png
      media/ikona.bmp
      media/kafelki.png
      media/ono.png
      media/moneta_prawy.wav
      media/moneta_lewy.wav
      media/koniec.wav
      media/nowa_gra.wav
    DESTINATION ${DROMELKA_DATA_DIR}/media)

  # Relative paths keep the installed tree working under any prefix given to
  # cmake --install, and after it is moved.
  file(RELATIVE_PATH LAUNCHER_TO_DATA
    ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_DATADIR}/dromelka)
  file(RELATIVE_PATH LAUNCHER_TO_GAME
    ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBEXECDIR}/dromelka/dromelka)
  configure_file(${DROMELKA_PACKAGING_DIR}/launcher.sh.in launcher/dromelka @ONLY)
  install(PROGRAMS ${CMAKE_CURRENT_BINARY_DIR}/launcher/dromelka
    DESTINATION ${CMAKE_INSTALL_BINDIR})

  install(FILES ${DROMELKA_PACKAGING_DIR}/${DROMELKA_APP_ID}.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${DROMELKA_PACKAGING_DIR}/${DROMELKA_APP_ID}.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  foreach(size 16 32 48 64 128 256)
    install(FILES ${DROMELKA_PACKAGING_DIR}/icons/${size}.png
      DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
      RENAME ${DROMELKA_APP_ID}.png)
  endforeach()

  # Compressed the way Debian ships them; -n keeps the bytes the same from
  # build to build.
  file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/packaging)
  foreach(page changelog dromelka.6)
    execute_process(
      COMMAND gzip -9nc ${DROMELKA_PACKAGING_DIR}/${page}
      OUTPUT_FILE ${CMAKE_CURRENT_BINARY_DIR}/packaging/${page}.gz
      COMMAND_ERROR_IS_FATAL ANY)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${DROMELKA_PACKAGING_DIR}/${page})
  endforeach()
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/packaging/dromelka.6.gz
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
  install(FILES
      ${DROMELKA_PACKAGING_DIR}/copyright
      ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

set(CPACK_PACKAGE_CONTACT "The Dromelka developers <dromelka@example.org>"
  CACHE STRING "Maintainer named in the .deb")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "two-player race for pickups at one keyboard")
set(CPACK_PACKAGE_DESCRIPTION
  "Two players share one keyboard and race across a board of walls to collect
its 190 pickups, one point each. The left player steers with W, A, S and D,
the right player with the arrow keys; when the board is empty, the space bar
starts a new round.")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
include(CPack)
