# SPDX-License-Identifier: MIT
# Cross-building for 64-bit Windows with Debian's mingw-w64 (the POSIX thread model, whose C++ runtime
# has std::thread and std::mutex). windows/build.sh passes it to CMake.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ZENTRAX_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ZENTRAX_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZENTRAX_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${ZENTRAX_MINGW_PREFIX}-windres)
set(CMAKE_AR ${ZENTRAX_MINGW_PREFIX}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${ZENTRAX_MINGW_PREFIX}-gcc-ranlib-posix CACHE FILEPATH "")

# Libraries and headers come from the cross tree alone; programs (the build's own tools) from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${ZENTRAX_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Every program is one file: the C and C++ runtimes and the thread library linked in, nothing to ship
# beside it. The linker writes no time stamp into the headers, so the same sources give the same bytes.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -Wl,--no-insert-timestamp")

# The programs run under wine on this machine, through the wrapper that keeps its settings in the build
# tree (windows/wine.sh): CTest, GoogleTest's test discovery and the build's own checks use it.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine.sh)
