// Default settings of the sanitized builds, so that no environment is needed.
// Only what the GL driver keeps until exit is suppressed, by its module name.
extern "C" const char* __asan_default_options() { return "verify_asan_link_order=0:detect_leaks=1"; }

// Thread-local storage is not scanned: at exit, with the GL driver's threads
// ending, LeakSanitizer's walk of the dynamic TLS read a corrupt block and
// crashed its tracer in about one run in thirty. Leaving TLS out can only add
// reports, never hide one; the loader's own bookkeeping, reached through TLS
// alone, is suppressed by its module's name.
extern "C" const char* __lsan_default_options() {
    return "use_tls=0:suppressions=" ORRELAN_LSAN_SUPPRESSIONS ":print_suppressions=0";
}

extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }
