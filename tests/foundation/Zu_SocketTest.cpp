// Tests of the blocking TCP and UDP sockets over loopback: states and their errors, listening,
// connecting (refused ports, unresolvable names), line, exact and one-shot receives, a peer that
// closes or resets mid-stream, datagram sizes and time-outs.
#include <gtest/gtest.h>

#include <string>

#include "foundation/Zu_Socket.h"
#include "foundation/Zu_UdpSocket.h"
#include "Zu_SocketTestUtil.h"

namespace {

Zu_Buffer Bytes(const std::string& s)
{
    return Zu_Buffer(reinterpret_cast<const unsigned char*>(s.data()), int(s.size()));
}

std::string Str(const Zu_Buffer& b)
{
    return std::string(reinterpret_cast<const char*>(b.GetBytes()), size_t(b.GetLength()));
}

TEST(Socket, StateErrors)
{
    Zu_Socket s;
    EXPECT_EQ(-1, s.Close());
    EXPECT_EQ(ZU_WSAEBADF, s.GetError());
    ASSERT_EQ(0, s.Open(1, 2, 0));
    EXPECT_EQ(-1, s.Open(1, 2, 0));
    EXPECT_EQ(ZU_WSAEISCONN, s.GetError());
    EXPECT_EQ(0, s.Close());
    EXPECT_EQ(-1, s.Close());
    EXPECT_EQ(ZU_WSAEBADF, s.GetError());

    Zu_Buffer data;
    EXPECT_EQ(-1, s.SendPacket(Bytes("x")));
    EXPECT_EQ(0, s.SendPacket(nullptr, 0));  // nothing to send
    EXPECT_EQ(0, s.RecvData(data, 0, 1));
    EXPECT_EQ(0, s.IsExistRecvData());
    EXPECT_EQ(0, s.WaitForRead(1));
}

TEST(Socket, ListenBindFailureAndRelisten)
{
    Zu_Socket a, b;
    ASSERT_EQ(0, a.Listen(0, "127.0.0.1", 0, 4));
    EXPECT_EQ(Zu_Socket::kRoleServer, a.GetRole());
    const int port = BoundPort(a.GetSocket());
    EXPECT_EQ(-1, b.Listen(port, "127.0.0.1", 0, 4));  // taken
    EXPECT_EQ(10048, b.GetError());
    EXPECT_EQ(ZU_INVALID_SOCKET, b.GetSocket());      // the failed socket is closed
    EXPECT_EQ(-1, b.Listen(port, "not an address", 0, 4));
    EXPECT_EQ(ZU_WSAEADDRNOTAVAIL, b.GetError());

    EXPECT_EQ(0, a.Close());  // a listening socket closes cleanly
    EXPECT_EQ(0, b.Listen(port, "127.0.0.1", 0, 4));
}

TEST(Socket, ConnectFailures)
{
    Zu_Socket s;
    EXPECT_EQ(-1, s.Connect("", 80, 1, 1));  // no name to resolve
    EXPECT_EQ(ZU_WSAEADDRNOTAVAIL, s.GetError());
    EXPECT_EQ(ZU_INVALID_SOCKET, s.GetSocket());

    const int refused = FreePort(SOCK_STREAM);
    EXPECT_EQ(-1, s.Connect("127.0.0.1", refused, 3, 2));  // every attempt on a fresh socket
    EXPECT_EQ(ZU_WSAETIMEDOUT, s.GetError());
    EXPECT_NE(ZU_INVALID_SOCKET, s.GetSocket());  // the last socket stays open
    EXPECT_EQ(0, s.Close());
}

TEST(Socket, EchoLinesExactCountsAndWaiting)
{
    LoopbackPeer peer([](Zu_Socket& c) {
        Zu_Buffer in;
        while (c.RecvData(in, 256, 5) > 0)
            c.SendPacket(in);
    });
    Zu_Socket s;
    ASSERT_EQ(0, s.Connect("localhost", peer.Port(), 1, 5));  // a name from the hosts file
    EXPECT_EQ(Zu_Socket::kRoleClient, s.GetRole());

    ASSERT_EQ(0, s.SendPacket(Bytes("ab\ncd")));
    Zu_Buffer line;
    EXPECT_EQ(3, s.RecvLine(line, 5, 2));
    EXPECT_EQ("ab\n", Str(line));
    EXPECT_EQ(-1, s.RecvLine(line, 5, 1));  // no line feed comes: the time-out passes
    EXPECT_EQ(ZU_WSAETIMEDOUT, s.GetError());
    EXPECT_EQ("cd", Str(line));

    ASSERT_EQ(0, s.SendPacket(Bytes("0123456789")));
    ASSERT_EQ(1, s.WaitForRead(5));
    EXPECT_EQ(1, s.IsExistRecvData());
    Zu_Buffer exact;
    EXPECT_EQ(10, s.RecvPacket(exact, 10, 5));
    EXPECT_EQ("0123456789", Str(exact));

    // A large buffer goes out in pieces and comes back whole.
    std::string big(300000, 'z');
    for (size_t i = 0; i < big.size(); i += 7)
        big[i] = char('a' + i % 26);
    ASSERT_EQ(0, s.SendPacket(Bytes(big)));
    Zu_Buffer back;
    EXPECT_EQ(int(big.size()), s.RecvPacket(back, int(big.size()), 5));
    EXPECT_EQ(big, Str(back));
    EXPECT_EQ(0, s.Close());
}

TEST(Socket, PeerClosesMidStream)
{
    LoopbackPeer peer([](Zu_Socket& c) {
        c.SendPacket(Bytes("four"));
        c.Close();
    });
    Zu_Socket s;
    ASSERT_EQ(0, s.Connect("127.0.0.1", peer.Port(), 1, 5));
    Zu_Buffer data;
    EXPECT_EQ(4, s.RecvPacket(data, 10, 5));  // short count, no error
    EXPECT_EQ("four", Str(data));
    EXPECT_EQ(0, s.RecvData(data, 10, 5));
    EXPECT_TRUE(data.IsEmpty());
}

TEST(Socket, ResetPeerClosesTheSender)
{
    LoopbackPeer peer([](Zu_Socket& c) {
        // The reset waits for the sender's first byte, so it cannot beat the connect's own check.
        Zu_Buffer first;
        c.RecvPacket(first, 1, 5);
        // Linger 0: the close resets the connection.
        linger l{1, 0};
        setsockopt(c.GetSocket(), SOL_SOCKET, SO_LINGER, &l, sizeof(l));
        c.Close();
    });
    Zu_Socket s;
    ASSERT_EQ(0, s.Connect("127.0.0.1", peer.Port(), 1, 5));
    ASSERT_EQ(0, s.SendPacket(Bytes("x")));
    s.WaitForRead(5);  // the reset arrives
    const Zu_Buffer chunk = Bytes(std::string(4096, 'x'));
    int32_t rc = 0;
    for (int i = 0; i < 100 && rc == 0; i++)
        rc = s.SendPacket(chunk);
    EXPECT_EQ(-1, rc);
    EXPECT_EQ(ZU_WSAECONNRESET, s.GetError());
    EXPECT_EQ(ZU_INVALID_SOCKET, s.GetSocket());
}

TEST(Socket, AcceptAttachAndDetach)
{
    Zu_Socket server;
    ASSERT_EQ(0, server.Listen(0, "127.0.0.1", 1, 4));
    const int port = BoundPort(server.GetSocket());
    std::thread client([port] {
        Zu_Socket c;
        if (c.Connect("127.0.0.1", port, 1, 5) == 0)
            c.SendPacket(Bytes("hi"));
    });
    Zu_XString peerAddress;
    unsigned short peerPort = 0;
    Zu_SOCKET accepted = server.Accept(peerAddress, peerPort);
    ASSERT_NE(ZU_INVALID_SOCKET, accepted);
    EXPECT_STREQ("127.0.0.1", peerAddress);
    EXPECT_GT(peerPort, 0);
    Zu_Socket conn;
    conn.AttachSocket(accepted);
    conn.AttachSocket(accepted);  // the same socket: kept
    Zu_Buffer data;
    EXPECT_EQ(2, conn.RecvPacket(data, 2, 5));
    client.join();
    Zu_SOCKET s = conn.Detach();
    EXPECT_EQ(accepted, s);
    EXPECT_EQ(ZU_INVALID_SOCKET, conn.GetSocket());
    close(s);
}

TEST(UdpSocket, DatagramsBothWays)
{
    Zu_UdpSocket server, client;
    EXPECT_EQ(-1, server.CreateServerPort(-1));  // no local port yet
    const int port = FreePort(SOCK_DGRAM);
    ASSERT_EQ(0, server.CreateServerPort(port));
    EXPECT_EQ(port, server.SetPortW(-1));
    ASSERT_EQ(0, client.Connect(Zu_XString("127.0.0.1", -1), port));

    ASSERT_EQ(5, client.SendPacket(Bytes("hello"), -1));
    Zu_Buffer got;
    ASSERT_EQ(5, server.RecvPacket(got, 2, 1));
    EXPECT_EQ("hello", Str(got));
    EXPECT_STREQ("127.0.0.1", server.GetSenderAddr());
    ASSERT_GT(server.GetSenderPort(), 0);

    ASSERT_EQ(2, server.SendPacket(Bytes("ok"), server.GetSenderAddr(), server.GetSenderPort()));
    ASSERT_EQ(2, client.RecvPacket(got, 2, 0));
    EXPECT_EQ("ok", Str(got));

    EXPECT_EQ(3, client.SendPacket(Bytes("hello"), 3));      // the first bytes only
    EXPECT_EQ(5, client.SendPacket(Bytes("hello"), 1000));   // never past the buffer
    ASSERT_EQ(3, server.RecvPacket(got, 2, 0));
    ASSERT_EQ(5, server.RecvPacket(got, 2, 0));
    EXPECT_EQ(-1, client.SendPacket(Bytes("x"), nullptr));
    EXPECT_EQ(0, client.Close());
    EXPECT_EQ(-1, client.Close());
}

TEST(UdpSocket, SizesAndTimeouts)
{
    Zu_UdpSocket server, client;
    client.SetMaxPacketSize(50);
    EXPECT_EQ(128, client.GetMaxPacketSize());
    const int port = FreePort(SOCK_DGRAM);
    ASSERT_EQ(0, server.CreateServerPort(port));
    ASSERT_EQ(0, client.Connect(Zu_XString("127.0.0.1", -1), port));
    EXPECT_EQ(-1, client.SendPacket(Bytes(std::string(129, 'a')), -1));
    EXPECT_EQ(ZU_WSAEMSGSIZE, client.GetError());
    EXPECT_EQ(128, client.SendPacket(Bytes(std::string(128, 'a')), -1));

    server.SetMaxPacketSize(128);
    Zu_UdpSocket big;
    ASSERT_EQ(0, big.Connect(Zu_XString("127.0.0.1", -1), port));
    ASSERT_EQ(300, big.SendPacket(Bytes(std::string(300, 'b')), -1));
    Zu_Buffer got;
    ASSERT_EQ(128, server.RecvPacket(got, 2, 0));
    EXPECT_EQ(-1, server.RecvPacket(got, 2, 0));  // longer than the largest size
    EXPECT_EQ(ZU_WSAEMSGSIZE, server.GetError());

    EXPECT_EQ(-1, server.RecvPacket(got, 1, 0));  // nothing arrives in time
    EXPECT_EQ(ZU_WSAETIMEDOUT, server.GetError());

    Zu_UdpSocket none;
    EXPECT_EQ(-1, none.SendPacket(Bytes("x"), -1));
    EXPECT_EQ(-1, none.RecvPacket(got, 1, 0));
    EXPECT_EQ(-1, none.SetTargetPort(0));
    EXPECT_EQ(0, none.SetTargetPort(9));
    EXPECT_EQ(-1, none.SendPacket(Bytes("x"), Zu_XString("", -1), 9));  // no socket
}

}  // namespace
