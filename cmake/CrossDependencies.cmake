# The dependencies of a cross build that Debian installs for the host only,
# made usable for the target without the host's /usr/include: on the include
# path it would put the host's glibc headers before the target's, and the
# build would compile against the wrong C library. Included by the cross
# toolchain files right after project(nds).

# CLI11 and nlohmann-json are headers only, the same for every architecture.
# A root of their own beside the target's holds links to their headers and to
# Debian's CMake packages; the packages place their include directory
# relative to themselves, so found there they name only these headers.
set(ndsNoarchRoot ${CMAKE_BINARY_DIR}/noarch-root)
foreach(link IN ITEMS include/CLI include/nlohmann share/cmake/CLI11 share/cmake/nlohmann_json)
    if(NOT EXISTS /usr/${link})
        message(FATAL_ERROR "/usr/${link} is missing: install libcli11-dev and nlohmann-json3-dev")
    endif()
    get_filename_component(parent ${ndsNoarchRoot}/usr/${link} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK /usr/${link} ${ndsNoarchRoot}/usr/${link} SYMBOLIC)
endforeach()
list(APPEND CMAKE_FIND_ROOT_PATH ${ndsNoarchRoot})

# Run before include(CTest), so BUILD_TESTING is only set when given.
if(DEFINED BUILD_TESTING AND NOT BUILD_TESTING)
    return()
endif()

# GoogleTest from the sources that Debian's libgtest-dev ships, compiled for
# the target inside this build; its targets GTest::gtest and GTest::gtest_main
# then answer the tests' find_package(GTest) in place of the host's archives.
set(ndsGoogleTestSource /usr/src/googletest)
if(NOT EXISTS ${ndsGoogleTestSource}/CMakeLists.txt)
    message(FATAL_ERROR "${ndsGoogleTestSource} is missing: install libgtest-dev")
endif()
set(BUILD_GMOCK OFF CACHE BOOL "GoogleTest: no GoogleMock, which no test uses")
set(INSTALL_GTEST OFF CACHE BOOL "GoogleTest: not installed with nds")
add_subdirectory(${ndsGoogleTestSource} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
file(WRITE ${CMAKE_FIND_PACKAGE_REDIRECTS_DIR}/gtest-config.cmake
     "# GoogleTest is built in this tree: see cmake/CrossDependencies.cmake\n")

# Every target program the tests start goes through the emulator.
list(GET CMAKE_CROSSCOMPILING_EMULATOR 0 ndsEmulator)
if(NOT EXISTS "${ndsEmulator}")
    message(FATAL_ERROR "The tests run under ${ndsEmulator}, which is missing: install the "
                        "package set of this cross build (scripts/deps.sh)")
endif()
