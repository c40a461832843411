# SQLite::SQLite3: the system's library on Linux. A Windows build compiles SQLite's amalgamation
# (sqlite3.c and sqlite3.h, as SQLite releases it) from QUILLORY_SQLITE_SOURCE_DIR into a static
# library, since there is no system SQLite to link there; scripts/test-windows fetches it.
set(QUILLORY_SQLITE_SOURCE_DIR "" CACHE PATH "Folder with SQLite's sqlite3.c and sqlite3.h")
if(WIN32)
    if(NOT EXISTS "${QUILLORY_SQLITE_SOURCE_DIR}/sqlite3.c")
        message(FATAL_ERROR "A Windows build needs QUILLORY_SQLITE_SOURCE_DIR, the folder that "
            "holds SQLite's amalgamation (sqlite3.c, sqlite3.h).")
    endif()
    enable_language(C)
    add_library(quillory_sqlite3 STATIC "${QUILLORY_SQLITE_SOURCE_DIR}/sqlite3.c")
    target_include_directories(quillory_sqlite3 SYSTEM PUBLIC "${QUILLORY_SQLITE_SOURCE_DIR}")
    # Loadable extensions are never used, and SQLite's own code is not ours to warn about.
    target_compile_definitions(quillory_sqlite3 PRIVATE SQLITE_OMIT_LOAD_EXTENSION)
    target_compile_options(quillory_sqlite3 PRIVATE -w)
    add_library(SQLite::SQLite3 ALIAS quillory_sqlite3)
else()
    find_package(SQLite3 REQUIRED)
endif()
