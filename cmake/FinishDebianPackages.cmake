# Run by cpack after it has written the packages (CPACK_POST_BUILD_SCRIPTS).
# cpack's DEB generator can't write everything these packages need, so each
# one is unpacked, finished and packed again with dpkg-deb:
# - every package is marked Multi-Arch: same;
# - the postinst/postrm scripts that only call ldconfig are dropped: the
#   runtime package's ldconfig trigger replaces them;
# - the -dbgsym package gets its doc folder as a link to the runtime
#   package's (as Debian's own -dbgsym packages have), its debug files lose
#   the execute bits, and its md5sums, which cpack writes with absolute build
#   paths, are written again.
# - every file and folder gets the commit's time (CPACK_KQ_SOURCE_DATE_EPOCH,
#   set by Packaging.cmake) as its time stamp, and dpkg-deb stamps the
#   package itself with it too, so that the packages of one commit are the
#   same bytes whenever and wherever they are built.
# The installed files themselves don't change, so build IDs and debug links stay.
find_program(KQ_DPKG_DEB dpkg-deb REQUIRED)
set(ENV{SOURCE_DATE_EPOCH} ${CPACK_KQ_SOURCE_DATE_EPOCH})
foreach(package IN LISTS CPACK_PACKAGE_FILES)
    if(NOT package MATCHES "\\.d?deb$")
        continue()
    endif()
    set(tree ${package}.tree)
    file(REMOVE_RECURSE ${tree})
    execute_process(COMMAND ${KQ_DPKG_DEB} --raw-extract ${package} ${tree} COMMAND_ERROR_IS_FATAL ANY)
    file(REMOVE ${tree}/DEBIAN/postinst ${tree}/DEBIAN/postrm)
    file(READ ${tree}/DEBIAN/control control)
    string(REGEX REPLACE "(^|\n)(Architecture: [^\n]*\n)" "\\1\\2Multi-Arch: same\n" control "${control}")
    file(WRITE ${tree}/DEBIAN/control "${control}")

    if(package MATCHES "\\.ddeb$")
        string(REGEX MATCH "(^|\n)Package: ([^\n]*)-dbgsym\n" match "${control}")
        file(MAKE_DIRECTORY ${tree}/usr/share/doc)
        file(CREATE_LINK ${CMAKE_MATCH_2} ${tree}/usr/share/doc/${CMAKE_MATCH_2}-dbgsym SYMBOLIC)
        file(GLOB_RECURSE debug_files ${tree}/usr/lib/debug/*.debug)
        foreach(debug_file IN LISTS debug_files)
            file(CHMOD ${debug_file} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
        endforeach()
        file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${tree} ${tree}/usr/*)
        set(md5sums "")
        foreach(file IN LISTS files)
            if(NOT IS_SYMLINK ${tree}/${file})
                file(MD5 ${tree}/${file} md5)
                string(APPEND md5sums "${md5}  ${file}\n")
            endif()
        endforeach()
        file(WRITE ${tree}/DEBIAN/md5sums "${md5sums}")
    endif()

    execute_process(COMMAND find ${tree} -exec touch -h -d @${CPACK_KQ_SOURCE_DATE_EPOCH} {} +
        COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND ${KQ_DPKG_DEB} --root-owner-group --build ${tree} ${package}
        OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
    file(REMOVE_RECURSE ${tree})
endforeach()
