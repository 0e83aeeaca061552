# The differential tests of reading and printing link tinyxml2 as their
# reference; the reading one also reads the committed fuzz corpora.
if(KQ_TINYXML2_REFERENCE)
    target_link_libraries(test_printer_oracle PRIVATE tinyxml2::tinyxml2)
    target_link_libraries(test_read_oracle PRIVATE tinyxml2::tinyxml2)
    target_compile_definitions(test_read_oracle PRIVATE KQ_FUZZ_CORPUS_DIR="${PROJECT_SOURCE_DIR}/fuzz/corpus")
endif()
