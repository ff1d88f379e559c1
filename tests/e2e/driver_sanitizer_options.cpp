// The sanitized test driver's own settings. It draws glyphs through GLUT once
// to read text off the screen, and the GL driver's worker threads left behind
// can crash LeakSanitizer's tracer at exit, so only the driver's exit goes
// without the leak check; the program under test keeps its full check.
extern "C" const char* __asan_default_options() { return "verify_asan_link_order=0:detect_leaks=0"; }

extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }
