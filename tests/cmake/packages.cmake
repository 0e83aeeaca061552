# Configures a build from the "package" preset in its own folder, makes the
# Debian packages with cpack, checks what they hold and depend on, runs lintian
# on them and builds a consumer against the unpacked packages.
if(KQ_XMLPARSER_INSTALL)
    add_test(NAME HeavyDebianPackages
        COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/packaging/check_debs.sh ${PROJECT_SOURCE_DIR}
            ${CMAKE_CURRENT_BINARY_DIR}/debian-packages ${PROJECT_VERSION} ${CMAKE_CXX_COMPILER})
    set_tests_properties(HeavyDebianPackages PROPERTIES TIMEOUT 600 LABELS heavy)
endif()
