// The current INI file of the ini built-ins.
#include "runner/data/files/ini_current.h"

#include "runner/core/errors/error.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/data/files/ini_file.h"

#include <locale.h>
#include <stdlib.h>

#include <cstdio>
#include <string>

// Holds the single open INI file and carries out the built-ins on it. Opening first closes the
// file that was current, and closing writes it before it is destroyed, so switching files keeps
// earlier changes. Reads, writes and deletions fetch the file through one helper that reports an
// error when none is open. The Direct_ functions forward to the same logic and so share the same
// current file.
IniFile* CurrentIniFile = nullptr;

namespace {

const char kReadError[] = "Trying to read from undefined INI file";
const char kWriteError[] = "Trying to write to undefined INI file";
const char kChangeError[] = "Trying to change undefined INI file";

// Writes and destroys the current file; its text, or null when none was open.
char* CloseCurrent() {
    if (!CurrentIniFile) return nullptr;
    char* text = CurrentIniFile->Write();
    delete CurrentIniFile;
    CurrentIniFile = nullptr;
    return text;
}

// The report may return, so callers must still test for null.
IniFile* Current(const char* error) {
    if (!CurrentIniFile) Error_ReportText(error);
    return CurrentIniFile;
}

} // namespace

void Ini_Open(const char* name) {
    // An empty name returns before the close, so the current file stays open.
    if (!name || !*name) return;
    // Closing comes before loading, so opening the same name again reads what was just written.
    MM_FREE(CloseCurrent());
    CurrentIniFile = new IniFile(name, true);
}

void Ini_OpenFromString(const char* text) {
    MM_FREE(CloseCurrent());
    CurrentIniFile = new IniFile();
    CurrentIniFile->OpenFromString(text);
}

char* Ini_Close() {
    char* text = CloseCurrent();
    // Both branches give a block from the memory manager, so the caller can free the result the
    // same way.
    return text ? text : MemoryManager::StrDup("");
}

const char* Ini_ReadString(const char* section, const char* key, const char* defaultText) {
    IniFile* file = Current(kReadError);
    IniKey* found = file ? file->GetValue(section, key) : nullptr;
    return found ? found->value.c_str() : defaultText;
}

double Ini_ReadReal(const char* section, const char* key, double defaultValue) {
    IniFile* file = Current(kReadError);
    IniKey* found = file ? file->GetValue(section, key) : nullptr;
    if (!found) return defaultValue;
    // Plain strtod follows the process locale, where a decimal comma would make "1.5" read as 1.
    // The "C" locale is created once and kept; strtod is only the fallback when that fails.
    static locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return c ? strtod_l(found->value.c_str(), nullptr, c) : strtod(found->value.c_str(), nullptr);
}

void Ini_WriteString(const char* section, const char* key, const char* value) {
    if (IniFile* file = Current(kWriteError)) file->SetValue(section, key, value);
}

void Ini_WriteReal(const char* section, const char* key, double value) {
    IniFile* file = Current(kWriteError);
    if (!file) return;
    // The first call only measures, since a large double can take over 300 characters; 1.5 becomes
    // "1.500000", length 8. The size plus one below covers the terminating zero the string already
    // holds.
    int length = std::snprintf(nullptr, 0, "%f", value);
    std::string text(static_cast<size_t>(length > 0 ? length : 0), '\0');
    std::snprintf(text.data(), text.size() + 1, "%f", value);
    file->SetValue(section, key, text.c_str());
}

bool Ini_KeyExists(const char* section, const char* key) {
    IniFile* file = Current(kReadError);
    // A key with an empty value still counts as existing.
    return file && file->GetValue(section, key);
}

bool Ini_SectionExists(const char* section) {
    IniFile* file = Current(kReadError);
    return file && file->FindSection(section);
}

void Ini_KeyDelete(const char* section, const char* key) {
    if (IniFile* file = Current(kChangeError)) file->DeleteKey(section, key);
}

void Ini_SectionDelete(const char* section) {
    if (IniFile* file = Current(kChangeError)) file->DeleteSection(section);
}

void Direct_ini_open(const char* name) {
    Ini_Open(name);
}

double Direct_ini_read_real(const char* section, const char* key, double defaultValue) {
    return Ini_ReadReal(section, key, defaultValue);
}

void Direct_ini_write_real(const char* section, const char* key, double value) {
    Ini_WriteReal(section, key, value);
}
