# The fuzz targets (fuzz/) need clang's libFuzzer while the tree builds with g++, so they are a
# project of their own that this build configures and builds. Each target runs briefly as a test
# labelled "fuzz", from its seeds alone and apart from the corpus that fuzz/run.sh grows in longer
# runs on demand.
option(VENDIMO_BUILD_FUZZ "Build the fuzz targets and run them briefly as tests (needs clang)" ON)
if(NOT VENDIMO_BUILD_FUZZ)
    return()
endif()
find_program(VENDIMO_CLANGXX NAMES clang++-14 clang++)
if(NOT VENDIMO_CLANGXX)
    message(WARNING "clang++ not found: the fuzz targets are not built (scripts/install-deps.sh)")
    return()
endif()

set(VENDIMO_FUZZ_TARGETS query_string json_body multipart jwt api_request)
set(VENDIMO_FUZZ_DIR ${CMAKE_BINARY_DIR}/fuzz)
set(fuzz_binaries ${VENDIMO_FUZZ_TARGETS})
list(TRANSFORM fuzz_binaries PREPEND ${VENDIMO_FUZZ_DIR}/fuzz_)

# The same compiler cache as the main build; a list passes into the sub-build with another
# separator than ';'.
set(fuzz_launcher "")
if(VENDIMO_CCACHE_LAUNCHER)
    string(REPLACE ";" "|" fuzz_launcher "-DCMAKE_CXX_COMPILER_LAUNCHER=${VENDIMO_CCACHE_LAUNCHER}")
endif()

include(ExternalProject)
ExternalProject_Add(vendimo_fuzz
    SOURCE_DIR ${PROJECT_SOURCE_DIR}/fuzz
    BINARY_DIR ${VENDIMO_FUZZ_DIR}
    LIST_SEPARATOR |
    CMAKE_ARGS -DCMAKE_CXX_COMPILER=${VENDIMO_CLANGXX} -DCMAKE_BUILD_TYPE=RelWithDebInfo
               ${fuzz_launcher}
    INSTALL_COMMAND ""
    # The sub-build tracks its own sources; running it every time costs one no-op ninja call.
    BUILD_ALWAYS ON
    BUILD_BYPRODUCTS ${fuzz_binaries})

foreach(target ${VENDIMO_FUZZ_TARGETS})
    add_test(NAME fuzz.${target}
        COMMAND bash ${PROJECT_SOURCE_DIR}/fuzz/run.sh --build-dir ${VENDIMO_FUZZ_DIR}
                --work-dir ${VENDIMO_FUZZ_DIR}/test --fresh --seed 1 20 ${target})
    set_tests_properties(fuzz.${target} PROPERTIES LABELS fuzz TIMEOUT 180)
endforeach()
