# Cross build for 64-bit ARM with Debian's cross compilers
# (g++-aarch64-linux-gnu), whose target libraries live in
# /usr/aarch64-linux-gnu. The programs and tests run on this machine under
# qemu-user (qemu-aarch64), which needs no binfmt registration because every
# target program is started through CMAKE_CROSSCOMPILING_EMULATOR.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(ndsTargetRoot /usr/aarch64-linux-gnu)
# The C compiler is for GoogleTest's own project, which enables C as well.
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# Libraries, headers and CMake packages come from the target's root only, so
# nothing of the host's x86-64 glibc or libraries leaks in; programs (the
# build's tools) are the host's.
set(CMAKE_FIND_ROOT_PATH ${ndsTargetRoot})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config too reads the target's .pc files only (and the ones for every
# architecture): the host's would hand the target build x86-64 libraries.
set(ENV{PKG_CONFIG_LIBDIR} ${ndsTargetRoot}/lib/pkgconfig:/usr/share/pkgconfig)

# -L makes qemu look up the target's dynamic loader and libraries under the
# target's root first.
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/qemu-aarch64 -L ${ndsTargetRoot})

# Debian ships GoogleTest, CLI11 and nlohmann-json for the host only; this
# file, run right after project(nds), makes them available to the target.
set(CMAKE_PROJECT_nds_INCLUDE ${CMAKE_CURRENT_LIST_DIR}/CrossDependencies.cmake)
