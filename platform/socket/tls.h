// TLS client sessions over connected non-blocking stream sockets of this layer. The server's
// certificate chain is checked against the trusted authorities (the system's, or the file and
// folder that the SSL_CERT_FILE and SSL_CERT_DIR environment variables name) and its names
// against the host connected to. No type of the TLS library appears here.
#pragma once

#include <cstdint>
#include <string>

#include "platform/socket/socket.h"

struct TlsSession;

enum TlsStatus : int32_t { TLS_DONE = 0, TLS_WANT_READ = 1, TLS_WANT_WRITE = 2, TLS_FAILED = -1 };

// Results of Tls_Receive and Tls_Send besides the bytes moved and 0 (the peer closed).
constexpr int32_t kTlsWait = -1;
constexpr int32_t kTlsBroken = -2;

// A session for the host (a name or a numeric address) on the socket, which stays the
// caller's; null with the reason.
TlsSession* Tls_Open(SocketHandle socket, const char* host, std::string* error);
// Sends the close notice when it can and frees the session.
void Tls_Close(TlsSession* session);
// Advances the handshake; the reason of a failure goes to *error.
TlsStatus Tls_Handshake(TlsSession* session, std::string* error);
// Bytes read or written, 0 once the peer has closed, kTlsWait while the socket must be waited
// for, kTlsBroken on failure. A send that waited is retried with the same bytes first.
int32_t Tls_Receive(TlsSession* session, uint8_t* bytes, int32_t size);
int32_t Tls_Send(TlsSession* session, const uint8_t* bytes, int32_t length);
// Whether the session waits for the socket to be readable (else writable).
bool Tls_WantsRead(TlsSession* session);
