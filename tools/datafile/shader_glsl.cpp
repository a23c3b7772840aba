// GLSL stage reflection: top-level declarations are found with comments blanked out, loose
// uniforms are laid out by the std140 rules and gathered into one block, which takes the
// place of the first of them on a single line so that compiler messages keep their lines.
#include "tools/datafile/shader_glsl.h"

#include <cctype>
#include <cstring>
#include <stdexcept>

namespace datafile {

namespace {

// Turns the text of a GLSL stage into reflection tables and rewritten source, then packs both into
// one binary blob. Glsl_Reflect walks the text, cuts it at top-level semicolons and passes each
// piece through Tokens and ParseDeclaration. Plain uniforms then go through FindType and LayOut,
// which advances a running byte cursor, so source order fixes the offsets. Samplers are only
// listed, and vertex inputs get a semantic from InputFor. Glsl_BuildBlob works from the finished
// stage alone. Uniform blocks and unknown uniform types end the reflection with
// std::invalid_argument.
struct TypeInfo {
    const char* name;
    int32_t type;
    int32_t columns;
    int32_t rows;
};

// A vector is one row of up to 4 columns. GLSL names matrices columns first, so mat2x3 has 2
// columns and 3 rows; unsigned types are reported as int.
const TypeInfo kTypes[] = {
    {"float", SHADER_TYPE_FLOAT, 1, 1},   {"vec2", SHADER_TYPE_FLOAT, 2, 1},
    {"vec3", SHADER_TYPE_FLOAT, 3, 1},    {"vec4", SHADER_TYPE_FLOAT, 4, 1},
    {"int", SHADER_TYPE_INT, 1, 1},       {"ivec2", SHADER_TYPE_INT, 2, 1},
    {"ivec3", SHADER_TYPE_INT, 3, 1},     {"ivec4", SHADER_TYPE_INT, 4, 1},
    {"uint", SHADER_TYPE_INT, 1, 1},      {"uvec2", SHADER_TYPE_INT, 2, 1},
    {"uvec3", SHADER_TYPE_INT, 3, 1},     {"uvec4", SHADER_TYPE_INT, 4, 1},
    {"bool", SHADER_TYPE_BOOL, 1, 1},     {"bvec2", SHADER_TYPE_BOOL, 2, 1},
    {"bvec3", SHADER_TYPE_BOOL, 3, 1},    {"bvec4", SHADER_TYPE_BOOL, 4, 1},
    {"mat2", SHADER_TYPE_MATRIX, 2, 2},   {"mat3", SHADER_TYPE_MATRIX, 3, 3},
    {"mat4", SHADER_TYPE_MATRIX, 4, 4},   {"mat2x2", SHADER_TYPE_MATRIX, 2, 2},
    {"mat2x3", SHADER_TYPE_MATRIX, 2, 3}, {"mat2x4", SHADER_TYPE_MATRIX, 2, 4},
    {"mat3x2", SHADER_TYPE_MATRIX, 3, 2}, {"mat3x3", SHADER_TYPE_MATRIX, 3, 3},
    {"mat3x4", SHADER_TYPE_MATRIX, 3, 4}, {"mat4x2", SHADER_TYPE_MATRIX, 4, 2},
    {"mat4x3", SHADER_TYPE_MATRIX, 4, 3}, {"mat4x4", SHADER_TYPE_MATRIX, 4, 4},
};

// Semantics by the stem of an input's name, lower case.
const struct {
    // Compared whole, once prefix and trailing digits are gone, so position and positiont stay
    // apart.
    const char* stem;
    const char* semantic;
} kSemantics[] = {
    {"position", "POSITION"},
    {"colour", "COLOR"},
    {"color", "COLOR"},
    {"normal", "NORMAL"},
    {"texturecoord", "TEXCOORD"},
    {"texcoord", "TEXCOORD"},
    {"blendweight", "BLENDWEIGHT"},
    {"blendweights", "BLENDWEIGHT"},
    {"blendindices", "BLENDINDICES"},
    {"psize", "PSIZE"},
    {"tangent", "TANGENT"},
    {"binormal", "BINORMAL"},
    {"tessfactor", "TESSFACTOR"},
    {"positiont", "POSITIONT"},
    {"fog", "FOG"},
};

const char* const kQualifiers[] = {"const",    "flat",      "smooth", "noperspective",
                                   "centroid", "invariant", "highp",  "mediump",
                                   "lowp",     "uniform",   "in",     "out"};

bool IsQualifier(const std::string& token) {
    for (const char* q : kQualifiers)
        if (token == q) return true;
    return false;
}

// The source with comments replaced by spaces (newlines kept), so positions stay the same.
std::string BlankComments(const std::string& s) {
    std::string out = s;
    for (size_t i = 0; i + 1 < out.size(); ++i) {
        if (out[i] == '/' && out[i + 1] == '/') {
            while (i < out.size() && out[i] != '\n')
                out[i++] = ' ';
        } else if (out[i] == '/' && out[i + 1] == '*') {
            size_t j = i;
            // The end is looked for in s, because the '*' before the closing '/' has already been
            // blanked in out.
            for (; j < out.size() && !(j > i + 1 && s[j - 1] == '*' && s[j] == '/'); ++j)
                if (out[j] != '\n') out[j] = ' ';
            if (j < out.size()) out[j] = ' ';
            i = j;
        }
    }
    return out;
}

// A run of letters, digits and underscores is one token, and any other non-space character is a
// token of its own: a[4] gives a, [, 4 and ].
std::vector<std::string> Tokens(const std::string& text) {
    std::vector<std::string> tokens;
    std::string word;
    for (char c : text) {
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') {
            word += c;
            continue;
        }
        if (!word.empty()) tokens.push_back(word), word.clear();
        if (!std::isspace(static_cast<unsigned char>(c))) tokens.emplace_back(1, c);
    }
    if (!word.empty()) tokens.push_back(word);
    return tokens;
}

struct Declarator {
    std::string name;
    std::string arrayText; // "[4]" or ""
    int32_t elements = 0;
};

struct Declaration {
    std::vector<std::string> qualifiers;
    std::string type;
    std::vector<Declarator> names;
};

// A top-level declaration: layout(...) and qualifiers, a type, names with array sizes.
bool ParseDeclaration(const std::vector<std::string>& t, Declaration& d) {
    size_t i = 0;
    if (i < t.size() && t[i] == "layout") {
        int depth = 0;
        for (++i; i < t.size(); ++i) {
            if (t[i] == "(") ++depth;
            if (t[i] == ")" && --depth == 0) {
                ++i;
                break;
            }
        }
    }
    while (i < t.size() && IsQualifier(t[i]))
        d.qualifiers.push_back(t[i++]);
    if (i >= t.size()) return false;
    d.type = t[i++];
    while (i < t.size() && (t[i] == "highp" || t[i] == "mediump" || t[i] == "lowp"))
        d.type = t[i++];
    while (i < t.size()) {
        Declarator n;
        n.name = t[i++];
        if (i < t.size() && t[i] == "[") {
            // The size must be a single token between the brackets; an expression such as 2*N has
            // more and throws.
            if (i + 2 >= t.size() || t[i + 2] != "]")
                throw std::invalid_argument("shader: array size of " + n.name + " not a number");
            n.elements = std::atoi(t[i + 1].c_str());
            n.arrayText = "[" + t[i + 1] + "]";
            i += 3;
        }
        // An initialiser, or further down the ( of a function prototype, returns false, and the
        // caller then leaves the text as it stands.
        if (i < t.size() && t[i] == "=") return false;
        d.names.push_back(n);
        if (i < t.size() && t[i] == ",")
            ++i;
        else if (i < t.size())
            return false;
    }
    return true;
}

bool HasQualifier(const Declaration& d, const char* q) {
    for (const std::string& s : d.qualifiers)
        if (s == q) return true;
    return false;
}

int32_t RoundUp(int32_t n, int32_t to) {
    // Needs n >= 0 and to > 0: RoundUp(20, 16) is 35 / 16 * 16 = 32.
    return (n + to - 1) / to * to;
}

// std140 with row-major matrices; the size excludes the padding after the last register.
void LayOut(GlslVariable& v, const TypeInfo& t, int32_t& cursor) {
    int32_t elementSize;
    int32_t consumed;
    int32_t align;
    if (t.type == SHADER_TYPE_MATRIX) {
        // Each row starts a 16-byte register, and the last one counts only its used part: mat3 has
        // size 2 * 16 + 12 = 44 but consumes 48.
        elementSize = (t.rows - 1) * 16 + 4 * t.columns;
        consumed = 16 * t.rows;
        align = 16;
    } else {
        elementSize = consumed = 4 * t.columns;
        // A vec3 is aligned like a vec4 yet consumes 12 bytes, so a float after it fits at offset
        // 12.
        align = t.columns == 1 ? 4 : t.columns == 2 ? 8 : 16;
    }
    if (v.elements > 0) {
        // Array elements each start on a 16-byte boundary: float[4] consumes 4 * 16 = 64 bytes,
        // while its size is 4 + 3 * 16 = 52.
        const int32_t stride = RoundUp(consumed, 16);
        elementSize += (v.elements - 1) * stride;
        consumed = v.elements * stride;
        align = 16;
    }
    v.offset = RoundUp(cursor, align);
    v.size = elementSize;
    cursor = v.offset + consumed;
}

GlslInput InputFor(const std::string& attribute, std::vector<GlslInput>& inputs) {
    std::string stem = attribute;
    // in_Colour1 loses its prefix, its digits become index 1, and the lower-cased colour finds
    // COLOR. A name of just "in_" is left whole.
    if (stem.size() > 3 && (stem.compare(0, 3, "in_") == 0 || stem.compare(0, 3, "In_") == 0))
        stem = stem.substr(3);
    size_t digits = stem.size();
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(stem[digits - 1])))
        --digits;
    const int32_t index = digits < stem.size() ? std::atoi(stem.c_str() + digits) : 0;
    stem.resize(digits);
    for (char& c : stem)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    for (const auto& row : kSemantics)
        if (stem == row.stem) return {row.semantic, index, attribute};
    // Other names take the TEXCOORD index after the highest one given out so far, so the result
    // depends on declaration order; trailing digits play no part. After TEXCOORD 0 and 2 comes 3.
    int32_t next = 0;
    for (const GlslInput& in : inputs)
        if (in.semantic == "TEXCOORD" && in.semanticIndex >= next) next = in.semanticIndex + 1;
    return {"TEXCOORD", next, attribute};
}

