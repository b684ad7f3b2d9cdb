# The library on Windows, included by CMakeLists.txt in place of the ELF
# shared library's rules: nds.dll, with its import library libnds.dll.a,
# beside the static archive libnds.a.
#
# PE has no visibility, so the objects that the DLL exports from and those
# of the static archive cannot be the same: the DLL's are compiled again,
# from the same sources, with the interface marked dllexport
# (NDS_BUILDING_DLL, include/nds/export.h); the archive's mark nothing
# (NDS_STATIC), and hand that on to whatever links the archive. Its
# exports are checked against cmake/nds.def by tests/windows.
target_compile_definitions(nds_objects PRIVATE NDS_STATIC)
target_compile_definitions(nds_static INTERFACE NDS_STATIC)

if(NOT NDS_SHARED)
    add_library(nds::nds ALIAS nds_static)
    return()
endif()

get_target_property(ndsSources nds_objects SOURCES)
add_library(nds_shared SHARED ${ndsSources})
add_library(nds::nds ALIAS nds_shared)
target_compile_features(nds_shared PRIVATE cxx_std_20)
target_compile_definitions(nds_shared PRIVATE NDS_BUILDING_DLL)
target_include_directories(nds_shared PRIVATE ${PROJECT_SOURCE_DIR})
# nds.dll, as Windows names a DLL, beside the MinGW import library
# libnds.dll.a; a program finds the DLL by its name alone, so the version
# lives in the DLL's header (VERSION), not in its file name.
set_target_properties(nds_shared PROPERTIES
    OUTPUT_NAME nds
    PREFIX ""
    EXPORT_NAME nds
    VERSION ${NDS_SOVERSION}.${PROJECT_VERSION_MINOR})
target_link_options(nds_shared PRIVATE -Wl,--no-undefined)
include(${CMAKE_CURRENT_LIST_DIR}/WindowsResources.cmake)
nds_windows_resources(nds_shared nds.dll "Russian VAT calculator library")
list(APPEND ndsLibraries nds_shared)
