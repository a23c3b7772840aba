// Fixture of the networking tests: the built-ins by name, Python peers on loopback, and the
// frame's network step and asynchronous stage run until the events wanted have come.
#pragma once

#include "runner/data/buffers/buffer_table.h"
#include "tests/data/builtin_fixture.h"
#include "tests/support/python_peer.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

// One Networking event: its map's numbers and texts, and the bytes of its buffer.
struct NetEvent {
    std::map<std::string, double> numbers;
    std::map<std::string, std::string> texts;
    std::vector<uint8_t> bytes;
    int32_t bufferIndex = -1;
    double operator[](const char* key) const { return numbers.at(key); }
    std::string Text() const { return std::string(bytes.begin(), bytes.end()); }
};

class NetTest : public BuiltinTest {
  protected:
    std::vector<NetEvent> events;

    void SetUp() override;
    void TearDown() override;

    // Runs frames until the condition holds or ms have passed; the condition's last answer.
    bool Pump(const std::function<bool()>& until, int32_t ms = 5000);
    // Runs frames until n events have come.
    bool PumpEvents(size_t n, int32_t ms = 5000) {
        return Pump([&] { return events.size() >= n; }, ms);
    }
    // Runs frames until a later frame's marker has come: an asynchronous connect to a closed
    // port, whose failure is told after anything an earlier frame caused. False when it never
    // came.
    bool PumpPastMarker();
    // Starts peer.py with the arguments; false with the reason.
    static bool StartPeer(CPythonPeer& peer, const std::vector<std::string>& args,
                          std::string* error);
    // A server peer started with the arguments; its port.
    int32_t StartServer(CPythonPeer& peer, const std::vector<std::string>& args);

    // The built-in's result as a number.
    template <typename... Args> double Num(const char* name, Args&&... args) {
        return Number(Call(name, {&args...}));
    }
    // A new buffer holding the bytes.
    int32_t BufferOf(const std::string& bytes);
    // A free port on loopback for a server of the runner.
    static int32_t FreePort(bool datagram = false);
    // The events of a type.
    std::vector<NetEvent> OfType(int32_t type) const;

  private:
    tagIConsole* m_savedDebugConsole = nullptr;
    bool m_savedHeadless = false;
};
