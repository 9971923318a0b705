# SPDX-License-Identifier: MIT
# Every source file git tracks names its licence in one of its first three lines, as
# "SPDX-License-Identifier: MIT" (or another SPDX expression), in the comment syntax of its kind.
# Skipped (exit status 77) outside a git checkout.
#   cmake -DTOP=<source folder> -P checklicence.cmake
cmake_minimum_required(VERSION 3.22)
execute_process(COMMAND git -C "${TOP}" ls-files -- *.cpp *.h CMakeLists.txt */CMakeLists.txt *.cmake *.cmake.in
                        *.sh *.rc.in *.desktop *.1 *.js *.py *.css *.html.in *.svg
                OUTPUT_VARIABLE files RESULT_VARIABLE failed ERROR_QUIET)
if(failed)
    message("skipped: ${TOP} is not a git checkout")
    cmake_language(EXIT 77)
endif()
string(STRIP "${files}" files)
string(REPLACE "\n" ";" files "${files}")
set(missing "")
foreach(file IN LISTS files)
    file(STRINGS "${TOP}/${file}" head LIMIT_COUNT 3)
    if(NOT head MATCHES "SPDX-License-Identifier: [A-Za-z0-9]")
        list(APPEND missing "${file}")
    endif()
endforeach()
list(LENGTH files count)
if(missing)
    list(JOIN missing "\n  " missing)
    message(FATAL_ERROR "no SPDX-License-Identifier line at the top of:\n  ${missing}\n"
                        "add '// SPDX-License-Identifier: MIT' (or '# ...' after any #! line) as its first line")
endif()
message("${count} source files name their licence")
