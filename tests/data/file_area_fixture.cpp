// Temporary file areas for the file tests.
#include "tests/data/file_area_fixture.h"

#include "runner/core/memory/memory_manager.h"
#include "runner/core/system/working_directory.h"
#include "runner/data/files/file_access_list.h"
#include "runner/data/files/game_paths.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Empty until the first Root() call, then one folder shared by all tests of the process.
std::string g_root;
pid_t g_rootOwner = 0;

// Only the process that made the root removes it: a death test's forked child exits through
// here as well.
void RemoveRoot() {
    // The error_code overload keeps a failed removal from throwing inside the exit handler.
    std::error_code ignored;
    if (!g_root.empty() && getpid() == g_rootOwner) fs::remove_all(g_root, ignored);
}

constexpr const char* kPointedVariables[] = {"XDG_DATA_HOME", "HOME", "TMPDIR"};

// Takes the address of the list's head and moves it on before freeing an entry, so the head ends
// as null and the list can be used again.
void FreeList(FileAccessList** list) {
    while (FileAccessList* entry = *list) {
        *list = entry->next;
        MM_FREE(entry->path);
        MM_FREE(entry);
    }
}

} // namespace

std::string FileAreaTest::Root() {
    if (g_root.empty()) {
        // Read once, before SetUp points TMPDIR into the root; later calls return the stored path
        // and do not nest a new root in the old one.
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/runner-data-XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        // mkdtemp replaces the X's in place, so it needs a writable, null-terminated buffer.
        buffer.push_back(0);
        if (!mkdtemp(buffer.data())) std::abort();
        // The canonical form, so that comparisons with resolved paths hold.
        g_root = fs::canonical(buffer.data()).string();
        g_rootOwner = getpid();
        std::atexit(RemoveRoot);
    }
    return g_root;
}

void FileAreaTest::SetUp() {
    std::string root = Root();
    for (const char* folder : {"game", "xdg", "run", "outside", "home", "tmp"}) {
        // The root outlives a test, so leftovers of the previous one are removed first.
        fs::remove_all(root + "/" + folder);
        fs::create_directories(root + "/" + folder);
    }
    for (const char* name : kPointedVariables) {
        const char* value = std::getenv(name);
        // An unset variable is kept as nullopt, so TearDown unsets it again and does not leave it
        // as an empty string.
        m_savedEnvironment.emplace_back(name,
                                        value ? std::optional<std::string>(value) : std::nullopt);
    }
    setenv("XDG_DATA_HOME", (root + "/xdg").c_str(), 1);
    setenv("HOME", (root + "/home").c_str(), 1);
    setenv("TMPDIR", (root + "/tmp").c_str(), 1);
    std::string gameFile = GameFolder() + "data.win";
    Runner_SetGameFile(gameFile.c_str());
    Runner_SetGameName("TestGame");
    // Keeps what the call prints out of the test's output.
    testing::internal::CaptureStdout();
    Runner_SetWorkingDirectory(gameFile.c_str());
    testing::internal::GetCapturedStdout();

    m_savedCurrent = fs::current_path().string();
    fs::current_path(RunFolder());
}

void FileAreaTest::TearDown() {
    // Leaves the run folder, which the next SetUp deletes and creates anew.
    fs::current_path(m_savedCurrent);
    for (const auto& [name, value] : m_savedEnvironment)
        value ? setenv(name, value->c_str(), 1) : unsetenv(name);
    m_savedEnvironment.clear();
    // These lists are global, so entries left here would carry over into the next test.
    FreeList(&ReadAccessList);
    FreeList(&WriteAccessList);
}

void FileAreaTest::WriteFile(const std::string& path, const std::string& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    // The temporary stream closes at the end of the statement, so the bytes are in the file on
    // return.
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string FileAreaTest::ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "<missing>";
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool FileAreaTest::Exists(const std::string& path) {
    std::error_code ignored;
    // Looks at the entry itself without following links, so a link with a missing target counts as
    // existing.
    return fs::exists(fs::symlink_status(path, ignored));
}

std::string FileAreaTest::List(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ignored;
    // A folder that cannot be opened gives an empty range and so an empty string.
    for (const auto& entry : fs::directory_iterator(folder, ignored))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    std::ostringstream out;
    for (size_t i = 0; i < names.size(); ++i)
        out << (i ? " " : "") << names[i];
    return out.str();
}
