// Options built into every program of the sanitizer tree; ASAN_OPTIONS is read after them and can
// still change them.
//
// intercept_tls_get_addr=0: whenever a thread's dynamic TLS block starts 16 bytes into a page, this
// runtime takes it for a block of an older glibc and reads the block's start and size from the
// bytes before it. Today's glibc takes those blocks from malloc, so what it reads is garbage, and
// the leak check at exit faults scanning that range ("Tracer caught signal 11"). Without the
// interception the blocks are heap blocks like any other, reached through the thread's vector of
// them, so the leak check still finds what they hold and what they lose.
extern "C" const char* __asan_default_options() {
    return "intercept_tls_get_addr=0";
}
