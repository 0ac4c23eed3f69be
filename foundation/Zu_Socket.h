// Zu_Socket: a blocking TCP socket (IPv4) that connects with retries and a time-out, listens and
// accepts, sends whole buffers and receives lines, exact counts or what is waiting.
#pragma once

#include <atomic>
#include <cstdint>

#include "foundation/Zu_Buffer.h"
#include "foundation/Zu_XString.h"
#include "platform/Zu_Platform.h"
#include "platform/Zu_SocketOS.h"

// Results are 0 (or a count) and -1 with the Winsock number of the failure kept (GetError);
// a peer that closes the connection shows as a short count, not as an error. Time-outs are whole
// seconds, 0 meaning no limit. Raw bytes travel without framing. One thread at a time.
class ZU_API Zu_Socket {
public:
    ZU_POOL_NEW_DELETE

    enum { kRoleNone = 0, kRoleClient = 1, kRoleServer = 2 };

    Zu_Socket() : m_hSocket(ZU_INVALID_SOCKET), m_nError(0), m_nRole(kRoleNone) {}
    // Closes an open socket.
    virtual ~Zu_Socket();
    Zu_Socket(const Zu_Socket&) = delete;
    Zu_Socket& operator=(const Zu_Socket&) = delete;

    // The system needs no start-up: 1; clean-up does nothing.
    static int InitSocketEnv() { return 1; }
    static void CleanUpSocketEnv() {}

    // A new socket; -1 with 10056 when one is open.
    int32_t Open(int type, int family, int protocol);
    // Listens on address (dotted; null: every interface) and port, with SO_REUSEADDR,
    // SO_KEEPALIVE and SO_LINGER(lingerSeconds). A failure closes the socket.
    int32_t Listen(int port, const char* address, int lingerSeconds, int backlog);
    // Waits for a connection; the new socket is the caller's (ZU_INVALID_SOCKET on failure).
    Zu_SOCKET Accept(Zu_XString& peerAddress, unsigned short& peerPort);
    Zu_SOCKET Accept(Zu_XString& peerAddress);
    // Up to max(tries, 1) attempts, each on a fresh socket and bounded by the time-out. 10049
    // when the host does not resolve, 10060 when no attempt connected (the last socket stays
    // open: callers Close it).
    virtual int32_t Connect(const char* host, int port, int tries, int timeoutSeconds);
    // -1 with 10009 when no socket is open.
    virtual int32_t Close();
    // Sends every byte, in pieces of at most 64 KB. A reset connection also closes the socket.
    virtual int32_t SendPacket(const unsigned char* data, int length);
    virtual int32_t SendPacket(const Zu_Buffer& data);
    // The receivers return the count received (0 for a maximum below 1, or when the peer closed
    // before sending anything); data then holds exactly those bytes, also when the receive
    // ends with -1 (10060 when the time-out passes).
    // Up to and including a line feed, or maxLength bytes.
    virtual int32_t RecvLine(Zu_Buffer& data, int maxLength, int timeoutSeconds);
    // Exactly length bytes, unless the peer closes first.
    virtual int32_t RecvPacket(Zu_Buffer& data, int length, int timeoutSeconds);
    // One wait and one read of up to maxLength bytes.
    virtual int32_t RecvData(Zu_Buffer& data, int maxLength, int timeoutSeconds);

    // 1 when bytes wait to be read.
    int IsExistRecvData();
    // 1 when the socket became readable in time.
    int WaitForRead(int timeoutSeconds);
    // Closes the held socket (unless it is s) and takes s.
    void AttachSocket(Zu_SOCKET s);
    // The held socket, which the object forgets.
    Zu_SOCKET Detach();

    Zu_SOCKET GetSocket() const { return m_hSocket; }
    int32_t GetError() const { return m_nError.load(std::memory_order_relaxed); }
    int GetRole() const { return m_nRole; }

protected:
    // Resolves host and makes up to max(tries, 1) attempts, each on a fresh socket; the
    // connected socket, or the last one tried, in *socket. 0, ZU_WSAEADDRNOTAVAIL (no socket
    // left), or ZU_WSAETIMEDOUT when no attempt connected.
    static int32_t ConnectSocket(const char* host, int port, int tries, int timeoutSeconds, Zu_SOCKET* socket,
                                 const std::atomic<int>* cancel);
    // A send found the connection reset: the socket is closed and forgotten.
    virtual void CloseAfterReset();
    // Waits for readability: 1 ready, -1 failed or timed out (error kept).
    int WaitReadable(int timeoutSeconds);
    // Receives into data until done says so; the shared body of the three receivers.
    int32_t Receive(Zu_Buffer& data, int maxLength, int timeoutSeconds, int mode);

    Zu_SOCKET m_hSocket;
    // Atomic: the asynchronous socket's own threads record errors while the host reads them.
    std::atomic<int32_t> m_nError;
    int m_nRole;
};
