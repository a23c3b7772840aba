// The ini built-ins: script arguments read as text or numbers, passed to the current INI file.
#include "runner/data/files/file_builtins.h"

#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/builtins/builtin_result.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue.h"
#include "runner/data/files/ini_current.h"

namespace {

// Connects script calls to the one current INI file. A handler converts its arguments, calls the
// matching Ini_ function and, where there is an answer, stores it in the result; handlers without
// an answer leave the result untouched. No state is kept here, so what a call does depends on
// which file an earlier open call left current. The table at the end ties script names to handlers
// and is handed over by the registration function.
void F_IniOpen(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    Ini_Open(Arg_GetString(args, 0));
}

void F_IniOpenFromString(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    Ini_OpenFromString(Arg_GetString(args, 0));
}

void F_IniClose(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    // The text belongs to this handler, so it is freed, but only after the result has been set
    // from it.
    char* text = Ini_Close();
    RValue_SetString(result, text);
    MM_FREE(text);
}

void F_IniReadString(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    const char* section = Arg_GetString(args, 0);
    const char* key = Arg_GetString(args, 1);
    // Null as the default tells a missing key from a key with an empty value; an empty value is
    // returned as it is.
    const char* value = Ini_ReadString(section, key, nullptr);
    // The third argument is converted only when the key is missing.
    RValue_SetString(result, value ? value : Arg_GetString(args, 2));
}

void F_IniReadReal(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    const char* section = Arg_GetString(args, 0);
    const char* key = Arg_GetString(args, 1);
    // Here the default is converted before the lookup, so the third argument is read even when the
    // key exists.
    double defaultValue = Arg_GetReal(args, 2);
    RealResult(result, Ini_ReadReal(section, key, defaultValue));
}

void F_IniWriteString(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    const char* section = Arg_GetString(args, 0);
    const char* key = Arg_GetString(args, 1);
    Ini_WriteString(section, key, Arg_GetString(args, 2));
}

void F_IniWriteReal(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    const char* section = Arg_GetString(args, 0);
    const char* key = Arg_GetString(args, 1);
    Ini_WriteReal(section, key, Arg_GetReal(args, 2));
}

void F_IniKeyExists(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    const char* section = Arg_GetString(args, 0);
    const char* key = Arg_GetString(args, 1);
    // Scripts get the truth value as the number 1 or 0.
    RealResult(result, Ini_KeyExists(section, key) ? 1 : 0);
}

void F_IniSectionExists(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    RealResult(result, Ini_SectionExists(Arg_GetString(args, 0)) ? 1 : 0);
}

void F_IniKeyDelete(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    const char* section = Arg_GetString(args, 0);
    Ini_KeyDelete(section, Arg_GetString(args, 1));
}

void F_IniSectionDelete(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    Ini_SectionDelete(Arg_GetString(args, 0));
}

// The number in a row is one more than the highest argument index its handler reads, 0 for none:
// ini_read_string reads 0 to 2 and has 3. Keep the two in step when a handler changes.
const BuiltinFunction kIniFunctions[] = {
    {"ini_open", F_IniOpen, 1},
    {"ini_open_from_string", F_IniOpenFromString, 1},
    {"ini_close", F_IniClose, 0},
    {"ini_read_string", F_IniReadString, 3},
    {"ini_read_real", F_IniReadReal, 3},
    {"ini_write_string", F_IniWriteString, 3},
    {"ini_write_real", F_IniWriteReal, 3},
    {"ini_key_exists", F_IniKeyExists, 2},
    {"ini_section_exists", F_IniSectionExists, 1},
    {"ini_key_delete", F_IniKeyDelete, 2},
    {"ini_section_delete", F_IniSectionDelete, 1},
};

} // namespace

// The handlers are local to this source, so scripts reach them only through the rows added here.
void IniBuiltins_Register() {
    Function_AddRows(kIniFunctions);
}
