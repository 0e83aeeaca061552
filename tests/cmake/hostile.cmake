# test_hostile replaces fread() for its own process to change a file between
# tinyxml2's size probe and its read; the shared library's dependencies only
# see that replacement when the executable exports its symbols.
if(TARGET test_hostile)
    set_target_properties(test_hostile PROPERTIES ENABLE_EXPORTS ON)
    target_link_libraries(test_hostile PRIVATE ${CMAKE_DL_LIBS})
endif()
