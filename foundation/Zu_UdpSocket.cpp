// Zu_UdpSocket: datagrams over the platform's socket calls.
#include "foundation/Zu_UdpSocket.h"

// Owns at most one IPv4 datagram socket, which is opened only by binding: CreateServerPort and
// Connect both end in OpenBound, and that closes an open handle before making the next. Connect
// records a target but attaches no peer to the socket, so sends to the stored target resolve its
// address text again in SendBytes. Sending and receiving share m_nMaxPacket as their size limit
// and give -1 until a socket is open. A successful bind, send or receive sets m_nError back to 0.
Zu_UdpSocket::Zu_UdpSocket()
    : m_nMaxPacket(kDefaultMaxPacket), m_nError(0), m_nLocalPort(-1), m_hSocket(ZU_INVALID_SOCKET),
      m_nTargetPort(-1), m_nSenderPort(0)
{
}

Zu_UdpSocket::~Zu_UdpSocket()
{
    if (m_hSocket != ZU_INVALID_SOCKET)
        Close();
}

// The port is not stored here, so after Connect binds port 0, GetLocalPort still gives the earlier
// value and not the port the system chose.
int32_t Zu_UdpSocket::OpenBound(int port)
{
    if (m_hSocket != ZU_INVALID_SOCKET)
        Close();
    m_hSocket = ZuSockOpen(2 /* AF_INET */, 2 /* SOCK_DGRAM */, 17 /* IPPROTO_UDP */, &m_nError);
    if (m_hSocket == ZU_INVALID_SOCKET)
        return -1;
    // The bind error is held in a local because Close hands m_nError to ZuSockClose, which may
    // overwrite it.
    int32_t error = 0;
    if (ZuSockBind(m_hSocket, 0, port, &error) != 0) {
        Close();
        m_nError = error;
        return -1;
    }
    m_nError = 0;
    return 0;
}

int32_t Zu_UdpSocket::CreateServerPort(int port)
{
    if (port >= 0)
        m_nLocalPort = port;
    // Port 0 is stored above and then refused here, replacing a port set earlier. An open socket
    // stays open, as OpenBound is not reached.
    if (m_nLocalPort < 1) {
        m_nError = ZU_WSAEINVAL;
        return -1;
    }
    return OpenBound(m_nLocalPort);
}

int32_t Zu_UdpSocket::Connect(const Zu_XString& address, int port)
{
    // The target is stored before the bind and stays changed when the bind fails.
    m_targetAddr = address;
    if (port > 0)
        m_nTargetPort = port;
    return OpenBound(0);
}

int32_t Zu_UdpSocket::SetTargetAddr(const Zu_XString& address)
{
    m_targetAddr = address;
    return 0;
}

int32_t Zu_UdpSocket::SetTargetPort(int port)
{
    if (port > 0)
        m_nTargetPort = port;
    return m_nTargetPort > 0 ? 0 : -1;
}

int32_t Zu_UdpSocket::SetPortW(int port)
{
    // An open socket is not bound again; the port counts at the next CreateServerPort with a
    // negative port.
    if (port >= 0)
        m_nLocalPort = port;
    return m_nLocalPort >= 0 ? m_nLocalPort : -1;
}

void Zu_UdpSocket::SetMaxPacketSize(int size)
{
    m_nMaxPacket = size < kMinMaxPacket ? kMinMaxPacket : size;
}

int32_t Zu_UdpSocket::SendBytes(const unsigned char* bytes, int length)
{
    uint32_t address = 0;
    if (!ZuResolveIPv4(m_targetAddr, &address)) {
        m_nError = ZU_WSAHOST_NOT_FOUND;
        return -1;
    }
    int sent = ZuSockSendToAddress(m_hSocket, bytes, length, address, m_nTargetPort, &m_nError);
    if (sent >= 0)
        m_nError = 0;
    return sent;
}

