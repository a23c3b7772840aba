// Reads a data-file description (the text format of mkdata) into a writer.
#include "tools/datafile/description_reader.h"

#include <array>
#include <fstream>
#include <sstream>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <istream>
#include <iterator>
#include <limits>
#include <optional>
#include <stdexcept>
#include <vector>

#include "tools/datafile/assembler.h"
#include "tools/datafile/data_file_writer.h"

namespace datafile {

namespace {

struct DescriptionError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Splits a line into words and quoted texts; an unquoted '#' starts a comment.
std::vector<std::string> Tokenize(const std::string& line) {
    std::vector<std::string> tokens;
    size_t i = 0;
    while (true) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
            ++i;
        if (i == line.size() || line[i] == '#') return tokens;
        std::string token;
        if (line[i] != '"') {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
                token += line[i++];
            tokens.push_back(token);
            continue;
        }
        for (++i;; ++i) {
            if (i == line.size()) throw DescriptionError("unterminated text");
            if (line[i] == '"') break;
            if (line[i] == '\\') {
                if (++i == line.size()) throw DescriptionError("unterminated text");
                const char c = line[i];
                token += c == 'n' ? '\n' : c == 't' ? '\t' : c;
            } else {
                token += line[i];
            }
        }
        ++i;
        tokens.push_back(token);
    }
}

class Statement {
  public:
    explicit Statement(std::vector<std::string> tokens) : m_tokens(std::move(tokens)) {}

