// TLS sessions on OpenSSL. The session reads and writes the socket through a BIO of its own,
// so that a peer that has gone raises no SIGPIPE.
#include "platform/socket/tls.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <sys/socket.h>

#include <cerrno>

// Runs the client side of TLS over a connected socket that stays the caller's to close. Tls_Open
// sets up the session and its certificate checks without touching the network, Tls_Handshake is
// repeated until it reports done or failed, and Tls_Receive and Tls_Send then carry the data.
// Either of these may need the socket in the other direction, so a call that has to wait records
// in the session which way it is blocked, and Tls_WantsRead tells the caller what to poll for.
struct TlsSession {
    SSL_CTX* context = nullptr;
    SSL* ssl = nullptr;
    bool wantsRead = false;
};

namespace {

int Fd(BIO* bio) {
    return static_cast<int>(reinterpret_cast<intptr_t>(BIO_get_data(bio)));
}

// A full buffer or an interrupting signal is marked as a retry, which OpenSSL reports as a wait;
// an unmarked failure ends the connection. Unlike the read, this waits for room unless the socket
// itself is non-blocking.
int BioWrite(BIO* bio, const char* bytes, int length) {
    BIO_clear_retry_flags(bio);
    const ssize_t n = send(Fd(bio), bytes, size_t(length), MSG_NOSIGNAL);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        BIO_set_retry_write(bio);
    return int(n);
}

int BioRead(BIO* bio, char* bytes, int size) {
    // A retry flag left from an earlier call would make a real failure look like a wait.
    BIO_clear_retry_flags(bio);
    const ssize_t n = recv(Fd(bio), bytes, size_t(size), MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        BIO_set_retry_read(bio);
    return int(n);
}

// OpenSSL flushes the BIO during the handshake and takes 0 as failure. Nothing is buffered here,
// so a flush has succeeded at once.
long BioControl(BIO*, int command, long, void*) {
    return command == BIO_CTRL_FLUSH ? 1 : 0;
}

BIO_METHOD* SocketMethod() {
    // Built on first use, under the language's guard for static locals, and shared by all sessions
    // until the process ends.
    static BIO_METHOD* method = [] {
        BIO_METHOD* m = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "runner socket");
        BIO_meth_set_write(m, BioWrite);
        BIO_meth_set_read(m, BioRead);
        BIO_meth_set_ctrl(m, BioControl);
        return m;
    }();
    return method;
}

// Takes the oldest error and empties the queue. The queue belongs to the thread, not the session,
// and SSL_get_error consults it, so leftovers could spoil the result of a later call.
std::string LibraryError() {
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (!code) return "TLS connection failed";
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return text;
}

// The reason of a failed handshake: the certificate check's when it refused the server.
std::string HandshakeError(SSL* ssl) {
    const long verify = SSL_get_verify_result(ssl);
    if (verify != X509_V_OK) {
        ERR_clear_error();
        return std::string("certificate refused: ") + X509_verify_cert_error_string(verify);
    }
    return LibraryError();
}

} // namespace

TlsSession* Tls_Open(SocketHandle socket, const char* host, std::string* error) {
    auto* session = new TlsSession;
    session->context = SSL_CTX_new(TLS_client_method());
    bool ok = session->context && SSL_CTX_set_min_proto_version(session->context, TLS1_2_VERSION) &&
              SSL_CTX_set_default_verify_paths(session->context);
    if (ok) {
        // With no callback, a failed chain or name check ends the handshake.
        SSL_CTX_set_verify(session->context, SSL_VERIFY_PEER, nullptr);
        session->ssl = SSL_new(session->context);
        ok = session->ssl != nullptr;
    }
    if (ok) {
        // Tls_Send may accept only part of the bytes, and a send repeated after a wait may pass
        // the same bytes from another address.
        SSL_set_mode(session->ssl,
                     SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
        X509_VERIFY_PARAM* names = SSL_get0_param(session->ssl);
        X509_VERIFY_PARAM_set_hostflags(names, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
        // A numeric address is matched against the certificate's addresses; a name is sent
        // to the server and matched against its names.
        if (X509_VERIFY_PARAM_set1_ip_asc(names, host) != 1) {
            ok = X509_VERIFY_PARAM_set1_host(names, host, 0) == 1 &&
                 SSL_set_tlsext_host_name(session->ssl, host) == 1;
        }
    }
    BIO* bio = ok ? BIO_new(SocketMethod()) : nullptr;
    if (bio) {
        // The socket number itself is stored in the pointer field, and Fd casts it back. OpenSSL
        // refuses to read or write a BIO that is not marked initialised.
        BIO_set_data(bio, reinterpret_cast<void*>(static_cast<intptr_t>(socket)));
        BIO_set_init(bio, 1);
        // One BIO serves both directions and now belongs to the SSL object, which frees it in
        // Tls_Close.
        SSL_set_bio(session->ssl, bio, bio);
        SSL_set_connect_state(session->ssl);
        return session;
    }
    *error = LibraryError();
    Tls_Close(session);
    return nullptr;
}

void Tls_Close(TlsSession* session) {
    if (!session) return;
    // The close notice may only be sent after a finished handshake, and the peer's answer is not
    // awaited. The free calls accept null, which lets Tls_Open pass a half-built session here.
    if (session->ssl && SSL_is_init_finished(session->ssl)) SSL_shutdown(session->ssl);
    SSL_free(session->ssl);
    SSL_CTX_free(session->context);
    ERR_clear_error();
    delete session;
}

TlsStatus Tls_Handshake(TlsSession* session, std::string* error) {
    const int rc = SSL_do_handshake(session->ssl);
    if (rc == 1) return TLS_DONE;
    switch (SSL_get_error(session->ssl, rc)) {
    case SSL_ERROR_WANT_READ:
        session->wantsRead = true;
        return TLS_WANT_READ;
    case SSL_ERROR_WANT_WRITE:
        session->wantsRead = false;
        return TLS_WANT_WRITE;
    default:
        *error = HandshakeError(session->ssl);
        return TLS_FAILED;
    }
}

namespace {

// Turns an SSL_read or SSL_write result into a byte count, 0 when the peer ended the session with
// a close notice, or a wait or broken code. A connection cut without that notice counts as broken.
int32_t Outcome(TlsSession* session, int rc) {
    if (rc > 0) return rc;
    switch (SSL_get_error(session->ssl, rc)) {
    case SSL_ERROR_WANT_READ:
        session->wantsRead = true;
        return kTlsWait;
    case SSL_ERROR_WANT_WRITE:
        session->wantsRead = false;
        return kTlsWait;
    case SSL_ERROR_ZERO_RETURN:
        return 0;
    default:
        ERR_clear_error();
        return kTlsBroken;
    }
}

} // namespace

int32_t Tls_Receive(TlsSession* session, uint8_t* bytes, int32_t size) {
    return Outcome(session, SSL_read(session->ssl, bytes, size));
}

int32_t Tls_Send(TlsSession* session, const uint8_t* bytes, int32_t length) {
    return Outcome(session, SSL_write(session->ssl, bytes, length));
}

bool Tls_WantsRead(TlsSession* session) {
    return session->wantsRead;
}
