# What `cmake --install` puts in place on a freedesktop system, and the Debian package made from
# it (scripts/package.sh).
if(NOT UNIX OR APPLE OR NOT TARGET tandemvue)
  return()
endif()

include(GNUInstallDirs)
set(TV_RES ${PROJECT_SOURCE_DIR}/resources)
install(TARGETS tandemvue RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${TV_RES}/desktop/tandemvue.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${TV_RES}/desktop/tech.veltrane.Tandemvue.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${TV_RES}/icons/icon.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME tandemvue.svg)
foreach(size 48 128 256)
  install(FILES ${TV_RES}/icons/app/tandemvue-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME tandemvue.png)
endforeach()
# udev reads rules from lib/udev/rules.d below the prefix (/usr on Debian).
install(FILES ${TV_RES}/udev/70-tandemvue-dongle.rules DESTINATION lib/udev/rules.d)
# The bundled engine travels in the player's own library folder (/usr/lib/tandemvue/ in the
# package), where the program finds it by its RUNPATH, apart from the system's libmpv and FFmpeg.
set(TV_ENGINE_INSTALL_DIR lib/tandemvue)
if(TV_ENGINE STREQUAL "bundled")
  install(DIRECTORY ${TV_ENGINE_LIBDIR}/ DESTINATION ${TV_ENGINE_INSTALL_DIR}
    FILES_MATCHING PATTERN "*.so.*" PATTERN pkgconfig EXCLUDE)
  set_target_properties(tandemvue PROPERTIES INSTALL_RPATH "\$ORIGIN/../${TV_ENGINE_INSTALL_DIR}")
endif()

set(TANDEMVUE_PACKAGE_MAINTAINER "Veltrane Tech <packages@veltrane.tech>"
  CACHE STRING "Maintainer named in the Debian package")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tandemvue)
set(CPACK_PACKAGE_VENDOR "Veltrane Tech")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.0")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Player for ordinary and stereoscopic 3D video")
set(CPACK_PACKAGE_DESCRIPTION
  "Plays local files and online streams flat, side-by-side or top-bottom for active shutter\nglasses driven by the Tandemvue 3D Dongle, or as a red-cyan anaglyph.")
set(CPACK_PACKAGE_CONTACT "${TANDEMVUE_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${TANDEMVUE_WEB_ORIGIN}/tandemvue")
# Libraries come from the program's own links; plug-ins and helper programs loaded at run time
# are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The engine's own libraries are the package's, not another package's.
if(TV_ENGINE STREQUAL "bundled")
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${TV_ENGINE_LIBDIR})
endif()
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6, qt6-image-formats-plugins, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "yt-dlp, pkexec")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${TV_RES}/debian/postinst)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
