// Compiles the precompiled header the application tests share.
