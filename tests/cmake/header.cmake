# The public header compiles on its own as C++11, warning-free, with every
# C++ compiler found on the machine: hosts need nothing newer.
set(KQ_HEADER_FLAGS -std=c++11 -Wall -Wextra -Wpedantic -Werror -fsyntax-only -x c++)
foreach(pair "gcc;g++" "clang;clang++")
    list(GET pair 0 family)
    list(GET pair 1 program)
    find_program(KQ_HEADER_COMPILER_${family} NAMES ${program})
    if(KQ_HEADER_COMPILER_${family})
        add_test(NAME header_cxx11_${family}
            COMMAND ${KQ_HEADER_COMPILER_${family}} ${KQ_HEADER_FLAGS} ${PROJECT_SOURCE_DIR}/include/KQ_XMLParser.h)
    endif()
endforeach()

# A host with a SYSTEMTIME of its own, declared as Windows declares it, built
# as C++11 against the library and run; with its fields in another order it
# must fail to compile, on the header's check.
add_executable(host_systemtime host_systemtime.cpp)
target_link_libraries(host_systemtime PRIVATE KQ::XMLParser)
target_compile_options(host_systemtime PRIVATE ${KQ_XMLPARSER_WARNINGS})
set_target_properties(host_systemtime PROPERTIES CXX_STANDARD 11 CXX_STANDARD_REQUIRED ON)
add_test(NAME HostSystemTime COMMAND host_systemtime)
add_test(NAME HostSystemTimeOfAnotherLayout
    COMMAND ${CMAKE_CXX_COMPILER} -std=c++11 -fsyntax-only -DKQ_TEST_WRONG_LAYOUT -I${PROJECT_SOURCE_DIR}/include
        ${CMAKE_CURRENT_SOURCE_DIR}/host_systemtime.cpp)
set_tests_properties(HostSystemTimeOfAnotherLayout PROPERTIES
    PASS_REGULAR_EXPRESSION "SYSTEMTIME must have its fields in the Windows order")
