// Running the end-to-end test games as child processes.
#include "tests/run/e2e/e2e_process.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>

namespace {

// The parent's environment with the child's own settings; built before the fork, so the child
// only calls what is safe between fork and exec.
std::vector<std::string> ChildEnvironment(const std::string& folder, const char* videoDriver,
                                          const char* display) {
    std::map<std::string, std::string> env;
    for (char** e = environ; *e; ++e) {
        const char* eq = std::strchr(*e, '=');
        if (eq) env[std::string(*e, size_t(eq - *e))] = eq + 1;
    }
    const auto append = [&env](const std::string& name, const std::string& options) {
        std::string& value = env[name];
        value += (value.empty() ? "" : ":") + options;
    };
    env.erase("DISPLAY");
    env.erase("WAYLAND_DISPLAY");
    if (display) env["DISPLAY"] = display;
    if (videoDriver)
        env["SDL_VIDEODRIVER"] = videoDriver;
    else
        env.erase("SDL_VIDEODRIVER");
    env["SDL_AUDIODRIVER"] = "dummy";
    env["XDG_DATA_HOME"] = folder + "/xdg";
    env["TMPDIR"] = folder + "/tmp";
    const std::string exitCode = "exitcode=" + std::to_string(kSanitizerExitCode);
    append("UBSAN_OPTIONS", exitCode);
    append("TSAN_OPTIONS", exitCode);
    // Every library stays mapped to the leak check (see keep_libraries.cpp); preloaded, that
    // library comes ahead of the ASan runtime.
    append("LD_PRELOAD", KEEP_LIBRARIES);
    append("ASAN_OPTIONS", exitCode + ":verify_asan_link_order=0");
    std::vector<std::string> entries;
    for (const auto& [name, value] : env)
        entries.push_back(name + "=" + value);
    return entries;
}

std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& t : texts)
        pointers.push_back(t.data());
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace

E2ERun E2E_Run(const std::string& program, const std::string& folder,
               const std::vector<std::string>& args, const char* videoDriver, const char* display) {
    std::error_code ignored;
    std::filesystem::create_directory(folder + "/tmp", ignored);
    std::vector<std::string> copies = args;
    copies.insert(copies.begin(), program);
    std::vector<char*> argv = Pointers(copies);
    std::vector<std::string> environment = ChildEnvironment(folder, videoDriver, display);
    std::vector<char*> envp = Pointers(environment);
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return {};
    const pid_t child = fork();
    if (child == 0) {
        dup2(pipeEnds[1], 1);
        dup2(pipeEnds[1], 2);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        if (chdir(folder.c_str()) != 0) _exit(127);
        execve(program.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    close(pipeEnds[1]);
    E2ERun run;
    char buffer[4096];
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        run.output.append(buffer, size_t(n));
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // Outside a test (a suite's shared set-up) a failure would only skip the suite's tests: there
    // the exit code, which the suite checks in a test, carries the report.
    if (run.exitCode == kSanitizerExitCode && testing::UnitTest::GetInstance()->current_test_info())
        ADD_FAILURE() << program << " ended on a sanitizer report:\n" << run.output;
    return run;
}

std::vector<std::string> E2E_GameLines(const std::string& output) {
    static const std::string kGame = "game: ";
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(kGame, 0) == 0)
            lines.push_back(line.substr(kGame.size()));
        else if (line == "Entering main loop." || line.rfind("###game_end###", 0) == 0)
            lines.push_back(line);
    }
    return lines;
}

E2EFolder::E2EFolder() {
    char pattern[] = "/tmp/e2e_XXXXXX";
    if (mkdtemp(pattern)) m_path = pattern;
}

E2EFolder::~E2EFolder() {
    std::error_code ignored;
    if (!m_path.empty()) std::filesystem::remove_all(m_path, ignored);
}
