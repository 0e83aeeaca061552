# The differential tests of reading and printing link tinyxml2 as their
# reference; the reading one also reads the committed fuzz corpora.
if(KQ_TINYXML2_REFERENCE)
    target_link_libraries(test_printer_oracle PRIVATE tinyxml2::tinyxml2)
    target_link_libraries(internal_read_oracle PRIVATE tinyxml2::tinyxml2)
    target_compile_definitions(internal_read_oracle PRIVATE KQ_FUZZ_CORPUS_DIR="${PROJECT_SOURCE_DIR}/fuzz/corpus")
endif()

# The reader and the reference on the XML files of the machine
# (scripts/read_real_files.sh builds and runs it; it is no test).
if(KQ_TINYXML2_REFERENCE)
    add_executable(read_real_files EXCLUDE_FROM_ALL read_real_files.cpp)
    target_compile_features(read_real_files PRIVATE cxx_std_17)
    target_compile_options(read_real_files PRIVATE ${KQ_XMLPARSER_WARNINGS})
    target_link_libraries(read_real_files PRIVATE KQ_XMLParser_objects tinyxml2::tinyxml2)
endif()
