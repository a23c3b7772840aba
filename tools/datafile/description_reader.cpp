// Reads a data-file description (the text format of mkdata) into a writer.
#include "tools/datafile/description_reader.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <istream>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "tools/datafile/assembler.h"
#include "tools/datafile/data_file_writer.h"
#include "tools/datafile/font_render.h"
#include "tools/datafile/png_image.h"
#include "tools/datafile/sound_probe.h"
#include "tools/datafile/texture_packer.h"

namespace datafile {

namespace {

// Turns a line-based text description into the records of a DataFileWriter. A line is split into
// tokens, wrapped in a Statement whose cursor hands out checked arguments, and dispatched by its
// first word to a reader that adds or extends records. DescriptionState carries what spans lines:
// the asset names, the images to pack and the callbacks that fill in references by name. After the
// last line the order is fixed: code rows, assembled files, callbacks, then texture pages. A
// mistake in a line is thrown as DescriptionError and reaches the caller as a message with the
// line's number.
struct DescriptionError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Splits a line into words and quoted texts; an unquoted '#' starts a comment.
std::vector<std::string> Tokenize(const std::string& line) {
    // A blank or comment-only line gives no tokens. The '#' counts only where a token would start,
    // so a#b is one word, and a quoted text may hold '#', spaces or nothing at all.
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
        // Starts after the opening quote and stops on the closing one. The escapes \n and \t
        // become a newline and a tab; a backslash before another character yields that character,
        // which is how a quote or a backslash gets into a text.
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
        // Steps over the closing quote; otherwise the next round would take it for the start of
        // another text.
        ++i;
        tokens.push_back(token);
    }
}

// A cursor over one line's tokens. Arguments are taken strictly left to right, and a missing or
// malformed one throws, so the readers can take what they need without checking first.
class Statement {
  public:
    explicit Statement(std::vector<std::string> tokens) : m_tokens(std::move(tokens)) {}

    size_t Left() const { return m_tokens.size() - m_next; }
    // The next argument, not taken; null when none is left.
    const std::string* Peek() const {
        return m_next < m_tokens.size() ? &m_tokens[m_next] : nullptr;
    }
    // Other argument readers take their text through here, so running out of arguments gives the
    // same error for numbers and names.
    const std::string& Word() {
        if (m_next == m_tokens.size()) throw DescriptionError("missing argument");
        return m_tokens[m_next++];
    }
    // A C integer within [min, max].
    int64_t Int(int64_t min, int64_t max) {
        // Unsigned returns a negative number as its two's-complement bits and the cast restores
        // the sign: "-5" arrives as 2^64 - 5 and n becomes -5. The limit passed in keeps a large
        // positive number from turning negative in that cast.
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
    // Does not go through Int, whose int64_t result cannot hold values above 2^63 - 1.
    uint64_t U64() { return Unsigned(std::numeric_limits<uint64_t>::max(), false); }
    float F32() {
        const std::string& text = Word();
        char* end = nullptr;
        const float v = std::strtof(text.c_str(), &end);
        // strtof stops at the first character it cannot use, so "1.5x" leaves end on the x. The
        // empty text needs its own test because there end is already at the terminator.
        if (text.empty() || *end) throw DescriptionError("not a number: " + text);
        return v;
    }
    // CODE:AT
    NameUse Use() {
        const std::string& text = Word();
        const size_t colon = text.find(':');
        if (colon == std::string::npos) throw DescriptionError("a use is CODE:AT, not " + text);
        // The two halves get the same number checks through a second Statement; "use" merely fills
        // the keyword slot that the cursor skips. "3:0x10" gives the pair 3 and 16.
        Statement parts({"use", text.substr(0, colon), text.substr(colon + 1)});
        const uint32_t code = parts.U32();
        return {code, parts.U32()};
    }
    // Called after a statement's reader has finished, so surplus words are an error instead of
    // being dropped silently.
    void End() {
        if (Left()) throw DescriptionError("unexpected argument: " + m_tokens[m_next]);
    }

  private:
    // Shared by the integer readers. Negative input is parsed as signed and returned as its 64-bit
    // pattern; max applies to non-negative input alone, so a caller that allows a sign has to
    // check the lower bound itself, as Int does.
    uint64_t Unsigned(uint64_t max, bool signedAllowed) {
        m_last = Word();
        const bool negative = !m_last.empty() && m_last[0] == '-';
        if (negative && !signedAllowed) throw DescriptionError("negative number: " + m_last);
        char* end = nullptr;
        // strtoll and strtoull report overflow through errno and do not reset it on success, so an
        // old ERANGE would make a good number fail.
        errno = 0;
        // Base 0 follows the C prefixes: "0x1F" is 31 and "010" is 8.
        const uint64_t v = negative ? uint64_t(std::strtoll(m_last.c_str(), &end, 0))
                                    : std::strtoull(m_last.c_str(), &end, 0);
        if (m_last.empty() || *end || errno == ERANGE)
            throw DescriptionError("not a number: " + m_last);
        if (!negative && v > max) throw DescriptionError("number out of range: " + m_last);
        return v;
    }

    std::vector<std::string> m_tokens;
    // Token 0 is the keyword, so arguments start at 1. Code that builds a Statement for a single
    // value has to put a filler in front of it.
    size_t m_next = 1;
    // Keeps the text of the last integer taken, so that Int can quote it in a range error after
    // the cursor has moved on.
    std::string m_last;
};

// The whole content of a file the description names.
std::string TextFile(const std::string& path) {
    // Binary mode keeps line ends and zero bytes as they are, which BinaryFile depends on for
    // images and sounds.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw DescriptionError("cannot read " + path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<uint8_t> BinaryFile(const std::string& path) {
    const std::string text = TextFile(path);
    return std::vector<uint8_t>(text.begin(), text.end());
}

// A C integer, as Statement reads them.
bool IsInteger(const std::string& text) {
    // Overflow is deliberately not tested here: a number too large still counts as an integer, so
    // it fails in IntegerOf with a number error and is not looked up as a name.
    char* end = nullptr;
    std::strtoll(text.c_str(), &end, 0);
    return !text.empty() && !*end;
}

int32_t IntegerOf(const std::string& text) {
    // The empty first token stands in the keyword slot. Values outside the int32_t range throw.
    return Statement({"", text}).I32();
}

// What a description builds besides the writer's records: where its files are, the asset names
// it gave, the images waiting for texture pages, and what is resolved once every line is read
// (code entries by name, and assets named before the line that lists them).
struct DescriptionState {
    // Holds a reference to the caller's files, so whatever the readers add to them is visible to
    // the caller.
    explicit DescriptionState(DescriptionFiles& f) : files(f) {}

