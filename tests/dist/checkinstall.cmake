# SPDX-License-Identifier: MIT
# Installs the build into a fresh prefix and checks the result: exactly the files of EXPECTED (one
# path a line, @APP_ID@ standing for the application's id), runnable programs, and a tree that
# appstreamcli's validate-tree accepts (metainfo, desktop entry and icons together).
#   cmake -DBUILD=<build> -DPREFIX=<scratch folder> -DEXPECTED=<list> -DAPP_ID=<id> -P checkinstall.cmake
cmake_minimum_required(VERSION 3.22)
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${PREFIX}"
                OUTPUT_VARIABLE log ERROR_VARIABLE log RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "cmake --install failed:\n${log}")
endif()

file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE "${PREFIX}" "${PREFIX}/*")
list(SORT installed)
file(READ "${EXPECTED}" expected)
string(REPLACE "@APP_ID@" "${APP_ID}" expected "${expected}")
string(STRIP "${expected}" expected)
string(REPLACE "\n" ";" expected "${expected}")
list(SORT expected)
if(NOT installed STREQUAL expected)
    set(missing ${expected})
    list(REMOVE_ITEM missing ${installed})
    set(extra ${installed})
    list(REMOVE_ITEM extra ${expected})
    message(FATAL_ERROR "installed files differ from ${EXPECTED}\n  missing: ${missing}\n  unexpected: ${extra}")
endif()

foreach(program zentrax zentrax-cli)
    execute_process(COMMAND "${PREFIX}/bin/${program}" --version OUTPUT_VARIABLE version RESULT_VARIABLE failed)
    if(failed OR NOT version MATCHES "^(ZeNTRaX|zentrax-cli) [0-9.]+\n$")
        message(FATAL_ERROR "${PREFIX}/bin/${program} --version: status ${failed}, output '${version}'")
    endif()
endforeach()

execute_process(COMMAND appstreamcli validate-tree --no-net --pedantic "${PREFIX}"
                OUTPUT_VARIABLE report ERROR_VARIABLE report RESULT_VARIABLE failed)
if(failed OR report MATCHES "(^|\n) *[EWI]: ")
    message(FATAL_ERROR "appstreamcli validate-tree ${PREFIX}: status ${failed}\n${report}")
endif()