const TypeInfo* FindType(const std::string& name) {
    for (const TypeInfo& t : kTypes)
        if (name == t.name) return &t;
    return nullptr;
}

struct Range {
    size_t start;
    size_t end; // one past the ';'
};

} // namespace

GlslStage Glsl_Reflect(const std::string& source, bool vertexStage) {
    // Scanning uses the blanked copy while the output is cut from source; both have the same
    // length, so one index serves both.
    const std::string code = BlankComments(source);
    GlslStage stage;
    std::vector<Range> removed;
    std::string members;
    int32_t cursor = 0;
    int depth = 0;
    size_t start = 0;
    bool lineStart = true;
    for (size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        // A directive runs to the first newline not preceded by a backslash. Moving start past it
        // keeps its text out of the next declaration, and braces or semicolons inside it are not
        // seen.
        if (lineStart && c == '#') {
            while (i < code.size() && (code[i] != '\n' || code[i - 1] == '\\'))
                ++i;
            start = i + 1;
            continue;
        }
        if (c == '\n')
            lineStart = true;
        else if (!std::isspace(static_cast<unsigned char>(c)))
            lineStart = false;
        if (c == '{') {
            if (depth == 0) {
                // Only the text before the brace is examined, so a function passes while a uniform
                // block stops the reflection.
                for (const std::string& t : Tokens(code.substr(start, i - start)))
                    if (t == "uniform")
                        throw std::invalid_argument("shader: uniform blocks and structs are not "
                                                    "supported");
            }
            ++depth;
        } else if (c == '}') {
            if (--depth == 0) start = i + 1;
        } else if (c == ';' && depth == 0) {
            Declaration d;
            const std::vector<std::string> tokens = Tokens(code.substr(start, i - start));
            if (!tokens.empty() && ParseDeclaration(tokens, d)) {
                if (HasQualifier(d, "uniform")) {
                    // GLSL does not allow samplers in a uniform block, so they stay in the source;
                    // the order of this list later gives their slots.
                    if (d.type.find("sampler") != std::string::npos) {
                        for (const Declarator& n : d.names)
                            stage.samplers.push_back(n.name);
                    } else {
                        const TypeInfo* t = FindType(d.type);
                        if (!t)
                            throw std::invalid_argument("shader: uniform type " + d.type +
                                                        " is not supported");
                        for (const Declarator& n : d.names) {
                            GlslVariable v{n.name, 0, 0, t->type, t->columns, t->rows, n.elements};
                            LayOut(v, *t, cursor);
                            stage.variables.push_back(v);
                            // Members must be written in the order LayOut placed them, or the
                            // compiler's std140 offsets would differ from the recorded ones.
                            members += " " + d.type + " " + n.name + n.arrayText + ";";
                        }
                        // The range begins right after the previous declaration, so comments in
                        // front of the uniform are removed with it.
                        removed.push_back({start, i + 1});
                    }
                } else if (vertexStage && HasQualifier(d, "in")) {
                    for (const Declarator& n : d.names)
                        stage.inputs.push_back(InputFor(n.name, stage.inputs));
                }
            }
            start = i + 1;
        }
    }
    // Without plain uniforms the source is returned unchanged and blockName stays empty, which
    // Glsl_BuildBlob reads as no block.
    if (removed.empty()) {
        stage.source = source;
        return stage;
    }
    stage.blockName = vertexStage ? "lf_VertexUniforms" : "lf_PixelUniforms";
    stage.blockSize = RoundUp(cursor, 16);
    size_t at = 0;
    for (size_t r = 0; r < removed.size(); ++r) {
        stage.source += source.substr(at, removed[r].start - at);
        // The block has no instance name, so its members stay global and the shader's code can use
        // them unchanged. Standing at the first uniform, it comes before the uses of the later
        // ones too. For vec3 a and float b the offsets are 0 and 12 and the block size is 16.
        if (r == 0)
            stage.source +=
                "layout(std140, row_major) uniform " + stage.blockName + " {" + members + " };";
        for (size_t k = removed[r].start; k < removed[r].end; ++k)
            if (source[k] == '\n') stage.source += '\n';
        at = removed[r].end;
    }
    stage.source += source.substr(at);
    return stage;
}

std::vector<uint8_t> Glsl_BuildBlob(const GlslStage& stage) {
    constexpr uint32_t kHeader = 52;
    const uint32_t cbCount = stage.blockName.empty() ? 0 : 1;
    const uint32_t cbTable = kHeader;
    const uint32_t varTable = cbTable + 20 * cbCount;
    // Tables follow the header back to back, strings after them. One block, two variables, one
    // sampler and one input put them at 52, 72, 136 and 148, with strings from 168.
    const uint32_t samplerTable = varTable + 32 * uint32_t(stage.variables.size());
    const uint32_t inputTable = samplerTable + 12 * uint32_t(stage.samplers.size());
    const uint32_t strings = inputTable + 20 * uint32_t(stage.inputs.size());
    std::vector<uint8_t> blob(strings, 0);
    // Writes by offset and not through a kept pointer, because text grows the vector and may move
    // its storage.
    auto put = [&blob](uint32_t at, uint32_t v) { std::memcpy(&blob[at], &v, 4); };
    auto text = [&blob](const std::string& s) {
        const auto at = uint32_t(blob.size());
        blob.insert(blob.end(), s.begin(), s.end());
        blob.push_back(0);
        return at;
    };
    put(4, cbCount);
    put(8, uint32_t(stage.variables.size()));
    put(12, uint32_t(stage.samplers.size()));
    put(20, uint32_t(stage.inputs.size()));
    put(28, cbCount ? cbTable : 0);
    put(32, stage.variables.empty() ? 0 : varTable);
    put(36, stage.samplers.empty() ? 0 : samplerTable);
    put(44, stage.inputs.empty() ? 0 : inputTable);
    if (cbCount) {
        put(cbTable, text(stage.blockName));
        put(cbTable + 16, uint32_t(stage.blockSize));
    }
    for (size_t i = 0; i < stage.variables.size(); ++i) {
        const GlslVariable& v = stage.variables[i];
        const auto row = varTable + 32 * uint32_t(i);
        put(row, text(v.name));
        const int32_t fields[7] = {0, v.offset, v.size, v.type, v.columns, v.rows, v.elements};
        for (int f = 0; f < 7; ++f)
            put(row + 4 + 4 * f, uint32_t(fields[f]));
    }
    for (size_t i = 0; i < stage.samplers.size(); ++i) {
        const auto row = samplerTable + 12 * uint32_t(i);
        put(row, text(stage.samplers[i]));
        put(row + 4, uint32_t(i));
    }
    for (size_t i = 0; i < stage.inputs.size(); ++i) {
        const auto row = inputTable + 20 * uint32_t(i);
        put(row, text(stage.inputs[i].semantic));
        put(row + 4, uint32_t(stage.inputs[i].semanticIndex));
        put(row + 8, text(stage.inputs[i].attribute));
    }
    // Pads so that the source starts on a 4-byte boundary: 181 bytes become 184.
    while (blob.size() % 4)
        blob.push_back(0);
    const auto code = uint32_t(blob.size());
    text(stage.source);
    // The length counts the terminating zero that text appends. These header words can be filled
    // in last because their space was reserved at the start.
    put(24, uint32_t(stage.source.size() + 1));
    put(48, code);
    return blob;
}

} // namespace datafile