    DescriptionFiles& files;
    int line = 0;
    std::map<std::string, int> assetLines; // asset name: the line that gave it
    // Filled by ReadObject and ReadSprite. Callbacks keep references to these maps, so the state
    // must outlive the running of `later`.
    std::map<std::string, int32_t> objects, sprites;
    std::map<std::string, uint32_t> codeRows; // filled once every line is read
    // Pairs of line number and callback, run in the order they were recorded.
    std::vector<std::pair<int, std::function<void()>>> later;
    // Only the paths are collected while lines are read; the files are assembled after the code
    // rows are in the writer.
    std::vector<std::string> assembleFiles;
    CTexturePacker packer;
    // The number of page entries the writer held before the first line; packed images are numbered
    // from here.
    uint32_t firstPageEntry = 0;
    // One below the first id to hand out, because ReadInstance increments before use: the first
    // placed instance gets 100001.
    int32_t lastInstanceId = kFirstPlacedId - 1;
    // Runs on through all rooms of the description, so two layers never share an id.
    int32_t nextLayerId = 0;

    static constexpr int32_t kFirstPlacedId = 100001;

    std::string Path(const std::string& name) const {
        // Absolute paths, and names read without a folder, stay as given. With folder "game",
        // "img/a.png" becomes "game/img/a.png".
        if (files.folder.empty() || name.empty() || name[0] == '/') return name;
        return files.folder + "/" + name;
    }
    // Names are unique across every kind of asset.
    void Name(const std::string& name) {
        // emplace leaves an existing entry alone and returns it, which gives the error the line
        // that took the name first.
        const auto [it, added] = assetLines.emplace(name, line);
        if (!added)
            throw DescriptionError("the name " + name + " is taken on line " +
                                   std::to_string(it->second));
    }
    // Runs `resolve` once every line is read; its failure names this line.
    void Later(std::function<void()> resolve) { later.emplace_back(line, std::move(resolve)); }
    // The page entry an image will have once the pages are packed.
    int32_t PageEntry(RgbaImage image) {
        // The index is handed out before the entry exists. With 10 entries in the writer at the
        // start, the image the packer numbers 2 is entry 12, and this holds as long as nothing
        // else adds page entries before the packer writes.
        return int32_t(firstPageEntry + packer.Add(std::move(image)));
    }
};

// An asset given by index (-1: none) or by name, a name being looked up once every line is read.
void Refer(DescriptionState& st, const std::string& word,
           const std::map<std::string, int32_t>& names, const char* kind,
           std::function<void(int32_t)> set) {
    // An integer reaches `set` right away, while the statement is still being read, so the record
    // that `set` changes must already be in the writer. A word that reads as an integer is never
    // looked up as a name.
    if (IsInteger(word)) return set(IntegerOf(word));
    // The map is captured by reference so that the callback sees assets from later lines; the word
    // is copied because the statement is gone by then. The `set` callbacks hold indices instead of
    // record references, since adding records can move the earlier ones.
    st.Later([&names, word, kind, set] {
        const auto it = names.find(word);
        if (it == names.end()) throw DescriptionError(std::string("no ") + kind + " named " + word);
        set(it->second);
    });
}

// A code entry given by row or by name.
void ReferCode(DescriptionState& st, const std::string& word, std::function<void(int32_t)> set) {
    if (IsInteger(word)) return set(IntegerOf(word));
    // codeRows is empty until the last line is read and the files are assembled, so a name cannot
    // be resolved any earlier.
    st.Later([&st, word, set] {
        const auto it = st.codeRows.find(word);
        if (it == st.codeRows.end()) throw DescriptionError("no code entry named " + word);
        set(int32_t(it->second));
    });
}

// Code ids of a list (global init, game end), each a code row or an entry's name.
void ReadIds(Statement& s, DescriptionState& st, DataFileWriter& w, bool gameEnd) {
    // Starts from a copy of the current list, so repeated glob or gmen lines add to it instead of
    // replacing it.
    std::vector<uint32_t> ids = (gameEnd ? w.GameEnd() : w.GlobalInit()).value_or(std::vector<uint32_t>{});
    std::vector<std::string> words;
    while (s.Left())
        words.push_back(s.Word());
    const size_t first = ids.size();
    // Reserves a slot per word before anything is resolved, so the ids keep the order of the words
    // even though names are filled in later. With 2 ids present and 3 new words, the words own
    // slots 2, 3 and 4.
    ids.resize(first + words.size());
    // The list must be in the writer before ReferCode runs, because a numeric word edits it at
    // once. It is set even for a line without words, which is enough to have the chunk written.
    gameEnd ? w.SetGameEnd(std::move(ids)) : w.SetGlobalInit(std::move(ids));
    for (size_t i = 0; i < words.size(); ++i)
        ReferCode(st, words[i], [&w, gameEnd, at = first + i](int32_t row) {
            // The writer gives read access alone, so a change is made on a copy that is then set
            // again.
            std::vector<uint32_t> list = *(gameEnd ? w.GameEnd() : w.GlobalInit());
            list[at] = uint32_t(row);
            gameEnd ? w.SetGameEnd(std::move(list)) : w.SetGlobalInit(std::move(list));
        });
}

std::array<uint8_t, 16> HexBytes(const std::string& text) {
    // Bytes keep the order of the text: the first two digits go to bytes[0], and "1F" is stored as
    // 31.
    std::array<uint8_t, 16> bytes{};
    if (text.size() != 32) throw DescriptionError("identifier needs 32 hex digits");
    for (size_t i = 0; i < 16; ++i) {
        char* end = nullptr;
        const std::string pair = text.substr(2 * i, 2);
        bytes[i] = uint8_t(std::strtoul(pair.c_str(), &end, 16));
        // strtoul accepts a sign or a leading space, so "+1" would otherwise pass as a pair of hex
        // digits.
        if (*end || pair.find_first_of("+- ") != std::string::npos)
            throw DescriptionError("identifier needs 32 hex digits");
    }
    return bytes;
}

// Sets one field per statement. A later line for the same field overwrites the earlier value,
// except for rooms, which appends.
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
        // Width comes first, then height; giving only one of them is an error.
        h.windowWidth = s.U32();
        h.windowHeight = s.U32();
    } else if (field == "rooms") {
        // The order of the ids here is the room order, and further rooms lines continue it.
        while (s.Left())
            h.roomOrder.push_back(s.U32());
    } else {
        throw DescriptionError("unknown header field: " + field);
    }
}

