# SPDX-License-Identifier: MIT
# The package's one time (dist/sourcedate.cmake) over a table of source trees: a checkout of its own
# gives its last commit's committer date, a tree without git of its own gives the changelog's newest
# entry (even inside another checkout), and SOURCE_DATE_EPOCH from the caller wins over both.
# Skipped (exit status 77) without git.
#   cmake -DDIST=<dist folder> -DSCRATCH=<scratch folder> -P checksourcedate.cmake
cmake_minimum_required(VERSION 3.22)
include("${DIST}/sourcedate.cmake")
find_program(git git)
if(NOT git)
    message("skipped: git is not installed")
    cmake_language(EXIT 77)
endif()

# Git's own settings and the caller's time stay out: only the fixtures below count, and discovery stops
# at the scratch folder, so the outside tree is in no checkout at all.
unset(ENV{SOURCE_DATE_EPOCH})
set(ENV{GIT_CONFIG_NOSYSTEM} 1)
set(ENV{GIT_CONFIG_GLOBAL} /dev/null)
set(ENV{GIT_CEILING_DIRECTORIES} "${SCRATCH}")
file(REMOVE_RECURSE "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}/checkout/unpacked" "${SCRATCH}/unpacked")

# Newest entry first: 1700000000 is Tue, 14 Nov 2023 22:13:20 UTC.
file(WRITE "${SCRATCH}/changelog" [[
zentrax (1.1) unstable; urgency=medium

  * Newer.

 -- The authors <authors@zentrax.invalid>  Wed, 15 Nov 2023 00:13:20 +0200

zentrax (1.0) unstable; urgency=medium

  * Older.

 -- The authors <authors@zentrax.invalid>  Mon, 02 Jan 2023 00:00:00 +0000
]])

# Two commits; the last one's author date differs from its committer date, which is the one that counts.
function(commit date author_date)
    set(ENV{GIT_COMMITTER_DATE} "@${date} +0000")
    set(ENV{GIT_AUTHOR_DATE} "@${author_date} +0000")
    execute_process(COMMAND "${git}" -C "${SCRATCH}/checkout" -c user.name=t -c user.email=t@zentrax.invalid
                            -c commit.gpgsign=false commit --quiet --allow-empty -m "${date}"
                    RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "git commit in ${SCRATCH}/checkout: ${failed}")
    endif()
endfunction()
execute_process(COMMAND "${git}" init --quiet "${SCRATCH}/checkout" RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "git init ${SCRATCH}/checkout: ${failed}")
endif()
commit(1600000000 1600000000)
commit(1650000000 1111111111)

# case name | source tree | SOURCE_DATE_EPOCH from the caller | expected
set(cases
    "a checkout of its own: its last commit|checkout||1650000000"
    "no git: the changelog's newest entry|unpacked||1700000000"
    "inside another checkout: the changelog, not that checkout|checkout/unpacked||1700000000"
    "the caller's SOURCE_DATE_EPOCH over the commit|checkout|1234567890|1234567890"
    "the caller's SOURCE_DATE_EPOCH over the changelog|unpacked|42|42")
set(failures "")
foreach(case IN LISTS cases)
    string(REPLACE "|" ";" fields "${case}")
    list(GET fields 0 name)
    list(GET fields 1 tree)
    list(GET fields 2 caller)
    list(GET fields 3 expected)
    set(ENV{SOURCE_DATE_EPOCH} "${caller}")
    zentrax_source_date_epoch("${SCRATCH}/${tree}" "${SCRATCH}/changelog" got)
    if(NOT got STREQUAL expected)
        string(APPEND failures "\n  ${name}: ${got}, expected ${expected}")
    endif()
endforeach()
if(failures)
    message(FATAL_ERROR "the package's time is wrong for:${failures}")
endif()
