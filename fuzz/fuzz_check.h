#pragma once

#include <cstdio>
#include <cstdlib>
#include <exception>

// A property of the parser that every input must keep. A broken one aborts like a crash does, so
// libFuzzer keeps the input that broke it and prints the failed condition above its report.
#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "%s:%d: property broken: %s\n", __FILE__, __LINE__, #condition);  \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)

namespace vendimo::fuzz {

// Runs what a request handler runs. The server answers 500 to an exception that escapes a handler
// and serves on, so by default such an exception does not stop the run either. With
// VENDIMO_FUZZ_STRICT=1 in the environment it does: a 500 for a client's bad input is still a
// fault, just not a crash.
template <typename Body> void asHandler(Body &&body)
{
    static const bool strict = [] {
        const char *value = std::getenv("VENDIMO_FUZZ_STRICT");
        return value && *value && *value != '0';
    }();
    try {
        body();
    } catch (const std::exception &) {
        if (strict) {
            throw;
        }
    }
}

} // namespace vendimo::fuzz