// The caller passes w.Options(), so the first option line already causes the options chunk to be
// written. Constants accumulate in the order given; the other fields keep the last value.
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
        // The name is read into a variable first, which makes it plain that the value is the word
        // after it.
        o.constants.push_back({name, s.Word()});
    } else {
        throw DescriptionError("unknown option field: " + field);
    }
}

CodeEntry ReadCode(Statement& s, bool nested) {
    CodeEntry entry;
    entry.name = s.Word();
    // A nested entry also names the entry whose bytecode it shares, by row, and an offset into it.
    // ReadStatement refuses words for it because it has no bytecode of its own.
    if (nested) {
        entry.sharedWith = s.I32();
        entry.sharedOffset = s.U32();
    }
    // The ranges are checked before the casts, so a value that does not fit is reported and not
    // cut: at most 65535 locals, 8191 args and 7 for the optional flags.
    entry.locals = uint16_t(s.Int(0, 0xFFFF));
    entry.args = uint16_t(s.Int(0, 0x1FFF));
    if (s.Left()) entry.flags = uint8_t(s.Int(0, 7));
    return entry;
}


// entries FILE
void ReadEntries(Statement& s, DescriptionState& st, std::vector<CodeEntry>& code) {
    // Adds one code entry per non-blank line with nothing but its name set. The entries join the
    // same list as those of code lines, so their rows follow the order of the statements.
    const std::string path = st.Path(s.Word());
    std::istringstream lines(TextFile(path));
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
        ++number;
        const size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos) continue;
        // Trims spaces, tabs and a carriage return from both ends, so files with Windows line ends
        // give clean names. A '#' has no special meaning in these files.
        const std::string name = line.substr(first, line.find_last_not_of(" \t\r") + 1 - first);
        // The message carries the line within the named file; Description_Read puts the line of
        // the entries statement in front of it.
        if (name.find_first_of(" \t") != std::string::npos)
            throw DescriptionError(path + " line " + std::to_string(number) +
                                   ": a code entry name has no spaces");
        CodeEntry entry;
        entry.name = name;
        code.push_back(std::move(entry));
    }
}

// An event of an object by the suffix of its code entry's name.
struct EventKind {
    const char* name;
    uint32_t type;
    bool bare; // may stand without a number: subtype 0, entry suffix "_0"
};

// A kind that is not bare needs its number: "Alarm_0" is accepted, while "Alarm" ends up as an
// unknown event.
constexpr EventKind kEventKinds[] = {
    {"Create", 0, true},       {"Destroy", 1, true},   {"Alarm", 2, false},
    {"Step", 3, true},         {"Keyboard", 5, false}, {"Mouse", 6, false},
    {"Other", 7, false},       {"Draw", 8, true},      {"KeyPress", 9, false},
    {"KeyRelease", 10, false}, {"CleanUp", 12, true},  {"PreCreate", 14, true},
};
// Kept out of the table because what follows its name is an object, not a subtype number.
constexpr uint32_t kCollisionEvent = 4;

