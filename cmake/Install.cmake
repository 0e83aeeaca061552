# Installation, CMake package config, pkg-config file and Debian packages.
#
# Components: "runtime" holds the versioned shared library (libKQ_XMLParser.so.1
# and .so.1.0.0); "dev" holds the header, the unversioned .so link, the CMake
# package files and the pkg-config file.

option(KQ_XMLPARSER_INSTALL "Generate the install rules and packaging" ${KQ_XMLPARSER_IS_TOP_LEVEL})
if(NOT KQ_XMLPARSER_INSTALL)
    return()
endif()

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(KQ_XMLPARSER_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/KQ_XMLParser)

install(TARGETS KQ_XMLParser
    EXPORT KQ_XMLParserTargets
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT dev
    INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/KQ_XMLParser.h
    DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT dev)

# tinyxml2 and Boost are private to the shared library, so the exported target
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

# The .pc file finds its prefix from its own location, so the installed tree
# can be moved (cmake --install --prefix, DESTDIR, packages).
file(RELATIVE_PATH KQ_XMLPARSER_PC_TO_PREFIX
    /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
string(REGEX REPLACE "/$" "" KQ_XMLPARSER_PC_TO_PREFIX "${KQ_XMLPARSER_PC_TO_PREFIX}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/KQ_XMLParser.pc.in ${PROJECT_BINARY_DIR}/KQ_XMLParser.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/KQ_XMLParser.pc
    DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT dev)

# Debian packages: cpack -G DEB in the build directory.
set(CPACK_PACKAGE_NAME kq-xmlparser)
set(CPACK_PACKAGE_VENDOR KQ)
set(CPACK_PACKAGE_CONTACT "KQ_XMLParser maintainers <kq-xmlparser@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "In-memory XML element tree with typed values")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_COMPONENTS_ALL runtime dev)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME libkq-xmlparser${PROJECT_VERSION_MAJOR})
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION "In-memory XML element tree with typed values (shared library)")
set(CPACK_DEBIAN_DEV_PACKAGE_NAME libkq-xmlparser-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS
    "libkq-xmlparser${PROJECT_VERSION_MAJOR} (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_DEV_DESCRIPTION "In-memory XML element tree with typed values (header and build files)")
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
include(CPack)