int32_t Zu_UdpSocket::SendPacket(const Zu_Buffer& data, int length)
{
    if (m_hSocket == ZU_INVALID_SOCKET) {
        m_nError = ZU_WSAENOTSOCK;
        return -1;
    }
    // A length past the buffer is cut to it: nothing beyond the bytes is ever read.
    if (length < 0 || length > data.GetLength())
        length = data.GetLength();
    // The limit applies to the bytes to be sent, not to the buffer: with the default 40960, a
    // buffer of 50000 bytes fails with length -1 but goes out with length 1000.
    if (length > m_nMaxPacket) {
        m_nError = ZU_WSAEMSGSIZE;
        return -1;
    }
    return SendBytes(data.GetBytes(), length);
}

int32_t Zu_UdpSocket::SendPacket(const Zu_Buffer& data, const void* address)
{
    if (m_hSocket == ZU_INVALID_SOCKET || !address) {
        // When the address is null and no socket is open, the null address is reported.
        m_nError = address ? ZU_WSAENOTSOCK : ZU_WSAEFAULT;
        return -1;
    }
    if (data.GetLength() > m_nMaxPacket) {
        m_nError = ZU_WSAEMSGSIZE;
        return -1;
    }
    int sent = ZuSockSendTo(m_hSocket, data.GetBytes(), data.GetLength(), address, &m_nError);
    if (sent >= 0)
        m_nError = 0;
    return sent;
}

int32_t Zu_UdpSocket::SendPacket(const Zu_Buffer& data, const Zu_XString& address, int port)
{
    m_targetAddr = address;
    if (port > 0)
        m_nTargetPort = port;
    if (m_nTargetPort < 1) {
        m_nError = ZU_WSAEINVAL;
        return -1;
    }
    // The length -1 selects the whole buffer. The socket is checked only in that overload, so the
    // target changes even when none is open.
    return SendPacket(data, -1);
}

int32_t Zu_UdpSocket::RecvPacket(Zu_Buffer& data, int timeoutSeconds, int keepSender)
{
    if (m_hSocket == ZU_INVALID_SOCKET) {
        m_nError = ZU_WSAENOTSOCK;
        return -1;
    }
    // Waiting comes before the buffer is allocated, so a time-out leaves data as the caller passed
    // it.
    if (timeoutSeconds >= 1) {
        int32_t error = 0;
        int rc = ZuSockPollRead(m_hSocket, timeoutSeconds * 1000, &error);
        if (rc <= 0) {
            m_nError = rc == 0 ? ZU_WSAETIMEDOUT : error;
            return -1;
        }
    }
    unsigned char* room = reinterpret_cast<unsigned char*>(data.AllocDataBuffer(m_nMaxPacket));
    if (!room) {
        m_nError = 10055;
        return -1;
    }
    char from[16] = {};
    int fromPort = 0;
    int got = ZuSockRecvFrom(m_hSocket, room, m_nMaxPacket, from, &fromPort, &m_nError);
    if (got < 0) {
        // A datagram longer than the largest size: its first bytes are kept, the count is -1.
        if (m_nError != ZU_WSAEMSGSIZE)
            data.Empty();
        return -1;
    }
    // An empty datagram is a valid result: 0 is returned with data emptied, and it does not mean
    // the peer has closed.
    if (got == 0)
        data.Empty();
    else
        data.GetBuffer(got, -1);
    if (keepSender) {
        m_senderAddr.Set(from, -1);
        m_nSenderPort = fromPort;
    }
    m_nError = 0;
    return got;
}

int32_t Zu_UdpSocket::Close()
{
    if (m_hSocket == ZU_INVALID_SOCKET) {
        m_nError = ZU_WSAENOTSOCK;
        return -1;
    }
    int rc = ZuSockClose(m_hSocket, &m_nError);
    // The handle is dropped even when closing fails, so it is never closed twice.
    m_hSocket = ZU_INVALID_SOCKET;
    return rc;
}
