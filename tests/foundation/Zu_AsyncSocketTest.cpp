// Tests of the asynchronous sockets over loopback: connecting in the background, the owner's
// callbacks and the threads they run on, repeated data reports, peers that close, closing and
// clearing while callbacks run, and a connection that never completes.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/Zu_AsyncSocket.h"
#include "object/Zu_Object.h"
#include "Zu_SocketTestUtil.h"

namespace {

using namespace std::chrono_literals;

Zu_Buffer Bytes(const std::string& s)
{
    return Zu_Buffer(reinterpret_cast<const unsigned char*>(s.data()), int(s.size()));
}

std::string Str(const Zu_Buffer& b)
{
    return std::string(reinterpret_cast<const char*>(b.GetBytes()), size_t(b.GetLength()));
}

// The owner the callbacks report to: what came, on which thread, and whether anything came
// when it must not.
class Owner : public Zu_Object {
public:
    std::mutex lock;
    std::condition_variable changed;
    int connected = 0, data = 0, errors = 0, lastWaiting = 0;
    int32_t lastError = 0;
    std::thread::id callbackThread;
    std::atomic<bool> receiving{false}, cleared{false};
    std::atomic<int> violations{0};
    Zu_AsyncSocket* closeOnData = nullptr;

    static void OnConnected(Zu_Object* o) { static_cast<Owner*>(o)->Note([](Owner& w) { w.connected++; }); }
    static void OnData(Zu_Object* o, int waiting)
    {
        Owner& w = *static_cast<Owner*>(o);
        if (w.receiving || w.cleared)
            w.violations++;
        w.Note([waiting](Owner& x) {
            x.data++;
            x.lastWaiting = waiting;
        });
        if (w.closeOnData)
            w.closeOnData->Close();  // a callback may close its own socket
    }
    static void OnError(Zu_Object* o, int32_t error)
    {
        static_cast<Owner*>(o)->Note([error](Owner& w) {
            w.errors++;
            w.lastError = error;
        });
    }

