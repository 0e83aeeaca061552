# Debian packages with cpack: libkq-xmlparser1 (runtime), its -dbgsym package
# and libkq-xmlparser-dev. Made from a build configured for the prefix /usr,
# where GNUInstallDirs picks the multiarch library folder: the "package"
# preset (cmake --workflow --preset package), which also compiles with
# Debian's hardening flags (DebianBuildFlags.cmake) and builds the API
# reference for the -dev package.
#
# Two builds of one commit give the same bytes, in any folder: the build
# paths are mapped away, and every time stamp in the packages is the
# commit's (SOURCE_DATE_EPOCH, unless the environment sets it already).

if(NOT CMAKE_INSTALL_PREFIX STREQUAL "/usr")
    message(STATUS "Debian packages are made from a build for the prefix /usr (cmake --workflow --preset package)")
    return()
endif()

set(KQ_XMLPARSER_DEB_SOURCE kq-xmlparser)
set(KQ_XMLPARSER_DEB_RUNTIME libkq-xmlparser${PROJECT_VERSION_MAJOR})
set(KQ_XMLPARSER_DEB_DEV libkq-xmlparser-dev)
# Packaging revision, its last number raised when the packages change but the
# library doesn't. As these packages are not a distribution's, it starts with
# 0 (the way a PPA marks its own): a distribution's package of the same
# version (revision 1 and up) takes precedence over them.
set(KQ_XMLPARSER_DEB_REVISION 0kq1)
set(KQ_XMLPARSER_DEB_VERSION ${PROJECT_VERSION}-${KQ_XMLPARSER_DEB_REVISION})
# The date of the release in the packages' changelog (RFC 5322 form).
set(KQ_XMLPARSER_RELEASE_DATE "Fri, 01 Jan 2027 00:00:00 +0000")
if(NOT CPACK_PACKAGE_CONTACT)
    set(CPACK_PACKAGE_CONTACT "KQ_XMLParser authors <kq-xmlparser@example.org>")
endif()

# Each package carries the machine-readable copyright and a compressed Debian
# changelog in /usr/share/doc/<package>/. They are Debian files, so a plain
# cmake --install (no component named) leaves them out. gzip -n keeps the file
# identical from build to build, as Multi-Arch: same requires.
set(KQ_XMLPARSER_DEB_DIR ${CMAKE_CURRENT_LIST_DIR}/debian)
configure_file(${KQ_XMLPARSER_DEB_DIR}/changelog.in ${PROJECT_BINARY_DIR}/debian/changelog.Debian @ONLY)
execute_process(COMMAND gzip -9nc ${PROJECT_BINARY_DIR}/debian/changelog.Debian
    OUTPUT_FILE ${PROJECT_BINARY_DIR}/debian/changelog.Debian.gz COMMAND_ERROR_IS_FATAL ANY)
foreach(component runtime dev)
    string(TOUPPER ${component} upper)
    install(FILES ${KQ_XMLPARSER_DEB_DIR}/copyright ${PROJECT_BINARY_DIR}/debian/changelog.Debian.gz
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${KQ_XMLPARSER_DEB_${upper}}
        COMPONENT ${component} EXCLUDE_FROM_ALL)
endforeach()
# The -dev package carries the documents of the "doc" component (Install.cmake)
# in its own folder, the upstream changelog under Debian's name for it.
if(NOT KQ_XMLPARSER_DOC_REFERENCE)
    message(WARNING "The -dev package is made without the API reference (KQ_XMLPARSER_BUILD_DOCS is off)")
endif()
set(KQ_XMLPARSER_DEV_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/${KQ_XMLPARSER_DEB_DEV})
execute_process(COMMAND gzip -9nc ${KQ_XMLPARSER_CHANGELOG}
    OUTPUT_FILE ${PROJECT_BINARY_DIR}/debian/changelog.gz COMMAND_ERROR_IS_FATAL ANY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${KQ_XMLPARSER_CHANGELOG})
install(FILES ${KQ_XMLPARSER_DOC_FILES} ${PROJECT_BINARY_DIR}/debian/changelog.gz
    DESTINATION ${KQ_XMLPARSER_DEV_DOC_DIR} COMPONENT dev EXCLUDE_FROM_ALL)
