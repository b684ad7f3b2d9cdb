# The Windows build's side of its tests under wine, then the dependencies of
# every cross build. Included by cmake/x86_64-w64-mingw32.cmake right after
# project(nds).

# Every target program runs under wine in one prefix of this build, which
# the test run makes (wineboot, once) and removes again: the fixture
# wine_prefix of tests/windows. The prefix's path is written into the
# emulator, so that ctest, the tests' own scripts and a developer all start
# the programs the same way. WINEDEBUG=-all keeps wine's diagnostics out of
# the standard error that the tests compare. Unless the caller names a
# locale, the programs run under C.UTF-8, whatever the developer's own:
# wine takes the user's Windows locale from the POSIX one and keeps its
# regional settings in the prefix's registry, which it rewrites whenever a
# program starts under another locale than the last, under the feet of the
# programs running beside it.
set(NDS_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
find_program(NDS_WINE wine)
if(NOT NDS_WINE)
    message(FATAL_ERROR "The tests run under wine, which is missing: install the windows set of scripts/deps.sh")
endif()
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/wine-run CONTENT [[
#!/bin/sh
# Runs a Windows program of this build under wine, in the test run's prefix.
LC_ALL=${LC_ALL:-C.UTF-8} WINEPREFIX='@NDS_WINE_PREFIX@' WINEDEBUG=-all exec '@NDS_WINE@' "$@"
]] @ONLY)
file(CHMOD ${CMAKE_BINARY_DIR}/wine-run
     PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run)
# What every test of a target program needs: the prefix.
set(NDS_TARGET_TEST_PROPERTIES FIXTURES_REQUIRED wine_prefix)

# The time in every PE header: ld writes the time of the link, which makes
# no two builds alike, unless SOURCE_DATE_EPOCH is in its environment. The
# time is SOURCE_DATE_EPOCH at configure time, else the time of the
# checkout's last commit when configured, else 0; it is handed to every
# link, whatever the environment of the build command.
set(NDS_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}" CACHE STRING
    "The time written into the PE headers, in seconds since 1970; empty: the last commit's")
set(ndsSourceDateEpoch "${NDS_SOURCE_DATE_EPOCH}")
if("${ndsSourceDateEpoch}" STREQUAL "")
    find_package(Git QUIET)
    if(Git_FOUND)
        execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
                        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                        OUTPUT_VARIABLE ndsSourceDateEpoch OUTPUT_STRIP_TRAILING_WHITESPACE
                        ERROR_QUIET)
    endif()
endif()
if(NOT ndsSourceDateEpoch MATCHES "^[0-9]+$")
    set(ndsSourceDateEpoch 0)
endif()
# For tests/windows, which reads it back.
set(NDS_PE_TIMESTAMP ${ndsSourceDateEpoch})
set(ndsLinkerLauncher ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${ndsSourceDateEpoch})
set(CMAKE_C_LINKER_LAUNCHER ${ndsLinkerLauncher})
set(CMAKE_CXX_LINKER_LAUNCHER ${ndsLinkerLauncher})

include(${CMAKE_CURRENT_LIST_DIR}/CrossDependencies.cmake)
