// Writing and reading 1,000,000 f32 and u8 values through a byte buffer (its typed operations
// and the buffer_write / buffer_read built-ins) against a plain memcpy loop.
#include "runner/code/builtins/builtin_call.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/values/rvalue.h"
#include "runner/data/buffers/buffer.h"
#include "runner/data/buffers/buffer_table.h"
#include "runner/run/startup/init_lfc_functions.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

// Times the same million-value pass at three depths: a bare memcpy loop as the floor, direct calls
// on a buffer object, and calls through the built-in table with boxed arguments. Each benchmark
// allocates its storage before the timed loop and goes back to the start every round, so storage
// sized for one pass serves them all. Reads add up what they get and writes end in a memory
// barrier for the compiler, which keeps the work from being optimised away.
constexpr int32_t kCount = 1000000;

// Sets the value, flags and kind together, so it can fill an RValue declared without an
// initialiser.
void SetNumber(RValue* v, double d) {
    v->val = d;
    v->flags = 0;
    v->kind = VALUE_REAL;
}

template <typename T> void MemcpyWrite(benchmark::State& state) {
    std::vector<uint8_t> bytes(kCount * sizeof(T));
    for (auto _ : state) {
        for (int32_t i = 0; i < kCount; ++i) {
            // For u8 the cast keeps the low eight bits, so 300 is stored as 44; as f32 every index
            // below 1,000,000 is exact.
            T value = static_cast<T>(i);
            std::memcpy(bytes.data() + i * sizeof(T), &value, sizeof(T));
        }
        benchmark::DoNotOptimize(bytes.data());
        // With the pointer exposed above, this makes the compiler treat the bytes as read, so it
        // cannot drop the stores.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

template <typename T> void MemcpyRead(benchmark::State& state) {
    // Bytes of 1 make each u8 a 1 and each f32 a tiny but normal number, so the additions do not
    // run on zeros.
    std::vector<uint8_t> bytes(kCount * sizeof(T), 1);
    for (auto _ : state) {
        double sum = 0;
        for (int32_t i = 0; i < kCount; ++i) {
            T value;
            std::memcpy(&value, bytes.data() + i * sizeof(T), sizeof(T));
            sum += value;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

template <int32_t DataType, int32_t Type> void BufferWrite(benchmark::State& state) {
    int32_t width = Buffer_TypeSize(DataType);
    // The two classes give unrelated pointer types, so one branch is cast to the base to give the
    // conditional a common type.
    IBuffer* buffer = Type == BUFFER_FAST ? static_cast<IBuffer*>(new Buffer_Fast(kCount * width))
                                          : new Buffer_Standard(kCount * width, Type, 1);
    for (auto _ : state) {
        // The buffer is sized for kCount values, so each round has to begin at the start again.
        buffer->Seek(0, 0);
        for (int32_t i = 0; i < kCount; ++i) {
            RValue value;
            // The mask keeps values in 0 to 127 (130 becomes 2), which both u8 and f32 hold
            // exactly. Filling the RValue is part of the measured time.
            SetNumber(&value, i & 0x7F);
            buffer->Write(DataType, &value);
        }
        benchmark::ClobberMemory();
    }
    delete buffer;
    state.SetItemsProcessed(state.iterations() * kCount);
}

template <int32_t DataType, int32_t Type> void BufferRead(benchmark::State& state) {
    int32_t width = Buffer_TypeSize(DataType);
    IBuffer* buffer = Type == BUFFER_FAST ? static_cast<IBuffer*>(new Buffer_Fast(kCount * width))
                                          : new Buffer_Standard(kCount * width, Type, 1);
    for (auto _ : state) {
        buffer->Seek(0, 0);
        double sum = 0;
        RValue value{};
        for (int32_t i = 0; i < kCount; ++i) {
            buffer->Read(DataType, &value);
            // The kind a read leaves decides which field holds the number, so this test is part of
            // the cost measured for reads.
            sum += value.Kind() == VALUE_INT32 ? value.v32 : value.val;
        }
        benchmark::DoNotOptimize(sum);
    }
    delete buffer;
    state.SetItemsProcessed(state.iterations() * kCount);
}

// Registers the buffer functions only while the table is empty, so later benchmarks reuse the
// rows. Callers look the row up before their timed loop, which keeps the search by name out of the
// figures.
int32_t BuiltinRow(const char* name) {
    if (Builtin_Count() == 0) InitBufferFunctions();
    int32_t index = -1;
    Function_Find(name, &index);
    return index;
}

void SetBufferRef(RValue* v, int32_t index) {
    // The tag fills the upper 32 bits and the index the lower: index 5 gives (tag << 32) | 5.
    // Going through uint32_t stops a negative index from spreading its sign bits over the tag.
    v->v64 = static_cast<int64_t>((uint64_t{REF_TAG_BUFFER} << 32) | static_cast<uint32_t>(index));
    v->flags = 0;
    v->kind = VALUE_REF;
}

template <int32_t DataType> void BuiltinWrite(benchmark::State& state) {
    int32_t row = BuiltinRow("buffer_write");
    // Made through the buffer table rather than with new, because the built-in is handed a
    // reference holding an index, not a pointer.
    int32_t index = Buffer_Create(kCount * Buffer_TypeSize(DataType), BUFFER_FIXED, 1);
    RValue ref, type, result{};
    SetBufferRef(&ref, index);
    SetNumber(&type, DataType);
    for (auto _ : state) {
        Buffer_Get(index)->Seek(0, 0);
        for (int32_t i = 0; i < kCount; ++i) {
            RValue value;
            SetNumber(&value, i & 0x7F);
            // The reference and type are filled once and only pointed to here; the value is made
            // anew for each call.
            RValue* args[] = {&ref, &type, &value};
            Builtin_Call(nullptr, nullptr, &result, 3, row, args);
        }
        benchmark::ClobberMemory();
    }
    Buffer_Delete(index);
    state.SetItemsProcessed(state.iterations() * kCount);
}

template <int32_t DataType> void BuiltinRead(benchmark::State& state) {
    int32_t row = BuiltinRow("buffer_read");
    int32_t index = Buffer_Create(kCount * Buffer_TypeSize(DataType), BUFFER_FIXED, 1);
    RValue ref, type, result{};
    SetBufferRef(&ref, index);
    SetNumber(&type, DataType);
    for (auto _ : state) {
        Buffer_Get(index)->Seek(0, 0);
        double sum = 0;
        for (int32_t i = 0; i < kCount; ++i) {
            RValue* args[] = {&ref, &type};
            Builtin_Call(nullptr, nullptr, &result, 2, row, args);
            // The result is reused by every call, so it is added to the sum before the next one
            // overwrites it.
            sum += result.Kind() == VALUE_INT32 ? result.v32 : result.val;
        }
        benchmark::DoNotOptimize(sum);
    }
    Buffer_Delete(index);
    state.SetItemsProcessed(state.iterations() * kCount);
}

// Names run path, operation, type, so a filter such as Write/u8 sets all the paths side by side.
BENCHMARK(MemcpyWrite<float>)->Name("Memcpy/Write/f32")->Unit(benchmark::kMillisecond);
BENCHMARK(MemcpyRead<float>)->Name("Memcpy/Read/f32")->Unit(benchmark::kMillisecond);
BENCHMARK(MemcpyWrite<uint8_t>)->Name("Memcpy/Write/u8")->Unit(benchmark::kMillisecond);
BENCHMARK(MemcpyRead<uint8_t>)->Name("Memcpy/Read/u8")->Unit(benchmark::kMillisecond);
BENCHMARK(BufferWrite<BUFFER_F32, BUFFER_FIXED>)
    ->Name("Buffer/Write/f32")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BufferRead<BUFFER_F32, BUFFER_FIXED>)
    ->Name("Buffer/Read/f32")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BufferWrite<BUFFER_U8, BUFFER_FIXED>)
    ->Name("Buffer/Write/u8")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BufferRead<BUFFER_U8, BUFFER_FIXED>)
    ->Name("Buffer/Read/u8")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BufferWrite<BUFFER_U8, BUFFER_FAST>)
    ->Name("FastBuffer/Write/u8")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BufferRead<BUFFER_U8, BUFFER_FAST>)
    ->Name("FastBuffer/Read/u8")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BuiltinWrite<BUFFER_F32>)->Name("Builtin/Write/f32")->Unit(benchmark::kMillisecond);
BENCHMARK(BuiltinRead<BUFFER_F32>)->Name("Builtin/Read/f32")->Unit(benchmark::kMillisecond);
BENCHMARK(BuiltinWrite<BUFFER_U8>)->Name("Builtin/Write/u8")->Unit(benchmark::kMillisecond);
BENCHMARK(BuiltinRead<BUFFER_U8>)->Name("Builtin/Read/u8")->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
