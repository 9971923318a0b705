# SPDX-License-Identifier: MIT
# Cross-building for arm64 Linux with Debian's g++-aarch64-linux-gnu against the system root that
# scripts/arm64-sysroot.sh makes (its Qt, GoogleTest, Google Benchmark), the programs and tests run under
# qemu-aarch64 in that root. Qt's build tools (moc, uic, rcc) are this machine's own, of the same version.
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/arm64-linux-gnu.cmake -DZENTRAX_ARM64_SYSROOT=<folder> ...
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)

set(ZENTRAX_ARM64_SYSROOT "" CACHE PATH "The arm64 system root (scripts/arm64-sysroot.sh)")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ZENTRAX_ARM64_SYSROOT)
if(NOT IS_DIRECTORY "${ZENTRAX_ARM64_SYSROOT}/usr/lib/aarch64-linux-gnu")
    message(FATAL_ERROR "ZENTRAX_ARM64_SYSROOT is not an arm64 system root: '${ZENTRAX_ARM64_SYSROOT}'")
endif()
set(CMAKE_SYSROOT "${ZENTRAX_ARM64_SYSROOT}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(QT_HOST_PATH /usr CACHE PATH "Where this machine's Qt build tools lie")
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake CACHE PATH "Where the CMake files of those tools lie")

# Test programs (and GoogleTest's listing of their tests) run through qemu, its library root the system
# root, so the dynamic loader and every library it loads are arm64 ones. Qt is told where its plugins lie
# by their path on this machine: qemu looks a path up in the library root when it is opened, but not
# when only its existence is asked (faccessat), which is how Qt finds its plugin folder.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L "${ZENTRAX_ARM64_SYSROOT}"
    -E "QT_PLUGIN_PATH=${ZENTRAX_ARM64_SYSROOT}/usr/lib/aarch64-linux-gnu/qt6/plugins")
# The test programs are listed when CTest runs them, under qemu, rather than at every link.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)

# pkg-config reads the system root's arm64 module files, never this machine's.
set(ENV{PKG_CONFIG_LIBDIR}
    "${ZENTRAX_ARM64_SYSROOT}/usr/lib/aarch64-linux-gnu/pkgconfig:${ZENTRAX_ARM64_SYSROOT}/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "${ZENTRAX_ARM64_SYSROOT}")