if(KQ_XMLPARSER_DOC_REFERENCE)
    install(DIRECTORY ${KQ_XMLPARSER_DOC_REFERENCE} DESTINATION ${KQ_XMLPARSER_DEV_DOC_DIR}
        COMPONENT dev EXCLUDE_FROM_ALL)
endif()

# The time stamp of every file and member in the packages: the commit's time,
# or for a source tree without git history the release date above.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(KQ_XMLPARSER_SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})
else()
    find_package(Git QUIET)
    if(GIT_FOUND)
        execute_process(COMMAND ${GIT_EXECUTABLE} -C ${PROJECT_SOURCE_DIR} log -1 --format=%ct
            OUTPUT_VARIABLE KQ_XMLPARSER_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    endif()
    if(NOT KQ_XMLPARSER_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
        execute_process(COMMAND date -d "${KQ_XMLPARSER_RELEASE_DATE}" +%s
            OUTPUT_VARIABLE KQ_XMLPARSER_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    endif()
endif()
set(CPACK_KQ_SOURCE_DATE_EPOCH ${KQ_XMLPARSER_SOURCE_DATE_EPOCH})

set(CPACK_PACKAGE_NAME ${KQ_XMLPARSER_DEB_SOURCE})
set(CPACK_PACKAGE_VENDOR "the KQ_XMLParser authors")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_VERSION ${KQ_XMLPARSER_DEB_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
set(CPACK_COMPONENTS_ALL runtime dev)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SOURCE ${KQ_XMLPARSER_DEB_SOURCE})
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# Each package's description: its own one-line synopsis, then the text below.
# (CPACK_PACKAGE_DESCRIPTION_SUMMARY stays unset: cpack would put it in front
# of each description as a second synopsis.)
set(KQ_XMLPARSER_DEB_SUMMARY "In-memory XML element tree with typed values")
set(KQ_XMLPARSER_DEB_LONG_DESCRIPTION
    "KQ_XMLParser gives a host application an in-memory XML element tree: read\n"
    "XML text from a string or a file, find, add, insert and remove elements and\n"
    "attributes, read every value in seven typed forms, and print the tree back\n"
    "out as XML text.")
string(CONCAT KQ_XMLPARSER_DEB_LONG_DESCRIPTION ${KQ_XMLPARSER_DEB_LONG_DESCRIPTION})

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME ${KQ_XMLPARSER_DEB_RUNTIME})
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION "${KQ_XMLPARSER_DEB_SUMMARY} (shared library)\n"
    "${KQ_XMLPARSER_DEB_LONG_DESCRIPTION}\n\nThis package holds the shared library.")
string(CONCAT CPACK_DEBIAN_RUNTIME_DESCRIPTION ${CPACK_DEBIAN_RUNTIME_DESCRIPTION})
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_RUNTIME_DEBUGINFO_PACKAGE ON)
# Packages built against this one need at least this upstream version, not
# exactly this package: the binary interface of a major version only grows.
# (cpack's own shlibs would name the packaging revision too.)
configure_file(${KQ_XMLPARSER_DEB_DIR}/runtime/shlibs.in ${PROJECT_BINARY_DIR}/debian/shlibs @ONLY)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA ${PROJECT_BINARY_DIR}/debian/shlibs
    ${KQ_XMLPARSER_DEB_DIR}/runtime/symbols ${KQ_XMLPARSER_DEB_DIR}/runtime/triggers)

set(CPACK_DEBIAN_DEV_PACKAGE_NAME ${KQ_XMLPARSER_DEB_DEV})
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "${KQ_XMLPARSER_DEB_RUNTIME} (= ${KQ_XMLPARSER_DEB_VERSION})")
set(CPACK_DEBIAN_DEV_DESCRIPTION "${KQ_XMLPARSER_DEB_SUMMARY} (development files)\n"
    "${KQ_XMLPARSER_DEB_LONG_DESCRIPTION}\n\nThis package holds the C++11 header, the CMake package and the\n"
    "pkg-config file.")
string(CONCAT CPACK_DEBIAN_DEV_DESCRIPTION ${CPACK_DEBIAN_DEV_DESCRIPTION})

# What cpack's DEB generator can't do (a Multi-Arch field, no ldconfig
# maintainer scripts, a sound -dbgsym package) is done after it, by the
# finishing step.
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/FinishDebianPackages.cmake)

include(CPack)
