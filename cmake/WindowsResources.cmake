# The resources of the Windows build's files: a version resource in nds.exe
# and nds.dll, and nds.exe's application manifest
# (packaging/windows/). tests/windows/pe_checks.sh reads them back.
enable_language(RC)

# nds_windows_resources(TARGET FILE_NAME DESCRIPTION [MANIFEST]): FILE_NAME
# is what the target's file is called (nds.exe); with MANIFEST, the
# program's manifest goes in too, as resource 1 of type RT_MANIFEST, the one
# that Windows reads when it starts a program.
function(nds_windows_resources target fileName description)
    set(ndsResourceFile ${fileName})
    set(ndsResourceDescription ${description})
    set(ndsResourceManifest "")
    if(fileName MATCHES "\\.exe$")
        set(ndsResourceType VFT_APP)
    else()
        set(ndsResourceType VFT_DLL)
    endif()
    set(folder ${CMAKE_CURRENT_BINARY_DIR}/resources/${target})
    if(ARGN STREQUAL "MANIFEST")
        configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/${fileName}.manifest
                       ${folder}/${fileName}.manifest @ONLY)
        set(ndsResourceManifest "1 24 \"${folder}/${fileName}.manifest\"")
    endif()
    configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/version.rc.in ${folder}/version.rc @ONLY)
    target_sources(${target} PRIVATE ${folder}/version.rc)
endfunction()
