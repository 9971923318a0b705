# SPDX-License-Identifier: MIT
# Fails unless PROGRAM (a Windows program) imports from the system's own libraries alone, those every
# Windows has in its system folder: then the program is one file, nothing to ship beside it.
#   cmake -DOBJDUMP=... -DPROGRAM=... -P checkimports.cmake
cmake_minimum_required(VERSION 3.22)
set(system_libraries ADVAPI32.dll KERNEL32.dll msvcrt.dll SHELL32.dll USER32.dll bcrypt.dll ntdll.dll)
execute_process(COMMAND ${OBJDUMP} -p ${PROGRAM} OUTPUT_VARIABLE headers RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} could not read ${PROGRAM}")
endif()
string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${headers}")
if(NOT imports)
    message(FATAL_ERROR "no imports found in ${PROGRAM}: not a Windows program?")
endif()
foreach(import ${imports})
    string(REPLACE "DLL Name: " "" library "${import}")
    if(NOT library IN_LIST system_libraries)
        message(FATAL_ERROR "${PROGRAM} needs ${library}, which is not one of the system's libraries")
    endif()
    message(STATUS "imports ${library}")
endforeach()
