# Installing Quorvex, in one of two layouts (docs/install-layout.md):
# - the default: programs and shipped data in one folder, as the built tree has them
#     cmake --install build/release --prefix DIR
# - the component "system", which the Debian package holds: programs in bin/, the shipped data in
#   share/quorvex/ (the program looks for it there, relative to its own folder), and the desktop's
#   files (menu entry, icons, file type, software-centre data, manual pages, completion, docs)
#     cmake --install build/release --component system --prefix /usr/local
#     cpack -G DEB            (in build/release)
# The paths of the system layout are fixed ("bin", "share"), not GNUInstallDirs variables: the
# program finds its data at ../share/quorvex from its own folder, and nothing else.

set(QUORVEX_PROGRAMS quorvex-cli)
if(TARGET quorvex)
  list(PREPEND QUORVEX_PROGRAMS quorvex)
endif()

# --- One folder ---
install(TARGETS ${QUORVEX_PROGRAMS} DESTINATION .)
if(TARGET quorvex-cli-render)
  install(TARGETS quorvex-cli-render DESTINATION .)
endif()
install(DIRECTORY data/ DESTINATION .)
install(FILES docs/puzzle-format.md DESTINATION docs)
install(DIRECTORY docs/images DESTINATION docs)

# --- The system layout ---
set(QUORVEX_APP_ID org.quorvex.Quorvex)
set(QUORVEX_SYSTEM COMPONENT system EXCLUDE_FROM_ALL)
set(QUORVEX_DOC_DIR share/doc/quorvex)
set(QUORVEX_PACKAGING_DIR ${CMAKE_BINARY_DIR}/packaging)
set(QUORVEX_SCREENSHOT_URL "https://quorvex.org/screenshots/main.png" CACHE STRING
    "Address the AppStream metainfo gives for packaging/screenshot-main.png")
set(QUORVEX_PACKAGE_MAINTAINER "The Quorvex developers" CACHE STRING
    "Maintainer field of the Debian package")

install(TARGETS ${QUORVEX_PROGRAMS} DESTINATION bin ${QUORVEX_SYSTEM})
# The program quorvex-cli starts for its render command: not one for people to run, so not in bin/;
# libexec/ is as deep as bin/, so its shared data is ../share/quorvex as well.
if(TARGET quorvex-cli-render)
  install(TARGETS quorvex-cli-render DESTINATION libexec ${QUORVEX_SYSTEM})
endif()
install(DIRECTORY data/ DESTINATION share/quorvex ${QUORVEX_SYSTEM} PATTERN README.md EXCLUDE)

install(FILES packaging/${QUORVEX_APP_ID}.desktop DESTINATION share/applications ${QUORVEX_SYSTEM})
install(FILES packaging/quorvex-mime.xml DESTINATION share/mime/packages RENAME quorvex.xml ${QUORVEX_SYSTEM})
configure_file(packaging/${QUORVEX_APP_ID}.metainfo.xml.in ${QUORVEX_PACKAGING_DIR}/${QUORVEX_APP_ID}.metainfo.xml
               @ONLY)
install(FILES ${QUORVEX_PACKAGING_DIR}/${QUORVEX_APP_ID}.metainfo.xml DESTINATION share/metainfo ${QUORVEX_SYSTEM})

install(FILES packaging/quorvex.svg DESTINATION share/icons/hicolor/scalable/apps RENAME ${QUORVEX_APP_ID}.svg
        ${QUORVEX_SYSTEM})
file(GLOB QUORVEX_ICON_PNGS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/packaging/icons/quorvex-*.png)
foreach(png IN LISTS QUORVEX_ICON_PNGS)
  string(REGEX REPLACE ".*/quorvex-([0-9]+)\\.png$" "\\1" size ${png})
  install(FILES ${png} DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME ${QUORVEX_APP_ID}.png
          ${QUORVEX_SYSTEM})
endforeach()

