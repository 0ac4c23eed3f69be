// Zu_Socket: blocking TCP over the platform's socket calls.
#include "foundation/Zu_Socket.h"

#include <cstring>

namespace {

// Runs blocking TCP over one held handle, m_hSocket, which is ZU_INVALID_SOCKET while nothing is
// open. Listen and Connect fill the handle and set the role that Close consults; Accept returns
// new handles without holding them. Sending loops until the whole buffer has gone, and the three
// receivers share one loop that differs only by mode. Failures leave their number in m_nError, so
// it must be read before the next call replaces it.
constexpr int kSendPiece = 65536;

// Receive modes: kLine stops after a line feed, kExact fills the whole length, kOnce stops after
// one successful read.
enum { kLine, kExact, kOnce };

}  // namespace

Zu_Socket::~Zu_Socket()
{
    if (m_hSocket != ZU_INVALID_SOCKET)
        Zu_Socket::Close();
}

int32_t Zu_Socket::Open(int type, int family, int protocol)
{
    if (m_hSocket != ZU_INVALID_SOCKET) {
        m_nError = ZU_WSAEISCONN;
        return -1;
    }
    int32_t error = 0;
    m_hSocket = ZuSockOpen(family, type, protocol, &error);
    if (m_hSocket == ZU_INVALID_SOCKET) {
        m_nError = error;
        return -1;
    }
    m_nError = 0;
    return 0;
}

int32_t Zu_Socket::Listen(int port, const char* address, int lingerSeconds, int backlog)
{
    uint32_t bindAddress = 0;  // INADDR_ANY
    if (address && !ZuParseIPv4(address, &bindAddress)) {
        m_nError = ZU_WSAEADDRNOTAVAIL;
        return -1;
    }
    if (Open(1 /* SOCK_STREAM */, 2 /* AF_INET */, 6 /* IPPROTO_TCP */) != 0)
        return -1;
    int32_t error = 0;
    // The options go on before the bind, since address reuse counts only if set by then. The first
    // failing call ends the chain and leaves its number in error.
    if (ZuSockSetFlag(m_hSocket, 1, 1, &error) != 0 || ZuSockSetFlag(m_hSocket, 2, 1, &error) != 0 ||
        ZuSockSetLinger(m_hSocket, 1, lingerSeconds, &error) != 0 ||
        ZuSockBind(m_hSocket, bindAddress, port, &error) != 0 || ZuSockListen(m_hSocket, backlog, &error) != 0) {
        Close();
        // Set after Close, which may record an error of its own over the one that matters.
        m_nError = error;
        return -1;
    }
    m_nRole = kRoleServer;
    m_nError = 0;
    return 0;
}

Zu_SOCKET Zu_Socket::Accept(Zu_XString& peerAddress, unsigned short& peerPort)
{
    // Fits the longest dotted address, 15 characters, and its zero.
    char dotted[16] = {};
    unsigned short port = 0;
    int32_t error = 0;
    Zu_SOCKET s = ZuSockAccept(m_hSocket, dotted, &port, &error);
    if (s == ZU_INVALID_SOCKET) {
        m_nError = error;
        return s;
    }
    peerAddress.Set(dotted, -1);
    peerPort = port;
    // The accepted connection is handed over even if these options cannot be set. The outputs
    // above are written only on success.
    int32_t ignored = 0;
    ZuSockSetLinger(s, 0, 10, &ignored);
    ZuSockSetFlag(s, 2, 1, &ignored);
    m_nError = 0;
    return s;
}

Zu_SOCKET Zu_Socket::Accept(Zu_XString& peerAddress)
{
    unsigned short port = 0;
    return Accept(peerAddress, port);
}

// Touches no member: the handle goes to the caller, who must close it even after a time-out
// result. With tries at 3 and no success, the first two sockets are closed here and the third is
// left in *socket.
int32_t Zu_Socket::ConnectSocket(const char* host, int port, int tries, int timeoutSeconds, Zu_SOCKET* socket,
                                 const std::atomic<int>* cancel)
{
    *socket = ZU_INVALID_SOCKET;
    uint32_t address = 0;
    if (!ZuResolveIPv4(host, &address))
        return ZU_WSAEADDRNOTAVAIL;
    if (tries < 1)
        tries = 1;
    int32_t error = 0;
    for (int attempt = 0; attempt < tries; attempt++) {
        // A socket whose attempt failed cannot be reused: each retry takes a fresh one.
        if (*socket != ZU_INVALID_SOCKET)
            ZuSockClose(*socket, &error);
        *socket = ZuSockOpen(2 /* AF_INET */, 1 /* SOCK_STREAM */, 0, &error);
        if (*socket == ZU_INVALID_SOCKET)
            return error;
        if (ZuSockConnect(*socket, address, port, timeoutSeconds, &error, cancel) == 0)
            return 0;
        // Looked at only between attempts here. A cancelled call returns the same number as a
        // time-out, so the caller tells them apart by its own flag.
        if (cancel && cancel->load())
            break;
    }
    return ZU_WSAETIMEDOUT;
}

int32_t Zu_Socket::Connect(const char* host, int port, int tries, int timeoutSeconds)
{
    if (m_hSocket != ZU_INVALID_SOCKET) {
        m_nError = ZU_WSAEISCONN;
        return -1;
    }
    Zu_SOCKET s = ZU_INVALID_SOCKET;
    int32_t error = ConnectSocket(host, port, tries, timeoutSeconds, &s, nullptr);
    // Kept on failure too, so another Connect gives ZU_WSAEISCONN until Close is called.
    m_hSocket = s;
    m_nError = error;
    if (error != 0)
        return -1;
    m_nRole = kRoleClient;
    return 0;
}

int32_t Zu_Socket::Close()
{
    if (m_hSocket == ZU_INVALID_SOCKET) {
        m_nError = ZU_WSAEBADF;
        return -1;
    }
    int32_t result = 0;
    // A listening socket has no sending side to shut: only a connected one can fail here.
    if (m_nRole == kRoleServer) {
        int32_t error = 0;
        if (ZuSockShutdownSend(m_hSocket, &error) != 0 && error != ZU_WSAENOTCONN) {
            m_nError = error;
            result = -1;
        }
    }
    int32_t error = 0;
    int rc = ZuSockClose(m_hSocket, &error);
    // Forgotten even when the close failed, so the same handle is never closed twice by this
    // object.
    m_hSocket = ZU_INVALID_SOCKET;
    if (rc != 0) {
        m_nError = error;
        return -1;
    }
    m_nRole = kRoleNone;
    return result;
}

int32_t Zu_Socket::SendPacket(const unsigned char* data, int length)
{
    // Tested before the pointer and the handle, so an empty send succeeds even with null data or
    // no open socket.
    if (length <= 0) {
        m_nError = 0;
        return 0;
    }
    if (!data || m_hSocket == ZU_INVALID_SOCKET) {
        m_nError = data ? ZU_WSAENOTSOCK : ZU_WSAEFAULT;
        return -1;
    }
    int sentTotal = 0;
    while (sentTotal < length) {
        // 150000 bytes go as pieces of 65536, 65536 and 18928 if each is taken whole; after a
        // partial send the next piece starts at the first unsent byte.
        int piece = length - sentTotal < kSendPiece ? length - sentTotal : kSendPiece;
        int32_t error = 0;
        int sent = ZuSockSend(m_hSocket, data + sentTotal, piece, &error);
        if (sent <= 0) {
            m_nError = sent == 0 ? ZU_WSAECONNRESET : error;
            if (m_nError == ZU_WSAECONNRESET) {
                CloseAfterReset();
                // CloseAfterReset is virtual and an override may change the error, so it is set
                // again.
                m_nError = ZU_WSAECONNRESET;
            }
            return -1;
        }
        sentTotal += sent;
    }
    m_nError = 0;
    return 0;
}

// Unlike Close, skips the shutdown and records no error, leaving the reset as the reported cause.
void Zu_Socket::CloseAfterReset()
{
    int32_t ignored = 0;
    ZuSockClose(m_hSocket, &ignored);
    m_hSocket = ZU_INVALID_SOCKET;
}

int32_t Zu_Socket::SendPacket(const Zu_Buffer& data)
{
    // The qualified call stays in this class: a derived override of the pointer overload is not
    // reached from here.
    return Zu_Socket::SendPacket(data.GetBytes(), data.GetLength());
}

