// Crash reports end to end: a runner whose game faults inside a script prints the crash text
// with the script call stack and leaves a dump file, then ends on the signal.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/run/e2e/e2e_process.h"
#include "tools/datafile/data_file_writer.h"

using namespace datafile;

namespace fs = std::filesystem;

namespace {

// The decoded fields of a dump file. They may be partly filled when decoding stops early, so they
// count only once valid is true.
struct Dump {
    bool valid = false;
    uint32_t version = 0;
    uint32_t kind = 0;
    uint32_t signal = 0;
    uint64_t address = 0;
    std::vector<uint64_t> frames;
};

// Builds the number byte by byte, lowest first, so the result does not depend on the host's byte
// order or on alignment: 05 00 00 00 gives 5. The cast to uint8_t keeps a byte such as 0x80 from
// being sign-extended over the higher bits. The caller must make sure that the range lies inside
// the string.
uint64_t Little(const std::string& bytes, size_t at, size_t size) {
    uint64_t value = 0;
    for (size_t i = 0; i < size; ++i)
        value |= uint64_t(uint8_t(bytes[at + i])) << (8 * i);
    return value;
}

// Reads a 28-byte header, made of the marker, version, kind, signal, a 64-bit address and a frame
// count, followed by 8 bytes for each frame.
Dump ReadDump(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    Dump d;
    // A file that cannot be opened reads as empty and ends here. So does a header with no frames
    // after it, since that is only 28 bytes long.
    if (bytes.size() < 32 || bytes.compare(0, 4, "RDMP") != 0) return d;
    d.version = uint32_t(Little(bytes, 4, 4));
    d.kind = uint32_t(Little(bytes, 8, 4));
    d.signal = uint32_t(Little(bytes, 12, 4));
    d.address = Little(bytes, 16, 8);
    const size_t count = Little(bytes, 24, 4);
    // The length must match exactly: 3 frames need 28 + 24 = 52 bytes. Checking it before the loop
    // also keeps the reads below inside the string, whatever count the file claims.
    if (bytes.size() != 28 + 8 * count) return d;
    for (size_t i = 0; i < count; ++i)
        d.frames.push_back(Little(bytes, 28 + 8 * i, 8));
    d.valid = true;
    return d;
}

// The .dmp files of a folder.
std::vector<fs::path> Dumps(const fs::path& folder) {
    std::vector<fs::path> found;
    // With an error code the iterator does not throw for a missing folder but starts at its end,
    // so the result is an empty list. Tests that expect no dump depend on this.
    std::error_code ignored;
    for (const auto& e : fs::directory_iterator(folder, ignored))
        if (e.path().extension() == ".dmp") found.push_back(e.path());
    return found;
}

// The text from the first line on, or "" without it.
std::string From(const std::string& text, const std::string& first) {
    // Drops what the process printed earlier, such as the "explode at" line, so that the rest can
    // be compared as a whole.
    const size_t at = text.find(first);
    return at == std::string::npos ? "" : text.substr(at);
}

// Each test gets its own folder holding a freshly written game. Crash() then chooses the fault and
// runs the crashing program there, as a separate process, because the fault ends it.
class CrashReport : public testing::Test {
  protected:
    // A game whose one instance runs the faulting Step event on the first frame.
    void SetUp() override {
        DataFileWriter w;
        w.Header().gameName = "CrashGame";
        w.Header().roomOrder = {0};
        // The name matches the one inside the compiled game's only code entry,
        // lfc_Object_obj_crash_Step_0.
        ObjectRecord crasher;
        crasher.name = "obj_crash";
        crasher.events = {{3, 0, 0}};
        w.AddObject(crasher);
        RoomRecord room;
        room.name = "rm_crash";
        room.format = 1;
        RoomInstance placed;
        placed.object = 0;
        placed.id = 100001;
        room.instances = {placed};
        w.AddRoom(room);
        // A fatal failure in SetUp keeps the test body from running, so no process is started
        // without its game file.
        ASSERT_TRUE(w.Save(m_folder.Path() + "/game.win"));
    }

