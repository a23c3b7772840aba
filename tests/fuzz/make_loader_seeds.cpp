// Writes the seed corpus of the loader fuzz target: writer-built files of both code layouts
// with every chunk the loader reads, and a few tags it only routes.
#include <cstdio>
#include <string>

#include "tools/datafile/data_file_writer.h"

using namespace datafile;

namespace {

void AddNamedCode(DataFileWriter& w) {
    w.AddCode(
        {"lfc_Script_a",
         {0xC0050000, 0xA0000000, 0xD902FFF5, 0, 0xD9020003, 0, 0x53000000, 0x41020000, 0x13000000},
         2,
         3,
         5});
    w.AddCode({"lfc_Script_b", {0xC0050000, 0, 0xC0050000, 0x08000000, 0xD902FFF5, 0}, 0, 1, 0});
    w.AddVariable({"score", -1, 100000, {{0, 0}, {1, 0}}});
    w.AddVariable({"lives", -1, 100001, {{1, 8}}});
    w.AddVariable({"health", -1, 100002, {}});
    w.AddFunction({"show_message", {{0, 8}, {1, 16}}});
    w.AddFunction({"draw_text", {{0, 16}}});
}

DataFileWriter Full(uint8_t version) {
    DataFileWriter w;
    w.Header().bytecodeVersion = version;
    w.Header().gameName = "Seed";
    w.Header().displayName = "Seed Game";
    w.Header().roomOrder = {0, 2, 1};
    w.Options().constants.push_back({"@@SleepMargin", "3"});
    w.AddString("hello");
    AddNamedCode(w);
    if (version >= 15) {
        w.SetVariableCounts({1, 3, 2});
        w.AddCodeLocals({"lfc_Script_a", {"i", "j"}});
        CodeEntry nested{"lfc_Script_a_inner", {}, 0, 0};
        nested.sharedWith = 0;
        nested.sharedOffset = 8;
        w.AddCode(nested);
    }
    w.AddScript({"lfc_Script_a", 0});
    w.SetGlobalInit({0});
    w.SetGameEnd({1, 0});
    w.SetFeatures({"feature_a", "", "feature_b"});
    w.AddRawChunk("TPAG", {1, 2, 3, 4});
    return w;
}

bool Save(const DataFileWriter& w, const std::string& folder, const char* name) {
    if (w.Save(folder + "/" + name)) return true;
    std::fprintf(stderr, "cannot write %s/%s\n", folder.c_str(), name);
    return false;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_loader_seeds FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    DataFileWriter routed;
    routed.AddRawChunk("SPRT", {1, 2, 3, 4});
    routed.AddRawChunk("NINE", {0, 0, 0, 0});
    routed.AddRawChunk("GLOB", {});
    routed.AddRawChunk("ZZZZ", {9, 9});
    DataFileWriter old7;
    old7.Header().bytecodeVersion = 7;
    bool ok = Save(Full(17), folder, "new_layout.win");
    ok = Save(Full(14), folder, "old_layout.win") && ok;
    ok = Save(Full(10), folder, "version_10.win") && ok;
    ok = Save(routed, folder, "routed.win") && ok;
    ok = Save(old7, folder, "version_7.win") && ok;
    return ok ? 0 : 1;
}
