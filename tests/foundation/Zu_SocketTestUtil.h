// Zu_SocketTestUtil: loopback helpers for the socket tests: free ports, the port a socket is
// bound to, and a peer thread that serves one connection.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <thread>

#include "foundation/Zu_Socket.h"

// The port a socket is bound to.
inline int BoundPort(Zu_SOCKET s)
{
    sockaddr_in a{};
    socklen_t n = sizeof(a);
    if (getsockname(s, reinterpret_cast<sockaddr*>(&a), &n) != 0)
        return -1;
    return ntohs(a.sin_port);
}

// A loopback port nothing listens on at the moment (type SOCK_STREAM or SOCK_DGRAM).
inline int FreePort(int type)
{
    int s = socket(AF_INET, type, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    int port = BoundPort(s);
    close(s);
    return port;
}

// Listens on a loopback port and runs serve(connection) for the first connection, on its
// own thread; the destructor waits for it.
class LoopbackPeer {
public:
    explicit LoopbackPeer(std::function<void(Zu_Socket&)> serve)
    {
        m_listener.Listen(0, "127.0.0.1", 0, 4);
        m_port = BoundPort(m_listener.GetSocket());
        m_thread = std::thread([this, serve] {
            Zu_XString peer;
            Zu_SOCKET s = m_listener.Accept(peer);
            if (s == ZU_INVALID_SOCKET)
                return;
            Zu_Socket connection;
            connection.AttachSocket(s);
            serve(connection);
        });
    }
    ~LoopbackPeer()
    {
        if (m_thread.joinable())
            m_thread.join();
    }
    int Port() const { return m_port; }

private:
    Zu_Socket m_listener;
    int m_port = -1;
    std::thread m_thread;
};
