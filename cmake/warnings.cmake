# Warnings for the project's own targets; third-party headers come in as SYSTEM.
add_library(vendimo_warnings INTERFACE)
target_compile_options(vendimo_warnings INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align
    -Woverloaded-virtual -Wimplicit-fallthrough -Wformat=2)
