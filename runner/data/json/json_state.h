// The state of one JSON conversion: the replacer, the reviver, the keep-special-texts flag and
// the text of the last parse error.
#pragma once

#include <string>

struct RValue;

// The value json_stringify converts through, or null; it lives as long as the call.
extern const RValue* JsonReplacer;
// The value json_parse revives through, or null.
extern const RValue* JsonReviver;
// Special texts stay strings while set.
extern bool JsonKeepSpecialText;
// The description of the last parse error; kept until the next one.
extern std::string JsonLastError;

// Installs the conversion settings of one call and restores the previous ones when the scope
// ends, so that a replacer or reviver may start a conversion of its own.
class JsonStateScope {
  public:
    JsonStateScope(const RValue* replacer, const RValue* reviver, bool keepSpecialText);
    ~JsonStateScope();
    JsonStateScope(const JsonStateScope&) = delete;
    JsonStateScope& operator=(const JsonStateScope&) = delete;

  private:
    const RValue* m_replacer;
    const RValue* m_reviver;
    bool m_keep;
};
