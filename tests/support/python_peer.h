// A Python peer of a test: a server or client on loopback that runs beside the test, read line
// by line from its standard output, and ended by its pid.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

class CPythonPeer {
  public:
    CPythonPeer() = default;
    CPythonPeer(const CPythonPeer&) = delete;
    CPythonPeer& operator=(const CPythonPeer&) = delete;
    ~CPythonPeer() { Stop(); }

    // Starts the python3 found at configure time with the arguments (a script or "-m" and a
    // module, then theirs); false with the reason when it cannot run.
    bool Start(const std::vector<std::string>& args, std::string* error);
    // The next line the peer printed, "" after the wait or once it has closed its output.
    std::string ReadLine(int32_t ms = 5000);
    // Whether the peer has ended, without waiting.
    bool Exited();
    // Waits for the peer's end; false when it had to be killed.
    bool Wait(int32_t ms = 5000);
    // Kills the peer and waits for it.
    void Stop();

  private:
    pid_t m_pid = -1;
    int m_out = -1;
    std::string m_pending;
};
