# Builds the runtime and -dev Debian packages with cpack and checks what they
# hold and what they depend on.
# The install option is declared later, by cmake/Install.cmake; on a first
# configure it is not set yet and takes its default there.
if(KQ_XMLPARSER_INSTALL OR (NOT DEFINED KQ_XMLPARSER_INSTALL AND KQ_XMLPARSER_IS_TOP_LEVEL))
    add_test(NAME HeavyDebianPackages
        COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/packaging/check_debs.sh ${PROJECT_BINARY_DIR}
            ${CMAKE_CURRENT_BINARY_DIR}/debian-packages ${PROJECT_VERSION})
    set_tests_properties(HeavyDebianPackages PROPERTIES TIMEOUT 300)
endif()
