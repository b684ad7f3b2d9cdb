# Decides the default of NDS_POSTGRES: on when the extension can be compiled,
# that is when NDS_PG_CONFIG is the pg_config of a PostgreSQL 15 whose server
# headers are installed (Debian's postgresql-server-dev-15).
#
# The pg_config alone says nothing: postgresql-client-15 ships one too, in
# the same place, with PGXS's makefiles, and it names the server's include
# folder (--includedir-server) whether or not anything is in it. So the
# folder must hold postgres.h, which every extension includes first.
set(NDS_PG_CONFIG /usr/lib/postgresql/15/bin/pg_config
    CACHE FILEPATH "pg_config of the PostgreSQL 15 server the extension is built for")
set(ndsPostgresDefault OFF)
if(NDS_TOP_LEVEL AND NOT NDS_FUZZ AND NOT CMAKE_CROSSCOMPILING AND NOT DEFINED NDS_POSTGRES
   AND EXISTS ${NDS_PG_CONFIG})
    execute_process(COMMAND ${NDS_PG_CONFIG} --version
                    OUTPUT_VARIABLE ndsPgVersion OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE ndsPgVersionStatus ERROR_QUIET)
    execute_process(COMMAND ${NDS_PG_CONFIG} --includedir-server
                    OUTPUT_VARIABLE ndsPgServerIncludes OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE ndsPgServerIncludesStatus ERROR_QUIET)
    if(NOT ndsPgVersionStatus EQUAL 0 OR NOT ndsPgVersion MATCHES "^PostgreSQL 15[.]")
        message(STATUS "The PostgreSQL extension is not built: ${NDS_PG_CONFIG} is not "
                       "PostgreSQL 15's (${ndsPgVersion})")
    elseif(NOT ndsPgServerIncludesStatus EQUAL 0 OR ndsPgServerIncludes STREQUAL ""
           OR NOT EXISTS "${ndsPgServerIncludes}/postgres.h")
        message(STATUS "The PostgreSQL extension is not built: no server headers "
                       "(postgresql-server-dev-15) in '${ndsPgServerIncludes}'")
    else()
        set(ndsPostgresDefault ON)
    endif()
endif()
