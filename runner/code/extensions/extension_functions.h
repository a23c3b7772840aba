// The functions of native extensions as scripts see them: the data file's packages, their
// libraries and exports, calls, and the start and end of each library.
#pragma once

#include <cstddef>
#include <cstdint>

class VVObjectBase;
struct RValue;

// Loads every package's libraries, binds their functions and hands each library the runner
// interface.
void Extension_Load();
// Loads a library from the game's folder (alternative names tried); writes the resolved path.
// Null with a console line when nothing loads.
void* Extension_LoadDLL(const char* fileName, char* pathOut, size_t pathSize);
// Binds an export of a loaded library; the bound index, or -1.
int32_t Extension_BindFunction(void* module, const char* filePath, const char* exportName,
                               int32_t callType, int32_t argc, const int32_t* flags,
                               bool returnsString);
// The export under its plain, decorated or built-in-handler name; the call type found.
void* Extension_FindExport(void* module, const char* exportName, int32_t* callType, int32_t argc,
                           const int32_t* flags);
// Calls the extension function of that id (function index less 500000); false when none.
bool Extension_Call(VVObjectBase* self, VVObjectBase* other, int32_t id, int32_t argc, RValue* args,
                    RValue* result);
// Calls a bound export; the result is 0 when the call cannot be made.
void Extension_CallDLL(VVObjectBase* self, VVObjectBase* other, int32_t boundIndex, int32_t argc,
                       RValue* args, RValue* result);

// The first package of exactly that name, or -1.
int32_t Extension_FindPackage(const char* name);
// The id of the first extension function with that script-visible name, or -1.
int32_t Extension_FindFunctionIndex(const char* name);
// Package queries: undefined for an index out of range (and for an unknown option).
void Extension_GetVersion(int32_t package, RValue* result);
void Extension_GetOptionCount(int32_t package, RValue* result);
void Extension_GetOptionNames(int32_t package, RValue* result);
void Extension_GetOptionValue(int32_t package, const char* option, RValue* result);
void Extension_GetOptions(int32_t package, RValue* result);

// external_define: loads the library and binds with its name as the file path.
int32_t Extension_ExternalDefine(const char* library, const char* exportName, int32_t callType,
                                 int32_t argc, const int32_t* flags, bool returnsString);
// external_free: unloads the library and unbinds its records.
void Extension_ExternalFree(const char* library);

// Why the file cannot be a loadable library here; empty when its headers look right.
const char* DLL_Inspect(const char* path);
// The name of a machine value of a library's header.
const char* DLL_MachineName(uint32_t machine);
