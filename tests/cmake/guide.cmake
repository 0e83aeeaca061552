# The examples shown in README.md and docs/: each docs/examples/<name>.cpp is a
# host program built against the shared library and run as a test (its asserts
# are the checks, so NDEBUG is undone), and the blocks in the documents must be
# the files verbatim.
file(GLOB KQ_GUIDE_EXAMPLES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/examples/*.cpp)
foreach(source ${KQ_GUIDE_EXAMPLES})
    get_filename_component(name ${source} NAME_WE)
    add_executable(guide_${name} ${source})
    target_compile_options(guide_${name} PRIVATE ${KQ_XMLPARSER_WARNINGS} -UNDEBUG)
    target_link_libraries(guide_${name} PRIVATE KQ::XMLParser)
    add_test(NAME GuideExample.${name} COMMAND guide_${name})
    set_tests_properties(GuideExample.${name} PROPERTIES WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endforeach()
add_test(NAME GuideExamplesMatchDocs COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/guide/check_docs.sh ${PROJECT_SOURCE_DIR})
