# tinyxml2 9.0.0 is the reference that reading and printing are compared with.
# Only the tests and fuzz targets that compare with it need it, and only that
# version will do: with another one, or none, they are left out and
# KQ_TINYXML2_REFERENCE is OFF. Include it from each directory that needs it.
if(NOT TARGET tinyxml2::tinyxml2)
    find_package(tinyxml2 CONFIG QUIET)
endif()
if(NOT TARGET tinyxml2::tinyxml2)
    find_package(PkgConfig QUIET)
    if(PkgConfig_FOUND)
        pkg_check_modules(tinyxml2 QUIET IMPORTED_TARGET tinyxml2)
    endif()
    if(TARGET PkgConfig::tinyxml2)
        add_library(tinyxml2::tinyxml2 ALIAS PkgConfig::tinyxml2)
    endif()
endif()

if(TARGET tinyxml2::tinyxml2 AND tinyxml2_VERSION VERSION_EQUAL 9.0.0)
    set(KQ_TINYXML2_REFERENCE ON)
else()
    set(KQ_TINYXML2_REFERENCE OFF)
    if(TARGET tinyxml2::tinyxml2)
        set(KQ_TINYXML2_FOUND_TEXT "tinyxml2 ${tinyxml2_VERSION} was found")
    else()
        set(KQ_TINYXML2_FOUND_TEXT "no tinyxml2 was found")
    endif()
    message(NOTICE "The tests that compare reading and printing with tinyxml2 9.0.0 are not built in "
        "${CMAKE_CURRENT_SOURCE_DIR}: ${KQ_TINYXML2_FOUND_TEXT}.")
endif()
