// A library with dynamic TLS for the sanitizer child: its block is as small as a 40-byte malloc.
extern "C" {

__thread void* g_tlsSlots[5];

// This thread's slots, which glibc makes at the first call.
void** TlsSlots() {
    return g_tlsSlots;
}
}
