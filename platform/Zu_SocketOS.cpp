// Zu_SocketOS: the BSD socket calls behind the socket classes.
#include "platform/Zu_SocketOS.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <new>

// Wraps IPv4 sockets so that callers see plain return values and Winsock error numbers. A failing
// system call leaves its reason in errno, which a shared helper translates into the caller's error
// slot while returning -1. Connecting is the one operation with several stages: the socket is made
// non-blocking, the attempt is awaited in short slices when it can be cancelled, its outcome is
// read from the socket, and blocking mode is set again. Apart from errno no state is kept between
// calls, and the caller owns each descriptor until it closes it.
int32_t ZuSockErrorFromErrno(int e)
{
    switch (e) {
    case 0: return 0;
    case EINTR: return ZU_WSAEINTR;
    case EBADF: return ZU_WSAEBADF;
    case EACCES: case EPERM: return 10013;
    case EFAULT: return ZU_WSAEFAULT;
    case EINVAL: return ZU_WSAEINVAL;
    case EMFILE: case ENFILE: return 10024;
    // On Linux EWOULDBLOCK has the same value as EAGAIN, so this case covers both; a second label
    // would not compile.
    case EAGAIN: return ZU_WSAEWOULDBLOCK;
    case EINPROGRESS: return 10036;
    case EALREADY: return ZU_WSAEALREADY;
    case ENOTSOCK: return ZU_WSAENOTSOCK;
    case EDESTADDRREQ: return 10039;
    case EMSGSIZE: return ZU_WSAEMSGSIZE;
    case EPROTOTYPE: return 10041;
    case ENOPROTOOPT: return 10042;
    case EPROTONOSUPPORT: return 10043;
    case ESOCKTNOSUPPORT: return 10044;
    case EOPNOTSUPP: return 10045;
    case EPFNOSUPPORT: return 10046;
    case EAFNOSUPPORT: return 10047;
    case EADDRINUSE: return 10048;
    case EADDRNOTAVAIL: return ZU_WSAEADDRNOTAVAIL;
    case ENETDOWN: return 10050;
    case ENETUNREACH: return 10051;
    case ENETRESET: return 10052;
    case ECONNABORTED: return ZU_WSAECONNABORTED;
    case ECONNRESET: case EPIPE: return ZU_WSAECONNRESET;  // a send to a closed peer
    case ENOBUFS: case ENOMEM: return 10055;
    case EISCONN: return ZU_WSAEISCONN;
    case ENOTCONN: return ZU_WSAENOTCONN;
    case ESHUTDOWN: return 10058;
    case ETIMEDOUT: return ZU_WSAETIMEDOUT;
    case ECONNREFUSED: return ZU_WSAECONNREFUSED;
    case EHOSTDOWN: return 10064;
    case EHOSTUNREACH: return 10065;
    // An unlisted errno keeps its own number above 10000: errno 2 gives 10002.
    default: return 10000 + e;
    }
}

// Call it straight after the failure, since a later system call may overwrite errno.
int32_t ZuSockLastError()
{
    return ZuSockErrorFromErrno(errno);
}

// Returns -1 so that a caller can report and return in one expression; error may be null.
static int Fail(int32_t* error)
{
    if (error)
        *error = ZuSockLastError();
    return -1;
}

// The address is already in network order and is stored as it is, while the port is swapped here.
// Only the low 16 bits of the port count: 65616 becomes 80.
static sockaddr_in Address(uint32_t address, int port)
{
    sockaddr_in a;
    std::memset(&a, 0, sizeof(a));
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = address;
    return a;
}

static void Dotted(const sockaddr_in& a, char* text)
{
    if (text && !inet_ntop(AF_INET, &a.sin_addr, text, 16))
        text[0] = 0;
}

Zu_SOCKET ZuSockOpen(int family, int type, int protocol, int32_t* error)
{
    // Close-on-exec is set in the same call that makes the socket, so a program started by another
    // thread at that moment cannot inherit it.
    int s = socket(family, type | SOCK_CLOEXEC, protocol);
    if (s < 0)
        Fail(error);
    return s < 0 ? ZU_INVALID_SOCKET : s;
}

int ZuSockClose(Zu_SOCKET s, int32_t* error)
{
    // Linux has already released the descriptor when close reports EINTR. Closing again could hit
    // a descriptor that another thread has just been given, so this counts as success.
    return close(s) == 0 || errno == EINTR ? 0 : Fail(error);
}

int ZuSockShutdownSend(Zu_SOCKET s, int32_t* error)
{
    return shutdown(s, SHUT_WR) == 0 ? 0 : Fail(error);
}

int ZuSockSetFlag(Zu_SOCKET s, int option, int on, int32_t* error)
{
    // Any option other than 1 means keep-alive.
    int name = option == 1 ? SO_REUSEADDR : SO_KEEPALIVE;
    return setsockopt(s, SOL_SOCKET, name, &on, sizeof(on)) == 0 ? 0 : Fail(error);
}

// Lingering switched on with 0 seconds makes closing a TCP connection drop unsent data and reset
// it.
int ZuSockSetLinger(Zu_SOCKET s, int on, int seconds, int32_t* error)
{
    linger l;
    l.l_onoff = on ? 1 : 0;
    l.l_linger = seconds;
    return setsockopt(s, SOL_SOCKET, SO_LINGER, &l, sizeof(l)) == 0 ? 0 : Fail(error);
}

// Port 0 lets the system choose a free port, and address 0 binds to all local interfaces.
int ZuSockBind(Zu_SOCKET s, uint32_t address, int port, int32_t* error)
{
    sockaddr_in a = Address(address, port);
    return bind(s, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0 ? 0 : Fail(error);
}

int ZuSockListen(Zu_SOCKET s, int backlog, int32_t* error)
{
    return listen(s, backlog) == 0 ? 0 : Fail(error);
}

Zu_SOCKET ZuSockAccept(Zu_SOCKET s, char* peerAddress, unsigned short* peerPort, int32_t* error)
{
    sockaddr_in a;
    socklen_t n = sizeof(a);
    int c;
    // A signal only interrupts the wait, so it starts again. The accepted socket gets
    // close-on-exec here because it does not inherit the listener's flag.
    while ((c = accept4(s, reinterpret_cast<sockaddr*>(&a), &n, SOCK_CLOEXEC)) < 0 && errno == EINTR) {
    }
    if (c < 0) {
        Fail(error);
        return ZU_INVALID_SOCKET;
    }
    Dotted(a, peerAddress);
    if (peerPort)
        *peerPort = ntohs(a.sin_port);
    return c;
}

static int SetBlocking(Zu_SOCKET s, bool blocking)
{
    // The current flags are read first so that only O_NONBLOCK changes.
    int flags = fcntl(s, F_GETFL);
    if (flags < 0)
        return -1;
    flags = blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK);
    return fcntl(s, F_SETFL, flags);
}

// Waits for the connection to complete: 1 done, 0 timed out, -1 failed, -2 cancelled.
static int WaitConnected(Zu_SOCKET s, int timeoutSeconds, const std::atomic<int>* cancel)
{
    const int sliceMs = 20;
    // -1 stands for no limit; the loop then ends only through poll or the cancel flag.
    long long leftMs = timeoutSeconds > 0 ? (long long)timeoutSeconds * 1000 : -1;
    for (;;) {
        if (cancel && cancel->load(std::memory_order_acquire))
            return -2;
        int waitMs = leftMs < 0 ? -1 : int(leftMs);
        // Only a cancellable wait is sliced. A limit of 1 second becomes up to 50 polls of 20 ms
        // with a flag, and a single poll of 1000 ms without one.
        if (cancel && (waitMs < 0 || waitMs > sliceMs))
            waitMs = sliceMs;
        pollfd p{s, POLLOUT, 0};
        int rc = poll(&p, 1, waitMs);
        if (rc < 0 && errno == EINTR)
            continue;
        // A positive result means the attempt has finished, perhaps in failure; the caller finds
        // out which from SO_ERROR.
        if (rc != 0)
            return rc > 0 ? 1 : -1;
        if (leftMs >= 0) {
            leftMs -= waitMs;
            if (leftMs <= 0)
                return 0;
        }
    }
}

int ZuSockConnect(Zu_SOCKET s, uint32_t address, int port, int timeoutSeconds, int32_t* error,
                  const std::atomic<int>* cancel)
{
    // Non-blocking mode makes connect return at once with EINPROGRESS, which is what allows a time
    // limit and cancelling.
    if (SetBlocking(s, false) != 0)
        return Fail(error);
    sockaddr_in a = Address(address, port);
    int rc = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    int result = 0;
    if (rc != 0) {
        // After EINTR the attempt goes on in the background, so it is awaited like EINPROGRESS; a
        // second connect would report EALREADY.
        if (errno != EINPROGRESS && errno != EINTR) {
            result = Fail(error);
        } else {
            int waited = WaitConnected(s, timeoutSeconds, cancel);
            if (waited == -2) {
                if (error)
                    *error = ZU_WSAEINTR;
                result = -1;
            } else if (waited < 0) {
                result = Fail(error);
            } else if (waited == 0) {
                if (error)
                    *error = ZU_WSAETIMEDOUT;
                result = -1;
            } else {
                int so = 0;
                socklen_t n = sizeof(so);
                // poll also wakes for a refused or unreachable peer. SO_ERROR holds the real
                // result, 0 meaning connected, and getsockopt itself succeeds either way.
                if (getsockopt(s, SOL_SOCKET, SO_ERROR, &so, &n) != 0) {
                    result = Fail(error);
                } else if (so != 0) {
                    if (error)
                        *error = ZuSockErrorFromErrno(so);
                    result = -1;
                }
            }
        }
    }
    // Reached on success, failure, timeout and cancel alike, after errno has been turned into
    // *error. The socket stays open, and closing it is left to the caller.
    SetBlocking(s, true);
    return result;
}

int ZuSockSend(Zu_SOCKET s, const void* data, int n, int32_t* error)
{
    ssize_t sent;
    // EINTR is reported only when nothing was sent, so repeating cannot send data twice. The count
    // may be short: if 600 of 1000 bytes went out, the caller sends the remaining 400.
    while ((sent = send(s, data, size_t(n), MSG_NOSIGNAL)) < 0 && errno == EINTR) {
    }
    return sent < 0 ? Fail(error) : int(sent);
}

// A request for 0 bytes also returns 0, so that result means a closed peer only when n is above 0.
int ZuSockRecv(Zu_SOCKET s, void* data, int n, int32_t* error)
{
    ssize_t got;
    while ((got = recv(s, data, size_t(n), 0)) < 0 && errno == EINTR) {
    }
    return got < 0 ? Fail(error) : int(got);
}

int ZuSockPollRead(Zu_SOCKET s, int timeoutMs, int32_t* error)
{
    pollfd p{s, POLLIN, 0};
    int rc;
    while ((rc = poll(&p, 1, timeoutMs < 0 ? -1 : timeoutMs)) < 0 && errno == EINTR) {
    }
    if (rc < 0)
        return Fail(error);
    // poll counts an invalid descriptor as an event, so without this test it would be reported as
    // readable.
    if (rc > 0 && (p.revents & POLLNVAL)) {
        if (error)
            *error = ZU_WSAENOTSOCK;
        return -1;
    }
    // Errors and hang-ups count as readable too, so the next receive delivers them.
    return rc > 0 ? 1 : 0;
}

int ZuSockPollReadMany(const Zu_SOCKET* sockets, int* ready, int n, int timeoutMs, int32_t* error)
{
    // With no sockets this is a plain sleep of timeoutMs, and the arrays are not touched.
    if (n <= 0) {
        if (timeoutMs > 0)
            poll(nullptr, 0, timeoutMs);
        return 0;
    }
    pollfd stackFds[64];
    // Up to 64 sockets need no allocation. Beyond that, the nothrow form turns lack of memory into
    // an error number.
    pollfd* fds = n <= 64 ? stackFds : new (std::nothrow) pollfd[size_t(n)];
    if (!fds) {
        if (error)
            *error = 10055;
        return -1;
    }
    for (int i = 0; i < n; i++)
        fds[i] = pollfd{sockets[i], POLLIN, 0};
    // A signal is not retried here: it returns -1 with ZU_WSAEINTR and leaves ready unwritten.
    // poll skips negative descriptors, whose ready value becomes 0.
    int rc = poll(fds, nfds_t(n), timeoutMs);
    if (rc < 0) {
        Fail(error);
    } else {
        for (int i = 0; i < n; i++) {
            short r = fds[i].revents;
            // The bits combine: unread data on a connection that was hung up gives 1 + 2 = 3.
            // After a timeout each entry is 0.
            ready[i] = ((r & POLLIN) ? 1 : 0) | ((r & (POLLERR | POLLHUP)) ? 2 : 0) | ((r & POLLNVAL) ? 4 : 0);
        }
    }
    if (fds != stackFds)
        delete[] fds;
    return rc;
}

