// The networking test fixture.
#include "tests/net/net_fixture.h"

#include "runner/code/settings/runner_settings.h"
#include "runner/core/system/console.h"
#include "runner/core/threads/lock_guard.h"
#include "runner/data/async/async_request.h"
#include "runner/data/buffers/buffer.h"
#include "runner/data/buffers/buffer_table.h"
#include "runner/data/ds/ds_functions.h"
#include "runner/data/ds/ds_map.h"
#include "runner/data/ds/ds_mutex.h"
#include "runner/data/ds/ds_pool.h"
#include "runner/net/network_update.h"
#include "runner/net/reliable_udp.h"
#include "runner/net/socket_table.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace {

// Runs the runner's network step inside a test and turns the asynchronous events it delivers into
// plain NetEvent values. Pump calls Network_Update and then RequestList_Deliver, which leaves the
// event's map index in g_asyncLoad and calls Dispatch; Dispatch copies the map and its buffer
// through g_sink into the test's own list. SetUp must therefore set g_sink before the first Pump.
// SetUp also swaps shared globals, and TearDown puts the console and the headless setting back.
int32_t g_asyncLoad = -1;
std::vector<NetEvent>* g_sink = nullptr;

void Dispatch(int32_t subtype) {
    ASSERT_EQ(subtype, 68);
    NetEvent event;
    // Pump already holds this lock around the delivery, so the code relies on one thread being
    // able to take it twice.
    DsLock lock;
    const CDS_Map* map = g_DsMapPool.Get(g_asyncLoad);
    ASSERT_NE(map, nullptr);
    map->ForEach([&](const CDS_MapEntry* e) {
        const std::string key = TextOf(&e->key);
        if (e->value.Kind() == VALUE_STRING) {
            event.texts[key] = TextOf(&e->value);
        } else if (e->value.Kind() == VALUE_REF) {
            event.bufferIndex = e->value.v32;
            event.numbers[key] = e->value.v32;
            if (IBuffer* b = Buffer_Get(e->value.v32)) {
                // The bytes are copied because the buffer is gone once the delivery is over;
                // bufferIndex is kept so that a test can check this.
                event.bytes.assign(b->data, b->data + b->usedSize);
                // An event's buffer is made to fit: its allocated size equals the bytes received.
                EXPECT_EQ(b->size, b->usedSize);
            }
        } else {
            event.numbers[key] = e->value.val;
        }
    });
    g_sink->push_back(event);
}

} // namespace

void NetTest::SetUp() {
    BuiltinTest::SetUp();
    m_savedDebugConsole = DebugConsole;
    DebugConsole = &console;
    // Script errors go to the console, not to a message box.
    m_savedHeadless = g_RunnerSettings.headless;
    g_RunnerSettings.headless = true;
    DS_FreeAll();
    RequestList = nullptr;
    Rely_Reset();
    // Tests change this global, one of them to 120000, and TearDown does not put it back, so each
    // test starts from 2000 again.
    g_networkConnectTimeout = 2000;
    g_network_async_connect = false;
    g_sink = &events;
}

void NetTest::TearDown() {
    Network_FreeAllSockets();
    // Events a test left undelivered are cleaned up as delivery would (their maps and buffers).
    while (HTTP_REQ_CONTEXT* request = RequestList) {
        // A request may have no cleanup function; it is then just removed.
        if (request->cleanup) {
            DsLock ds;
            request->cleanup(request);
        }
        // Removing the request moves the list's head on, and without that the loop would not end.
        RequestList_Remove(request);
    }
    Rely_Reset();
    // Comes after the loop, because the cleanups above still work on the events' maps.
    DS_FreeAll();
    DebugConsole = m_savedDebugConsole;
    g_RunnerSettings.headless = m_savedHeadless;
    BuiltinTest::TearDown();
}

// The marker's own event stays in events, so a caller that expects nothing else finds one event,
// not none.
bool NetTest::PumpPastMarker() {
    const double marker = Num("network_create_socket", Real(0));
    Num("network_connect_async", Real(marker), Str("127.0.0.1"), Real(FreePort()));
    const bool came = Pump([&] {
        for (const NetEvent& e : events)
            if (e["type"] == 4 && e["socket"] == marker) return true;
        return false;
    }, 30000);
    Call("network_destroy", {&Real(marker)});
    return came;
}

bool NetTest::Pump(const std::function<bool()>& until, int32_t ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        Network_Update();
        {
            // The HTTP mutex is taken before the data structure lock. Both are released before the
            // condition runs, so a condition may call built-ins.
            LockGuard http(HttpMutex_Get());
            DsLock ds;
            RequestList_Deliver(&g_asyncLoad, Dispatch);
        }
        // The condition is asked before the clock, so at least one frame runs even with ms at 0,
        // and an event that comes in the last frame still counts.
        if (until()) return true;
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

bool NetTest::StartPeer(CPythonPeer& peer, const std::vector<std::string>& args,
                        std::string* error) {
    std::vector<std::string> all = {TEST_SOURCE_DIR "/peer.py"};
    all.insert(all.end(), args.begin(), args.end());
    return peer.Start(all, error);
}

int32_t NetTest::StartServer(CPythonPeer& peer, const std::vector<std::string>& args) {
    std::string error;
    if (!StartPeer(peer, args, &error)) {
        ADD_FAILURE() << error;
        return -1;
    }
    // The peer's first line is its port, and later reads start after it. Text that is no number
    // gives 0, which the check below reports.
    const int32_t port = std::atoi(peer.ReadLine().c_str());
    EXPECT_GT(port, 0) << "the peer printed no port";
    return port;
}

int32_t NetTest::BufferOf(const std::string& bytes) {
    const int32_t index = Buffer_Create(int32_t(bytes.size()), 0, 1);
    IBuffer* buffer = Buffer_Get(index);
    std::copy(bytes.begin(), bytes.end(), buffer->data);
    // The bytes were copied straight into the storage, so the used size has to be set by hand.
    buffer->usedSize = int32_t(bytes.size());
    return index;
}

int32_t NetTest::FreePort(bool datagram) {
    const int fd = socket(AF_INET6, datagram ? SOCK_DGRAM : SOCK_STREAM, 0);
    int off = 0;
    // With IPV6_V6ONLY off the socket covers IPv4 as well, so the port the system picks for port 0
    // is free in both families.
    setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off);
    sockaddr_in6 a{};
    a.sin6_family = AF_INET6;
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t length = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
    close(fd);
    return ntohs(a.sin6_port);
}

// Returns copies, which stay valid when the test clears events. The count is checked first because
// at() throws on a missing key.
std::vector<NetEvent> NetTest::OfType(int32_t type) const {
    std::vector<NetEvent> found;
    for (const NetEvent& e : events)
        if (e.numbers.count("type") && e.numbers.at("type") == type) found.push_back(e);
    return found;
}
