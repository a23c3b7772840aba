// The extension chunk: the package table, then each package's record with its file and option
// lists, each file's record with its function table, and the function and option records.
#include <stdexcept>

#include "tools/datafile/build_context.h"
#include "tools/datafile/data_file_writer.h"

namespace datafile {

namespace {

// Each level of the package, file and function tree reserves a zeroed offset table, then sets a
// slot to the current position just before writing the child it stands for. Control runs from the
// chunk function down to functions, all appending to one buffer, so the order of calls is the
// layout. An empty package or file slot stays zero, which keeps later indices unchanged. A
// function with an argument count of zero or more must carry exactly that many types, or the write
// throws; a negative count skips this check.
void WriteFunction(ChunkBuffer& c, const ExtensionFunctionRecord& function) {
    if (function.argumentCount >= 0 &&
        function.argumentTypes.size() != size_t(function.argumentCount))
        throw std::invalid_argument("extension function " + function.name +
                                    " needs one type per argument");
    c.String(function.name);
    c.I32(function.id);
    c.I32(function.kind);
    c.I32(function.returnType);
    c.String(function.externalName);
    c.I32(function.argumentCount);
    for (int32_t type : function.argumentTypes)
        c.I32(type);
}

void WriteFile(ChunkBuffer& c, const ExtensionFileRecord& file) {
    c.String(file.fileName);
    c.String(file.finalFunction);
    c.String(file.initFunction);
    c.I32(file.kind);
    c.U32(uint32_t(file.functions.size()));
    const uint32_t table = c.Size();
    c.Zeros(uint32_t(4 * file.functions.size()));
    for (size_t j = 0; j < file.functions.size(); ++j) {
        c.SetOffset(table + uint32_t(4 * j), c.Here());
        WriteFunction(c, file.functions[j]);
    }
}

void WritePackage(ChunkBuffer& c, const ExtensionPackageRecord& package) {
    c.String(package.folderName);
    c.String(package.name);
    c.String(package.version);
    c.String(package.extra);
    const uint32_t lists = c.Size();
    // Two slots: the file list's offset at +0 and the option list's at +4.
    c.Zeros(8);
    c.SetOffset(lists, c.Here());
    c.U32(uint32_t(package.files.size()));
    const uint32_t files = c.Size();
    c.Zeros(uint32_t(4 * package.files.size()));
    // Both tables are reserved before any record is written. With 2 files and 3 options, the file
    // list takes 12 bytes and the option list 16, so the records start 36 bytes after the two
    // slots.
    c.SetOffset(lists + 4, c.Here());
    c.U32(uint32_t(package.options.size()));
    const uint32_t options = c.Size();
    c.Zeros(uint32_t(4 * package.options.size()));
    for (size_t i = 0; i < package.files.size(); ++i) {
        if (!package.files[i]) continue;
        c.SetOffset(files + uint32_t(4 * i), c.Here());
        WriteFile(c, *package.files[i]);
    }
    for (size_t i = 0; i < package.options.size(); ++i) {
        c.SetOffset(options + uint32_t(4 * i), c.Here());
        c.String(package.options[i].name);
        c.String(package.options[i].value);
        c.I32(package.options[i].kind);
    }
}

} // namespace

void Chunk_WriteEXTN(BuildContext& ctx) {
    const auto& packages = ctx.file.Extensions();
    if (packages.empty()) return;
    ChunkBuffer& c = ctx.NewChunk(ChunkTag("EXTN"));
    c.U32(uint32_t(packages.size()));
    const uint32_t table = c.Size();
    c.Zeros(uint32_t(4 * packages.size()));
    for (size_t i = 0; i < packages.size(); ++i) {
        if (!packages[i]) continue;
        c.SetOffset(table + uint32_t(4 * i), c.Here());
        WritePackage(c, *packages[i]);
    }
}

} // namespace datafile