// The event a suffix names ("Create", "Alarm_0", "Draw_64", "Collision_obj_player") and the
// suffix of its code entry; a collision's subtype is its object's name, in `with`.
ObjectEvent ParseEvent(const std::string& text, std::string& suffix, std::string& with) {
    // Splits at the first underscore only, so "Collision_obj_player" gives the kind "Collision"
    // and the rest "obj_player".
    const size_t bar = text.find('_');
    const std::string kind = text.substr(0, bar);
    const std::string rest = bar == std::string::npos ? "" : text.substr(bar + 1);
    ObjectEvent event;
    // The subtype is left for the caller to fill from `with`, since the object may be described
    // further down.
    if (kind == "Collision" && !rest.empty()) {
        event.type = kCollisionEvent;
        with = rest;
        suffix = text;
        return event;
    }
    for (const EventKind& k : kEventKinds) {
        if (kind != k.name) continue;
        event.type = k.type;
        // "Create" is type 0 with the entry suffix "Create_0", the same suffix that the
        // written-out "Create_0" gives.
        if (rest.empty() && k.bare) {
            suffix = text + "_0";
            return event;
        }
        // Digits only, so a sign or a hex prefix is not taken for a subtype. "Draw_64" becomes
        // type 8, subtype 64 and keeps its text as the suffix.
        if (!rest.empty() && rest.find_first_not_of("0123456789") == std::string::npos) {
            event.subtype = uint32_t(Statement({"", rest}).U32());
            suffix = text;
            return event;
        }
    }
    // Also reached when the kind is known but its number is missing or malformed.
    throw DescriptionError("unknown event: " + text);
}

// object NAME SPRITE PARENT [TYPE SUBTYPE CODE]...  |  object NAME SPRITE PARENT [OPTION]...
void ReadObject(Statement& s, DataFileWriter& w, DescriptionState& st) {
    const std::string name = s.Word();
    if (name == "-") {
        w.AddEmptyObject();
        return;
    }
    st.Name(name);
    ObjectRecord record;
    record.name = name;
    // The object is added before its references are read, because a numeric sprite or parent is
    // stored through ObjectAt(index) at once.
    const uint32_t index = w.AddObject(std::move(record));
    st.objects[name] = int32_t(index);
    Refer(st, s.Word(), st.sprites, "sprite",
          [&w, index](int32_t v) { w.ObjectAt(index).sprite = v; });
    Refer(st, s.Word(), st.objects, "object",
          [&w, index](int32_t v) { w.ObjectAt(index).parent = v; });
    // Stays valid to the end of this function, as no object is added in between. The callbacks
    // outlive it and go through the index instead.
    ObjectRecord& o = w.ObjectAt(index);
    // An integer after the parent selects the form of plain triples, which runs to the end of the
    // line. Anything else is read as options.
    if (s.Peek() && IsInteger(*s.Peek())) {
        while (s.Left()) {
            ObjectEvent e;
            e.type = s.U32();
            e.subtype = s.U32();
            e.codeId = s.I32();
            o.events.push_back(e);
        }
        return;
    }
    while (s.Left()) {
        const std::string option = s.Word();
        if (option == "visible") {
            o.visible = s.Int(0, 1) != 0;
        } else if (option == "persistent") {
            o.persistent = true;
        } else if (option == "depth") {
            o.depth = s.I32();
        } else if (option == "mask") {
            Refer(st, s.Word(), st.sprites, "sprite",
                  [&w, index](int32_t v) { w.ObjectAt(index).mask = v; });
        } else if (option == "events") {
            // Ends the options: the words after "events" are all events, even one spelled like an
            // option.
            break;
        } else {
            throw DescriptionError("unknown object option: " + option);
        }
    }
    while (s.Left()) {
        std::string suffix, with;
        // The event's place in the list is fixed before it is added, and the callbacks use that
        // place because the list can still grow and move.
        const size_t at = o.events.size();
        o.events.push_back(ParseEvent(s.Word(), suffix, with));
        // The code entry is found by name alone. Event "Draw_64" of obj_player needs an entry
        // called lfc_Object_obj_player_Draw_64; if there is none, reading fails with this line's
        // number.
        ReferCode(st, "lfc_Object_" + name + "_" + suffix,
                  [&w, index, at](int32_t row) { w.ObjectAt(index).events[at].codeId = row; });
        // A collision named by object waits for the object's index. With "Collision_5" the rest is
        // an integer, so the subtype is 5 straight away, while the code entry's suffix remains
        // "Collision_5".
        if (!with.empty())
            Refer(st, with, st.objects, "object", [&w, index, at](int32_t v) {
                w.ObjectAt(index).events[at].subtype = uint32_t(v);
            });
    }
}

// room NAME WIDTH HEIGHT SPEED PERSISTENT CODE  |  room NAME WIDTH HEIGHT [OPTION]...
void ReadRoom(Statement& s, DataFileWriter& w, DescriptionState& st) {
    const std::string name = s.Word();
    if (name == "-") {
        w.AddEmptyRoom();
        return;
    }
    st.Name(name);
    RoomRecord r;
    r.name = name;
    r.width = s.I32();
    r.height = s.I32();
    // A number after the size selects the form with fixed fields, where the creation code can be
    // given only as a number.
    if (s.Peek() && IsInteger(*s.Peek())) {
        r.speed = s.I32();
        r.persistent = s.I32() != 0;
        r.creationCode = s.I32();
        // Marks the old form; ReadLayer refuses rooms with a format below 2.
        r.format = 1;
        w.AddRoom(std::move(r));
        return;
    }
    // Added before the options are read, so that a numeric code can be stored through
    // RoomAt(index) at once.
    const uint32_t index = w.AddRoom(std::move(r));
    RoomRecord& room = w.RoomAt(index);
    while (s.Left()) {
        const std::string option = s.Word();
        if (option == "speed")
            room.speed = s.I32();
        else if (option == "persistent")
            room.persistent = true;
        else if (option == "colour")
            room.colour = s.U32();
        else if (option == "caption")
            room.caption = s.Word();
        else if (option == "code")
            ReferCode(st, s.Word(),
                      [&w, index](int32_t row) { w.RoomAt(index).creationCode = row; });
        else
            throw DescriptionError("unknown room option: " + option);
    }
}

