# Run by cpack after it has written the packages (CPACK_POST_BUILD_SCRIPTS).
# cpack's DEB generator can't write everything these packages need, so each
# one is unpacked, finished and packed again with dpkg-deb:
# - every package is marked Multi-Arch: same, or foreign when it is
#   Architecture: all;
# - the postinst/postrm scripts that only call ldconfig are dropped: the
#   runtime package's ldconfig trigger replaces them;
# - in /usr/share/doc, the changelogs and every other document over 4 KiB are
#   compressed with gzip -9n, as Debian's policy asks (copyright, the web
#   pages of the reference and pictures stay as they are);
# - the shared library loses its .comment section (the compilers' version
#   lines), as dh_strip removes it;
# - the -dbgsym package gets its doc folder as a link to the runtime
#   package's (as Debian's own -dbgsym packages have) and its debug files lose
#   the execute bits;
# - each package's md5sums are written again for the files as they are now
#   (cpack writes the -dbgsym one with absolute build paths);
# - every file and folder gets the commit's time (CPACK_KQ_SOURCE_DATE_EPOCH,
#   set by Packaging.cmake) as its time stamp, and dpkg-deb stamps the
#   package itself with it too, so that the packages of one commit are the
#   same bytes whenever and wherever they are built.
# The build IDs and debug links stay as the linker wrote them.
find_program(KQ_DPKG_DEB dpkg-deb REQUIRED)
find_program(KQ_GZIP gzip REQUIRED)
set(ENV{SOURCE_DATE_EPOCH} ${CPACK_KQ_SOURCE_DATE_EPOCH})
if(CPACK_KQ_MISSING_PACKAGE)
    message(WARNING "${CPACK_KQ_MISSING_PACKAGE} is not made: the build has no API reference "
        "(configure with -DKQ_XMLPARSER_BUILD_DOCS=ON, as the package preset does)")
endif()
foreach(package IN LISTS CPACK_PACKAGE_FILES)
    if(NOT package MATCHES "\\.d?deb$")
        continue()
    endif()
    set(tree ${package}.tree)
    file(REMOVE_RECURSE ${tree})
    execute_process(COMMAND ${KQ_DPKG_DEB} --raw-extract ${package} ${tree} COMMAND_ERROR_IS_FATAL ANY)
    file(REMOVE ${tree}/DEBIAN/postinst ${tree}/DEBIAN/postrm)
    file(READ ${tree}/DEBIAN/control control)
    if(control MATCHES "(^|\n)Architecture: all\n")
        set(multi_arch foreign)
    else()
        set(multi_arch same)
    endif()
    string(REGEX REPLACE "(^|\n)(Architecture: [^\n]*\n)" "\\1\\2Multi-Arch: ${multi_arch}\n" control "${control}")
    file(WRITE ${tree}/DEBIAN/control "${control}")

    file(GLOB_RECURSE documents LIST_DIRECTORIES false ${tree}/usr/share/doc/*)
    foreach(document IN LISTS documents)
        if(IS_SYMLINK ${document})
            continue()
        endif()
        get_filename_component(name ${document} NAME)
        file(SIZE ${document} size)
        if(name MATCHES "^changelog" AND NOT name MATCHES "\\.gz$" OR size GREATER 4096 AND
           NOT name MATCHES "^copyright$|\\.(html?|css|js|svg|png|gif|jpe?g|gz)$")
            execute_process(COMMAND ${KQ_GZIP} -9n ${document} COMMAND_ERROR_IS_FATAL ANY)
        endif()
    endforeach()

    file(GLOB_RECURSE libraries LIST_DIRECTORIES false ${tree}/usr/lib/*.so.*)
    foreach(library IN LISTS libraries)
        if(NOT IS_SYMLINK ${library})
            execute_process(COMMAND ${CPACK_KQ_OBJCOPY} --remove-section=.comment ${library} COMMAND_ERROR_IS_FATAL ANY)
        endif()
    endforeach()

    if(package MATCHES "\\.ddeb$")
        string(REGEX MATCH "(^|\n)Package: ([^\n]*)-dbgsym\n" match "${control}")
        file(MAKE_DIRECTORY ${tree}/usr/share/doc)
        file(CREATE_LINK ${CMAKE_MATCH_2} ${tree}/usr/share/doc/${CMAKE_MATCH_2}-dbgsym SYMBOLIC)
        file(GLOB_RECURSE debug_files ${tree}/usr/lib/debug/*.debug)
        foreach(debug_file IN LISTS debug_files)
            file(CHMOD ${debug_file} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
        endforeach()
    endif()

    file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${tree} ${tree}/usr/*)
    list(SORT files)
    set(md5sums "")
    foreach(file IN LISTS files)
        if(NOT IS_SYMLINK ${tree}/${file})
            file(MD5 ${tree}/${file} md5)
            string(APPEND md5sums "${md5}  ${file}\n")
        endif()
    endforeach()
    file(WRITE ${tree}/DEBIAN/md5sums "${md5sums}")

    execute_process(COMMAND find ${tree} -exec touch -h -d @${CPACK_KQ_SOURCE_DATE_EPOCH} {} +
        COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND ${KQ_DPKG_DEB} --root-owner-group --build ${tree} ${package}
        OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
    file(REMOVE_RECURSE ${tree})
endforeach()
