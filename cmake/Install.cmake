# Install rules, the CMake package config and the pkg-config file. They work the
# same from a subproject (with KQ_XMLPARSER_INSTALL=ON); cpack is set up apart,
# in Packaging.cmake.
#
# Components: "runtime" holds the versioned shared library (libKQ_XMLParser.so.1
# and .so.<version>); "dev" holds the header, the unversioned .so link, the CMake
# package files and the pkg-config file.

include(CMakePackageConfigHelpers)

set(KQ_XMLPARSER_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/KQ_XMLParser)

# The include folder reaches the exported target through the target's own
# INSTALL_INTERFACE, so no INCLUDES DESTINATION here (it would add it again).
install(TARGETS KQ_XMLParser
    EXPORT KQ_XMLParserTargets
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT dev)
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

# The .pc file finds its prefix from its own location, so the installed tree
# can be moved (cmake --install --prefix, DESTDIR, packages).
file(RELATIVE_PATH KQ_XMLPARSER_PC_TO_PREFIX
    /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
string(REGEX REPLACE "/$" "" KQ_XMLPARSER_PC_TO_PREFIX "${KQ_XMLPARSER_PC_TO_PREFIX}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/KQ_XMLParser.pc.in ${PROJECT_BINARY_DIR}/KQ_XMLParser.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/KQ_XMLParser.pc
    DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT dev)
