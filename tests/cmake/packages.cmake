# Builds the Debian packages with dpkg-buildpackage from copies of the sources
# (two folders, two umasks, the same bytes), checks what they hold and depend
# on, runs lintian on them and on the source package, installs them into a
# root of their own and builds a consumer there.
if(KQ_XMLPARSER_INSTALL)
    add_test(NAME HeavyDebianPackages
        COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/packaging/check_debs.sh ${PROJECT_SOURCE_DIR}
            ${CMAKE_CURRENT_BINARY_DIR}/debian-packages ${PROJECT_VERSION} ${CMAKE_CXX_COMPILER})
    set_tests_properties(HeavyDebianPackages PROPERTIES TIMEOUT 600 LABELS heavy)
endif()
