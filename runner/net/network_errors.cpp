// The console lines of socket errors, by their Winsock numbers.
#include "runner/net/network_errors.h"

#include "platform/socket/socket.h"
#include "runner/core/system/console.h"

namespace {

// Pairs a socket error number with the console line that Network_LogWSAError prints when
// Sock_LastError returns that number.
struct ErrorLine {
    int32_t error;
    const char* line;
};

// The search compares every row and does not stop at a match, so a number entered twice would
// print two lines; the order of the rows is free. Each line needs its own newline, since it is
// printed through a bare %s.
const ErrorLine kLines[] = {
    {10004, "Error (WSAEINTR): interrupted system call\n"},
    {10009, "Error (WSAEBADF): bad file number\n"},
    {10013, "Error (WSAEACCES): permission denied\n"},
    {10014, "Error (WSAEFAULT): bad address\n"},
    {10022, "Error (WSAEINVAL): invalid argument\n"},
    {10024, "Error (WSAEMFILE): too many open files\n"},
    {10035, "Error (WSAEWOULDBLOCK): operation would block\n"},
    {10036, "Error (WSAEINPROGRESS): operation now in progress\n"},
    {10037, "Error (WSAEALREADY): operation already in progress\n"},
    {10038, "Error (WSAENOTSOCK): socket operation on non-socket\n"},
    {10039, "Error (WSAEDESTADDRREQ): destination address required\n"},
    {10040, "Error (WSAEMSGSIZE): message too long\n"},
    {10041, "Error (WSAEPROTOTYPE): protocol wrong type for socket\n"},
    {10042, "Error (WSAENOPROTOOPT): bad protocol option\n"},
    {10043, "Error (WSAEPROTONOSUPPORT): protocol not suppported\n"},
    {10045, "Error (WSAEOPNOTSUPP): operation not supported on socket\n"},
    {10060, "Error (WSAETIMEDOUT): Connection timed out.\n"},
    {10061, "Error (WSAECONNREFUSED): Connection refused.\n"},
    {10108, "Error (WSASERVICE_NOT_FOUND): (Winsock2)\n"},
};

} // namespace

// Reads the error once and compares that value with all rows. A number without a row, such as
// 10054, prints nothing.
void Network_LogWSAError() {
    const int32_t error = Sock_LastError();
    for (const ErrorLine& e : kLines)
        if (e.error == error) DebugConsole->Output("%s", e.line);
}
