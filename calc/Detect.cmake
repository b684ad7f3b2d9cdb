# Decides the default of NDS_CALC: on when LibreOffice's SDK (Debian's
# libreoffice-dev) is installed, whose unoidl-write and cppumaker build the
# add-in's types and headers, with the office's own type libraries to build
# them against (types.rdb, types/offapi.rdb). The office that runs the tests
# (libreoffice-calc-nogui) is not needed to build it. Native builds only:
# the add-in is loaded by the host's office.
set(NDS_LIBREOFFICE_DIR /usr/lib/libreoffice CACHE PATH
    "The LibreOffice installation whose SDK and type libraries the Calc add-in is built with")
set(ndsCalcDefault OFF)
if(NDS_TOP_LEVEL AND NOT NDS_FUZZ AND NOT CMAKE_CROSSCOMPILING)
    set(ndsCalcFiles
        sdk/bin/unoidl-write sdk/bin/cppumaker sdk/include/cppuhelper/implbase3.hxx
        sdk/lib/libuno_cppuhelpergcc3.so sdk/lib/libuno_cppu.so sdk/lib/libuno_sal.so
        program/types.rdb program/types/offapi.rdb)
    set(ndsCalcDefault ON)
    foreach(file IN LISTS ndsCalcFiles)
        if(NOT EXISTS ${NDS_LIBREOFFICE_DIR}/${file})
            set(ndsCalcDefault OFF)
        endif()
    endforeach()
endif()
