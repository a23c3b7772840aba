// Queries of the extension packages: look-up by name, version texts and option values.
#include "runner/code/extensions/extension_functions.h"
#include "runner/code/builtins/array_result.h"
#include "runner/code/extensions/extension_records.h"
#include "runner/core/objects/object_base.h"
#include "runner/core/objects/script_object.h"
#include "runner/core/util/base64.h"
#include "runner/core/values/array_index.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/core/variables/variable_access.h"
#include "runner/core/variables/variable_names.h"

#include <cstdlib>
#include <vector>

namespace {

// Answers script queries about the loaded extension packages by walking the shared g_Extensions
// state, which it reads without changing. Look-ups by name give an index or id, and the other
// queries take a package index, pass it through Package for the range check and write their answer
// into the caller's result. Option values are stored as Base64 text and are decoded afresh on each
// request.
const CExtensionPackage* Package(int32_t index) {
    const auto& packages = g_Extensions.packages;
    if (index < 0 || size_t(index) >= packages.size()) return nullptr;
    return packages[size_t(index)].get();
}

// The option's value typed by its kind: bool, real or string; undefined for another kind.
void DecodeOption(const CExtensionOption& option, RValue* result) {
    // Four Base64 characters hold three bytes, so a value of 8 characters gets 8 * 3 / 4 + 4 = 10
    // bytes. The decoder is told one less, which keeps the last byte zero.
    std::vector<uint8_t> bytes(option.value.size() * 3 / 4 + 4, 0);
    const int32_t n =
        Base64_Decode(option.value.c_str(), int32_t(bytes.size() - 1), bytes.data(), false);
    // A decoded length of zero or below gives an empty text, which then reads as false, 0 or an
    // empty string according to the option's kind.
    const std::string text(reinterpret_cast<const char*>(bytes.data()), size_t(n > 0 ? n : 0));
    // The old content has to be released first, because the cases below write the fields directly.
    RValue_Free(result);
    result->flags = 0;
    switch (option.kind) {
    case 0:
        // The comparison is exact: "True" gives 1.0, while "true" and "1" give 0.0.
        result->val = text == "True" ? 1.0 : 0.0;
        result->kind = VALUE_BOOL;
        break;
    case 1:
        // strtod reads the leading number and ignores the rest, so "12px" gives 12 and a text
        // without a number gives 0.
        result->val = std::strtod(text.c_str(), nullptr);
        result->kind = VALUE_REAL;
        break;
    case 2:
        // Gives the freed value a defined kind before RValue_SetString works on it.
        result->kind = VALUE_UNDEFINED;
        RValue_SetString(result, text.c_str());
        break;
    default:
        RValue_SetUndefined(result);
    }
}

// The first option of exactly that name wins. A null name finds nothing.
const CExtensionOption* FindOption(const CExtensionPackage& package, const char* name) {
    for (const auto& option : package.options)
        if (option && name && option->name == name) return option.get();
    return nullptr;
}

} // namespace

// The name is tested in the loop condition, so a null name falls through to -1. Empty slots are
// passed over but still count in the index.
int32_t Extension_FindPackage(const char* name) {
    const auto& packages = g_Extensions.packages;
    for (size_t i = 0; name && i < packages.size(); ++i)
        if (packages[i] && packages[i]->name == name) return int32_t(i);
    return -1;
}

// Searches in package, file and function order and returns the function's own id, not its position
// in a list.
int32_t Extension_FindFunctionIndex(const char* name) {
    if (!name) return -1;
    for (const auto& package : g_Extensions.packages)
        if (package)
            for (const auto& file : package->files)
                for (const auto& function : file->functions)
                    if (function->name == name) return function->id;
    return -1;
}

void Extension_GetVersion(int32_t index, RValue* result) {
    const CExtensionPackage* package = Package(index);
    if (!package) return RValue_SetUndefined(result);
    RValue_SetString(result, package->version.c_str());
}

void Extension_GetOptionCount(int32_t index, RValue* result) {
    const CExtensionPackage* package = Package(index);
    if (!package) return RValue_SetUndefined(result);
    RValue_Free(result);
    result->val = double(package->options.size());
    result->flags = 0;
    result->kind = VALUE_REAL;
}

// The array is made at its full size first, and names are stored at the options' own positions.
void Extension_GetOptionNames(int32_t index, RValue* result) {
    const CExtensionPackage* package = Package(index);
    if (!package) return RValue_SetUndefined(result);
    RValueArray* array = ArrayResult_Make(result, int32_t(package->options.size()));
    for (size_t i = 0; i < package->options.size(); ++i) {
        RValue name{};
        RValue_InitString(&name, package->options[i]->name.c_str());
        ArrayResult_Store(array, int32_t(i), &name);
        // Releases the loop's own hold on the string once the array has been given it.
        RValue_Free(&name);
    }
}

// An index out of range and an unknown option name end in the same undefined result, so a script
// cannot tell them apart.
void Extension_GetOptionValue(int32_t index, const char* name, RValue* result) {
    const CExtensionPackage* package = Package(index);
    const CExtensionOption* option = package ? FindOption(*package, name) : nullptr;
    if (!option) return RValue_SetUndefined(result);
    DecodeOption(*option, result);
}

// Builds a struct with one member per option name. Values are looked up again by name, so if two
// options share a name, the member gets the value of the first.
void Extension_GetOptions(int32_t index, RValue* result) {
    const CExtensionPackage* package = Package(index);
    if (!package) return RValue_SetUndefined(result);
    VVObjectBase* out = Struct_CreateValue(result);
    for (const auto& option : package->options) {
        RValue value{};
        // DecodeOption frees its result before writing, so the temporary must already be a valid
        // value.
        value.kind = VALUE_UNDEFINED;
        Extension_GetOptionValue(index, option->name.c_str(), &value);
        Variable_SetOnObject(out, Variable_GetIdOrAdd(option->name.c_str()), ARRAY_INDEX_NONE,
                             &value);
        RValue_Free(&value);
    }
}
