// Running the end-to-end test games as child processes.
#include "tests/run/e2e_process.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

// Runs a game program as a child process, captures its output through a pipe, and picks out the
// lines a test compares. A test makes an E2EFolder, writes its data file there, passes the path to
// E2E_Run and filters the output with E2E_GameLines. The folder is also the child's working,
// temporary and data directory, so its destructor clears up what the run left there.
E2ERun E2E_Run(const std::string& program, const std::string& folder,
               const std::vector<std::string>& args, const char* videoDriver) {
    std::error_code ignored;
    std::filesystem::create_directory(folder + "/tmp", ignored);
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return {};
    std::vector<std::string> copies = args;
    copies.insert(copies.begin(), program);
    std::vector<char*> argv;
    for (std::string& a : copies)
        argv.push_back(a.data());
    // execv needs the closing null. The pointers lead into copies, which must not change from here
    // on.
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        dup2(pipeEnds[1], 1);
        dup2(pipeEnds[1], 2);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        if (chdir(folder.c_str()) != 0) _exit(127);
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        if (videoDriver)
            setenv("SDL_VIDEODRIVER", videoDriver, 1);
        else
            unsetenv("SDL_VIDEODRIVER");
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("XDG_DATA_HOME", (folder + "/xdg").c_str(), 1);
        setenv("TMPDIR", (folder + "/tmp").c_str(), 1);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    // While the parent held the write end, read would never report the end of the output.
    close(pipeEnds[1]);
    E2ERun run;
    char buffer[4096];
    // The pipe is drained before waitpid; a child blocked on a full pipe would never exit.
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        run.output.append(buffer, size_t(n));
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // Death by a signal gives 128 plus its number, so SIGSEGV (11) reads as 139.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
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
