// Parsing of WebSocket URLs: [ws:// | wss://]host[:port][/path].
#include "runner/net/websocket_client.h"

#include <cstring>

// Splits a URL from left to right into scheme, host, port and path, and returns false at the first
// part that does not fit. Without a scheme secureByDefault decides, and a missing port or path
// becomes 80 or 443 and "/".
bool WebSocketURL_Parse(const char* text, bool secureByDefault, WebSocketURL* url) {
    *url = WebSocketURL{};
    const std::string s = text ? text : "";
    size_t at = 0;
    const size_t scheme = s.find("://");
    if (s.size() < 3 || scheme == std::string::npos) {
        url->secure = secureByDefault;
    } else {
        const std::string name = s.substr(0, scheme);
        if (name == "ws")
            url->secure = false;
        else if (name == "wss")
            url->secure = true;
        else
            return false;
        at = scheme + 1;
        while (at < s.size() && s[at] == '/')
            ++at;
    }
    size_t hostEnd = at;
    while (hostEnd < s.size() && s[hostEnd] != ':' && s[hostEnd] != '/')
        ++hostEnd;
    if (hostEnd == at) return false;
    url->host = s.substr(at, hostEnd - at);
    at = hostEnd;
    url->port = url->secure ? 443 : 80;
    if (at < s.size() && s[at] == ':') {
        ++at;
        uint32_t port = 0;
        size_t digits = 0;
        while (at < s.size() && s[at] >= '0' && s[at] <= '9') {
            port = port * 10 + uint32_t(s[at] - '0');
            // Tested after each digit, so the number cannot overflow however many digits follow.
            if (port > 65535) return false;
            ++at;
            ++digits;
        }
        if (!digits) return false;
        url->port = uint16_t(port);
    }
    if (at == s.size()) {
        url->path.assign(1, '/');
        return true;
    }
    // Reached with something other than a slash only after a port, as in "host:80x".
    if (s[at] != '/') return false;
    url->path = s.substr(at);
    return true;
}