    size_t Left() const { return m_tokens.size() - m_next; }
    const std::string& Word() {
        if (m_next == m_tokens.size()) throw DescriptionError("missing argument");
        return m_tokens[m_next++];
    }
    // A C integer within [min, max].
    int64_t Int(int64_t min, int64_t max) {
        const uint64_t v = Unsigned(uint64_t(std::numeric_limits<int64_t>::max()), true);
        const int64_t n = int64_t(v);
        if (n < min || n > max) throw DescriptionError("number out of range: " + m_last);
        return n;
    }
    uint32_t U32() { return uint32_t(Int(0, std::numeric_limits<uint32_t>::max())); }
    int32_t I32() {
        return int32_t(
            Int(std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
    }
    uint64_t U64() { return Unsigned(std::numeric_limits<uint64_t>::max(), false); }
    float F32() {
        const std::string& text = Word();
        char* end = nullptr;
        const float v = std::strtof(text.c_str(), &end);
        if (text.empty() || *end) throw DescriptionError("not a number: " + text);
        return v;
    }
    // CODE:AT
    NameUse Use() {
        const std::string& text = Word();
        const size_t colon = text.find(':');
        if (colon == std::string::npos) throw DescriptionError("a use is CODE:AT, not " + text);
        Statement parts({"use", text.substr(0, colon), text.substr(colon + 1)});
        const uint32_t code = parts.U32();
        return {code, parts.U32()};
    }
    void End() {
        if (Left()) throw DescriptionError("unexpected argument: " + m_tokens[m_next]);
    }

  private:
    uint64_t Unsigned(uint64_t max, bool signedAllowed) {
        m_last = Word();
        const bool negative = !m_last.empty() && m_last[0] == '-';
        if (negative && !signedAllowed) throw DescriptionError("negative number: " + m_last);
        char* end = nullptr;
        errno = 0;
        const uint64_t v = negative ? uint64_t(std::strtoll(m_last.c_str(), &end, 0))
                                    : std::strtoull(m_last.c_str(), &end, 0);
        if (m_last.empty() || *end || errno == ERANGE)
            throw DescriptionError("not a number: " + m_last);
        if (!negative && v > max) throw DescriptionError("number out of range: " + m_last);
        return v;
    }

    std::vector<std::string> m_tokens;
    size_t m_next = 1;
    std::string m_last;
};

// The whole text of a shader source file (.vsh, .fsh).
std::string TextFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw DescriptionError("cannot read " + path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::array<uint8_t, 16> HexBytes(const std::string& text) {
    std::array<uint8_t, 16> bytes{};
    if (text.size() != 32) throw DescriptionError("identifier needs 32 hex digits");
    for (size_t i = 0; i < 16; ++i) {
        char* end = nullptr;
        const std::string pair = text.substr(2 * i, 2);
        bytes[i] = uint8_t(std::strtoul(pair.c_str(), &end, 16));
        if (*end || pair.find_first_of("+- ") != std::string::npos)
            throw DescriptionError("identifier needs 32 hex digits");
    }
    return bytes;
}

void ReadHeader(Statement& s, GameHeader& h) {
    const std::string field = s.Word();
    if (field == "bytecode")
        h.bytecodeVersion = uint8_t(s.Int(0, 255));
    else if (field == "debug")
        h.debug = uint8_t(s.Int(0, 255));
    else if (field == "file")
        h.fileName = s.Word();
    else if (field == "config")
        h.configName = s.Word();
    else if (field == "name")
        h.gameName = s.Word();
    else if (field == "display")
        h.displayName = s.Word();
    else if (field == "last_object")
        h.lastObjectId = s.U32();
    else if (field == "last_tile")
        h.lastTileId = s.U32();
    else if (field == "game_id")
        h.gameId = s.U32();
    else if (field == "identifier")
        h.identifier = HexBytes(s.Word());
    else if (field == "flags")
        h.optionFlags = s.U32();
    else if (field == "feature_mask")
        h.featureMask = s.U64();
    else if (field == "speed")
        h.gameSpeed = s.F32();
    else if (field == "size") {
        h.windowWidth = s.U32();
        h.windowHeight = s.U32();
    } else if (field == "rooms") {
        while (s.Left())
            h.roomOrder.push_back(s.U32());
    } else {
        throw DescriptionError("unknown header field: " + field);
    }
}

void ReadOption(Statement& s, GameOptions& o) {
    const std::string field = s.Word();
    if (field == "form") {
        const std::string form = s.Word();
        if (form != "old" && form != "new") throw DescriptionError("form is old or new");
        o.oldForm = form == "old";
    } else if (field == "bits") {
        o.bits = s.U64();
    } else if (field == "colour") {
        o.windowColour = s.U32();
    } else if (field == "constant") {
        const std::string name = s.Word();
        o.constants.push_back({name, s.Word()});
    } else {
        throw DescriptionError("unknown option field: " + field);
    }
}

CodeEntry ReadCode(Statement& s, bool nested) {
    CodeEntry entry;
    entry.name = s.Word();
    if (nested) {
        entry.sharedWith = s.I32();
        entry.sharedOffset = s.U32();
    }
    entry.locals = uint16_t(s.Int(0, 0xFFFF));
    entry.args = uint16_t(s.Int(0, 0x1FFF));
    if (s.Left()) entry.flags = uint8_t(s.Int(0, 7));
    return entry;
}

std::vector<uint32_t> ReadIds(Statement& s, const std::optional<std::vector<uint32_t>>& list) {
    std::vector<uint32_t> ids = list.value_or(std::vector<uint32_t>{});
    while (s.Left())
        ids.push_back(s.U32());
    return ids;
}

// A curve channel's TYPE[:ITERATIONS] (type linear, smooth, bezier or a number), then its points:
// X Y each, or X Y IN_X IN_Y OUT_X OUT_Y for a bezier channel.
CurveChannelRecord ReadCurveChannel(Statement& s, std::string name) {
    CurveChannelRecord channel;
    channel.name = std::move(name);
    const std::string text = s.Word();
    const size_t colon = text.find(':');
    const std::string type = text.substr(0, colon);
    static const char* const kTypes[] = {"linear", "smooth", "bezier"};
    channel.type = -1;
    for (int32_t t = 0; t < 3; ++t)
        if (type == kTypes[t]) channel.type = t;
    if (channel.type < 0) channel.type = Statement({"type", type}).I32();
    if (colon != std::string::npos)
        channel.iterations = Statement({"iterations", text.substr(colon + 1)}).I32();
    while (s.Left()) {
        CurvePointRecord p;
        p.x = s.F32();
        p.value = s.F32();
        if (channel.type == 2) {
            p.inHandleX = s.F32();
            p.inHandleY = s.F32();
            p.outHandleX = s.F32();
            p.outHandleY = s.F32();
        }
        channel.points.push_back(p);
    }
    return channel;
}

// curve NAME [TYPE[:ITERATIONS] POINTS...]  |  curve -
void ReadAnimCurve(Statement& s, DataFileWriter& w) {
    AnimCurveRecord curve;
    curve.name = s.Word();
    if (curve.name == "-") {
        w.AddEmptyAnimCurve();
        return;
    }
    if (s.Left()) curve.channels.push_back(ReadCurveChannel(s, ""));
    w.AddAnimCurve(std::move(curve));
}

// channel NAME TYPE[:ITERATIONS] POINTS...: a further channel of the last curve.
void ReadAnimCurveChannel(Statement& s, DataFileWriter& w) {
    if (w.AnimCurves().empty() || !w.AnimCurves().back())
        throw DescriptionError("channel without a curve");
    std::string name = s.Word();
    w.LastAnimCurve().channels.push_back(ReadCurveChannel(s, std::move(name)));
}

// The bytecode files of `assemble` lines, assembled once the code rows are written.
std::vector<std::string> g_assembleFiles;

void ReadStatement(Statement& s, const std::string& keyword, DataFileWriter& w,
                   std::vector<CodeEntry>& code) {
    if (keyword == "header") {
        ReadHeader(s, w.Header());
    } else if (keyword == "string") {
        w.AddString(s.Word());
    } else if (keyword == "variables") {
        VariableCounts counts;
        counts.globals = s.U32();
        counts.users = s.U32();
        counts.maxLocals = s.U32();
        w.SetVariableCounts(counts);
    } else if (keyword == "variable") {
        VariableRecord v;
        v.name = s.Word();
        v.instanceKind = s.I32();
        v.id = s.I32();
        while (s.Left())
            v.uses.push_back(s.Use());
        w.AddVariable(std::move(v));
    } else if (keyword == "function") {
        FunctionRecord f;
        f.name = s.Word();
        while (s.Left())
            f.uses.push_back(s.Use());
        w.AddFunction(std::move(f));
    } else if (keyword == "code" || keyword == "nested") {
        code.push_back(ReadCode(s, keyword == "nested"));
    } else if (keyword == "assemble") {
        g_assembleFiles.push_back(s.Word());
    } else if (keyword == "words") {
        if (code.empty() || code.back().sharedWith >= 0)
            throw DescriptionError("words need a code entry before them");
        while (s.Left())
            code.back().bytecode.push_back(s.U32());
    } else if (keyword == "locals") {
        CodeLocals row;
        row.codeName = s.Word();
        while (s.Left())
            row.names.push_back(s.Word());
        w.AddCodeLocals(std::move(row));
    } else if (keyword == "script") {
        const std::string name = s.Word();
        if (name == "-")
            w.AddEmptyScript();
        else
            w.AddScript({name, s.I32()});
    } else if (keyword == "object") {
        const std::string name = s.Word();
        if (name == "-") {
            w.AddEmptyObject();
        } else {
            ObjectRecord o;
            o.name = name;
            o.sprite = s.I32();
            o.parent = s.I32();
            while (s.Left()) {
                ObjectEvent e;
                e.type = s.U32();
                e.subtype = s.U32();
                e.codeId = s.I32();
                o.events.push_back(e);
            }
            w.AddObject(std::move(o));
        }
    } else if (keyword == "timeline") {
        const std::string name = s.Word();
        if (name == "-") {
            w.AddEmptyTimeline();
        } else {
            TimelineRecord t;
            t.name = name;
            while (s.Left()) {
                TimelineMoment m;
                m.time = s.I32();
                m.codeId = s.I32();
                t.moments.push_back(m);
            }
            w.AddTimeline(std::move(t));
        }
    } else if (keyword == "room") {
        const std::string name = s.Word();
        if (name == "-") {
            w.AddEmptyRoom();
        } else {
            RoomRecord r;
            r.name = name;
            r.width = s.I32();
            r.height = s.I32();
            r.speed = s.I32();
            r.persistent = s.I32() != 0;
            r.creationCode = s.I32();
            r.format = 1;
            w.AddRoom(std::move(r));
        }
    } else if (keyword == "instance") {
        if (w.Rooms().empty() || !w.Rooms().back())
            throw DescriptionError("instance without a room");
        RoomInstance i;
        i.x = s.I32();
        i.y = s.I32();
        i.object = s.I32();
        i.id = s.I32();
        if (s.Left()) i.creationCode = s.I32();
        if (s.Left()) i.preCreateCode = s.I32();
        w.LastRoom().instances.push_back(i);
    } else if (keyword == "shader") {
        ShaderAsset shader;
        shader.name = s.Word();
        shader.kind = s.I32();
        shader.vertexSource = TextFile(s.Word());
        shader.pixelSource = TextFile(s.Word());
        w.AddShader(std::move(shader));
    } else if (keyword == "curve") {
        ReadAnimCurve(s, w);
    } else if (keyword == "channel") {
        ReadAnimCurveChannel(s, w);
    } else if (keyword == "glob") {
        w.SetGlobalInit(ReadIds(s, w.GlobalInit()));
    } else if (keyword == "gmen") {
        w.SetGameEnd(ReadIds(s, w.GameEnd()));
    } else if (keyword == "option") {
        ReadOption(s, w.Options());
    } else if (keyword == "features") {
        std::vector<std::string> features = w.Features().value_or(std::vector<std::string>{});
        while (s.Left())
            features.push_back(s.Word());
        w.SetFeatures(std::move(features));
    } else if (keyword == "lang_keys") {
        while (s.Left())
            w.Languages().keys.push_back(s.Word());
    } else if (keyword == "language") {
        Language language;
        language.name = s.Word();
        language.region = s.Word();
        while (s.Left())
            language.texts.push_back(s.Word());
        w.Languages().languages.push_back(std::move(language));
    } else {
        throw DescriptionError("unknown statement: " + keyword);
    }
    s.End();
}

} // namespace

bool Description_Read(std::istream& in, DataFileWriter& writer, std::string& error) {
    // Code entries collect their words until the end, then go to the writer in order.
    std::vector<CodeEntry> code;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        try {
            std::vector<std::string> tokens = Tokenize(line);
            if (tokens.empty()) continue;
            const std::string keyword = tokens[0];
            Statement statement(std::move(tokens));
            ReadStatement(statement, keyword, writer, code);
        } catch (const DescriptionError& e) {
            error = "line " + std::to_string(number) + ": " + e.what();
            return false;
        }
    }
    for (CodeEntry& entry : code)
        writer.AddCode(std::move(entry));
    // Assembled entries follow the code rows, in the order of the assemble lines.
    for (const std::string& path : g_assembleFiles) {
        std::ifstream file(path);
        std::stringstream text;
        text << file.rdbuf();
        try {
            if (!file) throw AssemblyError("cannot read " + path);
            Assemble(writer, text.str());
        } catch (const AssemblyError& e) {
            error = path + ": " + e.what();
            g_assembleFiles.clear();
            return false;
        }
    }
    g_assembleFiles.clear();
    return true;
}

} // namespace datafile
