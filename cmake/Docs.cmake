# The API reference: HTML pages that Doxygen makes from the comments of the
# public header, with docs/api/mainpage.md as the first page.
#
#   cmake --build <build dir> --target docs   ->  <build dir>/docs/html/index.html
#
# Any Doxygen warning (an undocumented member, a broken reference) fails it.
# With KQ_XMLPARSER_BUILD_DOCS the reference is part of the default build and
# installed with the development files (Install.cmake).
set(KQ_XMLPARSER_DOCS_DIR ${PROJECT_BINARY_DIR}/docs)
find_package(Doxygen QUIET)
if(DOXYGEN_FOUND)
    configure_file(${PROJECT_SOURCE_DIR}/docs/api/Doxyfile.in ${KQ_XMLPARSER_DOCS_DIR}/Doxyfile @ONLY)
    # A fresh folder each time, so that no page of an earlier run stays.
    add_custom_command(OUTPUT ${KQ_XMLPARSER_DOCS_DIR}/html/index.html
        COMMAND ${CMAKE_COMMAND} -E rm -rf ${KQ_XMLPARSER_DOCS_DIR}/html
        COMMAND Doxygen::doxygen ${KQ_XMLPARSER_DOCS_DIR}/Doxyfile
        DEPENDS ${PROJECT_SOURCE_DIR}/include/KQ_XMLParser.h ${PROJECT_SOURCE_DIR}/docs/api/mainpage.md
            ${KQ_XMLPARSER_DOCS_DIR}/Doxyfile
        COMMENT "API reference in ${KQ_XMLPARSER_DOCS_DIR}/html"
        VERBATIM)
    if(KQ_XMLPARSER_BUILD_DOCS)
        add_custom_target(docs ALL DEPENDS ${KQ_XMLPARSER_DOCS_DIR}/html/index.html)
    else()
        add_custom_target(docs DEPENDS ${KQ_XMLPARSER_DOCS_DIR}/html/index.html)
    endif()
elseif(KQ_XMLPARSER_BUILD_DOCS)
    message(FATAL_ERROR "KQ_XMLPARSER_BUILD_DOCS needs Doxygen (bash scripts/deps.sh docs)")
else()
    add_custom_target(docs
        COMMAND ${CMAKE_COMMAND} -E echo "The API reference needs Doxygen: bash scripts/deps.sh docs"
        COMMAND ${CMAKE_COMMAND} -E false
        VERBATIM)
endif()
