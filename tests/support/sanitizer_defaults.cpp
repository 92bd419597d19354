// Defaults for the sanitizers of every test executable. They are compiled into the tests rather
// than passed through the environment, so they hold however the tests are started.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUILL_TEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define QUILL_TEST_ASAN 1
#endif

#ifdef QUILL_TEST_ASAN
// Qt, fontconfig and the graphics stack keep some allocations for the life of the process.
// The list comes from tests/lsan.supp, which scripts running the real program pass as well.
extern "C" const char* __lsan_default_suppressions() { return QUILL_LSAN_SUPPRESSIONS; }
#endif

extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1"; }
