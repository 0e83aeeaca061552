# Install rules, the CMake package config and the pkg-config file. They work the
# same from a subproject (with KQ_XMLPARSER_INSTALL=ON). The Debian packages
# are made from an install of everything into debian/tmp, split by the
# debian/*.install files.
#
# Components: "runtime" holds the versioned shared library (libKQ_XMLParser.so.1
# and .so.<version>); "dev" holds the header, the unversioned .so link (or the
# static archive), the CMake package files and the pkg-config file; "doc"
# holds the documents for host developers in CMAKE_INSTALL_DOCDIR (the Debian
# packages move them into the folders of the -dev and -doc packages).

include(CMakePackageConfigHelpers)

set(KQ_XMLPARSER_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/KQ_XMLParser)

# The include folder reaches the exported target through the target's own
# INSTALL_INTERFACE, so no INCLUDES DESTINATION here (it would add it again).
install(TARGETS KQ_XMLParser
    EXPORT KQ_XMLParserTargets
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT dev
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev)
install(FILES ${PROJECT_SOURCE_DIR}/include/KQ_XMLParser.h
    DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT dev)

# Boost is private to the shared library (header-only), so the exported target
# carries only the include directory and the library itself: the package config
# looks for no dependency.
install(EXPORT KQ_XMLParserTargets
    NAMESPACE KQ::
    FILE KQ_XMLParserTargets.cmake
    DESTINATION ${KQ_XMLPARSER_CMAKE_DIR}
    COMPONENT dev)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/KQ_XMLParserConfig.cmake.in
    ${PROJECT_BINARY_DIR}/KQ_XMLParserConfig.cmake
    INSTALL_DESTINATION ${KQ_XMLPARSER_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/KQ_XMLParserConfigVersion.cmake
    COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/KQ_XMLParserConfig.cmake ${PROJECT_BINARY_DIR}/KQ_XMLParserConfigVersion.cmake
    DESTINATION ${KQ_XMLPARSER_CMAKE_DIR} COMPONENT dev)

# The .pc file names the prefix given at configure time, as distributions'
# files do: pkg-config then recognises /usr/include and the system library
# folder and prints no flags for them. An install into another prefix than
# the configured one (cmake --install --prefix) writes that prefix instead.
# The folders are written relative to ${prefix} unless they are absolute.
foreach(dir LIBDIR INCLUDEDIR)
    if(IS_ABSOLUTE "${CMAKE_INSTALL_${dir}}")
        set(KQ_XMLPARSER_PC_${dir} "${CMAKE_INSTALL_${dir}}")
    else()
        set(KQ_XMLPARSER_PC_${dir} "\${prefix}/${CMAKE_INSTALL_${dir}}")
    endif()
endforeach()
# The prefix itself is filled in when installing.
set(KQ_XMLPARSER_PC_PREFIX "@CMAKE_INSTALL_PREFIX@")
configure_file(${CMAKE_CURRENT_LIST_DIR}/KQ_XMLParser.pc.in ${PROJECT_BINARY_DIR}/KQ_XMLParser.pc.in @ONLY)
install(CODE "configure_file(\"${PROJECT_BINARY_DIR}/KQ_XMLParser.pc.in\" \"${PROJECT_BINARY_DIR}/KQ_XMLParser.pc\" @ONLY)"
    COMPONENT dev)
install(FILES ${PROJECT_BINARY_DIR}/KQ_XMLParser.pc
    DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT dev)

# What a host developer reads: the README, the guide, the changelog, the
# examples the guide shows (each built and run by the tests) and, when it is
# built (KQ_XMLPARSER_BUILD_DOCS), the API reference in html/. The README is
# installed without its links into the source tree and its pictures, which are
# not installed.
file(READ ${PROJECT_SOURCE_DIR}/README.md KQ_XMLPARSER_README)
string(REGEX REPLACE "\n!\\[[^]]*\\]\\([^)]*\\)\n" "\n" KQ_XMLPARSER_README "${KQ_XMLPARSER_README}")
string(REGEX REPLACE "\\[([^]]*)\\]\\(([^):]*)\\)" "\\1" KQ_XMLPARSER_README "${KQ_XMLPARSER_README}")
file(WRITE ${PROJECT_BINARY_DIR}/doc/README.md "${KQ_XMLPARSER_README}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/README.md)
set(KQ_XMLPARSER_DOC_FILES ${PROJECT_BINARY_DIR}/doc/README.md ${PROJECT_SOURCE_DIR}/docs/guide.md)
file(GLOB KQ_XMLPARSER_DOC_EXAMPLES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/examples/*.cpp)
set(KQ_XMLPARSER_CHANGELOG ${PROJECT_SOURCE_DIR}/CHANGELOG.md)
set(KQ_XMLPARSER_DOC_REFERENCE "")
if(KQ_XMLPARSER_BUILD_DOCS AND TARGET docs)
    set(KQ_XMLPARSER_DOC_REFERENCE ${KQ_XMLPARSER_DOCS_DIR}/html)
endif()
install(FILES ${KQ_XMLPARSER_DOC_FILES} ${KQ_XMLPARSER_CHANGELOG} DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT doc)
install(FILES ${KQ_XMLPARSER_DOC_EXAMPLES} DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples COMPONENT doc)
if(KQ_XMLPARSER_DOC_REFERENCE)
    install(DIRECTORY ${KQ_XMLPARSER_DOC_REFERENCE} DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT doc)
endif()