# Manual pages, compressed as Debian keeps them (-n: no name or time inside, the same bytes each
# time). Made when configuring, so that packaging needs no build target of its own.
set(QUORVEX_MAN_PAGES)
foreach(page quorvex quorvex-cli)
  configure_file(packaging/man/${page}.1.in ${QUORVEX_PACKAGING_DIR}/${page}.1 @ONLY)
  execute_process(COMMAND gzip -9nkf ${page}.1 WORKING_DIRECTORY ${QUORVEX_PACKAGING_DIR}
                  RESULT_VARIABLE gzip_result)
  if(NOT gzip_result EQUAL 0)
    message(FATAL_ERROR "gzip could not compress ${QUORVEX_PACKAGING_DIR}/${page}.1")
  endif()
  list(APPEND QUORVEX_MAN_PAGES ${QUORVEX_PACKAGING_DIR}/${page}.1.gz)
endforeach()
install(FILES ${QUORVEX_MAN_PAGES} DESTINATION share/man/man1 ${QUORVEX_SYSTEM})

install(FILES packaging/quorvex-cli.bash-completion DESTINATION share/bash-completion/completions
        RENAME quorvex-cli ${QUORVEX_SYSTEM})

# The licence in Debian's machine-readable form (Debian names the MIT licence "Expat").
file(READ ${CMAKE_SOURCE_DIR}/LICENSE QUORVEX_LICENSE_TEXT)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/LICENSE)
string(REGEX REPLACE "^.*Copyright \\(c\\) ([^\n]*)\n\n" "" QUORVEX_LICENSE_BODY "${QUORVEX_LICENSE_TEXT}")
string(REGEX MATCH "Copyright \\(c\\) [^\n]*" QUORVEX_COPYRIGHT_LINE "${QUORVEX_LICENSE_TEXT}")
string(REPLACE "Copyright (c) " "" QUORVEX_COPYRIGHT_HOLDER "${QUORVEX_COPYRIGHT_LINE}")
string(STRIP "${QUORVEX_LICENSE_BODY}" QUORVEX_LICENSE_BODY)
string(REPLACE "\n" "\n " QUORVEX_LICENSE_BODY " ${QUORVEX_LICENSE_BODY}")
string(REPLACE "\n \n" "\n .\n" QUORVEX_LICENSE_BODY "${QUORVEX_LICENSE_BODY}")
file(CONFIGURE OUTPUT ${QUORVEX_PACKAGING_DIR}/copyright CONTENT
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: Quorvex

Files: *
Copyright: ${QUORVEX_COPYRIGHT_HOLDER}
License: Expat
${QUORVEX_LICENSE_BODY}
")
install(FILES ${QUORVEX_PACKAGING_DIR}/copyright README.md DESTINATION ${QUORVEX_DOC_DIR} ${QUORVEX_SYSTEM})
# README links docs/NAME.md: the same relative place keeps the links working.
install(DIRECTORY docs/ DESTINATION ${QUORVEX_DOC_DIR}/docs ${QUORVEX_SYSTEM} FILES_MATCHING PATTERN "*.md"
        PATTERN "*.png")

# --- The Debian package: cpack -G DEB in the build tree ---
set(CPACK_PACKAGE_NAME quorvex)
set(CPACK_PACKAGE_VENDOR "The Quorvex developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "simulator of 3D twisty puzzles")
# One paragraph, lines under 80 columns as Debian's control files want them.
set(CPACK_PACKAGE_DESCRIPTION "\
Quorvex shows twisty puzzles in 3D: turn their layers with the mouse,
scramble them and solve them again. Each puzzle is a definition document
that cuts solid parts by planes and declares its axes, layers, turning
angles, macros and the rule for when it is solved. Cubes, cuboids, shape
mods, tetrahedra, dodecahedra, jumbling puzzles and special mechanisms come
with it. quorvex-cli checks, converts, plays and renders puzzle documents
without a window.")
set(CPACK_PACKAGE_CONTACT "${QUORVEX_PACKAGE_MAINTAINER}")
set(CPACK_GENERATOR DEB)
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};Quorvex;system;/")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Dependencies are those of the shared libraries the programs link, as dpkg-shlibdeps finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
