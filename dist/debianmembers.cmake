# SPDX-License-Identifier: MIT
# Run by CPack once the package is built: the package's outer archive (debian-binary, control.tar.gz,
# data.tar.gz) takes each member's mode from the file CPack wrote, so from the caller's umask. This sets
# every member's mode to rw-r--r--, as dpkg-deb writes it, in place.
# An ar archive is "!<arch>\n" and then, for each member, a 60-byte header (name 16, time 12, owner 6,
# group 6, mode 8 in octal, size 10 in decimal, "`\n") followed by the member, padded to an even size.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
    return()
endif()
foreach(package IN LISTS CPACK_PACKAGE_FILES)
    file(SIZE "${package}" end)
    file(READ "${package}" magic LIMIT 8)
    if(NOT magic STREQUAL "!<arch>\n")
        message(FATAL_ERROR "${package} is not an ar archive")
    endif()
    set(header 8)
    while(header LESS end)
        file(READ "${package}" fields OFFSET ${header} LIMIT 60)
        string(SUBSTRING "${fields}" 48 12 size)
        if(NOT size MATCHES "^([0-9]+) *`\n$")
            message(FATAL_ERROR "${package}: no ar member header at byte ${header}")
        endif()
        set(size ${CMAKE_MATCH_1})
        math(EXPR mode "${header} + 40")
        execute_process(COMMAND sh -c "printf '100644  ' | dd of=\"$1\" bs=1 seek=$2 conv=notrunc status=none"
                                sh "${package}" ${mode}
                        RESULT_VARIABLE failed)
        if(failed)
            message(FATAL_ERROR "${package}: the mode of the member at byte ${header} could not be set")
        endif()
        math(EXPR header "${header} + 60 + ${size} + ${size} % 2")
    endwhile()
endforeach()
