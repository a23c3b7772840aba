// Program_Run: spawns the program with a pipe on its standard output and waits for it.
#include "tests/support/program_run.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

// Runs a program to its end and collects its standard output through a pipe; standard error is not
// redirected. The steps depend on their order: spawn, close the parent's write end, read until end
// of file, then reap the child.
extern char** environ;

bool Program_Run(const std::string& program, const std::vector<std::string>& args,
                 std::string* output, std::string* error) {
    std::vector<std::string> argvText{program};
    argvText.insert(argvText.end(), args.begin(), args.end());
    // These pointers refer to the strings in argvText, which must not be changed or resized before
    // the spawn. The list ends with a null, as exec requires.
    std::vector<char*> argv;
    for (std::string& a : argvText)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    int fds[2];
    if (pipe(fds) != 0) {
        *error = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    pid_t pid;
    int rc = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // While the parent held a write end, the read loop would never see end of file.
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        *error = "cannot start " + program + ": " + std::strerror(rc) +
                 " (install it: scripts/deps.txt)";
        return false;
    }
    output->clear();
    char chunk[65536];
    ssize_t n;
    // Reading comes before waiting: a child that fills the pipe would block and never exit.
    while ((n = read(fds[0], chunk, sizeof chunk)) != 0) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        output->append(chunk, static_cast<size_t>(n));
    }
    close(fds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Death by a signal counts as failure too; output then keeps what was read.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        *error = program + " failed (status " + std::to_string(status) + ")";
        return false;
    }
    return true;
}
