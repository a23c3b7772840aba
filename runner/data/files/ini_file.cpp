// INI parsing and writing.
#include "runner/data/files/ini_file.h"

#include "runner/core/memory/memory_manager.h"
#include "runner/data/files/load_save.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Turns INI text into a map of sections and keys, and back into text. Parsing moves one shared
// position over the text, alternating between section headers and key lines, and then frees the
// text, so lookups and edits work on the maps alone. Edits only mark the file changed; writing
// builds the text and stores it when there is a change and a name. The destructor does not write,
// so Write must run before a changed file is deleted.
const char kSystemCommand[] = "SYSTEM_COMMAND";

// The comment signs count as blank so that the skipping loop enters comments too; trimming a key's
// end uses the same set.
bool IsBlank(char c) {
    return c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == '#' || c == ';';
}

bool IsLineEnd(char c) {
    return c == '\r' || c == '\n';
}

} // namespace

IniFile::IniFile() = default;

IniFile::IniFile(const char* name, bool loadNow) {
    if (name) {
        m_hasName = true;
        m_name = name;
    }
    if (loadNow) ReadText();
    Parse();
}

IniFile::~IniFile() {
    MM_FREE(m_text);
}

void IniFile::InitEmpty() {
    MM_FREE(m_text);
    m_text = nullptr;
    // Without a name, ReadText does not go to disk and Write stores nothing.
    m_hasName = false;
    m_name.clear();
    m_length = m_position = 0;
    m_changed = false;
    m_nextSectionId = 0;
    m_sections.clear();
}

void IniFile::OpenFromString(const char* text) {
    InitEmpty();
    m_text = MemoryManager::StrDup(text ? text : "");
    Parse();
}

// The text of the file: from the save area when it is there, else from the game folder.
bool IniFile::ReadText() {
    // Text already in memory is kept, so the constructor's early read is not repeated by Parse.
    if (m_text || !m_hasName) return m_text != nullptr;
    // The save area comes first, so a copy written by the program hides the one in the game
    // folder.
    uint8_t* data = LoadSave_ReadSaveFile(m_name.c_str(), nullptr);
    if (!data) data = LoadSave_ReadBundleFile(m_name.c_str(), nullptr);
    m_text = reinterpret_cast<char*>(data);
    return m_text != nullptr;
}

bool IniFile::Parse() {
    if (!ReadText()) return false;
    // The text ends at its first zero byte; bytes after it are not parsed.
    size_t length = std::strlen(m_text);
    m_length = static_cast<int32_t>(std::min<size_t>(length, INT32_MAX));
    m_position = 0;
    auto bytes = reinterpret_cast<const uint8_t*>(m_text);
    if (m_length > 2 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) m_position = 3;

    std::string name, key, value;
    // The header search passes over whatever stands before the first '[', so keys ahead of it are
    // not stored.
    IniSection* section = ReadSection(&name) ? InsertSection(name) : nullptr;
    while (m_position < m_length) {
        // Each round makes progress: the key reader stops only at a '[' or at the end, and the
        // section reader then passes its bracket or jumps to the end.
        KeyRead read = ReadKeyValue(&key, &value);
        if (read == KeyRead::Read) {
            // The first of two equal keys wins, so x=1 followed by x=2 keeps 1. With no section,
            // after a repeated header, keys are read but dropped.
            if (section && section->keys.find(key) == section->keys.end()) {
                int32_t order = section->keyCount++;
                section->keys.emplace(key, IniKey{key, value, order});
            }
        } else if (m_position < m_length && m_text[m_position] == '[') {
            if (ReadSection(&name)) section = InsertSection(name);
        }
    }
    // The maps hold copies of the strings, so the text can go. A later Parse of a named file reads
    // it again.
    MM_FREE(m_text);
    m_text = nullptr;
    m_length = m_position = 0;
    return true;
}

// A new section with the next id, or null when the name exists already.
IniSection* IniFile::InsertSection(const std::string& name) {
    // Null makes the parser ignore the body of a repeated section instead of merging it.
    if (m_sections.find(name) != m_sections.end()) return nullptr;
    IniSection& section = m_sections[name];
    section.name = name;
    section.keyCount = 0;
    // Deleting a section does not free its id, so sections added later still sort after the
    // existing ones.
    section.id = m_nextSectionId++;
    return &section;
}

// Passes blanks and comments; true when a line end was passed.
bool IniFile::SkipBlank() {
    bool passedLineEnd = false;
    while (m_position < m_length && IsBlank(m_text[m_position])) {
        char c = m_text[m_position];
        if (c == '#' || c == ';') {
            while (m_position < m_length && !IsLineEnd(m_text[m_position]))
                ++m_position;
            // Passes one line-end character; in a CR LF pair the outer loop takes the LF as a
            // blank.
            if (m_position < m_length) {
                ++m_position;
                passedLineEnd = true;
            }
        } else {
            if (IsLineEnd(c)) passedLineEnd = true;
            ++m_position;
        }
    }
    return passedLineEnd;
}

bool IniFile::ReadSection(std::string* name) {
    SkipBlank();
    const char* open = static_cast<const char*>(
        std::memchr(m_text + m_position, '[', static_cast<size_t>(m_length - m_position)));
    const char* close = nullptr;
    if (open) {
        auto start = open + 1;
        close = static_cast<const char*>(
            std::memchr(start, ']', static_cast<size_t>(m_text + m_length - start)));
    }
    // Without a closing bracket the rest of the text is given up, which also ends the parse loop.
    if (!close) {
        m_position = m_length;
        return false;
    }
    // The name is taken exactly as it stands between the brackets, blanks included.
    name->assign(open + 1, close);
    m_position = static_cast<int32_t>(close + 1 - m_text);
    return true;
}

