// The link record double: storage that lives until the next install.
#include "tests/run/scripts/link_record_double.h"

#include "runner/code/compiled/code_entry.h"
#include "runner/core/system/code_link.h"
#include "runner/run/scripts/code_link_fill.h"

namespace {

// A copy that owns the strings. The rows below keep only character pointers into it, so it has to
// stay unchanged while they are in use.
TestLinkSpec g_spec;
std::vector<NameRef> g_variables;
std::vector<NameRef> g_functions;
std::vector<NameRef> g_references;
std::vector<NameRef*> g_variableRefs;
std::vector<NameRef*> g_functionRefs;
std::vector<CodeEntry> g_code;

// Null-terminated pointers to the rows.
std::vector<NameRef*> Pointers(std::vector<NameRef>& rows) {
    // The pointers lead into the vector's storage, so the rows must be complete before this is
    // called; adding one later could move them all.
    std::vector<NameRef*> pointers;
    for (NameRef& row : rows)
        pointers.push_back(&row);
    pointers.push_back(nullptr);
    return pointers;
}

int32_t Fill(CodeLinkRecord* record) {
    g_variables.clear();
    // Bound by reference, so that c_str points into g_spec and not into a copy that ends with the
    // loop step.
    for (const auto& [name, id] : g_spec.variables)
        g_variables.push_back({name.c_str(), id});
    g_functions.clear();
    for (const std::string& name : g_spec.functions)
        g_functions.push_back({name.c_str(), 0});
    g_references.clear();
    // All references are added before the code entries take their addresses, since a growing
    // vector may move its elements.
    for (size_t i = 0; i < g_spec.code.size(); ++i)
        g_references.push_back({g_spec.code[i].c_str(), int32_t(100000 + i)});
    g_code.clear();
    for (size_t i = 0; i < g_spec.code.size(); ++i) {
        CodeEntry entry{};
        entry.name = g_spec.code[i].c_str();
        entry.reference = &g_references[i];
        g_code.push_back(entry);
    }
    g_variableRefs = Pointers(g_variables);
    g_functionRefs = Pointers(g_functions);

    record->variableNameTableSize = g_spec.variableNameTableSize;
    record->userVariableTableSize = g_spec.userVariableTableSize;
    record->codeEntryCount = int32_t(g_code.size());
    record->variableRefs = g_variableRefs.data();
    record->functionRefs = g_functionRefs.data();
    record->codeEntries = g_code.data();
    if (!g_spec.embeddedImage.empty()) {
        record->gameImage = g_spec.embeddedImage.data();
        record->imageSize = int32_t(g_spec.embeddedImage.size());
    }
    return 0;
}

} // namespace

void TestLink_Install(const TestLinkSpec& spec) {
    g_spec = spec;
    // Only registers the function. The rows are rebuilt when Fill is called, so until then the
    // getters below still see those of the previous record.
    CodeLink_SetFill(Fill);
}

int32_t TestLink_Variable(size_t row) {
    // Reads the row the record points to, so a value bound in place is visible here. A row out of
    // range throws.
    return g_variables.at(row).index;
}

int32_t TestLink_Function(size_t row) {
    return g_functions.at(row).index;
}

int32_t TestLink_CodeReference(size_t row) {
    return g_references.at(row).index;
}
