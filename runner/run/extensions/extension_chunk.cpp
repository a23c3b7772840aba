// The EXTN chunk: packages, their library files with the functions each exports, and their
// options. Every record must lie inside the chunk.
#include "runner/run/extensions/extension_chunk.h"

#include "runner/code/extensions/extension_records.h"
#include "runner/run/loader/wad_chunk.h"

namespace {

// The position in the chunk of a record at a file offset.
uint64_t RecordAt(const CWadChunk& chunk, uint32_t fileOffset, const char* what) {
    // The lower bound is tested first because the unsigned subtraction would wrap for a smaller
    // offset. In a chunk at 1000 of size 200, offset 1100 gives position 100, while 900 and 1200
    // both end the load.
    if (fileOffset < chunk.Offset() || fileOffset - chunk.Offset() >= chunk.Size())
        chunk.Fail("the %s at %u lies outside the chunk", what, fileOffset);
    return fileOffset - chunk.Offset();
}

// A null string from the chunk becomes an empty one, since std::string cannot be built from null.
std::string Text(const CWadChunk& chunk, uint32_t fileOffset) {
    const char* text = chunk.String(fileOffset);
    return text ? text : "";
}

// A list: u32 count, then count u32 offsets. Returns the position of the first offset.
uint64_t ListAt(const CWadChunk& chunk, uint32_t fileOffset, uint32_t* count, const char* what) {
    *count = 0;
    // Offset 0 stands for an empty list. The position returned is then meaningless, and the
    // callers' loops do not use it because the count is 0.
    if (fileOffset == 0) return 0;
    const uint64_t at = RecordAt(chunk, fileOffset, what);
    *count = chunk.U32(at);
    // Checked here because the callers size their vectors by this count.
    chunk.NeedTable(at + 4, *count, 4, what);
    return at + 4;
}

// The fixed fields take 24 bytes and the argument types follow them, 4 bytes each.
std::unique_ptr<CExtensionFunction> ReadFunction(const CWadChunk& chunk, uint32_t fileOffset) {
    const uint64_t at = RecordAt(chunk, fileOffset, "extension function");
    auto function = std::make_unique<CExtensionFunction>();
    function->name = Text(chunk, chunk.U32(at));
    function->id = chunk.I32(at + 4);
    function->kind = chunk.I32(at + 8);
    function->returnType = chunk.I32(at + 12);
    function->externalName = Text(chunk, chunk.U32(at + 16));
    function->argumentCount = chunk.I32(at + 20);
    // At most 16 types are read, but argumentCount keeps the value from the record: 20 arguments
    // give 16 types and a count of 20. A negative count reads none.
    const int32_t types = function->argumentCount < 16 ? function->argumentCount : 16;
    for (int32_t a = 0; a < types; ++a)
        function->argumentTypes[a] = chunk.I32(at + 24 + 4 * uint64_t(a));
    return function;
}

std::unique_ptr<CExtensionFile> ReadFile(const CWadChunk& chunk, uint32_t fileOffset) {
    const uint64_t at = RecordAt(chunk, fileOffset, "extension file");
    auto file = std::make_unique<CExtensionFile>();
    file->fileName = Text(chunk, chunk.U32(at));
    file->finalFunction = Text(chunk, chunk.U32(at + 4));
    file->initFunction = Text(chunk, chunk.U32(at + 8));
    file->kind = chunk.I32(at + 12);
    const uint32_t count = chunk.U32(at + 16);
    // The function offsets follow the count inside the file record itself, unlike a package's
    // lists, which are reached through an offset and ListAt.
    chunk.NeedTable(at + 20, count, 4, "extension function list");
    file->functions.resize(count);
    // A zero offset is not taken as an empty entry here; it goes to RecordAt like the rest, so
    // each function pointer is set once the loop ends.
    for (uint32_t j = 0; j < count; ++j)
        file->functions[j] = ReadFunction(chunk, chunk.U32(at + 20 + 4 * uint64_t(j)));
    return file;
}

std::unique_ptr<CExtensionOption> ReadOption(const CWadChunk& chunk, uint32_t fileOffset) {
    const uint64_t at = RecordAt(chunk, fileOffset, "extension option");
    auto option = std::make_unique<CExtensionOption>();
    option->name = Text(chunk, chunk.U32(at));
    option->value = Text(chunk, chunk.U32(at + 4));
    option->kind = chunk.I32(at + 8);
    return option;
}

std::unique_ptr<CExtensionPackage> ReadPackage(const CWadChunk& chunk, uint32_t fileOffset) {
    const uint64_t at = RecordAt(chunk, fileOffset, "extension package");
    auto package = std::make_unique<CExtensionPackage>();
    package->folderName = Text(chunk, chunk.U32(at));
    package->name = Text(chunk, chunk.U32(at + 4));
    package->version = Text(chunk, chunk.U32(at + 8));
    package->extra = Text(chunk, chunk.U32(at + 12));
    uint32_t count = 0;
    // The same count variable serves both lists in turn, so the files must be read before the
    // option list replaces it.
    uint64_t list = ListAt(chunk, chunk.U32(at + 16), &count, "extension file list");
    package->files.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        // A zero offset gets a default record instead of null, because code that walks the files,
        // such as the id check below, follows the pointers without testing them. Its empty
        // function names make the start and end of extensions pass over it.
        const uint32_t offset = chunk.U32(list + 4 * uint64_t(i));
        package->files[i] = offset ? ReadFile(chunk, offset) : std::make_unique<CExtensionFile>();
    }
    list = ListAt(chunk, chunk.U32(at + 20), &count, "extension option list");
    package->options.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = chunk.U32(list + 4 * uint64_t(i));
        package->options[i] =
            offset ? ReadOption(chunk, offset) : std::make_unique<CExtensionOption>();
    }
    return package;
}

} // namespace

void Extension_ReadChunk(const CWadChunk& chunk) {
    const uint32_t count = chunk.U32(0);
    chunk.NeedTable(4, count, 4, "the package table");
    // Clearing first drops the packages of an earlier read; the resize then makes null entries. A
    // package with a zero offset stays null at its own index, and so walks over the packages test
    // for null.
    g_Extensions.packages.clear();
    g_Extensions.packages.resize(count);
    for (uint32_t i = 0; i < count; ++i)
        if (uint32_t offset = chunk.U32(4 + 4 * uint64_t(i)))
            g_Extensions.packages[i] = ReadPackage(chunk, offset);
    // Ids index the tables Extension_Load makes: each must name one of the functions.
    uint64_t total = 0;
    // The ids can be checked only after the last package is read, when the total is known. Two
    // files with 3 and 2 functions give a total of 5, so ids 0 to 4 pass and 5 ends the load.
    for (const auto& package : g_Extensions.packages)
        if (package)
            for (const auto& file : package->files)
                total += file->functions.size();
    for (const auto& package : g_Extensions.packages)
        if (package)
            for (const auto& file : package->files)
                for (const auto& function : file->functions)
                    if (function->id < 0 || uint64_t(function->id) >= total)
                        chunk.Fail("extension function %s has the id %d of %llu functions",
                                   function->name.c_str(), function->id, (unsigned long long)total);
}
