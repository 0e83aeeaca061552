# Installs the library into a temporary prefix and builds and runs a consumer
# project against it, once through find_package and once through pkg-config.
if(KQ_XMLPARSER_INSTALL AND KQ_XMLPARSER_LIBRARY_TYPE STREQUAL "SHARED")
    set(KQ_CONSUMER_FLAGS "")
    # A sanitized library needs its sanitizer runtime in the consumer too.
    if(KQ_XMLPARSER_SANITIZE)
        set(KQ_CONSUMER_FLAGS "-fsanitize=address,undefined")
    elseif(KQ_XMLPARSER_TSAN)
        set(KQ_CONSUMER_FLAGS "-fsanitize=thread")
    endif()
    add_test(NAME HeavyInstallConsumer
        COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/consumer/run.sh ${PROJECT_BINARY_DIR}
            ${CMAKE_CURRENT_BINARY_DIR}/install-consumer ${CMAKE_CXX_COMPILER} "${KQ_CONSUMER_FLAGS}")
    set_tests_properties(HeavyInstallConsumer PROPERTIES TIMEOUT 300 LABELS heavy)
endif()

# Builds the library at top level without tests or GoogleTest, and as a
# subproject of a host project.
add_test(NAME HeavySubproject
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/consumer/subproject.sh ${PROJECT_SOURCE_DIR}
        ${CMAKE_CURRENT_BINARY_DIR}/subproject ${CMAKE_CXX_COMPILER})
set_tests_properties(HeavySubproject PROPERTIES TIMEOUT 600 LABELS heavy)