int Zu_Socket::WaitReadable(int timeoutSeconds)
{
    int32_t error = 0;
    // Seconds become milliseconds, 5 giving 5000; 0 or less becomes -1, a wait without limit.
    int rc = ZuSockPollRead(m_hSocket, timeoutSeconds > 0 ? timeoutSeconds * 1000 : -1, &error);
    if (rc > 0)
        return 1;
    m_nError = rc == 0 ? ZU_WSAETIMEDOUT : error;
    return -1;
}

int32_t Zu_Socket::Receive(Zu_Buffer& data, int maxLength, int timeoutSeconds, int mode)
{
    m_nError = 0;
    if (maxLength < 1) {
        data.Empty();
        return 0;
    }
    if (m_hSocket == ZU_INVALID_SOCKET) {
        data.Empty();
        m_nError = ZU_WSAENOTSOCK;
        return -1;
    }
    // Space for the full maxLength is taken up front, so room stays valid through the loop; the
    // length is cut to the received count at the end.
    unsigned char* room = reinterpret_cast<unsigned char*>(data.AllocDataBuffer(maxLength));
    if (!room) {
        m_nError = 10055;  // no buffer space
        return -1;
    }
    int have = 0;
    int32_t result = 0;
    for (;;) {
        // The time-out restarts with each wait, so a peer that sends slowly can hold the call far
        // longer than timeoutSeconds in total.
        if (WaitReadable(timeoutSeconds) < 0) {
            result = -1;
            break;
        }
        // A line is read byte by byte so that nothing after the line feed is taken from the
        // socket; the next receive finds it there. In kExact, a length of 10 arriving as 4 and 6
        // bytes asks for 10, then 6.
        int want = mode == kLine ? 1 : maxLength - have;
        int32_t error = 0;
        int got = ZuSockRecv(m_hSocket, room + have, want, &error);
        if (got < 0) {
            m_nError = error;
            result = -1;
            break;
        }
        if (got == 0)
            break;  // the peer closed the connection
        have += got;
        if (mode == kOnce || have >= maxLength || (mode == kLine && room[have - 1] == '\n'))
            break;
    }
    // Exactly the bytes received, whatever ended the receive.
    if (have == 0)
        data.Empty();
    else
        data.GetBuffer(have, -1);
    // After a failure the count is found only in the length of data, which still holds what
    // arrived before it.
    return result < 0 ? -1 : have;
}

int32_t Zu_Socket::RecvLine(Zu_Buffer& data, int maxLength, int timeoutSeconds)
{
    return Receive(data, maxLength, timeoutSeconds, kLine);
}

int32_t Zu_Socket::RecvPacket(Zu_Buffer& data, int length, int timeoutSeconds)
{
    return Receive(data, length, timeoutSeconds, kExact);
}

int32_t Zu_Socket::RecvData(Zu_Buffer& data, int maxLength, int timeoutSeconds)
{
    return Receive(data, maxLength, timeoutSeconds, kOnce);
}

int Zu_Socket::IsExistRecvData()
{
    if (m_hSocket == ZU_INVALID_SOCKET)
        return 0;
    int32_t error = 0;
    int n = ZuSockBytesWaiting(m_hSocket, &error);
    return n >= 1 ? 1 : 0;
}

// Unlike WaitReadable, leaves m_nError alone; a time-out and a failed poll both give 0.
int Zu_Socket::WaitForRead(int timeoutSeconds)
{
    if (m_hSocket == ZU_INVALID_SOCKET)
        return 0;
    int32_t error = 0;
    return ZuSockPollRead(m_hSocket, timeoutSeconds > 0 ? timeoutSeconds * 1000 : -1, &error) > 0 ? 1 : 0;
}

void Zu_Socket::AttachSocket(Zu_SOCKET s)
{
    // Without this test, attaching the handle already held would close it and then keep it.
    if (s == m_hSocket)
        return;
    if (m_hSocket != ZU_INVALID_SOCKET) {
        int32_t ignored = 0;
        ZuSockClose(m_hSocket, &ignored);
    }
    m_hSocket = s;
}

// The caller must close the returned handle; the destructor no longer sees it.
Zu_SOCKET Zu_Socket::Detach()
{
    Zu_SOCKET s = m_hSocket;
    m_hSocket = ZU_INVALID_SOCKET;
    m_nError = 0;
    return s;
}
