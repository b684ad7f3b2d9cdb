# Install rules of the library, as a C++ library is installed on Debian: the
# headers under include/nds/, libnds.so.2 with its links, libnds.a, the CMake
# package nds (find_package(nds 1.0 CONFIG)) and the pkg-config file nds.pc.
# Each file belongs to one of the Debian packages: libnds2 (the shared
# library) or libnds-dev (everything a program needs to build against it).
include(CMakePackageConfigHelpers)

set(NDS_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/nds)

if(TARGET nds_shared)
    install(TARGETS nds_shared EXPORT ndsTargets
            LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
                    COMPONENT libnds2 NAMELINK_COMPONENT libnds-dev)
endif()
install(TARGETS nds_static EXPORT ndsTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT libnds-dev)
install(FILES ${ndsPublicHeaders}
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/nds COMPONENT libnds-dev)
install(EXPORT ndsTargets NAMESPACE nds:: DESTINATION ${NDS_CMAKE_DIR}
        FILE nds-targets.cmake COMPONENT libnds-dev)

configure_package_config_file(cmake/nds-config.cmake.in
    ${PROJECT_BINARY_DIR}/nds-config.cmake INSTALL_DESTINATION ${NDS_CMAKE_DIR})
# 1.x is compatible with 1.0. The package's version is the calculator's; the
# SONAME (NDS_SOVERSION) counts the binary interface's breaks on its own.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/nds-config-version.cmake
    VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/nds-config.cmake ${PROJECT_BINARY_DIR}/nds-config-version.cmake
        DESTINATION ${NDS_CMAKE_DIR} COMPONENT libnds-dev)

# --- nds.pc ------------------------------------------------------------------
#
# The prefix is only known when installing: `cmake --install --prefix` and
# cpack (which installs into /usr) both differ from the configured one. So
# the file is written twice: now, with every value but the prefix, and at
# install time with the prefix of that install. The other paths are absolute
# when the install directories are, otherwise relative to ${prefix}.
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
    set(NDS_PC_LIBDIR "${CMAKE_INSTALL_LIBDIR}")
    set(ndsPcDestination "${CMAKE_INSTALL_LIBDIR}/pkgconfig")
else()
    set(NDS_PC_LIBDIR "\${prefix}/${CMAKE_INSTALL_LIBDIR}")
    set(ndsPcDestination "\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig")
endif()
if(IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
    set(NDS_PC_INCLUDEDIR "${CMAKE_INSTALL_INCLUDEDIR}")
else()
    set(NDS_PC_INCLUDEDIR "\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}")
endif()
# What a static link needs beyond the archive (pkg-config --static), as
# nds::nds_static carries it: the exclusion of the archive's names from a
# shared object's exports, and the C++ run-time libraries for the C compiler.
set(NDS_PC_LIBS_PRIVATE "")
if(CMAKE_EXECUTABLE_FORMAT STREQUAL "ELF")
    set(NDS_PC_LIBS_PRIVATE "-Wl,--exclude-libs,${NDS_STATIC_FILE_NAME}")
endif()
foreach(runtime IN LISTS NDS_CXX_RUNTIME)
    string(APPEND NDS_PC_LIBS_PRIVATE " -l${runtime}")
endforeach()
string(STRIP "${NDS_PC_LIBS_PRIVATE}" NDS_PC_LIBS_PRIVATE)
set(NDS_PC_PREFIX "@NDS_PC_PREFIX@")
configure_file(cmake/nds.pc.in ${PROJECT_BINARY_DIR}/nds.pc.in @ONLY)
unset(NDS_PC_PREFIX)

# Installs into different prefixes may run at the same time (the tests do),
# so each writes its own copy, named after its destination.
install(CODE "
    set(NDS_PC_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
    string(SHA1 ndsPcKey \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
    set(ndsPc \"${PROJECT_BINARY_DIR}/install-pc/\${ndsPcKey}/nds.pc\")
    configure_file(\"${PROJECT_BINARY_DIR}/nds.pc.in\" \"\${ndsPc}\" @ONLY)
    file(INSTALL DESTINATION \"${ndsPcDestination}\" TYPE FILE FILES \"\${ndsPc}\")
    file(REMOVE_RECURSE \"${PROJECT_BINARY_DIR}/install-pc/\${ndsPcKey}\")
" COMPONENT libnds-dev)
