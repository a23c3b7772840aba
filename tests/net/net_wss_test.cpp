// Secure WebSocket clients against a Python server over TLS on loopback, with certificates made
// for the test by the openssl command and trusted through SSL_CERT_FILE.
#include "tests/net/net_fixture.h"

#include "tests/support/program_run.h"

#include <stdlib.h>

#include <filesystem>

namespace {

// Self-signed certificates and their keys in a folder of their own, by name.
class CertificateFolder {
  public:
    // mkdtemp writes the chosen name over the six X's, so the path must be a string that can be
    // changed. If it fails, m_folder stays empty, which Make reports as an error and the
    // destructor takes as nothing to remove.
    CertificateFolder() {
        std::string path = (std::filesystem::temp_directory_path() / "wss_XXXXXX").string();
        if (mkdtemp(path.data())) m_folder = path;
    }
    ~CertificateFolder() {
        // The overload with an error code keeps remove_all from throwing out of a destructor.
        std::error_code ignored;
        if (!m_folder.empty()) std::filesystem::remove_all(m_folder, ignored);
    }
    // A certificate for the host name; false with the reason.
    bool Make(const std::string& name, const std::string& host, std::string* error) {
        if (m_folder.empty()) {
            *error = "no temporary folder";
            return false;
        }
        std::string output;
        // The key has to be on disk before req can sign with it, so && runs the second command
        // after the first has succeeded. The host goes into subjectAltName as a DNS name, so the
        // certificate does not cover an IP address.
        return Program_Run("openssl",
                           {"genpkey", "-algorithm", "EC", "-pkeyopt", "ec_paramgen_curve:P-256",
                            "-out", Key(name)},
                           &output, error) &&
               Program_Run("openssl",
                           {"req", "-x509", "-key", Key(name), "-days", "2", "-subj", "/CN=" + host,
                            "-addext", "subjectAltName=DNS:" + host, "-out", Certificate(name)},
                           &output, error);
    }
    std::string Certificate(const std::string& name) const {
        return m_folder + "/" + name + ".pem";
    }
    std::string Key(const std::string& name) const { return m_folder + "/" + name + ".key"; }

  private:
    std::string m_folder;
};

// SetUp makes three certificates. "localhost" and "stranger" name the same host but have different
// keys, so trusting one does not vouch for the other; "elsewhere" names another host.
class SecureWebSocketTest : public NetTest {
  protected:
    CertificateFolder certificates;

    void SetUp() override {
        NetTest::SetUp();
        std::string error;
        for (const char* name : {"localhost", "stranger"})
            ASSERT_TRUE(certificates.Make(name, "localhost", &error)) << error;
        ASSERT_TRUE(certificates.Make("elsewhere", "elsewhere.test", &error)) << error;
        // A variable that is unset and one that is empty both leave m_savedTrust empty, and
        // TearDown then unsets it.
        if (const char* saved = getenv("SSL_CERT_FILE")) m_savedTrust = saved;
    }
    // The environment belongs to the whole process, so the trust set by a test has to be undone
    // before another runs.
    void TearDown() override {
        if (m_savedTrust.empty())
            unsetenv("SSL_CERT_FILE");
        else
            setenv("SSL_CERT_FILE", m_savedTrust.c_str(), 1);
        NetTest::TearDown();
    }
    // A self-signed certificate is its own issuer, so naming it as the trust file is enough. Call
    // this before connecting.
    void Trust(const std::string& name) {
        setenv("SSL_CERT_FILE", certificates.Certificate(name).c_str(), 1);
    }
    // The server's port, serving with the named certificate.
    int32_t StartSecureServer(CPythonPeer& peer, const std::string& name) {
        return StartServer(peer,
                           {"wss-server", certificates.Certificate(name), certificates.Key(name)});
    }
    // Sends the bytes as a text or binary message and waits for the echo.
    void ExpectEcho(double id, const std::string& payload, double messageType) {
        // Older events are dropped so that the echo is events[0].
        events.clear();
        EXPECT_EQ(Num("network_send_raw", Real(id), Ref(REF_TAG_BUFFER, BufferOf(payload)),
                      Real(double(payload.size())), Real(messageType == 2 ? 2 : 1)),
                  double(payload.size()));
        ASSERT_TRUE(PumpEvents(1)) << payload.substr(0, 10);
        // Comparing inside EXPECT_TRUE, with ten characters as the message, keeps a failure from
        // printing the 70000-byte payload.
        EXPECT_TRUE(events[0].Text() == payload) << payload.substr(0, 10);
        EXPECT_EQ(events[0]["message_type"], messageType);
    }

