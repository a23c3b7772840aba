// The interface set follows the host's interfaces: a link-local address added to or removed
// from an interface is seen in the next frame, and a multicast socket joins or leaves the group
// there. The changes are made in a network namespace of a child process, so the host's
// interfaces are left alone.
#include "runner/net/net_address.h"
#include "runner/net/network_update.h"
#include "runner/net/socket_table.h"
#include "runner/net/vv_socket.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>

namespace {

// What the child reports by its exit status.
enum ChildResult {
    CHILD_PASSED = 0,
    CHILD_NO_NAMESPACE = 77,
    CHILD_CANNOT_CHANGE = 10,
    CHILD_QUIET_CHANGED,
    CHILD_ADDED_UNSEEN,
    CHILD_REMOVED_UNSEEN,
};

// The in6_ifreq of the kernel, which the C library does not declare.
struct AddressRequest {
    in6_addr address;
    uint32_t prefixLength;
    int32_t index;
};

bool SetLoopbackUp(int fd) {
    ifreq request{};
    std::snprintf(request.ifr_name, IFNAMSIZ, "lo");
    if (ioctl(fd, SIOCGIFFLAGS, &request) != 0) return false;
    request.ifr_flags = short(request.ifr_flags | IFF_UP);
    return ioctl(fd, SIOCSIFFLAGS, &request) == 0;
}

bool ChangeLinkLocal(int fd, bool add) {
    AddressRequest request{};
    inet_pton(AF_INET6, "fe80::1", &request.address);
    request.prefixLength = 64;
    request.index = int32_t(if_nametoindex("lo"));
    return ioctl(fd, add ? SIOCSIFADDR : SIOCDIFADDR, &request) == 0;
}

// Waits up to half a minute for the loopback interface's IPv6 address, which the kernel gives it
// once it is up; whether it came.
bool LoopbackAddressCame() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
        ifaddrs* all = nullptr;
        if (getifaddrs(&all) != 0) return false;
        bool found = false;
        for (const ifaddrs* a = all; a && !found; a = a->ifa_next)
            found = a->ifa_addr && a->ifa_addr->sa_family == AF_INET6 &&
                    IN6_IS_ADDR_LOOPBACK(
                        &reinterpret_cast<const sockaddr_in6*>(a->ifa_addr)->sin6_addr);
        freeifaddrs(all);
        if (found) return true;
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Runs frames until the condition holds or half a minute has passed; whether it held.
bool FramesUntil(const std::function<bool()>& condition) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < until) {
        Network_Update();
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

int RunChild() {
    if (unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) return CHILD_NO_NAMESPACE;
    const int fd = socket(AF_INET6, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || !SetLoopbackUp(fd)) return CHILD_CANNOT_CHANGE;
    // The change the interface came up with is over before the watch starts.
    if (!LoopbackAddressCame()) return CHILD_CANNOT_CHANGE;
    Network_Startup();
    Network_CheckInterfaces();
    if (Network_CheckInterfaces() || !Network_GetInterfaces().empty()) return CHILD_QUIET_CHANGED;
    const int32_t id = SocketTable_AllocSlot();
    auto* udp = new vvSocket(eSocketType_udp);
    udp->id = id;
    g_SocketTable[id].socket = udp;
    if (udp->CreateOSSocket() != 0) return CHILD_CANNOT_CHANGE;
    udp->SetMulticast(true);
    if (!ChangeLinkLocal(fd, true)) return CHILD_CANNOT_CHANGE;
    const std::set<uint32_t> lo = {if_nametoindex("lo")};
    if (!FramesUntil([&] { return Network_GetInterfaces() == lo && udp->joinedInterfaces == lo; }))
        return CHILD_ADDED_UNSEEN;
    if (!ChangeLinkLocal(fd, false)) return CHILD_CANNOT_CHANGE;
    if (!FramesUntil(
            [&] { return Network_GetInterfaces().empty() && udp->joinedInterfaces.empty(); }))
        return CHILD_REMOVED_UNSEEN;
    Network_FreeAllSockets();
    return CHILD_PASSED;
}

constexpr const char* kChildVariable = "NET_INTERFACES_CHILD";

TEST(NetworkInterfaces, AChangedLinkLocalAddressIsSeenAtTheNextCheck) {
    if (std::getenv(kChildVariable)) _exit(RunChild());
    // The child is a fresh run of this test alone: a forked copy would keep the network state
    // (the interface watch and set) of the tests before it, made in the host's namespace.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        setenv(kChildVariable, "1", 1);
        execl("/proc/self/exe", "net_tests",
              "--gtest_filter=NetworkInterfaces.AChangedLinkLocalAddressIsSeenAtTheNextCheck",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    switch (WEXITSTATUS(status)) {
    case CHILD_PASSED:
        break;
    case CHILD_NO_NAMESPACE:
        GTEST_SKIP() << "no network namespace can be made here";
    case CHILD_CANNOT_CHANGE:
        GTEST_SKIP() << "the namespace's loopback interface cannot be changed here";
    case CHILD_QUIET_CHANGED:
        FAIL() << "a change was seen where nothing changed";
    case CHILD_ADDED_UNSEEN:
        FAIL() << "an added link-local address was not seen, or the group not joined there";
    case CHILD_REMOVED_UNSEEN:
        FAIL() << "a removed link-local address was not seen, or the group not left there";
    default:
        FAIL() << "the child ended with " << WEXITSTATUS(status);
    }
}

} // namespace
