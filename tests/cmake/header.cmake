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
