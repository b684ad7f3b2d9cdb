# The zip for Windows, nds-<version>-win64.zip, made by `cpack -G ZIP` in the
# build folder: one folder with nds.exe and nds.dll at its top, where a user
# runs the one and a program finds the other; the import library, the
# static archive and the .def file under lib/, the public headers under include/nds/, the README,
# the licence and WINDOWS.md, which shows the C interface from C and C#.
# Both files carry their run-time inside (cmake/x86_64-w64-mingw32.cmake),
# so the zip needs nothing that Windows does not have.
#
# Its text files have Windows' line ends, "\r\n": the copies in zip-text/
# of the build folder, made when CMake configures and again whenever one of
# the originals changes.
set(ndsZipText ${PROJECT_BINARY_DIR}/zip-text)
function(nds_zip_text source folder name)
    file(READ ${source} text)
    string(REPLACE "\r\n" "\n" text "${text}")
    string(REPLACE "\n" "\r\n" text "${text}")
    file(WRITE ${ndsZipText}/${folder}/${name} "${text}")
    set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
    install(FILES ${ndsZipText}/${folder}/${name} DESTINATION ${folder} COMPONENT windows)
endfunction()

install(TARGETS nds RUNTIME DESTINATION . COMPONENT windows)
if(TARGET nds_shared)
    install(TARGETS nds_shared
            RUNTIME DESTINATION . COMPONENT windows
            ARCHIVE DESTINATION lib COMPONENT windows)
    nds_zip_text(${PROJECT_SOURCE_DIR}/cmake/nds.def lib nds.def)
endif()
# The static archive, for programs that carry the library inside
# (-static -lnds, with NDS_STATIC defined: WINDOWS.md). With the import
# library beside it, -lnds without -static still takes the DLL.
install(TARGETS nds_static ARCHIVE DESTINATION lib COMPONENT windows)
foreach(header IN LISTS ndsPublicHeaders)
    get_filename_component(name ${header} NAME)
    nds_zip_text(${header} include/nds ${name})
endforeach()
nds_zip_text(${PROJECT_SOURCE_DIR}/README.md . README.md)
nds_zip_text(${PROJECT_SOURCE_DIR}/packaging/WINDOWS.md . WINDOWS.md)
nds_zip_text(${PROJECT_SOURCE_DIR}/packaging/copyright . LICENSE.txt)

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
