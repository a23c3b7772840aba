// Native extensions as the data file declares them (packages, files, functions, options) and the
// runner-wide tables that bind their functions to library exports.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CExtensionPackage;

class CExtensionFunction {
  public:
    virtual ~CExtensionFunction() = default;
    std::string name;
    std::string externalName;
    int32_t kind = 0;
    int32_t id = 0;
    int32_t argumentCount = -1;
    int32_t argumentTypes[16] = {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
    int32_t returnType = 2;
    void* reserved = nullptr;
    CExtensionPackage* package = nullptr;
};

class CExtensionFile {
  public:
    virtual ~CExtensionFile() = default;
    std::string fileName;
    int32_t kind = 0;
    std::string initFunction;
    std::string finalFunction;
    std::vector<std::unique_ptr<CExtensionFunction>> functions;
};

class CExtensionOption {
  public:
    virtual ~CExtensionOption() = default;
    std::string name;
    std::string value; // base64 text as stored
    int32_t kind = 0;
};

class CExtensionPackage {
  public:
    CExtensionPackage();
    virtual ~CExtensionPackage() = default;
    std::string name;
    std::string version;
    std::string folderName;
    std::string extra;
    std::vector<std::unique_ptr<CExtensionFile>> files;
    std::vector<std::unique_ptr<CExtensionOption>> options;
};

// How a bound export is called.
enum ExtensionCallType : int32_t {
    EXTENSION_CALL_CDECL = 0,
    EXTENSION_CALL_STDCALL = 1,
    EXTENSION_CALL_BUILTIN = 2,
};

// One bound library export.
struct DLL_RFunction {
    std::string filePath;
    void* module = nullptr;
    std::string functionName;
    void* code = nullptr;
    int32_t callType = EXTENSION_CALL_CDECL;
    int32_t argumentCount = 0;
    int32_t argumentIsString[16] = {};
    int32_t returnsString = 0;
};

// Entry kinds of the id tables.
constexpr int32_t EXTENSION_ENTRY_NONE = -1;
constexpr int32_t EXTENSION_ENTRY_BOUND = 0;

struct ExtensionState {
    // Package table: null for a zero offset in the chunk.
    std::vector<std::unique_ptr<CExtensionPackage>> packages;
    // Indexed by function id; made by Extension_Load.
    std::vector<int32_t> boundIndex;
    std::vector<int32_t> entryKind;
    std::vector<CExtensionFunction*> functions;
    // Bound exports; records are never removed, so indices stay valid.
    std::vector<std::unique_ptr<DLL_RFunction>> bound;
};

extern ExtensionState g_Extensions;

// Unloads every library and forgets every package and binding (shut-down and tests).
void Extension_FreeAll();