    void Attach(Zu_AsyncSocket& s)
    {
        s.SetConnectedCallProc(this, &Owner::OnConnected);
        s.SetDataArrivedCallProc(this, &Owner::OnData);
        s.SetSocketErrorCallProc(this, &Owner::OnError);
    }
    template <class Pred>
    bool WaitFor(Pred pred, std::chrono::milliseconds limit = 10s)
    {
        std::unique_lock<std::mutex> l(lock);
        return changed.wait_for(l, limit, [&] { return pred(*this); });
    }
    int DataCount()
    {
        std::lock_guard<std::mutex> l(lock);
        return data;
    }

private:
    template <class F>
    void Note(F f)
    {
        std::lock_guard<std::mutex> l(lock);
        f(*this);
        callbackThread = std::this_thread::get_id();
        changed.notify_all();
    }
};

// A listener whose queue is full: further connections neither complete nor fail until they
// time out.
class StalledListener {
public:
    StalledListener()
    {
        m_listener.Listen(0, "127.0.0.1", 0, 0);
        m_port = BoundPort(m_listener.GetSocket());
        for (int i = 0; i < 8; i++) {
            auto s = std::make_unique<Zu_Socket>();
            bool stalled = s->Connect("127.0.0.1", m_port, 1, 1) != 0;
            m_fillers.push_back(std::move(s));
            if (stalled)
                break;
        }
    }
    int Port() const { return m_port; }

private:
    Zu_Socket m_listener;
    int m_port;
    std::vector<std::unique_ptr<Zu_Socket>> m_fillers;
};

TEST(AsyncSocket, ConnectsInTheBackground)
{
    std::atomic<bool> done{false};
    LoopbackPeer peer([&](Zu_Socket& c) {
        Zu_Buffer in;
        while (!done && c.RecvData(in, 64, 1) != 0) {
        }
    });
    Owner owner;
    Zu_AsyncSocket s;
    owner.Attach(s);
    EXPECT_EQ(Zu_AsyncSocket::kClosed, s.GetState());
    ASSERT_EQ(0, s.Connect("127.0.0.1", peer.Port(), 0, 5));
    ASSERT_TRUE(owner.WaitFor([](Owner& o) { return o.connected == 1; }));
    EXPECT_NE(std::this_thread::get_id(), owner.callbackThread);
    EXPECT_EQ(Zu_AsyncSocket::kIdle, s.GetState());
    EXPECT_EQ(-1, s.Connect("127.0.0.1", peer.Port(), 0, 5));
    EXPECT_EQ(ZU_WSAEISCONN, s.GetError());
    EXPECT_GT(s.SendBufSize(), 0);
    ASSERT_EQ(0, s.SendPacket(Bytes("ping")));
    done = true;
    EXPECT_EQ(0, s.Close());
    EXPECT_EQ(0, owner.errors);
}

TEST(AsyncSocket, PendingAndFailedConnections)
{
    StalledListener stalled;
    Owner owner;
    Zu_AsyncSocket s;
    owner.Attach(s);
    ASSERT_EQ(0, s.Connect("127.0.0.1", stalled.Port(), 0, 1));
    EXPECT_EQ(-1, s.Connect("127.0.0.1", stalled.Port(), 0, 1));  // still connecting
    EXPECT_EQ(ZU_WSAEALREADY, s.GetError());
    EXPECT_EQ(-1, s.SendPacket(Bytes("x")));
    EXPECT_EQ(ZU_WSAEALREADY, s.GetError());
    ASSERT_TRUE(owner.WaitFor([](Owner& o) { return o.errors == 1; }));
    EXPECT_EQ(ZU_WSAETIMEDOUT, owner.lastError);
    EXPECT_EQ(Zu_AsyncSocket::kClosed, s.GetState());

    // Nothing listens: reported the same way, after which Connect may start again.
    ASSERT_EQ(0, s.Connect("127.0.0.1", FreePort(SOCK_STREAM), 0, 2));
    ASSERT_TRUE(owner.WaitFor([](Owner& o) { return o.errors == 2; }));
    EXPECT_EQ(ZU_WSAETIMEDOUT, owner.lastError);
    ASSERT_EQ(0, s.Connect("", 80, 0, 1));  // no host
    ASSERT_TRUE(owner.WaitFor([](Owner& o) { return o.errors == 3; }));
    EXPECT_EQ(ZU_WSAEADDRNOTAVAIL, owner.lastError);
    EXPECT_EQ(0, owner.connected);

    // Destroying a socket that is still connecting returns at once and calls nobody.
    auto before = std::chrono::steady_clock::now();
    {
        Zu_AsyncSocket pending;
        owner.Attach(pending);
        ASSERT_EQ(0, pending.Connect("127.0.0.1", stalled.Port(), 0, 30));
    }
    EXPECT_LT(std::chrono::steady_clock::now() - before, 5s);
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(3, owner.errors);
}

TEST(AsyncSocket, DataReportedUntilRead)
{
    std::mutex m;
    std::condition_variable cv;
    int step = 0;
    LoopbackPeer peer([&](Zu_Socket& c) {
        c.SendPacket(Bytes("hello"));
        std::unique_lock<std::mutex> l(m);
        cv.wait_for(l, 10s, [&] { return step == 1; });
        l.unlock();
        std::this_thread::sleep_for(100ms);  // arrives while the owner is receiving
        c.SendPacket(Bytes("late"));
        l.lock();
        cv.wait_for(l, 10s, [&] { return step == 2; });
    });
    Owner owner;
    Zu_AsyncSocket s;
    owner.Attach(s);
    ASSERT_EQ(0, s.Connect("127.0.0.1", peer.Port(), 0, 5));
    ASSERT_TRUE(owner.WaitFor([](Owner& o) { return o.data >= 3; }));  // repeated while unread
    EXPECT_EQ(5, owner.lastWaiting);
    Zu_Buffer none;
    EXPECT_EQ(0, s.RecvData(none, 0, 1));  // a maximum of 0: bytes wait
    Zu_Buffer data;
    ASSERT_EQ(5, s.RecvData(data, 64, 5));
    EXPECT_EQ("hello", Str(data));

    owner.receiving = true;
    {
        std::lock_guard<std::mutex> l(m);
        step = 1;
        cv.notify_all();
    }
    ASSERT_EQ(4, s.RecvData(data, 64, 5));  // no report while this receive waits
    owner.receiving = false;
    EXPECT_EQ(0, owner.violations.load());
    EXPECT_EQ(-1, s.RecvData(data, 0, 1));  // nothing waits now

    int settled = owner.DataCount();
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(settled, owner.DataCount());  // read: no more reports
    {
        std::lock_guard<std::mutex> l(m);
        step = 2;
        cv.notify_all();
    }
    EXPECT_EQ(0, s.Close());
}

TEST(AsyncSocket, PeerCloseIsReportedOnce)
{
    LoopbackPeer peer([](Zu_Socket& c) { c.Close(); });
    Owner owner;
    Zu_AsyncSocket s;
    owner.Attach(s);
    ASSERT_EQ(0, s.Connect("127.0.0.1", peer.Port(), 0, 5));
    ASSERT_TRUE(owner.WaitFor([](Owner& o) { return o.errors == 1; }));
    EXPECT_EQ(ZU_WSAECONNRESET, owner.lastError);
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(1, owner.errors);  // out of the dispatcher: reported once
    EXPECT_EQ(0, s.Close());
    EXPECT_EQ(-1, s.SendPacket(Bytes("x")));
    EXPECT_EQ(ZU_WSAEBADF, s.GetError());
    Zu_Buffer data;
    EXPECT_EQ(-1, s.RecvLine(data, 10, 1));
    EXPECT_EQ(ZU_WSAEBADF, s.GetError());
}

// Close and clearing a callback, from the host or from inside a callback, stop the calls: once
// they return, the old callback neither runs nor will run.
TEST(AsyncSocket, CloseAndClearStopCallbacks)
{
    std::atomic<bool> done{false};
    auto serve = [&](Zu_Socket& c) {
        c.SendPacket(Bytes("unread"));
        while (!done)
            std::this_thread::sleep_for(5ms);
    };
    {
        LoopbackPeer peer(serve);
        Owner owner;
        Zu_AsyncSocket s;
        owner.Attach(s);
        ASSERT_EQ(0, s.Connect("127.0.0.1", peer.Port(), 0, 5));
        ASSERT_TRUE(owner.WaitFor([](Owner& o) { return o.data >= 2; }));
        s.SetDataArrivedCallProc(nullptr, nullptr);
        owner.cleared = true;
        std::this_thread::sleep_for(30ms);
        EXPECT_EQ(0, owner.violations.load());
        EXPECT_EQ(0, s.Close());
        done = true;
    }
    done = false;
    {
        LoopbackPeer peer(serve);
        Owner owner;
        Zu_AsyncSocket s;
        owner.Attach(s);
        owner.closeOnData = &s;
        ASSERT_EQ(0, s.Connect("127.0.0.1", peer.Port(), 0, 5));
        ASSERT_TRUE(owner.WaitFor([](Owner& o) { return o.data >= 1; }));
        std::this_thread::sleep_for(30ms);
        EXPECT_EQ(1, owner.DataCount());
        EXPECT_EQ(Zu_AsyncSocket::kClosed, s.GetState());
        done = true;
    }
}

// Sockets without callbacks are watched quietly; the dispatcher thread ends with the last
// socket and starts again with the next.
TEST(AsyncSocket, QuietSocketsAndDispatcherRestart)
{
    for (int round = 0; round < 2; round++) {
        std::atomic<bool> done{false};
        LoopbackPeer peer([&](Zu_Socket& c) {
            c.SendPacket(Bytes("data"));
            while (!done)
                std::this_thread::sleep_for(5ms);
        });
        Zu_AsyncSocket quiet;
        ASSERT_EQ(0, quiet.Connect("127.0.0.1", peer.Port(), 0, 5));
        for (int i = 0; i < 500 && quiet.GetState() != Zu_AsyncSocket::kIdle; i++)
            std::this_thread::sleep_for(2ms);
        ASSERT_EQ(Zu_AsyncSocket::kIdle, quiet.GetState());
        Zu_Buffer data;
        EXPECT_EQ(4, quiet.RecvPacket(data, 4, 5));
        EXPECT_EQ(0, quiet.Close());
        done = true;
        std::this_thread::sleep_for(30ms);  // the dispatcher finds its map empty and ends
    }
}

}  // namespace
