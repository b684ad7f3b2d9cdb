# The Debian package libreoffice-nds, included by packaging/CMakeLists.txt.
# The component carries the library inside, so it needs no libnds2; the
# office's UNO libraries come from its shared-library dependencies.
nds_install_package_docs(libreoffice-nds)
set(CPACK_DEBIAN_LIBREOFFICE-NDS_PACKAGE_SECTION editors)
set(CPACK_DEBIAN_LIBREOFFICE-NDS_PACKAGE_DEPENDS "libreoffice-calc | libreoffice-calc-nogui")
set(CPACK_DEBIAN_LIBREOFFICE-NDS_DESCRIPTION
    "Russian VAT (НДС) and amounts in words for LibreOffice Calc\nThe Calc add-in nds gives the spreadsheet functions NDSWORDS (СУММАПРОПИСЬЮ),\nthe amount in Russian words as payment orders and contracts write it, in\n13 currencies and six cases, and NDSVAT (НДС), NDSNET (СУММАБЕЗНДС) and\nNDSGROSS (СУММАСНДС), exactly as the calculator nds does.")
