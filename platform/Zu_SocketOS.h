// Zu_SocketOS: IPv4 TCP and UDP over BSD sockets with poll, MSG_NOSIGNAL on every send, and
// Winsock error numbers mapped from errno.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "platform/Zu_Platform.h"

typedef int Zu_SOCKET;
constexpr Zu_SOCKET ZU_INVALID_SOCKET = -1;

// Winsock numbers of the errors the socket classes keep.
constexpr int32_t ZU_WSAEINTR = 10004;
constexpr int32_t ZU_WSAEBADF = 10009;
constexpr int32_t ZU_WSAEFAULT = 10014;
constexpr int32_t ZU_WSAEINVAL = 10022;
constexpr int32_t ZU_WSAEWOULDBLOCK = 10035;
constexpr int32_t ZU_WSAEALREADY = 10037;
constexpr int32_t ZU_WSAENOTSOCK = 10038;
constexpr int32_t ZU_WSAEMSGSIZE = 10040;
constexpr int32_t ZU_WSAEADDRNOTAVAIL = 10049;
constexpr int32_t ZU_WSAECONNABORTED = 10053;
constexpr int32_t ZU_WSAECONNRESET = 10054;
constexpr int32_t ZU_WSAEISCONN = 10056;
constexpr int32_t ZU_WSAENOTCONN = 10057;
constexpr int32_t ZU_WSAETIMEDOUT = 10060;
constexpr int32_t ZU_WSAECONNREFUSED = 10061;
constexpr int32_t ZU_WSAHOST_NOT_FOUND = 11001;

// The Winsock number for an errno value (0 for 0).
ZU_API int32_t ZuSockErrorFromErrno(int error);
// The Winsock number of the calling thread's last failure.
ZU_API int32_t ZuSockLastError();

// Every call below returns 0 (or a count) on success and -1 on failure with *error set to a
// Winsock number. Addresses are IPv4 in network byte order; ports in host order.
ZU_API Zu_SOCKET ZuSockOpen(int family, int type, int protocol, int32_t* error);
ZU_API int ZuSockClose(Zu_SOCKET s, int32_t* error);
ZU_API int ZuSockShutdownSend(Zu_SOCKET s, int32_t* error);
ZU_API int ZuSockSetFlag(Zu_SOCKET s, int option, int on, int32_t* error);  // option: 1 reuse, 2 keep-alive
ZU_API int ZuSockSetLinger(Zu_SOCKET s, int on, int seconds, int32_t* error);
ZU_API int ZuSockBind(Zu_SOCKET s, uint32_t address, int port, int32_t* error);
ZU_API int ZuSockListen(Zu_SOCKET s, int backlog, int32_t* error);
// Waits for a connection; the accepted socket with the peer's dotted address (16 bytes of room)
// and port.
ZU_API Zu_SOCKET ZuSockAccept(Zu_SOCKET s, char* peerAddress, unsigned short* peerPort, int32_t* error);
// One connection attempt, bounded by timeoutSeconds (0: no limit); the socket is blocking again
// afterwards. A cancel flag, when given, is looked at every few milliseconds: once it is set
// the attempt fails with ZU_WSAEINTR.
ZU_API int ZuSockConnect(Zu_SOCKET s, uint32_t address, int port, int timeoutSeconds, int32_t* error,
                         const std::atomic<int>* cancel = nullptr);
// Sends what the system takes of n bytes (never raising SIGPIPE); the count sent.
ZU_API int ZuSockSend(Zu_SOCKET s, const void* data, int n, int32_t* error);
// The count read; 0 when the peer closed the connection.
ZU_API int ZuSockRecv(Zu_SOCKET s, void* data, int n, int32_t* error);
// 1 readable (or closed by the peer), 0 timed out, -1 failure; timeoutMs below 0: no limit.
ZU_API int ZuSockPollRead(Zu_SOCKET s, int timeoutMs, int32_t* error);
// Several sockets at once: ready[i] gets 1 readable, 2 error or hang-up, 4 not a socket (bits).
// The count of sockets with anything to report, 0 timed out, -1 failure.
ZU_API int ZuSockPollReadMany(const Zu_SOCKET* sockets, int* ready, int n, int timeoutMs, int32_t* error);
// Shuts both directions, waking a receive blocked on the socket.
ZU_API int ZuSockShutdownBoth(Zu_SOCKET s, int32_t* error);
// Bytes waiting to be read.
ZU_API int ZuSockBytesWaiting(Zu_SOCKET s, int32_t* error);
ZU_API int ZuSockSendBufSize(Zu_SOCKET s, int32_t* error);
// datagram to the 16-byte IPv4 socket address given; the count sent.
ZU_API int ZuSockSendTo(Zu_SOCKET s, const void* data, int n, const void* sockAddress, int32_t* error);
ZU_API int ZuSockSendToAddress(Zu_SOCKET s, const void* data, int n, uint32_t address, int port, int32_t* error);
// One datagram of at most n bytes; a longer one fails with ZU_WSAEMSGSIZE (its first n bytes
// kept). The sender's dotted address (16 bytes of room) and port when asked for.
ZU_API int ZuSockRecvFrom(Zu_SOCKET s, void* data, int n, char* fromAddress, int* fromPort, int32_t* error);
// A dotted IPv4 text; false for anything else.
ZU_API bool ZuParseIPv4(const char* text, uint32_t* address);
// A dotted address or a host name looked up for IPv4; false when it does not resolve.
ZU_API bool ZuResolveIPv4(const char* host, uint32_t* address);
