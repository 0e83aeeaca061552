# test_hostile replaces mmap() for its own process to change a file between
# the reader's look at it and its mapping; the shared library only sees that
# replacement when the executable exports its symbols.
if(TARGET test_hostile)
    set_target_properties(test_hostile PROPERTIES ENABLE_EXPORTS ON)
    target_link_libraries(test_hostile PRIVATE ${CMAKE_DL_LIBS})
endif()
