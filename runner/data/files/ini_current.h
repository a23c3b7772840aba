// The INI file the ini built-ins work on, and the logic of each ini built-in. Text arguments
// arrive already converted to text; errors go through Error_Report, after which the function
// answers as stated (a handler presets its result when Error_Report does not return).
#pragma once

class IniFile;

// The one file opened by the built-ins, or null.
extern IniFile* CurrentIniFile;

// ini_open: for a non-empty name, writes and closes the current file and opens the named one.
void Ini_Open(const char* name);
// ini_open_from_string: writes and closes the current file and opens a nameless one on the text.
void Ini_OpenFromString(const char* text);
// ini_close: writes and closes the current file; its INI text (MemoryManager, the caller frees
// it), or the empty text when none is open.
char* Ini_Close();
// ini_read_string: the key's value, or the default text; valid until the file next changes.
const char* Ini_ReadString(const char* section, const char* key, const char* defaultText);
// ini_read_real: the leading number of the key's value (0 when none), or the default.
double Ini_ReadReal(const char* section, const char* key, double defaultValue);
// ini_write_string.
void Ini_WriteString(const char* section, const char* key, const char* value);
// ini_write_real: the value with six decimals.
void Ini_WriteReal(const char* section, const char* key, double value);
// ini_key_exists, ini_section_exists: false without a current file.
bool Ini_KeyExists(const char* section, const char* key);
bool Ini_SectionExists(const char* section);
// ini_key_delete, ini_section_delete.
void Ini_KeyDelete(const char* section, const char* key);
void Ini_SectionDelete(const char* section);

// The entries that compiled scripts call directly.
void Direct_ini_open(const char* name);
double Direct_ini_read_real(const char* section, const char* key, double defaultValue);
void Direct_ini_write_real(const char* section, const char* key, double value);
