# The Debian package postgresql-15-nds, included by packaging/CMakeLists.txt.
# The module carries the library inside, so it needs no libnds2.
nds_install_package_docs(postgresql-15-nds)
set(CPACK_DEBIAN_POSTGRESQL-15-NDS_PACKAGE_SECTION database)
set(CPACK_DEBIAN_POSTGRESQL-15-NDS_PACKAGE_DEPENDS "postgresql-15")
set(CPACK_DEBIAN_POSTGRESQL-15-NDS_DESCRIPTION
    "Russian VAT (НДС) and amounts in words for PostgreSQL 15\nThe extension nds (CREATE EXTENSION nds) gives the SQL functions\nnds_words, nds_vat and nds_calculate: the gross amount, the VAT and the net\namount of a numeric sale amount, and amounts in Russian words, exactly as\nthe calculator nds gives them.")
