# Decides the default of NDS_PYTHON: on when the interpreter's headers
# (python3-dev) and pybind11's CMake package (pybind11-dev) are both there.
#
# The module is for Debian's python3, whose packages (python3-pytest,
# python3-num2words) the tests and the benchmark use. Another interpreter that
# comes first on PATH, such as one from a version manager, has neither them
# nor the dist-packages folders the module installs into; pass
# -DPython3_EXECUTABLE=... to build for it anyway. Inside another project the
# choice of interpreter is the parent's.
set(ndsPythonDefault OFF)
if(NDS_TOP_LEVEL AND NOT NDS_FUZZ)
    if(NOT DEFINED Python3_EXECUTABLE AND EXISTS /usr/bin/python3)
        set(Python3_EXECUTABLE /usr/bin/python3 CACHE FILEPATH "The Python interpreter of the module nds")
    endif()
    if(NOT DEFINED NDS_PYTHON)
        find_package(Python3 3.9 QUIET COMPONENTS Interpreter Development.Module)
        # Looked for only with a Python found: pybind11 would otherwise fall
        # back on CMake's deprecated FindPythonInterp.
        if(Python3_FOUND)
            find_package(pybind11 2.6 CONFIG QUIET)
        endif()
        if(Python3_FOUND AND pybind11_FOUND)
            set(ndsPythonDefault ON)
        endif()
    endif()
endif()
