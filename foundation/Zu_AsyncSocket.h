// Zu_AsyncSocket: a TCP socket whose Connect returns at once and connects on a thread of its
// own; once connected, one dispatcher thread shared by the process watches it and tells the
// owner when data waits or the connection failed or closed.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "foundation/Zu_Socket.h"
#include "foundation/Zu_Thread.h"
#include "foundation/Zu_XString.h"
#include "platform/Zu_Platform.h"

class Zu_Object;

// Callbacks get the owner registered with them; the library holds no reference to it.
typedef void (*Zu_AsyncConnectedProc)(Zu_Object* owner);
typedef void (*Zu_AsyncDataArrivedProc)(Zu_Object* owner, int bytesWaiting);
typedef void (*Zu_AsyncSocketErrorProc)(Zu_Object* owner, int32_t winsockError);

// Callbacks run on the connection thread (connected, connection errors) or on the dispatcher
// thread (data waiting, errors while connected; a peer that closes gives 10054), never while
// the library holds a lock. Once Close, or a Set...CallProc that replaces a callback, returns
// on another thread, the old callback is not running and will not run: an owner that goes
// away first closes its socket or clears its callbacks. A callback may close its socket, clear
// callbacks and destroy other sockets, but must not destroy its own socket (do that after it
// returns). Threads are never killed: the destructor joins the connection thread.
// Reading and sending are Zu_Socket's blocking operations; one receive runs at a time, and the
// dispatcher leaves the socket alone while it runs.
class ZU_API Zu_AsyncSocket : public Zu_Socket {
public:
    ZU_POOL_NEW_DELETE

    enum { kClosed = -1, kIdle = 0, kConnecting = 1, kReceiving = 2 };

    Zu_AsyncSocket();
    ~Zu_AsyncSocket() override;

    // Starts the connection and returns 0; -1 with 10037 while connecting, 10056 when connected,
    // 10014 when the thread cannot start. tries is not read. A failure is reported to the
    // socket-error callback (10049 for a missing host or port or one that does not resolve,
    // 10060 when nobody answers).
    int32_t Connect(const char* host, int port, int tries, int timeoutSeconds) override;
    // Stops the callbacks, leaves the dispatcher and closes; as Zu_Socket::Close.
    int32_t Close() override;
    // As Zu_Socket's, when idle: 10009 when closed, 10037 while connecting or receiving.
    int32_t SendPacket(const unsigned char* data, int length) override;
    int32_t SendPacket(const Zu_Buffer& data) override;
    int32_t RecvLine(Zu_Buffer& data, int maxLength, int timeoutSeconds) override;
    int32_t RecvPacket(Zu_Buffer& data, int length, int timeoutSeconds) override;
    // A maximum of 0 reads nothing: 0 when bytes wait, -1 otherwise.
    int32_t RecvData(Zu_Buffer& data, int maxLength, int timeoutSeconds) override;
    // SO_SNDBUF; 0 without a socket or on failure.
    int SendBufSize();

    void SetConnectedCallProc(Zu_Object* owner, Zu_AsyncConnectedProc proc);
    void SetDataArrivedCallProc(Zu_Object* owner, Zu_AsyncDataArrivedProc proc);
    void SetSocketErrorCallProc(Zu_Object* owner, Zu_AsyncSocketErrorProc proc);

    int GetState() const;

    // The dispatcher's side.
    // Reports what poll saw on the socket; true when data-arrived was reported.
    bool DispatchReadable(short events);
    void DispatchError(int32_t error);

protected:
    void CloseAfterReset() override;

private:
    static uint32_t ConnectProc(void* self);
    // Calls one callback outside every lock of the library, unless the host closed the socket
    // (or, for data, the socket is not idle).
    template <class Proc, class... Args>
    void Fire(Proc Zu_AsyncSocket::*proc, Zu_Object* Zu_AsyncSocket::*owner, bool needIdle, Args... args);
    // Waits until no callback of this socket runs on another thread.
    void WaitForCallbacks(std::unique_lock<std::mutex>& callLock);
    int32_t BeginReceive();
    void EndReceive();

    int m_nState;
    Zu_XString m_host;
    int m_nPort;
    int m_nTimeout;
    mutable std::mutex m_lock;  // the state, host, port and socket handle
    std::condition_variable m_stateChanged;
    std::atomic<int> m_cancel;  // set by Close: a pending connection gives up, quietly
    bool m_bClosedByHost;
    Zu_Thread m_connectThread;

    std::mutex m_callLock;  // the callbacks and the count of those running
    std::condition_variable m_callDone;
    int m_nCallsRunning;
    Zu_Object* m_pConnectedOwner;
    Zu_AsyncConnectedProc m_pConnected;
    Zu_Object* m_pDataOwner;
    Zu_AsyncDataArrivedProc m_pDataArrived;
    Zu_Object* m_pErrorOwner;
    Zu_AsyncSocketErrorProc m_pSocketError;
};
