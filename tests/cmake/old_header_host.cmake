# Hosts built against the 1.0.0, 1.1.0 and 1.2.0 public headers (kept in
# data/) run against this library, as hosts built before 1.1, 1.2 and 1.3 run
# without being built again.
add_executable(host_1_0_0 host_1_0_0.cpp)
target_link_libraries(host_1_0_0 PRIVATE KQ::XMLParser)
target_compile_options(host_1_0_0 PRIVATE ${KQ_XMLPARSER_WARNINGS})
set_target_properties(host_1_0_0 PROPERTIES CXX_STANDARD 11 CXX_STANDARD_REQUIRED ON)
add_test(NAME Host1_0_0 COMMAND host_1_0_0 ${CMAKE_CURRENT_BINARY_DIR}/host-1.0.0.xml)

# A host built against the 1.1.0 public header, for the members 1.1 added.
add_executable(host_1_1_0 host_1_1_0.cpp)
target_link_libraries(host_1_1_0 PRIVATE KQ::XMLParser)
target_compile_options(host_1_1_0 PRIVATE ${KQ_XMLPARSER_WARNINGS})
set_target_properties(host_1_1_0 PROPERTIES CXX_STANDARD 11 CXX_STANDARD_REQUIRED ON)
add_test(NAME Host1_1_0 COMMAND host_1_1_0 ${CMAKE_CURRENT_BINARY_DIR}/host-1.1.0.xml)

# A host built against the 1.2.0 public header, for the members 1.2 added.
add_executable(host_1_2_0 host_1_2_0.cpp)
target_link_libraries(host_1_2_0 PRIVATE KQ::XMLParser)
target_compile_options(host_1_2_0 PRIVATE ${KQ_XMLPARSER_WARNINGS})
set_target_properties(host_1_2_0 PROPERTIES CXX_STANDARD 11 CXX_STANDARD_REQUIRED ON)
add_test(NAME Host1_2_0 COMMAND host_1_2_0 ${CMAKE_CURRENT_BINARY_DIR}/host-1.2.0.xml)
