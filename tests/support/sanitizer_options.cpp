// Default settings of the sanitized builds, so that no environment is needed.
// Only what the GL driver keeps until exit is suppressed, by its module name.
extern "C" const char* __asan_default_options() { return "verify_asan_link_order=0:detect_leaks=1"; }

extern "C" const char* __lsan_default_options() {
    return "suppressions=" ORRELAN_LSAN_SUPPRESSIONS ":print_suppressions=0";
}

extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }
