// The connection handshake's records and its client side.
#include <cstring>

#include "runner/core/system/console.h"
#include "runner/core/threads/timing.h"
#include "runner/net/packet_framing.h"
#include "runner/net/socket_table.h"
#include "runner/net/vv_socket.h"
#include "runner/net/websocket_client.h"

// Writes four 32-bit values, 16 bytes in all. The validity check compares the first three and does
// not look at the last.
void HandshakeAnswer_Write(uint8_t record[HANDSHAKE_ANSWER_SIZE]) {
    WriteU32(record, HANDSHAKE_ANSWER_1);
    WriteU32(record + 4, HANDSHAKE_ANSWER_2);
    WriteU32(record + 8, HANDSHAKE_ANSWER_SIZE);
    WriteU32(record + 12, 0);
}

// The length is tested first, so the reads stay within the packet. Longer packets pass too.
bool HandshakeAnswer_Valid(const uint8_t* packet, int32_t length) {
    return length >= HANDSHAKE_ANSWER_SIZE && ReadU32(packet) == HANDSHAKE_ANSWER_1 &&
           ReadU32(packet + 4) == HANDSHAKE_ANSWER_2 &&
           ReadU32(packet + 8) == uint32_t(HANDSHAKE_ANSWER_SIZE);
}

// Writes three 32-bit values, 12 bytes, in the order that state 3 of the client handshake compares
// them.
void HandshakeConfirm_Write(uint8_t record[HANDSHAKE_CONFIRM_SIZE]) {
    WriteU32(record, HANDSHAKE_CONFIRM_1);
    WriteU32(record + 4, HANDSHAKE_CONFIRM_2);
    WriteU32(record + 8, HANDSHAKE_CONFIRM_SIZE);
}

namespace {

// The division drops the remainder and the test is strict: with a timeout of 4000, a step has run
// out once the difference reaches 4001000.
bool StepTimedOut(const vvSocket* socket, int64_t now) {
    return (now - socket->handshakeStepStart) / 1000 > g_networkConnectTimeout;
}

} // namespace

// Advances the client handshake by at most one state per call, from 0 to 1 to 3, so it is called
// again while it returns 1. A return of 0 means failure and 2 means done. Each step is timed on
// its own from handshakeStepStart.
int32_t ProcessLFSHandshake(vvSocket* socket) {
    const int64_t now = Timing_Time();
    // Kept for the timeout messages only; the timeout test reads the socket's field, which a
    // completed step renews.
    const long long start = socket->handshakeStepStart;
    switch (socket->clientHandshakeState) {
    case 0:
        socket->handshakeStepStart = now;
        // With no handshake wanted, the result is 2, the same as a finished one, and the state
        // stays 0.
        if (!socket->handshakeWanted2) {
            DebugConsole->Output("ProcessLFSHandshake shouldn't happen %d\n", socket->id);
            return 2;
        }
        DebugConsole->Output("Starting LFS handshake for socket(%d) at t=%lld\n", socket->id,
                             static_cast<long long>(now));
        // Returns without looking for the greeting, which the next call does.
        socket->clientHandshakeState = 1;
        return 1;
    case 1: {
        uint8_t greeting[HANDSHAKE_GREETING_SIZE];
        const int32_t read = socket->PeekExact(greeting, HANDSHAKE_GREETING_SIZE);
        // A result of 2 means the whole greeting is there and 0 is a failure. Otherwise the step
        // keeps waiting until its time runs out.
        if (read == 2) {
            // The size limit matters because the buffer has no terminator of its own.
            if (std::strncmp(reinterpret_cast<const char*>(greeting), HANDSHAKE_GREETING,
                             HANDSHAKE_GREETING_SIZE) != 0) {
                DebugConsole->Output("Socket(%d): Handshake step 1 failed (format mismatch).\n",
                                     socket->id);
                return 0;
            }
            uint8_t answer[HANDSHAKE_ANSWER_SIZE];
            HandshakeAnswer_Write(answer);
            // A socket with a WebSocket client has to answer through it, not by writing to the
            // socket directly.
            if (socket->webSocketClient)
                socket->webSocketClient->Send(answer, HANDSHAKE_ANSWER_SIZE, false);
            else
                socket->Write(answer, HANDSHAKE_ANSWER_SIZE);
            DebugConsole->Output("Socket(%d): Handshake step 1 completed.\n", socket->id);
            // Gives the confirmation a full timeout of its own. It also makes the timeout test
            // below see no elapsed time in this call.
            socket->handshakeStepStart = now;
            socket->clientHandshakeState = 3;
        } else if (read == 0) {
            DebugConsole->Output("Socket(%d): Handshake step 1 failed (format mismatch).\n",
                                 socket->id);
            return 0;
        }
        if (StepTimedOut(socket, now)) {
            DebugConsole->Output("Socket(%d): Handshake step 1 timed out (start=%lld, "
                                 "now=%lld).\n",
                                 socket->id, start, static_cast<long long>(now));
            return 0;
        }
        return 1;
    }
    case 3: {
        uint8_t confirm[HANDSHAKE_CONFIRM_SIZE];
        const int32_t read = socket->PeekExact(confirm, HANDSHAKE_CONFIRM_SIZE);
        if (read == 2) {
            const uint32_t first = ReadU32(confirm), second = ReadU32(confirm + 4),
                           size = ReadU32(confirm + 8);
            if (first == HANDSHAKE_CONFIRM_1 && second == HANDSHAKE_CONFIRM_2 &&
                size == uint32_t(HANDSHAKE_CONFIRM_SIZE)) {
                DebugConsole->Output("ProcessLFSHandshakeData2 returning true %d\n", socket->id);
                DebugConsole->Output("Socket(%d): Handshake completed.\n", socket->id);
                return 2;
            }
            DebugConsole->Output("ProcessLFSHandshakeData2 failed SIG1 %d SIG2 %d Size %d\n",
                                 int32_t(first), int32_t(second), int32_t(size));
        }
        // A complete record with wrong values arrives here with 2 and fails, just as a read of 0
        // does; only 1 goes on waiting.
        if (read != 1) {
            DebugConsole->Output("Socket(%d): Handshake step 2 failed (format mismatch).\n",
                                 socket->id);
            return 0;
        }
        if (StepTimedOut(socket, now)) {
            DebugConsole->Output("Socket(%d): Handshake step 2 timed out (start=%lld, "
                                 "now=%lld).\n",
                                 socket->id, start, static_cast<long long>(now));
            return 0;
        }
        return 1;
    }
    default:
        return 1;
    }
}