// The last room, for the statements that add to it.
RoomRecord& RoomToAddTo(DataFileWriter& w, const std::string& keyword) {
    // The last slot may have been left empty by "room -", and LastRoom must not be called on such
    // a slot.
    if (w.Rooms().empty() || !w.Rooms().back()) throw DescriptionError(keyword + " without a room");
    return w.LastRoom();
}

// view WIDTH HEIGHT PORT_X PORT_Y PORT_WIDTH PORT_HEIGHT [hidden]
void ReadView(Statement& s, DataFileWriter& w) {
    RoomRecord& room = RoomToAddTo(w, "view");
    constexpr size_t kViews = 8;
    // Checked before the arguments are read, so a ninth view line fails whatever it contains.
    if (room.views.size() == kViews) throw DescriptionError("a room has at most 8 views");
    RoomView v;
    v.visible = true;
    v.viewWidth = s.I32();
    v.viewHeight = s.I32();
    v.portX = s.I32();
    v.portY = s.I32();
    v.portWidth = s.I32();
    v.portHeight = s.I32();
    if (s.Left()) {
        const std::string option = s.Word();
        if (option != "hidden") throw DescriptionError("unknown view option: " + option);
        v.visible = false;
    }
    // Set for a room with any view line, even when the view is hidden.
    room.flags |= 1;
    room.views.push_back(v);
}

// Returns a pointer into the room's layer list, or null when there is no such layer. The pointer
// is good only until another layer is added to the room.
RoomLayer* FindLayer(RoomRecord& room, const std::string& name) {
    for (RoomLayer& layer : room.layers)
        if (layer.name == name) return &layer;
    return nullptr;
}

// layer NAME DEPTH [hidden]: an instance layer of the last room
void ReadLayer(Statement& s, DataFileWriter& w, DescriptionState& st) {
    RoomRecord& room = RoomToAddTo(w, "layer");
    if (room.format < 2) throw DescriptionError("a room of the old form has no layers");
    RoomLayer layer;
    layer.name = s.Word();
    layer.depth = s.I32();
    if (s.Left()) {
        const std::string option = s.Word();
        if (option != "hidden") throw DescriptionError("unknown layer option: " + option);
        layer.visible = false;
    }
    // Layer names need to be unique within their room only and do not go through st.Name, so two
    // rooms may both have a layer of the same name.
    if (FindLayer(room, layer.name))
        throw DescriptionError("the room has a layer named " + layer.name + " already");
    layer.id = st.nextLayerId++;
    room.layers.push_back(std::move(layer));
}

// instance X Y OBJECT ID [CODE [PRECODE]]  |  instance LAYER OBJECT X Y [OPTION]...
void ReadInstance(Statement& s, DataFileWriter& w, DescriptionState& st) {
    RoomRecord& room = RoomToAddTo(w, "instance");
    RoomInstance i;
    // The first argument decides the form: an integer is an X position, another word is a layer
    // name. The integer form takes its id from the line and attaches the instance to no layer.
    if (s.Peek() && IsInteger(*s.Peek())) {
        i.x = s.I32();
        i.y = s.I32();
        i.object = s.I32();
        i.id = s.I32();
        if (s.Left()) i.creationCode = s.I32();
        if (s.Left()) i.preCreateCode = s.I32();
        room.instances.push_back(i);
        return;
    }
    const std::string layerName = s.Word();
    RoomLayer* layer = FindLayer(room, layerName);
    if (!layer || layer->kind != 2)
        throw DescriptionError("the room has no instance layer named " + layerName);
    const std::string object = s.Word();
    i.x = s.I32();
    i.y = s.I32();
    // Ids run on across rooms, 100001, 100002 and so on. Description_Read later raises the
    // header's last object id to cover them.
    i.id = ++st.lastInstanceId;
    const uint32_t index = uint32_t(w.Rooms().size() - 1);
    const size_t at = room.instances.size();
    // The room owns the instance record and the layer lists just its id. The record must be in
    // place before Refer, which stores a numeric object immediately.
    room.instances.push_back(i);
    layer->instances.push_back(i.id);
    Refer(st, object, st.objects, "object",
          [&w, index, at](int32_t v) { w.RoomAt(index).instances[at].object = v; });
    while (s.Left()) {
        const std::string option = s.Word();
        if (option == "create")
            ReferCode(st, s.Word(), [&w, index, at](int32_t row) {
                w.RoomAt(index).instances[at].creationCode = row;
            });
        else if (option == "precreate")
            ReferCode(st, s.Word(), [&w, index, at](int32_t row) {
                w.RoomAt(index).instances[at].preCreateCode = row;
            });
        else
            throw DescriptionError("unknown instance option: " + option);
    }
}