IniFile::KeyRead IniFile::ReadKeyValue(std::string* key, std::string* value) {
    SkipBlank();
    if (m_position >= m_length || m_text[m_position] == '[') return KeyRead::None;
    const char* start = m_text + m_position;
    const char* equals = static_cast<const char*>(
        std::memchr(start, '=', static_cast<size_t>(m_length - m_position)));
    if (!equals) {
        m_position = m_length;
        return KeyRead::None;
    }
    const char* keyEnd = equals;
    // Trims back from the equals sign, so "volume =5" gives the key "volume".
    while (keyEnd > start && IsBlank(keyEnd[-1]))
        --keyEnd;
    key->assign(start, keyEnd);
    m_position = static_cast<int32_t>(equals + 1 - m_text);

    // The value must stand on the key's line.
    if (SkipBlank()) return KeyRead::Dropped;

    int32_t from = m_position;
    char quote = m_position < m_length ? m_text[m_position] : 0;
    // Quotes protect comment signs and outer blanks: "a;b" keeps its semicolon. There are no
    // escapes; the value ends at the same quote or the line end, and the rest of the line is
    // ignored.
    if (quote == '"' || quote == '\'') {
        from = ++m_position;
        while (m_position < m_length && m_text[m_position] != quote &&
               !IsLineEnd(m_text[m_position]))
            ++m_position;
        value->assign(m_text + from, m_text + m_position);
        while (m_position < m_length && !IsLineEnd(m_text[m_position]))
            ++m_position;
        return KeyRead::Read;
    }
    // strchr also matches a zero byte, but the length stops before the first one.
    while (m_position < m_length && !std::strchr("#;\r\n", m_text[m_position]))
        ++m_position;
    int32_t to = m_position;
    // Blanks before a comment are not part of the value: "x = 5  ; note" gives "5".
    while (to > from && (m_text[to - 1] == ' ' || m_text[to - 1] == '\t'))
        --to;
    value->assign(m_text + from, m_text + to);
    return KeyRead::Read;
}

IniSection* IniFile::FindSection(const char* name) {
    if (!name) return nullptr;
    auto found = m_sections.find(name);
    return found == m_sections.end() ? nullptr : &found->second;
}

// The pointer leads into the map and stays good while other keys come and go, but not once this
// key or its section is deleted.
IniKey* IniFile::GetValue(const char* section, const char* key) {
    IniSection* found = FindSection(section);
    if (!found || !key) return nullptr;
    auto entry = found->keys.find(key);
    return entry == found->keys.end() ? nullptr : &entry->second;
}

bool IniFile::SetValue(const char* section, const char* key, const char* value) {
    // Set before the command check, so the flush command makes Write store a named file even when
    // no value was changed.
    m_changed = true;
    if (section && std::strcmp(section, kSystemCommand) == 0) {
        if (key && value && std::strcmp(key, "INI_FILE_FLUSH") == 0 &&
            std::strcmp(value, "NOW") == 0)
            MM_FREE(Write());
        return true;
    }
    if (!section || !key) return false;
    IniSection* target = FindSection(section);
    // Cannot give null here, because the lookup just failed.
    if (!target) target = InsertSection(section);
    auto entry = target->keys.find(key);
    // An existing key keeps its order, so changing a value does not move its line.
    if (entry == target->keys.end()) {
        int32_t order = target->keyCount++;
        entry = target->keys.emplace(key, IniKey{key, std::string(), order}).first;
    }
    entry->second.value = value ? value : "";
    return true;
}

bool IniFile::DeleteKey(const char* section, const char* key) {
    IniSection* found = FindSection(section);
    // Deleting something absent does not mark the file changed.
    if (!found || !key || found->keys.erase(key) == 0) return false;
    m_changed = true;
    return true;
}

bool IniFile::DeleteSection(const char* name) {
    if (!name || m_sections.erase(name) == 0) return false;
    m_changed = true;
    return true;
}

char* IniFile::Write() {
    std::vector<const IniSection*> sections;
    for (const auto& entry : m_sections)
        sections.push_back(&entry.second);
    // The map runs in name order; sorting by id restores the order of creation, so sections b then
    // a are written as b, a.
    std::sort(sections.begin(), sections.end(),
              [](const IniSection* a, const IniSection* b) { return a->id < b->id; });

    std::string text;
    for (const IniSection* section : sections) {
        text += "[" + section->name + "]\r\n";
        std::vector<const IniKey*> keys;
        for (const auto& entry : section->keys)
            keys.push_back(&entry.second);
        std::sort(keys.begin(), keys.end(),
                  [](const IniKey* a, const IniKey* b) { return a->order < b->order; });
        for (const IniKey* key : keys)
            text += key->name + "=\"" + key->value + "\"\r\n";
    }

    // The text is returned whether or not the disk write below succeeds; a file without sections
    // gives just the zero byte.
    auto* result = static_cast<char*>(MM_ALLOC(text.size() + 1, false));
    if (result) std::memcpy(result, text.c_str(), text.size() + 1);
    // A failed write keeps the file marked changed, so a later write tries again.
    if (m_changed && m_hasName && text.size() <= INT32_MAX &&
        LoadSave_WriteSaveFile(m_name.c_str(), text.data(), static_cast<int32_t>(text.size())))
        m_changed = false;
    return result;
}