int ZuSockShutdownBoth(Zu_SOCKET s, int32_t* error)
{
    return shutdown(s, SHUT_RDWR) == 0 ? 0 : Fail(error);
}

int ZuSockBytesWaiting(Zu_SOCKET s, int32_t* error)
{
    int n = 0;
    return ioctl(s, FIONREAD, &n) == 0 ? n : Fail(error);
}

int ZuSockSendBufSize(Zu_SOCKET s, int32_t* error)
{
    int size = 0;
    socklen_t n = sizeof(size);
    // Linux reports twice the size that was set, as it counts its own bookkeeping.
    return getsockopt(s, SOL_SOCKET, SO_SNDBUF, &size, &n) == 0 ? size : Fail(error);
}

int ZuSockSendTo(Zu_SOCKET s, const void* data, int n, const void* sockAddress, int32_t* error)
{
    ssize_t sent;
    // sockAddress must point to a complete sockaddr_in, since that many bytes are read from it.
    while ((sent = sendto(s, data, size_t(n), MSG_NOSIGNAL, static_cast<const sockaddr*>(sockAddress),
                          sizeof(sockaddr_in))) < 0 && errno == EINTR) {
    }
    return sent < 0 ? Fail(error) : int(sent);
}

int ZuSockSendToAddress(Zu_SOCKET s, const void* data, int n, uint32_t address, int port, int32_t* error)
{
    sockaddr_in a = Address(address, port);
    return ZuSockSendTo(s, data, n, &a, error);
}

int ZuSockRecvFrom(Zu_SOCKET s, void* data, int n, char* fromAddress, int* fromPort, int32_t* error)
{
    sockaddr_in a;
    std::memset(&a, 0, sizeof(a));
    socklen_t len = sizeof(a);
    ssize_t got;
    // MSG_TRUNC makes the result the datagram's full length even when the buffer is smaller, which
    // the size test below relies on.
    while ((got = recvfrom(s, data, size_t(n), MSG_TRUNC, reinterpret_cast<sockaddr*>(&a), &len)) < 0 &&
           errno == EINTR) {
    }
    if (got < 0)
        return Fail(error);
    Dotted(a, fromAddress);
    if (fromPort)
        *fromPort = ntohs(a.sin_port);
    // A 1500-byte datagram read with n = 1000 gives got = 1500 and fails, with the sender already
    // filled in. An empty datagram returns 0, which does not mean a closed peer.
    if (got > n) {
        if (error)
            *error = ZU_WSAEMSGSIZE;
        return -1;
    }
    return int(got);
}

bool ZuParseIPv4(const char* text, uint32_t* address)
{
    in_addr a;
    // inet_pton wants four decimal parts, so "127.1" is refused. On failure *address is left
    // alone.
    if (!text || inet_pton(AF_INET, text, &a) != 1)
        return false;
    *address = a.s_addr;
    return true;
}

bool ZuResolveIPv4(const char* host, uint32_t* address)
{
    if (!host || !*host)
        return false;
    // A dotted address is settled here without a lookup, which may block on the network.
    if (ZuParseIPv4(host, address))
        return true;
    addrinfo hints;
    std::memset(&hints, 0, sizeof(hints));
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &found) != 0 || !found)
        return false;
    *address = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
    // Only the first address found is used, and it is copied out before the list is freed.
    freeaddrinfo(found);
    return true;
}
