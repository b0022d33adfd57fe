# Install rules and the packages: on Linux the Debian package (cpack -G DEB in the build folder),
# on Windows an NSIS installer (cpack -G NSIS), which holds the programs, the stand-in updaters
# under the updater names, README and icon, a Start-menu entry and an uninstaller.
if(WIN32)
  include(cmake/InstallWindows.cmake)
  return()
endif()
include(GNUInstallDirs)

install(TARGETS tesselator tesselator-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
foreach(_sim gateway-sim updater-sim)
  if(TARGET ${_sim})
    install(TARGETS ${_sim} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/resources/desktop/tesselator.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/resources/desktop/tesselator.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
# Language files shipped with the program, if the tree holds any.
file(GLOB _shipped_languages ${CMAKE_SOURCE_DIR}/resources/LANGUAGE/*)
if(_shipped_languages)
  install(FILES ${_shipped_languages} DESTINATION ${CMAKE_INSTALL_DATADIR}/tesselator/LANGUAGE)
endif()

set(CPACK_PACKAGE_NAME tesselator)
set(CPACK_PACKAGE_VENDOR "Tesselator developers")
set(CPACK_PACKAGE_CONTACT "Tesselator developers <tesselator@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Configurator for a family of protocol gateways")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# Library dependencies come from dpkg-shlibdeps; the platform plugin is loaded at run time.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
# Installed programs carry no debug information (the build folder keeps it).
set(CPACK_STRIP_FILES ON)
include(CPack)
