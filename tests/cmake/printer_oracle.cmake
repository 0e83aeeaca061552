# The printer's differential test uses tinyxml2's own printer as the reference.
target_link_libraries(test_printer_oracle PRIVATE tinyxml2::tinyxml2)
