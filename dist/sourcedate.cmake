# SPDX-License-Identifier: MIT
# The time of every file and archive member in a package of the sources, one time, so that the same
# commit gives the same package whenever and wherever it is built:
#   zentrax_source_date_epoch(<source tree> <changelog> <result variable>)
# sets the variable to seconds since 1970 (UTC), by these rules, first match:
#   1. SOURCE_DATE_EPOCH as the environment gives it (not a number of seconds: a fatal error);
#   2. the date of the last commit, when the source tree is the top of a git checkout;
#   3. the date of the changelog's newest entry: for an unpacked source archive, or a tree without git
#      of its own lying inside some other checkout, whose dates are not its own.
function(zentrax_source_date_epoch source changelog result)
    if(NOT "$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
        if(NOT "$ENV{SOURCE_DATE_EPOCH}" MATCHES "^[0-9]+$")
            message(FATAL_ERROR "SOURCE_DATE_EPOCH='$ENV{SOURCE_DATE_EPOCH}' is not a number of seconds")
        endif()
        set(${result} "$ENV{SOURCE_DATE_EPOCH}" PARENT_SCOPE)
        return()
    endif()

    find_program(ZENTRAX_GIT git)
    if(ZENTRAX_GIT)
        execute_process(COMMAND "${ZENTRAX_GIT}" -C "${source}" rev-parse --show-toplevel
                        OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
        if(NOT failed AND NOT top STREQUAL "")
            file(REAL_PATH "${top}" top)
            file(REAL_PATH "${source}" source_real)
            if(top STREQUAL source_real)
                execute_process(COMMAND "${ZENTRAX_GIT}" -C "${source}" log -1 --format=%ct
                                OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
                if(NOT failed AND epoch MATCHES "^[0-9]+$")
                    set(${result} "${epoch}" PARENT_SCOPE)
                    return()
                endif()
                # A checkout whose history cannot be read (its objects out of reach) would otherwise
                # take the changelog's date quietly and give another package than its commit does.
                message(FATAL_ERROR "no date for the package: git cannot read the last commit of ${source}")
            endif()
        endif()
    endif()

    # The newest entry comes first; its trailer line: " -- Maintainer <address>  Mon, 21 Dec 2026 23:58:59 +0000".
    file(STRINGS "${changelog}" trailer REGEX "^ -- .*  [A-Z][a-z][a-z], " LIMIT_COUNT 1)
    string(REGEX REPLACE "^ -- .*  " "" date "${trailer}")
    execute_process(COMMAND date -u -d "${date}" +%s
                    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
    if(failed OR NOT epoch MATCHES "^[0-9]+$")
        message(FATAL_ERROR "no date for the package: ${source} is no git checkout of its own, "
                            "and the date '${date}' of ${changelog} could not be read")
    endif()
    set(${result} "${epoch}" PARENT_SCOPE)
endfunction()
