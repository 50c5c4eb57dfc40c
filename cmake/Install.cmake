# Installing and packaging.
#
# Linux, for the current user (`make install`, or `cmake --install build/launcher
# --component user`): cmake/UserInstall.cmake places the launcher, its
# command, menu entry, icon and autostart entry by the XDG base directory
# variables of the moment; `make uninstall` runs it again to remove them.
#
# Release archives (`make package`, CPack in each tree), named with the
# project's version, each with a user's README for its platform
# (packaging/README-<platform>.md.in):
#   tolvane-loader-<version>-linux.tar.gz  the launcher, install.sh (what `make install`
#                                          does, from the archive's folder), the desktop
#                                          entry, icons/hicolor/<size>/apps/, README.md
#   tolvane-loader-<version>-win32.zip     tolvane-loader.exe, README.txt (CR LF line
#                                          ends, as Notepad shows them)

set(TOLVANE_RESOURCES ${PROJECT_SOURCE_DIR}/resources)

if(NOT WIN32 AND TARGET tolvane-loader)
  install(CODE "execute_process(
      COMMAND \"${CMAKE_COMMAND}\" -DTOLVANE_ACTION=install
              \"-DTOLVANE_LAUNCHER=$<TARGET_FILE:tolvane-loader>\"
              \"-DTOLVANE_RESOURCES=${TOLVANE_RESOURCES}\"
              \"-DTOLVANE_STRIP=${CMAKE_STRIP}\"
              -P \"${PROJECT_SOURCE_DIR}/cmake/UserInstall.cmake\"
      COMMAND_ERROR_IS_FATAL ANY)"
    COMPONENT user EXCLUDE_FROM_ALL)
endif()

if(NOT TARGET tolvane-loader)
  return()
endif()

# What each archive holds; installed only by CPack.
set(TOLVANE_VERSION ${PROJECT_VERSION})
if(WIN32)
  set(CPACK_SYSTEM_NAME win32)
  set(CPACK_GENERATOR ZIP)
  install(TARGETS tolvane-loader RUNTIME DESTINATION . COMPONENT archive EXCLUDE_FROM_ALL)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/README-windows.md.in README-archive.txt @ONLY
                 NEWLINE_STYLE CRLF)
  set(readme README.txt)
  set(configured_readme README-archive.txt)
else()
  set(CPACK_SYSTEM_NAME linux)
  set(CPACK_GENERATOR TGZ)
  install(TARGETS tolvane-loader RUNTIME DESTINATION . COMPONENT archive EXCLUDE_FROM_ALL)
  install(PROGRAMS ${PROJECT_SOURCE_DIR}/packaging/install.sh DESTINATION . COMPONENT archive
          EXCLUDE_FROM_ALL)
  install(FILES ${TOLVANE_RESOURCES}/tolvane-loader.desktop DESTINATION . COMPONENT archive
          EXCLUDE_FROM_ALL)
  # The icon at every size, laid out as install.sh copies it.
  include(${CMAKE_CURRENT_LIST_DIR}/IconSizes.cmake)
  foreach(size IN LISTS TOLVANE_ICON_SIZES)
    tolvane_icon_picture(picture ${size})
    install(FILES ${TOLVANE_RESOURCES}/${picture} DESTINATION icons/hicolor/${size}x${size}/apps
            RENAME tolvane-loader.png COMPONENT archive EXCLUDE_FROM_ALL)
  endforeach()
  install(FILES ${TOLVANE_RESOURCES}/icons/tolvane-loader.svg DESTINATION icons/hicolor/scalable/apps
          COMPONENT archive EXCLUDE_FROM_ALL)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/README-linux.md.in README-archive.md @ONLY)
  set(readme README.md)
  set(configured_readme README-archive.md)
endif()
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${configured_readme} DESTINATION . RENAME ${readme}
        COMPONENT archive EXCLUDE_FROM_ALL)

set(CPACK_PACKAGE_NAME tolvane-loader)
set(CPACK_PACKAGE_VENDOR "Tolvane")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Loads different Tolvane program on different dates")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-${CPACK_SYSTEM_NAME})
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};archive;/")
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_GENERATOR "")
include(CPack)

if(TOLVANE_TESTS)
  # Each archive made afresh in a folder of the test's own, then listed.
  add_test(NAME package_contents
           COMMAND ${CMAKE_COMMAND} -DCPACK=${CMAKE_CPACK_COMMAND}
                   -DCONFIG=${CMAKE_BINARY_DIR}/CPackConfig.cmake
                   -DWORK=${CMAKE_BINARY_DIR}/package_contents_test
                   -DVERSION=${PROJECT_VERSION} -DSYSTEM=${CPACK_SYSTEM_NAME}
                   -P ${PROJECT_SOURCE_DIR}/app/e2e/package_contents_test.cmake)
endif()
