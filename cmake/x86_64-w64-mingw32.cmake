# Cross build for 64-bit Windows with Debian's mingw-w64, in its posix thread
# model (g++-mingw-w64-x86-64-posix), whose target libraries live in
# /usr/x86_64-w64-mingw32. The programs and tests run on this machine under
# wine, which needs no display for console programs: every target program is
# started through CMAKE_CROSSCOMPILING_EMULATOR, which
# cmake/WindowsDependencies.cmake sets.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ndsTargetRoot /usr/x86_64-w64-mingw32)
# The C compiler is for GoogleTest's own project, which enables C as well,
# and for the C program that tests nds.dll.
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

# Libraries, headers and CMake packages come from the target's root only:
# Debian's CMake packages of header-only libraries, found in /usr, would put
# -isystem /usr/include, glibc's headers, on the compile line. Programs (the
# build's tools) are the host's.
set(CMAKE_FIND_ROOT_PATH ${ndsTargetRoot})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(ENV{PKG_CONFIG_LIBDIR} ${ndsTargetRoot}/lib/pkgconfig)

# The programs and the DLL carry their C++ run-time, libgcc and winpthreads
# inside, so that they need only the DLLs that come with Windows itself: a
# user copies nds.exe anywhere and it runs.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
set(CMAKE_SHARED_LINKER_FLAGS_INIT -static)

# Hardened as Debian builds its packages: stack canaries in every function
# with an array or an address taken, and the C library's copies checked
# against the sizes the compiler knows. mingw-w64 has neither
# __stack_chk_fail nor the __*_chk functions of its own; they are GCC's
# libssp, which the compiler's driver links whenever it links with
# -fstack-protector-*, here statically, so that no libssp-0.dll comes
# along. A program that links the static libnds.a without such an option
# names -lssp itself.
set(ndsHardening "-fstack-protector-strong -D_FORTIFY_SOURCE=2")
set(CMAKE_C_FLAGS_INIT ${ndsHardening})
set(CMAKE_CXX_FLAGS_INIT ${ndsHardening})
string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT " -fstack-protector-strong")
string(APPEND CMAKE_SHARED_LINKER_FLAGS_INIT " -fstack-protector-strong")

# Debian ships GoogleTest, CLI11 and nlohmann-json for the host only; this
# file, run right after project(nds), makes them available to the target
# and sets up wine.
set(CMAKE_PROJECT_nds_INCLUDE ${CMAKE_CURRENT_LIST_DIR}/WindowsDependencies.cmake)