// sprite NAME FILE.png FRAMES XORIGIN YORIGIN [mask L T R B | mask full] [speed FPS]
//        [nineslice L T R B]
void ReadSprite(Statement& s, DataFileWriter& w, DescriptionState& st) {
    const std::string name = s.Word();
    if (name == "-") {
        w.AddEmptySprite();
        return;
    }
    st.Name(name);
    const std::string path = st.Path(s.Word());
    // At least one frame, which also keeps the division below from dividing by zero.
    const int32_t frames = int32_t(s.Int(1, std::numeric_limits<int16_t>::max()));
    SpriteRecord sprite;
    sprite.name = name;
    sprite.xOrigin = s.I32();
    sprite.yOrigin = s.I32();
    RgbaImage strip;
    std::string error;
    if (!PngImage_Decode(BinaryFile(path), strip, error))
        throw DescriptionError(path + ": " + error);
    // The image is one row of frames side by side: 128 pixels with 4 frames gives frames 32 wide,
    // while 130 pixels is refused.
    if (strip.width % frames != 0)
        throw DescriptionError(path + ": its width " + std::to_string(strip.width) + " is not " +
                               std::to_string(frames) + " frames of one width");
    const int32_t width = strip.width / frames;
    // A single frame has to fit on a page, not the whole strip, because the frames are packed one
    // by one.
    if (width > CTexturePacker::kPageSize || strip.height > CTexturePacker::kPageSize)
        throw DescriptionError(path + ": a frame of " + std::to_string(width) + " x " +
                               std::to_string(strip.height) + " is larger than a texture page");
    sprite.width = width;
    sprite.height = strip.height;
    // Without a mask option the collision box is the full frame. Right and bottom are inclusive,
    // hence the -1: a 32 x 32 frame has the box 0 0 31 31.
    sprite.bboxMode = kSpriteBoxFullImage;
    sprite.bboxRight = width - 1;
    sprite.bboxBottom = strip.height - 1;
    sprite.collisionKind = kSpriteCollisionRectangle;
    sprite.playbackSpeed = 0;
    while (s.Left()) {
        const std::string option = s.Word();
        // "full" spells out the default, so the word is consumed and the box left alone. It has to
        // be tested before the plain mask case, which would try to read it as a number.
        if (option == "mask" && s.Peek() && *s.Peek() == "full") {
            s.Word();
        } else if (option == "mask") {
            sprite.bboxMode = kSpriteBoxManual;
            sprite.bboxLeft = s.I32();
            sprite.bboxTop = s.I32();
            sprite.bboxRight = s.I32();
            sprite.bboxBottom = s.I32();
            // The edges are inclusive, so right may equal left for a box one pixel wide, but may
            // not equal the frame's width.
            if (sprite.bboxLeft < 0 || sprite.bboxTop < 0 || sprite.bboxRight >= width ||
                sprite.bboxBottom >= strip.height || sprite.bboxLeft > sprite.bboxRight ||
                sprite.bboxTop > sprite.bboxBottom)
                throw DescriptionError("the mask is not a box inside the " + std::to_string(width) +
                                       " x " + std::to_string(strip.height) + " frame");
        } else if (option == "speed") {
            sprite.playbackSpeed = s.F32();
        } else if (option == "nineslice") {
            SpriteNineSlice n;
            n.left = s.I32();
            n.top = s.I32();
            n.right = s.I32();
            n.bottom = s.I32();
            sprite.nineSlice = n;
        } else {
            throw DescriptionError("unknown sprite option: " + option);
        }
    }
    // Frame f is cut from x = f * width. The sprite stores the page entry numbers promised by the
    // state; the entries themselves appear when the packer writes.
    for (int32_t f = 0; f < frames; ++f)
        sprite.frames.push_back(st.PageEntry(strip.Crop(f * width, 0, width, strip.height)));
    st.sprites[name] = int32_t(w.AddSprite(std::move(sprite)));
}

// The name of the main file's audio group, group 0.
constexpr const char* kDefaultAudioGroup = "audiogroup_default";
// The values stored in a sound's kind: played from a separate file, embedded from a WAV file, or
// embedded from another format the probe accepts.
constexpr uint32_t kSoundStreamed = 100;
constexpr uint32_t kSoundUncompressed = 101;
constexpr uint32_t kSoundCompressed = 102;

// sound NAME FILE [loop] [stream]
void ReadSound(Statement& s, DataFileWriter& w, DescriptionState& st) {
    const std::string name = s.Word();
    if (name == "-") {
        w.AddEmptySound();
        return;
    }
    st.Name(name);
    const std::string given = s.Word();
    const std::string path = st.Path(given);
    bool stream = false;
    while (s.Left()) {
        const std::string option = s.Word();
        // The entry has no loop field: the game's code asks for looping when it plays a sound.
        if (option == "loop") continue;
        if (option != "stream") throw DescriptionError("unknown sound option: " + option);
        stream = true;
    }
    std::vector<uint8_t> bytes = BinaryFile(path);
    SoundFileInfo info;
    std::string error;
    // The file is probed before anything is added, so an unusable sound leaves no group or data
    // block behind.
    if (!SoundProbe_Read(bytes, info, error)) throw DescriptionError(path + ": " + error);
    // Makes sure group 0 exists once there is a sound, without adding a second default group.
    if (w.AudioGroups().empty()) w.AddAudioGroup(kDefaultAudioGroup);
    SoundRecord sound;
    sound.name = name;
    sound.length = info.length;
    if (stream) {
        if (info.kind != SoundFileKind::OggVorbis)
            throw DescriptionError(path + ": only Ogg Vorbis files are streamed");
        // The runner opens a streamed sound's file by name beside the data file.
        sound.kind = kSoundStreamed;
        // Folders are dropped: "music/theme.ogg" becomes "theme.ogg". Without a slash find_last_of
        // returns npos, and adding 1 wraps to 0, which keeps the whole name.
        sound.fileName = given.substr(given.find_last_of('/') + 1);
        // The largest value stands for no data block, as the audio stays outside the data file.
        sound.dataIndex = std::numeric_limits<uint32_t>::max();
        // Files from different folders can end up with the same bare name, and they would
        // overwrite each other beside the data file. The same file used for two streamed sounds is
        // refused as well.
        for (const CompanionFile& c : st.files.companions)
            if (c.name == sound.fileName)
                throw DescriptionError("another streamed sound is named " + sound.fileName);
        // Tells the caller which file goes with the data file and under what name; nothing is
        // copied here.
        st.files.companions.push_back({path, sound.fileName});
    } else {
        sound.kind = info.kind == SoundFileKind::Wav ? kSoundUncompressed : kSoundCompressed;
        // The bytes are moved into the writer, so they must not be used after this.
        sound.dataIndex = w.AddAudioData(std::move(bytes));
    }
    w.AddSound(std::move(sound));
}

