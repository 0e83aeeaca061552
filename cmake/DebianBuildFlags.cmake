# Toolchain file of the "package" preset: the compiler and linker flags of a
# Debian package build, as dpkg-buildflags gives them with every hardening
# feature on (stack protector, _FORTIFY_SOURCE, relro, immediate binding),
# and build paths mapped away, so that two builds of one commit in two
# folders give the same bytes.
#
# A toolchain file is read before the compilers are set up, and again for
# every check CMake compiles; only the first read of a build folder fills its
# cache.
find_program(KQ_DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)
set(ENV{DEB_BUILD_MAINT_OPTIONS} "hardening=+all")
foreach(flags CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(COMMAND ${KQ_DPKG_BUILDFLAGS} --get ${flags}
        OUTPUT_VARIABLE KQ_DEB_${flags} OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
endforeach()
# dpkg-buildflags maps the folder it runs in to "."; here the source and the
# build folder are mapped instead, the places every path in the objects and
# their debug information starts from.
string(REGEX REPLACE "-ffile-prefix-map=[^ ]*" "" KQ_DEB_CXXFLAGS "${KQ_DEB_CXXFLAGS}")
get_filename_component(KQ_SOURCE_ROOT "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
string(APPEND KQ_DEB_CXXFLAGS " -ffile-prefix-map=${KQ_SOURCE_ROOT}=. -ffile-prefix-map=${CMAKE_BINARY_DIR}=.")
string(REGEX REPLACE " +" " " KQ_DEB_CXXFLAGS "${KQ_DEB_CPPFLAGS} ${KQ_DEB_CXXFLAGS}")

set(CMAKE_CXX_FLAGS_INIT "${KQ_DEB_CXXFLAGS}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${KQ_DEB_LDFLAGS}")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${KQ_DEB_LDFLAGS}")
# The optimisation level is dpkg-buildflags' own: the Release configuration
# only adds NDEBUG.
set(CMAKE_CXX_FLAGS_RELEASE "-DNDEBUG" CACHE STRING "Flags of the Release configuration")
