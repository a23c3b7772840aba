// CPythonPeer: python3 spawned with a pipe on its standard output.
#include "tests/support/python_peer.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

// Runs python3 as a child process and hands out its printed lines under time limits. m_pid and
// m_out are -1 while there is no child or pipe, and m_pending keeps bytes read but not yet
// returned. Exited and Stop both clear m_pid once the child is reaped, so a later Stop does not
// signal a pid the system may have reused.
extern char** environ;

bool CPythonPeer::Start(const std::vector<std::string>& args, std::string* error) {
    // Ends an earlier peer first, so its pid, pipe and leftover text do not mix with the new
    // one's.
    Stop();
    const std::string python = PYTHON3_EXECUTABLE;
    if (python.empty() || python.ends_with("NOTFOUND") || access(python.c_str(), X_OK) != 0) {
        *error = "python3 was not found at configure time (\"" + python +
                 "\"); it runs this test's peer: install it (scripts/deps.txt) and configure again";
        return false;
    }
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
    std::vector<std::string> all = {python};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const int rc = posix_spawn(&m_pid, python.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // Without this the parent's own write end would keep the pipe open and hide the peer's end of
    // output.
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        m_pid = -1;
        *error = "cannot start " + python + ": " + std::strerror(rc);
        return false;
    }
    m_out = fds[0];
    return true;
}

std::string CPythonPeer::ReadLine(int32_t ms) {
    // One deadline covers the whole call, so a peer that prints in small pieces cannot extend the
    // wait.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        // Buffered text is served first: after reading "a\nb" this returns "a" and keeps "b" for
        // the next call.
        const size_t end = m_pending.find('\n');
        if (end != std::string::npos) {
            std::string line = m_pending.substr(0, end);
            m_pending.erase(0, end + 1);
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            until - std::chrono::steady_clock::now());
        pollfd p{m_out, POLLIN, 0};
        // On a timeout an unfinished line stays in m_pending and can be completed by a later call.
        // An empty line from the peer looks the same to the caller as a timeout.
        if (m_out < 0 || left.count() <= 0 || poll(&p, 1, int(left.count())) <= 0) return "";
        char chunk[256];
        const ssize_t n = read(m_out, chunk, sizeof chunk);
        if (n <= 0) return "";
        m_pending.append(chunk, size_t(n));
    }
}

bool CPythonPeer::Exited() {
    int status = 0;
    // WNOHANG makes waitpid return 0 while the child still runs. A match reaps it, so the pid is
    // given up at once.
    if (m_pid > 0 && waitpid(m_pid, &status, WNOHANG) == m_pid) m_pid = -1;
    return m_pid <= 0;
}

bool CPythonPeer::Wait(int32_t ms) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!Exited()) {
        if (std::chrono::steady_clock::now() >= until) {
            // Stop also closes the pipe and drops pending text; when the peer ends by itself, its
            // remaining output can still be read.
            Stop();
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

void CPythonPeer::Stop() {
    if (m_pid > 0) {
        kill(m_pid, SIGKILL);
        int status = 0;
        // The blocking wait reaps the killed child, so no zombie is left.
        waitpid(m_pid, &status, 0);
        m_pid = -1;
    }
    if (m_out >= 0) close(m_out);
    m_out = -1;
    m_pending.clear();
}
