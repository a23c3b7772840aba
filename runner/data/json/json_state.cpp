// The JSON conversion state and its scope.
#include "runner/data/json/json_state.h"

// Keeps the conversion settings in globals. A scope saves the current three in its members before
// it overwrites them, so nested scopes must end in reverse order; JsonLastError is not part of
// what it restores.
const RValue* JsonReplacer = nullptr;
const RValue* JsonReviver = nullptr;
bool JsonKeepSpecialText = false;
std::string JsonLastError;

JsonStateScope::JsonStateScope(const RValue* replacer, const RValue* reviver, bool keepSpecialText)
    : m_replacer(JsonReplacer), m_reviver(JsonReviver), m_keep(JsonKeepSpecialText) {
    JsonReplacer = replacer;
    JsonReviver = reviver;
    JsonKeepSpecialText = keepSpecialText;
}

JsonStateScope::~JsonStateScope() {
    JsonReplacer = m_replacer;
    JsonReviver = m_reviver;
    JsonKeepSpecialText = m_keep;
}
