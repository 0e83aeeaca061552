# The built library exports the facade's members and nothing else, under the
# right file name and SONAME.
if(KQ_XMLPARSER_LIBRARY_TYPE STREQUAL "SHARED")
    find_program(KQ_NM NAMES nm REQUIRED)
    find_program(KQ_READELF NAMES readelf REQUIRED)
    add_test(NAME symbols
        COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/check_symbols.sh $<TARGET_FILE:KQ_XMLParser> ${PROJECT_VERSION}
            ${KQ_NM} ${KQ_READELF})
endif()
