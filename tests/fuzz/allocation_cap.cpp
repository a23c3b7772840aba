// The allocation cap of the targets that allocate through the memory manager, as the loader
// target has it: the memory manager calls malloc under its lock, and a report made inside that
// call (libFuzzer's malloc limit, ASan's size check) would allocate again and wait on the lock
// for ever. So a request above 256 MB fails instead, the memory manager reports it once the lock
// is free, and the target's Fuzz_StopOnAllocationFailures turns the report into a finding.
// libFuzzer's own malloc limit is lifted; its RSS limit stays.
#include <vector>

extern "C" const char* __asan_default_options() {
    return "allocator_may_return_null=1:max_allocation_size_mb=256";
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static std::vector<char*> args(*argv, *argv + *argc);
    static char noMallocLimit[] = "-malloc_limit_mb=1048576";
    args.insert(args.begin() + 1, noMallocLimit);
    args.push_back(nullptr);
    *argc = int(args.size()) - 1;
    *argv = args.data();
    return 0;
}
