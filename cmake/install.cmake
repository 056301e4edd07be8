# What cmake --install puts beside the program (its man page and the
# copyright file), the script that takes it all away again, and the Debian
# package that CPack makes of it all.

# The files and folders an install writes, below its prefix.
set(doc_dir ${CMAKE_INSTALL_DATAROOTDIR}/doc/speedtst) # named after the package
set(speedtest_installed_files ${CMAKE_INSTALL_BINDIR}/speedtst ${CMAKE_INSTALL_MANDIR}/man1/speedtst.1.gz
    ${doc_dir}/copyright ${doc_dir}/changelog.gz)
include(${CMAKE_CURRENT_LIST_DIR}/uninstall.cmake)

# Debian's machine-readable copyright file, its licence text taken from LICENSE.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
string(REGEX REPLACE "^.*Copyright \\(c\\) [^\n]*\n\n" "" permission "${licence}")
string(STRIP "${permission}" permission)
string(REPLACE "\n" "\n " permission "${permission}")
string(REPLACE "\n \n" "\n .\n" permission "${permission}")
file(WRITE ${PROJECT_BINARY_DIR}/copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: ${PROJECT_NAME}
Upstream-Contact: ${SPEEDTEST_MAINTAINER}

Files: *
Copyright: 2026 the speedtest developers
License: Expat
 ${permission}
")

# The man page and the changelog are installed compressed, with no name or
# time in the gzip header, so that a build is the same every time.
find_program(GZIP gzip REQUIRED)
function(speedtest_compressed_file source compressed)
  add_custom_command(OUTPUT ${compressed}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${compressed}
    COMMAND ${GZIP} -9nf ${compressed}
    DEPENDS ${source}
    VERBATIM)
endfunction()
# The man page with its version and date, written at every build.
set(man_page ${PROJECT_BINARY_DIR}/doc/speedtst.1)
add_custom_target(speedtst_man_page
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR}/doc/speedtst.1 -DOUTPUT=${man_page}
          -DVERSION=${PROJECT_VERSION} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
          -P ${PROJECT_SOURCE_DIR}/cmake/man-page.cmake
  BYPRODUCTS ${man_page}
  VERBATIM)
speedtest_compressed_file(${man_page} ${PROJECT_BINARY_DIR}/speedtst.1)
# The changelog signed by the maintainer.
configure_file(${PROJECT_SOURCE_DIR}/doc/changelog ${PROJECT_BINARY_DIR}/doc/changelog @ONLY)
speedtest_compressed_file(${PROJECT_BINARY_DIR}/doc/changelog ${PROJECT_BINARY_DIR}/changelog)
add_custom_target(speedtst_documents ALL
  DEPENDS ${PROJECT_BINARY_DIR}/speedtst.1.gz ${PROJECT_BINARY_DIR}/changelog.gz)
add_dependencies(speedtst_documents speedtst_man_page)

install(FILES ${PROJECT_BINARY_DIR}/speedtst.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_BINARY_DIR}/copyright ${PROJECT_BINARY_DIR}/changelog.gz
        DESTINATION ${doc_dir})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME speedtst)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION "\
speedtst takes four one-second samples of how many times it can read the
time of day as text and find it unchanged, prints each count and their
average, and rates the average on a fixed table of bands made for the PCs
of the 1980s. It runs on a terminal or with its handles redirected.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# What only the package holds: the program stripped as Debian's dh_strip
# strips one.
set(CPACK_SPEEDTEST_STRIP ${CMAKE_STRIP})
set(CPACK_SPEEDTEST_PROGRAM ${CPACK_PACKAGING_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/speedtst)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/debian-package-files.cmake)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${SPEEDTEST_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON) # the libraries it links, found by dpkg-shlibdeps
include(CPack)
