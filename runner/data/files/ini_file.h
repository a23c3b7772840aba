// IniFile: INI text of named sections of key = value lines, read leniently and written in one
// fixed form (values always in double quotes, CR LF line ends).
#pragma once

#include <cstdint>
#include <map>
#include <string>

struct IniKey {
    std::string name;
    std::string value;
    // Position of the key in its section's written order.
    int32_t order;
};

struct IniSection {
    std::string name;
    // The order index of the next key.
    int32_t keyCount;
    // Position of the section in the written order.
    int32_t id;
    std::map<std::string, IniKey> keys;
};

class IniFile {
  public:
    // A file without a name and without sections.
    IniFile();
    // A file of that name in the save area or, when absent there, in the game folder; parsed at
    // once (an absent or unreadable file gives an empty one). The flag reads the text before
    // parsing starts, as parsing does anyway.
    IniFile(const char* name, bool loadNow);
    ~IniFile();
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    // Forgets everything: no name, no text, no sections.
    void InitEmpty();
    // Becomes a nameless file parsed from a copy of the text; it is never written to disk.
    void OpenFromString(const char* text);
    // Parses the text (read from the file first when there is none); false when no text exists.
    bool Parse();

    IniSection* FindSection(const char* name);
    // Every section, in the order of their names.
    const std::map<std::string, IniSection>& Sections() const { return m_sections; }
    IniKey* GetValue(const char* section, const char* key);
    // Stores the value (the empty text for none), creating the section and the key; the section
    // "SYSTEM_COMMAND" stores nothing, and its key "INI_FILE_FLUSH" with "NOW" writes the file.
    bool SetValue(const char* section, const char* key, const char* value);
    bool DeleteKey(const char* section, const char* key);
    bool DeleteSection(const char* name);
    // Builds the INI text (MemoryManager; the caller frees it) and, when the file is changed and
    // named, writes it whole to the save area.
    char* Write();

  private:
    enum class KeyRead { None, Read, Dropped };

    bool ReadText();
    bool SkipBlank();
    bool ReadSection(std::string* name);
    KeyRead ReadKeyValue(std::string* key, std::string* value);
    IniSection* InsertSection(const std::string& name);

    bool m_hasName = false;
    std::string m_name;
    char* m_text = nullptr;
    int32_t m_length = 0;
    int32_t m_position = 0;
    bool m_changed = false;
    int32_t m_nextSectionId = 0;
    std::map<std::string, IniSection> m_sections;
};
