# Compiler cache. Precompiled headers make every compile uncacheable unless ccache is told
# which of its checks a PCH build may skip (its manual's PCH section); the base directory and
# an unhashed working directory let clones in different folders share one cache.
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
    set(VENDIMO_CCACHE_LAUNCHER
        ${CMAKE_COMMAND} -E env
        CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
        CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}
        CCACHE_NOHASHDIR=1
        ${CCACHE_PROGRAM})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${VENDIMO_CCACHE_LAUNCHER})
    set(CMAKE_C_COMPILER_LAUNCHER ${VENDIMO_CCACHE_LAUNCHER})
endif()
