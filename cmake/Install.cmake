# Install rules of the library, as a C++ library is installed on Debian: the
# headers under include/nds/, libnds.so.1 with its links, libnds.a, the CMake
# package nds (find_package(nds 1.0 CONFIG)) and the pkg-config file nds.pc.
# Each file belongs to one of the Debian packages: libnds1 (the shared
# library) or libnds-dev (everything a program needs to build against it).
include(CMakePackageConfigHelpers)

set(NDS_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/nds)

if(TARGET nds_shared)
    install(TARGETS nds_shared EXPORT ndsTargets
            LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
                    COMPONENT libnds1 NAMELINK_COMPONENT libnds-dev)
endif()
install(TARGETS nds_static EXPORT ndsTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT libnds-dev)
install(FILES ${ndsPublicHeaders}
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/nds COMPONENT libnds-dev)
install(EXPORT ndsTargets NAMESPACE nds:: DESTINATION ${NDS_CMAKE_DIR}
        FILE nds-targets.cmake COMPONENT libnds-dev)

configure_package_config_file(cmake/nds-config.cmake.in
    ${PROJECT_BINARY_DIR}/nds-config.cmake INSTALL_DESTINATION ${NDS_CMAKE_DIR})
# 1.x is compatible with 1.0; the SONAME's 1 changes with the major version.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/nds-config-version.cmake
    VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/nds-config.cmake ${PROJECT_BINARY_DIR}/nds-config-version.cmake
        DESTINATION ${NDS_CMAKE_DIR} COMPONENT libnds-dev)

# Paths in nds.pc are absolute, or relative to ${prefix} when the install
# directories are relative, so the file is right wherever the prefix points.
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
    set(NDS_PC_LIBDIR "${CMAKE_INSTALL_LIBDIR}")
else()
    set(NDS_PC_LIBDIR "\${prefix}/${CMAKE_INSTALL_LIBDIR}")
endif()
if(IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
    set(NDS_PC_INCLUDEDIR "${CMAKE_INSTALL_INCLUDEDIR}")
else()
    set(NDS_PC_INCLUDEDIR "\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}")
endif()
configure_file(cmake/nds.pc.in ${PROJECT_BINARY_DIR}/nds.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/nds.pc
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT libnds-dev)