    E2ERun Crash(const char* kind, const std::vector<std::string>& options) {
        // The kind travels in a file because the game reads it from there, which leaves the
        // command line to the runner's options. The temporary stream is destroyed at the end of
        // this statement, so the text is on disk before the process starts.
        std::ofstream(m_folder.Path() + "/crash.txt") << kind;
        std::vector<std::string> args = {"-game", "game.win"};
        args.insert(args.end(), options.begin(), options.end());
        return E2E_Run(CRASH_GAME, m_folder.Path(), args);
    }

    std::string Path() const { return m_folder.Path(); }

  private:
    E2EFolder m_folder;
};

// Whether one of the return addresses lies in the first bytes of the function the game named.
bool FramesReachExplode(const Dump& dump, const std::string& output) {
    // The address differs from build to build and can differ from run to run, so it is taken from
    // the output of the same run as the dump.
    void* explode = nullptr;
    const size_t at = output.find("explode at ");
    if (at == std::string::npos || std::sscanf(output.c_str() + at, "explode at %p", &explode) != 1)
        return false;
    const uint64_t start = reinterpret_cast<uintptr_t>(explode);
    // A return address follows a call instruction, so it lies strictly after the function's start.
    // The function's real size is not known here; 4096 bytes is the upper bound used.
    for (uint64_t frame : dump.frames)
        if (frame > start && frame < start + 4096) return true;
    return false;
}

TEST_F(CrashReport, AFatalSignalPrintsTheCallStackWritesTheDumpAndEndsOnTheSignal) {
    struct Case {
        const char* kind;
        int signal;
        uint64_t address;
        bool sanitizerTakesIt;
    };
    // Faults raised as signals are expected with address 0; only the real write to 0x10 has a
    // faulting address to report.
    const Case cases[] = {
        {"abort", SIGABRT, 0, false}, {"ill", SIGILL, 0, false},     {"fpe", SIGFPE, 0, true},
        {"bus", SIGBUS, 0, true},     {"segv", SIGSEGV, 0x10, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
#ifdef __SANITIZE_ADDRESS__
        // AddressSanitizer handles these signals itself by default, so the runner's own report
        // would not appear. Abort and illegal instruction still reach the runner.
        if (c.sanitizerTakesIt) continue;
#endif
        const std::string dumps = Path() + "/dumps";
        const E2ERun r = Crash(c.kind, {"-minidump", "-minidumpdir", dumps});
        // The usual shell convention for a process ended by a signal: SIGABRT is 6, so the abort
        // row expects 134.
        EXPECT_EQ(r.exitCode, 128 + c.signal) << r.output;
        const std::vector<fs::path> files = Dumps(dumps);
        ASSERT_EQ(files.size(), 1u) << r.output;
        // The file is named by a UUID in text form, 32 hex digits and 4 hyphens. The printed
        // report has to repeat the same one.
        const std::string uuid = files[0].stem().string();
        EXPECT_EQ(uuid.size(), 36u);
        char code[64];
        // For the segv row this gives code=0000000b and address=0x0000000000000010.
        std::snprintf(code, sizeof code, "Exception happened code=%08x address=0x%016llx\n",
                      unsigned(c.signal), static_cast<unsigned long long>(c.address));
        // Compares everything up to the end of the output, so nothing may be printed after the
        // code line. The innermost function comes first, and the printed lines are one higher than
        // the game's trace values: 2 shows as 3 and 4 as 5.
        EXPECT_EQ(From(r.output, "\nException detected"), "\nException detected during headless!\n"
                                                          "LFC stack frame is!\n"
                                                          "lfc_Script_explode:3\n"
                                                          "lfc_Object_obj_crash_Step_0:5\n"
                                                          "Failing function is\n"
                                                          "lfc_Script_explode\n"
                                                          "CreateMiniDump called...\n"
                                                          "minidump - " +
                                                              uuid +
                                                              "\n"
                                                              "Minidump created.\n"
                                                              "Minidump filepath is " +
                                                              files[0].string() + ".\n" + code);
        const Dump d = ReadDump(files[0]);
        ASSERT_TRUE(d.valid);
        EXPECT_EQ(d.version, 1u);
        EXPECT_EQ(d.kind, 5u);
        EXPECT_EQ(d.signal, uint32_t(c.signal));
        EXPECT_EQ(d.address, c.address);
        EXPECT_TRUE(FramesReachExplode(d, r.output)) << r.output;
        // The next row uses the same folder and expects to find exactly one dump in it.
        fs::remove_all(dumps);
    }
}

TEST_F(CrashReport, TheDumpGoesToTheSaveAreaOrTheFolderGiven) {
    struct Case {
        std::vector<std::string> options;
        std::string folder;
        uint32_t kind;
    };
    const Case cases[] = {
        {{"-fullminidump"}, Path() + "/xdg/CrashGame", 0x1A25}, // the save area, made on demand
        {{"-minidump", "-minidumpdir", "given/"}, Path() + "/given", 5}, // one separator
        {{"-minidump", "-minidumpdir", "given"}, Path() + "/given", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        const E2ERun r = Crash("abort", c.options);
        EXPECT_EQ(r.exitCode, 128 + SIGABRT) << r.output;
        const std::vector<fs::path> files = Dumps(c.folder);
        ASSERT_EQ(files.size(), 1u) << r.output;
        // The path must match character by character, so a doubled separator after "given/" would
        // fail here.
        EXPECT_NE(r.output.find("Minidump filepath is " + files[0].string() + ".\n"),
                  std::string::npos)
            << r.output;
        EXPECT_EQ(ReadDump(files[0]).kind, c.kind);
        fs::remove_all(c.folder);
    }
}

TEST_F(CrashReport, AFolderThatCannotBeMadeIsReportedAndTheCrashTextStillEnds) {
    // A plain file in the place of a parent folder makes creating the folder fail even for root,
    // which a permission setting would not.
    std::ofstream(Path() + "/plain") << "a file, not a folder";
    const E2ERun r = Crash("abort", {"-minidump", "-minidumpdir", "plain/dumps"});
    EXPECT_EQ(r.exitCode, 128 + SIGABRT) << r.output;
    EXPECT_NE(r.output.find("CreateFile " + Path() + "/plain/dumps/"), std::string::npos)
        << r.output;
    // Error 20 is ENOTDIR on Linux. The code line must follow directly, which shows that the
    // failed dump did not cut the report short.
    EXPECT_NE(r.output.find(".dmp failed. Error: 20 \nException happened code=00000006"),
              std::string::npos)
        << r.output;
    EXPECT_EQ(r.output.find("Minidump created."), std::string::npos);
}

TEST_F(CrashReport, WithoutMinidumpsTheSignalIsLeftAlone) {
    const E2ERun r = Crash("abort", {});
    EXPECT_EQ(r.exitCode, 128 + SIGABRT) << r.output;
    // Without a dump option the process ends on the signal with no report of its own.
    EXPECT_EQ(r.output.find("Exception detected"), std::string::npos) << r.output;
    EXPECT_TRUE(Dumps(Path() + "/xdg/CrashGame").empty());
}

TEST_F(CrashReport, UnderAddressSanitizerItsReportOfAFaultWins) {
#ifndef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "built without AddressSanitizer";
#else
    E2ERun r;
    // The run itself records a test failure when the output holds a sanitizer report. The macro
    // catches that one failure and passes only if it contains this text. The result is declared
    // outside so that it can still be checked afterwards.
    EXPECT_NONFATAL_FAILURE(r = Crash("segv", {"-minidump", "-minidumpdir", "dumps"}),
                            "AddressSanitizer: SEGV on unknown address");
    EXPECT_EQ(r.output.find("Exception detected"), std::string::npos);
#endif
}

} // namespace
