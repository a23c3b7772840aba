// Fuzzes Base64. The bytes are encoded and decoded back whole; the same bytes read as text are
// decoded into a destination of the announced length and into one too small, and the bytes
// that gives must encode and decode to themselves. The buffer built-ins take the same text and
// their own encoding of the decoded buffer.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runner/core/util/base64.h"
#include "runner/data/buffers/buffer.h"
#include "runner/data/buffers/buffer_table.h"
#include "runner/run/startup/init_lfc_functions.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

bool Setup() {
    Fuzz_Start();
    InitBufferFunctions();
    return true;
}

std::string Encode(const std::vector<uint8_t>& bytes) {
    const size_t length = (bytes.size() + 2) / 3 * 4;
    // Exactly the size asked for, so a write past it is caught.
    std::vector<char> text(length + 1);
    Base64_Encode(bytes.data(), int32_t(bytes.size()), text.data(), int32_t(text.size()));
    if (std::strlen(text.data()) != length) std::abort();
    return text.data();
}

std::vector<uint8_t> Decode(const std::string& text, int32_t capacity) {
    std::vector<uint8_t> bytes(static_cast<size_t>(capacity));
    const int32_t written = Base64_Decode(text.c_str(), capacity, bytes.data(), false);
    if (written < 0 || written > capacity) std::abort();
    bytes.resize(size_t(written));
    return bytes;
}

void RoundTrip(const std::vector<uint8_t>& bytes) {
    const std::string text = Encode(bytes);
    if (Base64_DecodedLength(text.c_str()) != int32_t(bytes.size())) std::abort();
    if (Decode(text, int32_t(bytes.size())) != bytes) std::abort();
}

void DecodeText(const std::string& text) {
    const int32_t announced = Base64_DecodedLength(text.c_str());
    if (announced < 0) std::abort();
    const std::vector<uint8_t> bytes = Decode(text, announced);
    // A smaller destination takes the first bytes.
    const std::vector<uint8_t> half = Decode(text, announced / 2);
    if (!std::equal(half.begin(), half.end(), bytes.begin())) std::abort();
    RoundTrip(bytes);
}

// The bytes of a buffer the built-ins made, or none.
bool BufferBytes(const FuzzValue& handle, std::vector<uint8_t>* bytes) {
    const IBuffer* buffer = handle.v.Kind() == VALUE_REF ? Buffer_Get(handle.v.v32) : nullptr;
    if (!buffer) return false;
    bytes->assign(buffer->data, buffer->data + buffer->usedSize);
    return true;
}

void Builtins(const std::string& text) {
    const FuzzValue source(text);
    FuzzValue decoded;
    Fuzz_Call("buffer_base64_decode", &decoded, {&source});
    std::vector<uint8_t> bytes;
    if (!BufferBytes(decoded, &bytes)) return;
    const FuzzValue start(0.0), all(-1.0);
    FuzzValue encoded, again;
    if (!Fuzz_Call("buffer_base64_encode", &encoded, {&decoded, &start, &all})) std::abort();
    if (!Fuzz_Call("buffer_base64_decode", &again, {&encoded})) std::abort();
    std::vector<uint8_t> back;
    if (!BufferBytes(again, &back) || back != bytes) std::abort();
    // Decoded once more into a fixed buffer of half the length, from its middle.
    const FuzzValue size(double(bytes.size() / 2)), fixed(static_cast<double>(BUFFER_FIXED)),
        one(1.0);
    const FuzzValue middle(double(bytes.size() / 4));
    FuzzValue made, result;
    if (Fuzz_Call("buffer_create", &made, {&size, &fixed, &one}))
        Fuzz_Call("buffer_base64_decode_ext", &result, {&made, &encoded, &middle});
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = Setup();
    (void)ready;
    const std::vector<uint8_t> bytes(data, data + size);
    RoundTrip(bytes);
    const std::string text = std::string(reinterpret_cast<const char*>(data), size).c_str();
    DecodeText(text);
    Builtins(text);
    Buffer_FreeAll();
    Fuzz_Collect();
    return 0;
}