// font NAME FACE_FILE SIZE_PX [bold]
void ReadFont(Statement& s, DataFileWriter& w, DescriptionState& st) {
    const std::string name = s.Word();
    if (name == "-") {
        w.AddEmptyFont();
        return;
    }
    st.Name(name);
    const std::string path = st.Path(s.Word());
    FontRecord font;
    font.name = name;
    const int32_t pixels = int32_t(s.Int(1, 1024));
    font.size = float(pixels);
    if (s.Left()) {
        const std::string option = s.Word();
        if (option != "bold") throw DescriptionError("unknown font option: " + option);
        font.bold = true;
    }
    // The content is discarded; the call is made for its error, so a file that cannot be opened is
    // reported as such before the renderer is asked.
    TextFile(path);
    RenderedFont rendered;
    std::string error;
    if (!FontRender_Face(path, pixels, rendered, error))
        throw DescriptionError(path + ": " + error);
    // All glyphs share one image that goes to the packer as a single entry, so the size is limited
    // by the page.
    if (rendered.image.width > CTexturePacker::kPageSize ||
        rendered.image.height > CTexturePacker::kPageSize)
        throw DescriptionError(path + ": the glyphs at " + std::to_string(pixels) +
                               " pixels do not fit on a texture page");
    constexpr uint32_t kAntialias = 2;
    font.faceName = rendered.faceName;
    // Packs two values: the first character in the low bits and the antialias level plus one from
    // bit 24 up. Level 2 is stored as 3, which adds 0x03000000.
    font.range = kFontFirstChar | (kAntialias + 1) << 24;
    font.last = kFontLastChar;
    font.pageEntry = st.PageEntry(std::move(rendered.image));
    font.ascender = rendered.ascender;
    font.lineHeight = rendered.lineHeight;
    font.glyphs = std::move(rendered.glyphs);
    w.AddFont(std::move(font));
}
// A curve channel's TYPE[:ITERATIONS] (type linear, smooth, bezier or a number), then its points:
// X Y each, or X Y IN_X IN_Y OUT_X OUT_Y for a bezier channel.
CurveChannelRecord ReadCurveChannel(Statement& s, std::string name) {
    // The points run to the end of the line, so a channel has to be the last thing in its
    // statement.
    CurveChannelRecord channel;
    channel.name = std::move(name);
    const std::string text = s.Word();
    const size_t colon = text.find(':');
    const std::string type = text.substr(0, colon);
    static const char* const kTypes[] = {"linear", "smooth", "bezier"};
    // -1 means that no type name matched, in which case the text has to be a number. Names map to
    // their position: linear 0, smooth 1, bezier 2.
    channel.type = -1;
    for (int32_t t = 0; t < 3; ++t)
        if (type == kTypes[t]) channel.type = t;
    if (channel.type < 0) channel.type = Statement({"type", type}).I32();
    // "bezier:8" gives type 2 with 8 iterations; without a colon the record's default stays.
    if (colon != std::string::npos)
        channel.iterations = Statement({"iterations", text.substr(colon + 1)}).I32();
    while (s.Left()) {
        CurvePointRecord p;
        p.x = s.F32();
        p.value = s.F32();
        // Tests the number and not the word, so a channel given as type 2 needs handles too. A
        // point cut short at the end of the line fails as a missing argument.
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
void ReadAnimCurve(Statement& s, DataFileWriter& w, DescriptionState& st) {
    AnimCurveRecord curve;
    curve.name = s.Word();
    if (curve.name == "-") {
        w.AddEmptyAnimCurve();
        return;
    }
    st.Name(curve.name);
    // A channel given on the curve's own line has an empty name; channel lines add named ones
    // after it.
    if (s.Left()) curve.channels.push_back(ReadCurveChannel(s, ""));
    w.AddAnimCurve(std::move(curve));
}

// channel NAME TYPE[:ITERATIONS] POINTS...: a further channel of the last curve.
void ReadAnimCurveChannel(Statement& s, DataFileWriter& w) {
    // As with rooms, the last slot may be an empty one, which cannot take a channel.
    if (w.AnimCurves().empty() || !w.AnimCurves().back())
        throw DescriptionError("channel without a curve");
    std::string name = s.Word();
    w.LastAnimCurve().channels.push_back(ReadCurveChannel(s, std::move(name)));
}

// Reads one statement completely. Code entries go to `code` and not to the writer, because later
// words lines still add to them.
void ReadStatement(Statement& s, const std::string& keyword, DataFileWriter& w,
                   std::vector<CodeEntry>& code, DescriptionState& st) {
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
        st.assembleFiles.push_back(st.Path(s.Word()));
    } else if (keyword == "words") {
        // Words belong to the last entry listed, and several lines add up. An entry that shares
        // another's bytecode cannot take any.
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
        if (name == "-") {
            w.AddEmptyScript();
        } else {
            st.Name(name);
            // The 0 is a placeholder that ReferCode replaces, at once for a row number or after
            // the last line for a name.
            const uint32_t index = w.AddScript({name, 0});
            ReferCode(st, s.Word(), [&w, index](int32_t row) { w.ScriptAt(index).codeIndex = row; });
        }
    } else if (keyword == "object") {
        ReadObject(s, w, st);
    } else if (keyword == "timeline") {
        const std::string name = s.Word();
        if (name == "-") {
            w.AddEmptyTimeline();
        } else {
            st.Name(name);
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
        ReadRoom(s, w, st);
    } else if (keyword == "instance") {
        ReadInstance(s, w, st);
    } else if (keyword == "shader") {
        ShaderAsset shader;
        shader.name = s.Word();
        st.Name(shader.name);
        shader.kind = s.I32();
        shader.vertexSource = TextFile(st.Path(s.Word()));
        shader.pixelSource = TextFile(st.Path(s.Word()));
        w.AddShader(std::move(shader));
    } else if (keyword == "entries") {
        ReadEntries(s, st, code);
    } else if (keyword == "view") {
        ReadView(s, w);
    } else if (keyword == "layer") {
        ReadLayer(s, w, st);
    } else if (keyword == "sprite") {
        ReadSprite(s, w, st);
    } else if (keyword == "sound") {
        ReadSound(s, w, st);
    } else if (keyword == "font") {
        ReadFont(s, w, st);
    } else if (keyword == "curve") {
        ReadAnimCurve(s, w, st);
    } else if (keyword == "channel") {
        ReadAnimCurveChannel(s, w);
    } else if (keyword == "glob") {
        ReadIds(s, st, w, false);
    } else if (keyword == "gmen") {
        ReadIds(s, st, w, true);
    } else if (keyword == "option") {
        ReadOption(s, w.Options());
    } else if (keyword == "features") {
        // Works on a copy of the list so far, so several lines add up. A line without words still
        // sets the list and so has its chunk written.
        std::vector<std::string> features = w.Features().value_or(std::vector<std::string>{});
        while (s.Left())
            features.push_back(s.Word());
        w.SetFeatures(std::move(features));
    } else if (keyword == "lang_keys") {
        // Languages() creates the chunk on first use, so a line without keys does not create it.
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
    // Checked for all statements in one place, including empty slots: "sprite - x" is an error.
    s.End();
}

} // namespace

bool Description_Read(std::istream& in, DataFileWriter& writer, std::string& error) {
    // For callers that have no use for the companion files: the list built here is dropped on
    // return.
    DescriptionFiles files;
    return Description_Read(in, writer, files, error);
}

bool Description_Read(std::istream& in, DataFileWriter& writer, DescriptionFiles& files,
                      std::string& error) {
    // On failure the writer keeps whatever was added before the error, so its content should not
    // be built after a false return.
    DescriptionState st(files);
    // Both counts are taken before any line is read, so a writer that already holds pages and
    // entries can be extended.
    st.firstPageEntry = uint32_t(writer.PageEntries().size());
    const uint32_t firstPage = uint32_t(writer.TexturePages().size());
    // Code entries collect their words until the end, then go to the writer in order.
    std::vector<CodeEntry> code;
    std::string line;
    // The count advances for blank and comment lines too, so the numbers in messages match the
    // text.
    for (st.line = 1; std::getline(in, line); ++st.line) {
        try {
            std::vector<std::string> tokens = Tokenize(line);
            if (tokens.empty()) continue;
            const std::string keyword = tokens[0];
            Statement statement(std::move(tokens));
            ReadStatement(statement, keyword, writer, code, st);
        } catch (const DescriptionError& e) {
            error = "line " + std::to_string(st.line) + ": " + e.what();
            return false;
        }
    }
    // From here on the rows are final for the code lines; entries already in the writer come
    // before them.
    for (CodeEntry& entry : code)
        writer.AddCode(std::move(entry));
    // Assembled entries follow the code rows, in the order of the assemble lines.
    for (const std::string& path : st.assembleFiles) {
        std::ifstream file(path);
        std::stringstream text;
        text << file.rdbuf();
        try {
            // Thrown inside the try so that an unreadable file gets the same message form as an
            // assembly error. An empty file passes, since copying from rdbuf does not change the
            // state of `file`.
            if (!file) throw AssemblyError("cannot read " + path);
            Assemble(writer, text.str());
        } catch (const AssemblyError& e) {
            error = path + ": " + e.what();
            return false;
        }
    }
    // Names are resolved once every code row and asset is known.
    for (uint32_t row = 0; row < writer.Code().size(); ++row)
        st.codeRows.emplace(writer.Code()[row].name, row);
    for (const auto& [number, resolve] : st.later) {
        try {
            resolve();
        } catch (const DescriptionError& e) {
            // Uses the number stored with the callback, because st.line now points past the last
            // line.
            error = "line " + std::to_string(number) + ": " + e.what();
            return false;
        }
    }
    // Instances placed here take ids up from the first placed id; new ones come after them.
    if (st.lastInstanceId >= DescriptionState::kFirstPlacedId)
        writer.Header().lastObjectId =
            std::max(writer.Header().lastObjectId, uint32_t(st.lastInstanceId));
    try {
        // Comes last, when all images are known. The entries it adds must start at
        // st.firstPageEntry, because sprites and fonts already store those numbers. A failure here
        // belongs to no single line, so the message has no line number.
        st.packer.Write(writer, firstPage);
    } catch (const std::runtime_error& e) {
        error = e.what();
        return false;
    }
    return true;
}

} // namespace datafile
