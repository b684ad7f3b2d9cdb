# The zip for Windows, nds-<version>-win64.zip, made by `cpack -G ZIP` in the
# build folder: one folder with nds.exe and nds.dll at its top, where a user
# runs the one and a program finds the other; the import library and the
# .def file under lib/, the public headers under include/nds/, the README,
# the licence and WINDOWS.md, which shows the C interface from C and C#.
# Both files carry their run-time inside (cmake/x86_64-w64-mingw32.cmake),
# so the zip needs nothing that Windows does not have.
install(TARGETS nds RUNTIME DESTINATION . COMPONENT windows)
if(TARGET nds_shared)
    install(TARGETS nds_shared
            RUNTIME DESTINATION . COMPONENT windows
            ARCHIVE DESTINATION lib COMPONENT windows)
    install(FILES ${PROJECT_SOURCE_DIR}/cmake/nds.def DESTINATION lib COMPONENT windows)
endif()
install(FILES ${ndsPublicHeaders} DESTINATION include/nds COMPONENT windows)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/packaging/WINDOWS.md
        DESTINATION . COMPONENT windows)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright DESTINATION . RENAME LICENSE.txt
        COMPONENT windows)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME nds)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_SYSTEM_NAME win64)
set(CPACK_PACKAGE_FILE_NAME nds-${PROJECT_VERSION}-win64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_COMPONENTS_ALL windows)
set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
# mingw-w64's strip, which CMake found beside the compiler.
set(CPACK_STRIP_FILES ON)
include(CPack)
