# The Debian package: `make package` in the source folder, or `cpack` in the
# build folder, writes vennali_<version>_amd64.deb (and the debug symbols of
# the program and its modules, vennali.debug and libvennali_*.debug) into the
# build folder. The version is the one
# CHANGELOG.md names (release.cmake).
include(GNUInstallDirs)

string(REGEX REPLACE "^www\\." "" _vennali_mail_domain "${VENNALI_WEB_HOST}")
set(VENNALI_MAINTAINER "Vennali developers <dev@${_vennali_mail_domain}>")
set(_vennali_doc_dir "${CMAKE_INSTALL_DATAROOTDIR}/doc/vennali")
set(_vennali_out "${CMAKE_BINARY_DIR}/packaging")

# The documents every Debian package carries, made at build time: the
# changelog from CHANGELOG.md and the manual page, both compressed as Debian
# wants them (gzip -9, no name or time stamp, so the same for every build).
configure_file("${CMAKE_CURRENT_LIST_DIR}/vennali.1.in" "${_vennali_out}/vennali.1" @ONLY)
configure_file("${CMAKE_CURRENT_LIST_DIR}/copyright.in" "${_vennali_out}/copyright" @ONLY)
add_custom_command(
  OUTPUT "${_vennali_out}/changelog"
  COMMAND "${CMAKE_COMMAND}" "-DCHANGELOG=${VENNALI_CHANGELOG}" -DPACKAGE=vennali
          "-DMAINTAINER=${VENNALI_MAINTAINER}" "-DOUTPUT=${_vennali_out}/changelog"
          -P "${CMAKE_CURRENT_LIST_DIR}/debian-changelog.cmake"
  DEPENDS "${VENNALI_CHANGELOG}" "${CMAKE_CURRENT_LIST_DIR}/debian-changelog.cmake"
          "${CMAKE_CURRENT_LIST_DIR}/release.cmake"
  COMMENT "Writing the Debian changelog from CHANGELOG.md"
  VERBATIM)
foreach(_vennali_doc changelog vennali.1)
  add_custom_command(
    OUTPUT "${_vennali_out}/${_vennali_doc}.gz"
    COMMAND gzip -9 -n -k -f "${_vennali_out}/${_vennali_doc}"
    DEPENDS "${_vennali_out}/${_vennali_doc}"
    VERBATIM)
endforeach()
add_custom_target(package_documents ALL
  DEPENDS "${_vennali_out}/changelog.gz" "${_vennali_out}/vennali.1.gz")

install(FILES "${_vennali_out}/copyright" "${_vennali_out}/changelog.gz"
        DESTINATION "${_vennali_doc_dir}")
install(FILES "${_vennali_out}/vennali.1.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
install(FILES "${CMAKE_CURRENT_LIST_DIR}/lintian-overrides"
        DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides" RENAME vennali)

set(CPACK_PACKAGE_NAME "vennali")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "Vennali")
set(CPACK_PACKAGE_CONTACT "${VENNALI_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "reader for the anthology of Song-dynasty ci poems")
# What users read in a package manager below the summary.
set(CPACK_PACKAGE_DESCRIPTION
  "Vennali shows the anthology of Song-dynasty ci poems (宋词), some 21,000 poems
with their titles, authors and tune patterns, in one window. Browse the whole
list, narrow it by a search over titles, authors or poem text or by one of
nine common tune patterns, and read a poem with the searched term in red.
A Chinese voice can read the poem aloud, and its text can be copied.")
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "education")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "http://${VENNALI_WEB_HOST}/")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The libraries the program and its modules (lib/vennali) link: Qt Widgets,
# Network, WebEngine (whose package brings its helper process),
# TextToSpeech, SQLCipher, OpenSSL's libcrypto, fontconfig; the xcb
# platform plugin and the JPEG plugin for the About banner come with Qt Gui.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What the library scan cannot see: the speech back end Qt TextToSpeech
# loads as a plugin, the speech service with the module that has Chinese
# voices, and the fonts the windows name (without them, boxes instead of
# characters), OpenCC's conversion tables, which its library reads from
# files when a traditional-character search is made, the Middle Chinese
# readings the tone marks read (GPL-3: read from the package, never copied),
# and Qt's translations, which put Qt's own dialogs (print, preview, message
# box buttons) in Chinese.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "qt6-speech-speechd-plugin, speech-dispatcher, speech-dispatcher-espeak-ng, fonts-noto-cjk, libopencc-data, rime-data-zyenpheng, qt6-translations-l10n")
# The home page and the status-bar links open in the web browser through
# xdg-open; everything else works without it.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
# Shipped stripped; the symbols go to .debug files beside the package.
set(CPACK_OBJCOPY_EXECUTABLE "${CMAKE_OBJCOPY}")
set(CPACK_STRIP_EXECUTABLE "${CMAKE_STRIP}")
set(CPACK_PRE_BUILD_SCRIPTS "${CMAKE_CURRENT_LIST_DIR}/strip-program.cmake")

set(CPACK_SOURCE_GENERATOR "TGZ")
set(CPACK_SOURCE_IGNORE_FILES "/\\.git/" "/build[^/]*/" "/\\.cache/")
include(CPack)
