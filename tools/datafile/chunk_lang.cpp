// The language chunk: the entry keys, then per language its name, region and one text per key.
#include <stdexcept>

#include "tools/datafile/build_context.h"
#include "tools/datafile/data_file_writer.h"

namespace datafile {

void Chunk_WriteLANG(BuildContext& ctx) {
    const auto& table = ctx.file.LanguagesSet();
    if (!table) return;
    ChunkBuffer& c = ctx.NewChunk(ChunkTag("LANG"));
    c.U32(0);
    c.I32(int32_t(table->languages.size()));
    c.I32(int32_t(table->keys.size()));
    for (const std::string& key : table->keys)
        c.String(key);
    for (const Language& language : table->languages) {
        if (language.texts.size() != table->keys.size())
            throw std::invalid_argument("language " + language.name + " needs one text per key");
        c.String(language.name);
        c.String(language.region);
        for (const std::string& text : language.texts)
            c.String(text);
    }
}

} // namespace datafile
