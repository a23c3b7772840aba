// Handler_Call: the caller's arguments padded with undefined up to the handler's count.
#include "runner/core/objects/handler_call.h"

#include "runner/core/values/rvalue.h"

#include <cstring>
#include <memory>

// Enough arguments go straight through; otherwise a temporary array lives just for the call. With
// count 3 and argc 1, one value is copied and two stay undefined. The handler must not keep a
// pointer into that array after it returns.
void Handler_Call(BuiltinHandler handler, int32_t count, RValue* result, VVObjectBase* self,
                  VVObjectBase* other, int32_t argc, RValue* args) {
    if (argc >= count) {
        handler(result, self, other, argc, args);
        return;
    }
    std::unique_ptr<RValue[]> padded(new RValue[size_t(count)]);
    for (int32_t i = 0; i < count; ++i) {
        padded[size_t(i)].v64 = 0;
        padded[size_t(i)].flags = 0;
        padded[size_t(i)].kind = VALUE_UNDEFINED;
    }
    if (argc > 0)
        std::memcpy(static_cast<void*>(padded.get()), args, sizeof(RValue) * size_t(argc));
    handler(result, self, other, argc, padded.get());
}
