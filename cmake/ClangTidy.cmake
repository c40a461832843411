# -DQUILLORY_CLANG_TIDY=ON runs clang-tidy on every C++ file as it compiles, with the checks of
# .clang-tidy; a finding fails the build.
option(QUILLORY_CLANG_TIDY "Run clang-tidy with the checks of .clang-tidy while compiling" OFF)
if(QUILLORY_CLANG_TIDY)
    find_program(QUILLORY_CLANG_TIDY_PROGRAM NAMES clang-tidy REQUIRED)
    set(CMAKE_CXX_CLANG_TIDY ${QUILLORY_CLANG_TIDY_PROGRAM})
endif()
