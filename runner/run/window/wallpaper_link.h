// The live-wallpaper link: length-prefixed JSON messages over TCP with the companion program on
// this machine. It connects to the loopback address only, and a length past the bound closes it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

constexpr int32_t WALLPAPER_PORT = 38183;
// The longest message taken from the companion.
constexpr uint32_t WALLPAPER_MAX_MESSAGE = 1u << 20;

// Takes every whole message out of the front of the bytes, in order, and leaves the start of an
// unfinished one; false when a length is past the bound (the link is then closed).
bool Wallpaper_TakeMessages(std::vector<uint8_t>& bytes,
                            const std::function<void(const std::string& text)>& handler);

class NetworkManager {
  public:
    using Handler = std::function<void(const std::string& text)>;

    // Connects at once; every 10 s afterwards while disconnected.
    NetworkManager(int32_t port, Handler handler);
    ~NetworkManager();
    NetworkManager(const NetworkManager&) = delete;
    NetworkManager& operator=(const NetworkManager&) = delete;

    // Once per frame: reconnect or ping every 10 s, then every whole message received.
    void Process();
    // One frame: the length and the text in one write; the write's result, -1 without a socket.
    int64_t Send(const char* text, uint32_t length);
    bool Connected() const { return m_socket >= 0; }

  private:
    void Connect();
    void Drop();

    int m_socket = -1;
    std::vector<uint8_t> m_pending; // the start of a message not whole yet
    int64_t m_lastAttempt = 0;
    int32_t m_port;
    Handler m_handler;
};

// The runner's link, made by the start-up step in live-wallpaper mode; null otherwise.
extern NetworkManager* g_WallpaperLink;
