# Debian packages with cpack: libkq-xmlparser1 (runtime), its -dbgsym package,
# libkq-xmlparser-dev and libkq-xmlparser-doc (the API reference, the guide and
# its examples). Made from a build of the shared library configured for the
# prefix /usr, where GNUInstallDirs picks the multiarch library folder: the
# "package" preset (cmake --workflow --preset package), which also compiles
# with Debian's hardening flags (DebianBuildFlags.cmake) and builds the API
# reference. Any other build sets up no packages.
#
# Two builds of one commit give the same bytes, in any folder: the build
# paths are mapped away, and every time stamp in the packages is the
# commit's (SOURCE_DATE_EPOCH, unless the environment sets it already).

if(NOT CMAKE_INSTALL_PREFIX STREQUAL "/usr" OR NOT KQ_XMLPARSER_LIBRARY_TYPE STREQUAL "SHARED")
    return()
endif()

set(KQ_XMLPARSER_DEB_SOURCE kq-xmlparser)
set(KQ_XMLPARSER_DEB_RUNTIME libkq-xmlparser${PROJECT_VERSION_MAJOR})
set(KQ_XMLPARSER_DEB_DEV libkq-xmlparser-dev)
# The package of the component "reference" (the component "doc" is a plain
# cmake --install's, Install.cmake).
set(KQ_XMLPARSER_DEB_REFERENCE libkq-xmlparser-doc)
# Packaging revision, its last number raised when the packages change but the
# library doesn't. As these packages are not a distribution's, it starts with
# 0 (the way a PPA marks its own): a distribution's package of the same
# version (revision 1 and up) takes precedence over them.
set(KQ_XMLPARSER_DEB_REVISION 0kq1)
set(KQ_XMLPARSER_DEB_VERSION ${PROJECT_VERSION}-${KQ_XMLPARSER_DEB_REVISION})
# The date of the release in the packages' changelog (RFC 5322 form).
set(KQ_XMLPARSER_RELEASE_DATE "Sun, 03 Jan 2027 00:00:00 +0000")
if(NOT CPACK_PACKAGE_CONTACT)
    set(CPACK_PACKAGE_CONTACT "KQ_XMLParser authors <kq-xmlparser@example.org>")
endif()

# Each package carries the machine-readable copyright and the Debian
# changelog in /usr/share/doc/<package>/. They are Debian files, so a plain
# cmake --install (no component named) leaves them out. The finishing step
# (FinishDebianPackages.cmake) compresses the changelogs and every other
# document over 4 KiB, as Debian's policy asks.
set(KQ_XMLPARSER_DEB_DIR ${CMAKE_CURRENT_LIST_DIR}/debian)
configure_file(${KQ_XMLPARSER_DEB_DIR}/changelog.in ${PROJECT_BINARY_DIR}/debian/changelog.Debian @ONLY)
set(KQ_XMLPARSER_DEB_COMPONENTS runtime dev)
if(KQ_XMLPARSER_DOC_REFERENCE)
    list(APPEND KQ_XMLPARSER_DEB_COMPONENTS reference)
endif()
foreach(component IN LISTS KQ_XMLPARSER_DEB_COMPONENTS)
    string(TOUPPER ${component} upper)
    install(FILES ${KQ_XMLPARSER_DEB_DIR}/copyright ${PROJECT_BINARY_DIR}/debian/changelog.Debian
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${KQ_XMLPARSER_DEB_${upper}}
        COMPONENT ${component} EXCLUDE_FROM_ALL)
endforeach()
# The -dev package carries the README and the upstream changelog, under
# Debian's name for it; the -doc package the guide, its examples and the API
# reference, registered with doc-base. Without the reference
# (KQ_XMLPARSER_BUILD_DOCS off) there is no -doc package, and cpack says so.
set(KQ_XMLPARSER_DEV_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/${KQ_XMLPARSER_DEB_DEV})
install(FILES ${PROJECT_BINARY_DIR}/doc/README.md DESTINATION ${KQ_XMLPARSER_DEV_DOC_DIR}
    COMPONENT dev EXCLUDE_FROM_ALL)
install(FILES ${KQ_XMLPARSER_CHANGELOG} DESTINATION ${KQ_XMLPARSER_DEV_DOC_DIR} RENAME changelog
    COMPONENT dev EXCLUDE_FROM_ALL)
if(KQ_XMLPARSER_DOC_REFERENCE)
    set(KQ_XMLPARSER_REFERENCE_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/${KQ_XMLPARSER_DEB_REFERENCE})
    install(FILES ${PROJECT_SOURCE_DIR}/docs/guide.md DESTINATION ${KQ_XMLPARSER_REFERENCE_DOC_DIR}
        COMPONENT reference EXCLUDE_FROM_ALL)
    install(FILES ${KQ_XMLPARSER_DOC_EXAMPLES} DESTINATION ${KQ_XMLPARSER_REFERENCE_DOC_DIR}/examples
        COMPONENT reference EXCLUDE_FROM_ALL)
    install(DIRECTORY ${KQ_XMLPARSER_DOC_REFERENCE} DESTINATION ${KQ_XMLPARSER_REFERENCE_DOC_DIR}
        COMPONENT reference EXCLUDE_FROM_ALL)
    set(KQ_XMLPARSER_DOC_BASE_DIR ${CMAKE_INSTALL_PREFIX}/${KQ_XMLPARSER_REFERENCE_DOC_DIR})
    configure_file(${KQ_XMLPARSER_DEB_DIR}/doc/doc-base.in
        ${PROJECT_BINARY_DIR}/debian/${KQ_XMLPARSER_DEB_REFERENCE}.kq-xmlparser-reference @ONLY)
    install(FILES ${PROJECT_BINARY_DIR}/debian/${KQ_XMLPARSER_DEB_REFERENCE}.kq-xmlparser-reference
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc-base COMPONENT reference EXCLUDE_FROM_ALL)
endif()
set(CPACK_KQ_MISSING_PACKAGE "")
if(NOT KQ_XMLPARSER_DOC_REFERENCE)
    set(CPACK_KQ_MISSING_PACKAGE ${KQ_XMLPARSER_DEB_REFERENCE})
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
set(CPACK_COMPONENTS_ALL ${KQ_XMLPARSER_DEB_COMPONENTS})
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
if(KQ_XMLPARSER_DOC_REFERENCE)
    set(CPACK_DEBIAN_DEV_PACKAGE_SUGGESTS ${KQ_XMLPARSER_DEB_REFERENCE})
endif()

set(CPACK_DEBIAN_REFERENCE_PACKAGE_NAME ${KQ_XMLPARSER_DEB_REFERENCE})
set(CPACK_DEBIAN_REFERENCE_PACKAGE_SECTION doc)
set(CPACK_DEBIAN_REFERENCE_PACKAGE_ARCHITECTURE all)
set(CPACK_DEBIAN_REFERENCE_DESCRIPTION "${KQ_XMLPARSER_DEB_SUMMARY} (documentation)\n"
    "${KQ_XMLPARSER_DEB_LONG_DESCRIPTION}\n\nThis package holds the API reference in HTML, the user guide and\n"
    "its examples.")
string(CONCAT CPACK_DEBIAN_REFERENCE_DESCRIPTION ${CPACK_DEBIAN_REFERENCE_DESCRIPTION})

# What cpack's DEB generator can't do (a Multi-Arch field, no ldconfig
# maintainer scripts, compressed documents, a library without its .comment
# section, a sound -dbgsym package) is done after it, by the finishing step.
set(CPACK_KQ_OBJCOPY ${CMAKE_OBJCOPY})
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/FinishDebianPackages.cmake)

include(CPack)