  private:
    std::string m_savedTrust;
};

TEST_F(SecureWebSocketTest, ATrustedServerExchangesMessagesOverTLS) {
    Trust("localhost");
    CPythonPeer peer;
    const int32_t port = StartSecureServer(peer, "localhost");
    const double id = Num("network_create_socket", Real(6));
    const std::string url = "wss://localhost:" + std::to_string(port) + "/secure?x=1";
    // The port argument is 0 here because the URL carries the port; the second socket below does
    // the reverse.
    ASSERT_EQ(Num("network_connect_raw", Real(id), Str(url.c_str()), Real(0)), 0) << TakeConsole();
    EXPECT_EQ(peer.ReadLine(), "path /secure?x=1 protocol -");
    ExpectEcho(id, "hello", 2);
    // Larger than a TLS record, so it goes out and comes back in pieces.
    ExpectEcho(id, std::string(70000, 's'), 1);
    EXPECT_EQ(peer.ReadLine(), "pong ping");

    // A secure socket given an insecure URL goes over TLS all the same, to the port passed.
    const double secure = Num("network_create_socket", Real(7));
    // Takes what the console holds so far, so that the text searched below comes from this
    // connect.
    TakeConsole();
    ASSERT_EQ(Num("network_connect_raw", Real(secure), Str("ws://localhost/plain"), Real(port)), 0);
    EXPECT_NE(TakeConsole().find("Socket type is eSocketType_wss, but URL (ws://localhost/plain) "
                                 "is insecure - upgrading to wss://"),
              std::string::npos);
    EXPECT_EQ(peer.ReadLine(), "path /plain protocol -");
    ExpectEcho(secure, "again", 2);

    // The server answers the payload "close" by ending the connection, which shows up while events
    // are pumped. After that a send of 4 bytes returns -1 instead of 4, and the first socket must
    // still work.
    Num("network_send_raw", Real(secure), Ref(REF_TAG_BUFFER, BufferOf("close")), Real(5), Real(2));
    ASSERT_TRUE(Pump(
        [&] { return TakeConsole().find("Lost connection to localhost") != std::string::npos; }));
    EXPECT_EQ(Num("network_send_raw", Real(secure), Ref(REF_TAG_BUFFER, BufferOf("late")), Real(4),
                  Real(2)),
              -1);
    ExpectEcho(id, "still open", 2);
}

TEST_F(SecureWebSocketTest, AServerThatCannotBeVerifiedIsRefused) {
    // One thing is wrong in each row: the trusted certificate has the right host but another key,
    // the certificate is trusted but names elsewhere.test, or it is trusted and names localhost
    // while the client dials 127.0.0.1.
    struct Case {
        const char* served;
        const char* trusted;
        const char* host;
        const char* reason;
    } cases[] = {
        {"localhost", "stranger", "localhost", "certificate refused: self-signed certificate"},
        {"elsewhere", "elsewhere", "localhost", "certificate refused: hostname mismatch"},
        {"localhost", "localhost", "127.0.0.1", "certificate refused: IP address mismatch"},
    };
    for (const Case& c : cases) {
        Trust(c.trusted);
        CPythonPeer peer;
        const int32_t port = StartSecureServer(peer, c.served);
        const double id = Num("network_create_socket", Real(6));
        const std::string url = std::string("wss://") + c.host + ":" + std::to_string(port) + "/";
        TakeConsole();
        EXPECT_EQ(Num("network_connect_raw", Real(id), Str(url.c_str()), Real(0)), -1) << c.served;
        const std::string console = TakeConsole();
        EXPECT_NE(console.find("WebSocket connection failed (error code 12175)"), std::string::npos)
            << console;
        EXPECT_NE(console.find(c.reason), std::string::npos) << console;
        // The server saw the handshake broken off, and no request came.
        EXPECT_EQ(peer.ReadLine(), "tls SSLError") << c.served;
        // The socket is destroyed before the next row starts a server with another certificate.
        Call("network_destroy", {&Real(id)});
    }
}

} // namespace
