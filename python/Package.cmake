# The Debian package python3-nds, included by packaging/CMakeLists.txt. The
# module carries the library inside, so it needs no libnds2.
nds_install_package_docs(python3-nds)
set(CPACK_DEBIAN_PYTHON3-NDS_PACKAGE_SECTION python)
set(CPACK_DEBIAN_PYTHON3-NDS_PACKAGE_DEPENDS "${NDS_PYTHON_PACKAGE_DEPENDS}")
set(CPACK_DEBIAN_PYTHON3-NDS_DESCRIPTION
    "Russian VAT (НДС) calculator for Python 3\nThe Python module nds calculates the gross amount, the VAT and the net\namount of a sale, each as a number and in Russian words, and spells\namounts and numbers out in words, exactly as the calculator nds does.")
# Debian's Python policy: postinst compiles the modules and prerm removes
# their byte code, with python3-minimal's py3compile and py3clean, so that a
# purge leaves no __pycache__ behind. Installed as 0755, as dpkg wants them.
set(CPACK_DEBIAN_PYTHON3-NDS_PACKAGE_CONTROL_EXTRA
    ${CMAKE_CURRENT_LIST_DIR}/package/postinst ${CMAKE_CURRENT_LIST_DIR}/package/prerm)
set(CPACK_DEBIAN_PYTHON3-NDS_PACKAGE_CONTROL_STRICT_PERMISSION ON)
