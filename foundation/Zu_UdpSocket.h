// Zu_UdpSocket: a UDP socket (IPv4) with a local port, a target address and port, a largest
// datagram size, and send and receive with a time-out.
#pragma once

#include <cstdint>

#include "foundation/Zu_Buffer.h"
#include "foundation/Zu_XString.h"
#include "platform/Zu_Platform.h"
#include "platform/Zu_SocketOS.h"

// Results are counts or 0, and -1 with the Winsock number kept (GetError). Senders are not
// authenticated: the sender's address is what the datagram says. One thread at a time.
class ZU_API Zu_UdpSocket {
public:
    ZU_POOL_NEW_DELETE

    static constexpr int kDefaultMaxPacket = 40960;
    static constexpr int kMinMaxPacket = 128;

    Zu_UdpSocket();
    virtual ~Zu_UdpSocket();
    Zu_UdpSocket(const Zu_UdpSocket&) = delete;
    Zu_UdpSocket& operator=(const Zu_UdpSocket&) = delete;

    // Nothing to start: the error becomes 0.
    void InitWSA() { m_nError = 0; }
    // Binds every interface on port (below 0: the stored local port, which must be 1 or more).
    // A socket already open is closed first.
    int32_t CreateServerPort(int port);
    // Sets the target (and its port when above 0) and binds a port the system chooses; sends
    // nothing.
    int32_t Connect(const Zu_XString& address, int port);
    int32_t SetTargetAddr(const Zu_XString& address);
    // 0 when a target port is set afterwards, else -1 (a port below 1 is not stored).
    int32_t SetTargetPort(int port);
    // Stores a port of 0 or more as the local port; the local port, or -1 when none is set.
    int32_t SetPortW(int port);
    // Sizes below 128 become 128.
    void SetMaxPacketSize(int size);
    int GetMaxPacketSize() const { return m_nMaxPacket; }

    // The first length bytes (below 0: all) to the target; -1 beyond the largest datagram.
    int32_t SendPacket(const Zu_Buffer& data, int length);
    // The whole buffer to a 16-byte IPv4 socket address of the caller; -1 for a null address.
    int32_t SendPacket(const Zu_Buffer& data, const void* address);
    // The whole buffer to address (and port when above 0), which become the target.
    int32_t SendPacket(const Zu_Buffer& data, const Zu_XString& address, int port);
    // One datagram; a time-out below 1 waits without limit, else 10060 when it passes. A datagram
    // longer than the largest size gives -1 with 10040. keepSender stores the sender.
    int32_t RecvPacket(Zu_Buffer& data, int timeoutSeconds, int keepSender);
    // 0, or -1 (10038 when no socket is open).
    int32_t Close();

    int32_t GetError() const { return m_nError; }
    int GetLocalPort() const { return m_nLocalPort; }
    int GetTargetPort() const { return m_nTargetPort; }
    const Zu_XString& GetTargetAddr() const { return m_targetAddr; }
    const Zu_XString& GetSenderAddr() const { return m_senderAddr; }
    int GetSenderPort() const { return m_nSenderPort; }
    Zu_SOCKET GetSocket() const { return m_hSocket; }

private:
    int32_t OpenBound(int port);
    int32_t SendBytes(const unsigned char* bytes, int length);

    int m_nMaxPacket;
    int32_t m_nError;
    int m_nLocalPort;
    Zu_SOCKET m_hSocket;
    int m_nTargetPort;
    Zu_XString m_targetAddr;
    Zu_XString m_senderAddr;
    int m_nSenderPort;
};
