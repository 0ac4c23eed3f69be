// Zu_AsyncSocket: the connection thread, the callbacks and the process-wide dispatcher.
#include "foundation/Zu_AsyncSocket.h"

#include <map>
#include <memory>
#include <vector>

#include "platform/Zu_ThreadOS.h"

namespace {

// The socket whose callback runs on this thread, so that waits for callbacks never wait for
// the caller itself.
thread_local const Zu_AsyncSocket* t_inCallback = nullptr;
// Set once, in Run, and read by Unregister. The dispatcher holds the snapshot itself, so a wait
// there for the snapshot's release would never end.
thread_local bool t_isDispatcher = false;

// Upper bound of one quiet polling round, and so also about how long it takes for a newly
// registered socket or the stop flag to be noticed, and how long Unregister waits while nothing
// happens.
constexpr int kPollMs = 10;
constexpr unsigned kConnectStack = 65536;

// One registered socket. The dispatcher's snapshot holds a copy while it works on the socket;
// removal clears `socket` and, off the dispatcher thread, waits until no snapshot holds one.
struct Entry {
    Zu_AsyncSocket* socket;
    // A copy of the handle, so that the poll can run without taking the lock of each socket.
    Zu_SOCKET fd;
};
typedef std::shared_ptr<Entry> EntryPtr;

// Keeps the map of watched sockets and a thread that lives only while the map has entries:
// Register starts it, and Loop ends it when the map is empty. The mutex guards the map, the
// entries' socket pointers and the thread fields; it is never held while a socket's callback runs.
class Dispatcher {
public:
    static Dispatcher& Get()
    {
        static Dispatcher dispatcher;
        return dispatcher;
    }

    // Empties the map first, so that a later Unregister finds nothing to wait for, then joins the
    // thread. The join comes after the lock is released because Loop needs that lock to see
    // m_stopping.
    ~Dispatcher()
    {
        Zu_OSThread* thread;
        {
            std::lock_guard<std::mutex> hold(m_lock);
            for (auto& item : m_entries)
                item.second->socket = nullptr;
            m_entries.clear();
            m_stopping = true;
            thread = m_thread;
            m_thread = nullptr;
        }
        if (thread && !ZuThreadIsCurrent(thread))
            ZuThreadJoin(thread, -1);
    }

    // False when the dispatcher thread cannot start.
    bool Register(Zu_AsyncSocket* socket, Zu_SOCKET fd)
    {
        if (!socket || fd == ZU_INVALID_SOCKET)
            return false;
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_stopping)
            return false;
        auto found = m_entries.find(socket);
        // A second registration replaces the first. Clearing the old entry keeps a snapshot that
        // still holds it from calling the socket through it.
        if (found != m_entries.end())
            found->second->socket = nullptr;
        m_entries[socket] = std::allocate_shared<Entry>(Zu_PoolAllocator<Entry>(), Entry{socket, fd});
        // The entry is already in the map here, so a new thread cannot find the map empty and
        // leave at once. The lock is held as well, which makes its first round wait until Register
        // is done.
        if (!m_running) {
            // A thread that found the map empty has left its loop and needs no lock: join it.
            if (m_thread)
                ZuThreadJoin(m_thread, -1);
            m_thread = ZuThreadStart(&Dispatcher::Run, this, 0);
            m_running = m_thread != nullptr;
            // Take the entry back when no thread runs, so that the map holds no socket that nobody
            // watches. The next Register tries to start a thread again.
            if (!m_running) {
                m_entries.erase(socket);
                return false;
            }
        }
        return true;
    }

    // After this returns on another thread, the dispatcher neither polls the handle nor calls the
    // socket, so the handle may be closed. The caller must not hold the socket's m_lock:
    // DispatchReadable takes it, and the round being waited for could then not finish.
    void Unregister(Zu_AsyncSocket* socket)
    {
        std::unique_lock<std::mutex> hold(m_lock);
        auto found = m_entries.find(socket);
        if (found == m_entries.end())
            return;
        EntryPtr entry = found->second;
        m_entries.erase(found);
        entry->socket = nullptr;
        // The map's reference is gone, so a count of 1 means only the local copy is left; 2 means
        // that a snapshot still has the entry. On the dispatcher thread the cleared pointer is
        // enough, since Current then gives null.
        if (!t_isDispatcher)
            m_released.wait(hold, [&] { return entry.use_count() == 1; });
    }

private:
    typedef std::map<Zu_AsyncSocket*, EntryPtr, std::less<Zu_AsyncSocket*>,
                     Zu_PoolAllocator<std::pair<Zu_AsyncSocket* const, EntryPtr>>> Map;

    static uint32_t Run(void* self)
    {
        t_isDispatcher = true;
        static_cast<Dispatcher*>(self)->Loop();
        return 0;
    }

    void Loop()
    {
        std::vector<EntryPtr, Zu_PoolAllocator<EntryPtr>> snapshot;
        std::vector<Zu_SOCKET, Zu_PoolAllocator<Zu_SOCKET>> fds;
        std::vector<int, Zu_PoolAllocator<int>> ready;
        for (;;) {
            {
                std::lock_guard<std::mutex> hold(m_lock);
                // m_running falls under the same lock that Register takes. A socket added just
                // before is therefore seen here, and one added just after starts a new thread.
                if (m_entries.empty() || m_stopping) {
                    m_running = false;
                    return;
                }
                // snapshot and fds are filled in step, so index i means the same socket in both
                // and in ready.
                for (auto& item : m_entries) {
                    snapshot.push_back(item.second);
                    fds.push_back(item.second->fd);
                }
            }
            ready.assign(fds.size(), 0);
            int32_t error = 0;
            int count = ZuSockPollReadMany(fds.data(), ready.data(), int(fds.size()), kPollMs, &error);
            bool reported = false;
            // A failed poll names no socket, so the first of the snapshot is told. DispatchError
            // unregisters it, and the next round polls without it. An interrupted poll is just
            // repeated.
            if (count < 0 && error != ZU_WSAEINTR) {
                if (Zu_AsyncSocket* socket = Current(snapshot[0]))
                    socket->DispatchError(error);
            } else if (count > 0) {
                for (size_t i = 0; i < snapshot.size(); i++) {
                    if (!ready[i])
                        continue;
                    // Read under the lock: a callback may have removed a socket further on.
                    if (Zu_AsyncSocket* socket = Current(snapshot[i]))
                        reported |= socket->DispatchReadable(short(ready[i]));
                }
            }
            {
                // The references are dropped under the lock that Unregister holds while it tests
                // the count. Otherwise the drop and its notification could fall between that test
                // and the wait, and be missed.
                std::lock_guard<std::mutex> hold(m_lock);
                snapshot.clear();
                m_released.notify_all();
            }
            fds.clear();
            if (reported)
                ZuSleepMs(1);  // waiting data is reported again, about once a millisecond
        }
    }

    // The lock covers only the reading of the pointer. The socket stays usable afterwards because
    // the snapshot still holds the entry, which keeps Unregister waiting on other threads.
    Zu_AsyncSocket* Current(const EntryPtr& entry)
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return entry->socket;
    }

    std::mutex m_lock;
    std::condition_variable m_released;
    Map m_entries;
    Zu_OSThread* m_thread = nullptr;
    bool m_running = false;
    bool m_stopping = false;
};

// Made when the library loads, so that it outlives every socket made after that.
const bool s_dispatcherReady = (Dispatcher::Get(), true);

}  // namespace

Zu_AsyncSocket::Zu_AsyncSocket()
    : m_nState(kClosed), m_nPort(-1), m_nTimeout(10), m_cancel(0), m_bClosedByHost(false), m_nCallsRunning(0),
      m_pConnectedOwner(nullptr), m_pConnected(nullptr), m_pDataOwner(nullptr), m_pDataArrived(nullptr),
      m_pErrorOwner(nullptr), m_pSocketError(nullptr)
{
}

// Close makes a pending connection give up but does not join its thread. That thread still uses
// the members, so it has to end before they are destroyed.
Zu_AsyncSocket::~Zu_AsyncSocket()
{
    Close();
    m_connectThread.WaitThread();
}

int Zu_AsyncSocket::GetState() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_nState;
}

// Lock order is m_callLock, then m_lock; code that holds m_lock must not call this. The running
// count goes up before m_callLock is released, so a thread that replaces the callback either does
// so before it is read here or sees the count and waits.
template <class Proc, class... Args>
void Zu_AsyncSocket::Fire(Proc Zu_AsyncSocket::*procField, Zu_Object* Zu_AsyncSocket::*ownerField, bool needIdle,
                          Args... args)
{
    std::unique_lock<std::mutex> calls(m_callLock);
    Proc proc = this->*procField;
    if (!proc)
        return;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_bClosedByHost || (needIdle && m_nState != kIdle))
            return;
    }
    Zu_Object* owner = this->*ownerField;
    ++m_nCallsRunning;
    calls.unlock();
    // The outer value is put back afterwards, so a callback that leads to another socket's
    // callback on the same thread is still recognised as running when the inner one returns.
    const Zu_AsyncSocket* outer = t_inCallback;
    t_inCallback = this;
    proc(owner, args...);
    t_inCallback = outer;
    // The members are used again after the callback returns, which is why a callback must not
    // destroy its own socket.
    calls.lock();
    --m_nCallsRunning;
    m_callDone.notify_all();
}

void Zu_AsyncSocket::WaitForCallbacks(std::unique_lock<std::mutex>& calls)
{
    // A callback that calls Close or a setter on its own socket counts itself once. With one call
    // running, own is 1 and it goes on at once; on another thread own is 0 and it waits.
    const int own = t_inCallback == this ? 1 : 0;
    m_callDone.wait(calls, [&] { return m_nCallsRunning <= own; });
}

// Owner and procedure change together under m_callLock, so Fire never pairs an old owner with a
// new procedure. The wait gives the lock up meanwhile, which lets a running Fire finish.
void Zu_AsyncSocket::SetConnectedCallProc(Zu_Object* owner, Zu_AsyncConnectedProc proc)
{
    std::unique_lock<std::mutex> calls(m_callLock);
    m_pConnectedOwner = owner;
    m_pConnected = proc;
    WaitForCallbacks(calls);
}

void Zu_AsyncSocket::SetDataArrivedCallProc(Zu_Object* owner, Zu_AsyncDataArrivedProc proc)
{
    std::unique_lock<std::mutex> calls(m_callLock);
    m_pDataOwner = owner;
    m_pDataArrived = proc;
    WaitForCallbacks(calls);
}

void Zu_AsyncSocket::SetSocketErrorCallProc(Zu_Object* owner, Zu_AsyncSocketErrorProc proc)
{
    std::unique_lock<std::mutex> calls(m_callLock);
    m_pErrorOwner = owner;
    m_pSocketError = proc;
    WaitForCallbacks(calls);
}

// ---- connecting ----

int32_t Zu_AsyncSocket::Connect(const char* host, int port, int, int timeoutSeconds)
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_nState == kConnecting) {
            m_nError = ZU_WSAEALREADY;
            return -1;
        }
        if (m_nState != kClosed) {
            m_nError = ZU_WSAEISCONN;
            return -1;
        }
        m_nState = kConnecting;  // taken: a second Connect meanwhile gets 10037
    }
    // The thread of an earlier connection has failed or was cancelled: it ends at once (on
    // that thread itself, inside its error callback, it is let go instead).
    m_connectThread.StopThread(-1);
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_nState != kConnecting) {  // closed meanwhile
        m_nError = ZU_WSAEBADF;
        return -1;
    }
    m_host.Set(host, -1);
    m_nPort = port;
    m_nTimeout = timeoutSeconds;
    // Undo what an earlier Close left behind; otherwise the new attempt would be cancelled at once
    // and its callbacks suppressed.
    m_cancel.store(0);
    m_bClosedByHost = false;
    // Started with m_lock held: ConnectProc takes the lock first thing, so it cannot go on before
    // Connect has finished.
    if (m_connectThread.CreateThread(&Zu_AsyncSocket::ConnectProc, this, kConnectStack, 0, 0) != 0) {
        m_nState = kClosed;
        m_nError = ZU_WSAEFAULT;
        return -1;
    }
    return 0;
}

// Body of the connection thread: copies the settings, connects without a lock, stores the result,
// calls back, and hands a good socket to the dispatcher.
uint32_t Zu_AsyncSocket::ConnectProc(void* param)
{
    Zu_AsyncSocket* self = static_cast<Zu_AsyncSocket*>(param);
    Zu_XString host;
    int port, timeout;
    {
        std::lock_guard<std::mutex> hold(self->m_lock);
        host = self->m_host;
        port = self->m_nPort;
        timeout = self->m_nTimeout;
    }
    Zu_SOCKET fd = ZU_INVALID_SOCKET;
    int32_t error = host.IsEmpty() || port < 0
                        ? ZU_WSAEADDRNOTAVAIL
                        : ConnectSocket(host, port, 1, timeout, &fd, &self->m_cancel);
    {
        std::lock_guard<std::mutex> hold(self->m_lock);
        // Until it is stored in m_hSocket the new handle belongs to this thread alone, so it is
        // closed here when Close came first.
        if (self->m_bClosedByHost || error != 0) {
            int32_t ignored = 0;
            if (fd != ZU_INVALID_SOCKET)
                ZuSockClose(fd, &ignored);
            if (self->m_bClosedByHost)
                return 0;  // closed meanwhile: nobody is told
            self->m_nState = kClosed;
            self->m_nError = error;
        } else {
            self->m_hSocket = fd;
            self->m_nRole = kRoleClient;
            self->m_nError = 0;
            if (self->m_nState == kConnecting)
                self->m_nState = kIdle;
        }
    }
    if (error != 0) {
        self->Fire(&Zu_AsyncSocket::m_pSocketError, &Zu_AsyncSocket::m_pErrorOwner, false, error);
        return 0;
    }
    // The connected callback runs before registration, so data-arrived cannot come ahead of it.
    // Bytes that arrive meanwhile stay in the socket and are reported by the first poll.
    self->Fire(&Zu_AsyncSocket::m_pConnected, &Zu_AsyncSocket::m_pConnectedOwner, false);
    bool refused = false;
    {
        std::lock_guard<std::mutex> hold(self->m_lock);
        // Checked and registered under one hold of m_lock. Close sets its flag under the same lock
        // before it unregisters, so either it is seen here or Close finds the entry and removes
        // it.
        if (self->m_nState != kClosed && !self->m_bClosedByHost)
            refused = !Dispatcher::Get().Register(self, self->m_hSocket);
    }
    if (refused) {
        self->Close();
        {
            std::lock_guard<std::mutex> hold(self->m_lock);
            self->m_bClosedByHost = false;  // the owner still hears of it
            self->m_nError = ZU_WSAECONNABORTED;
        }
        self->Fire(&Zu_AsyncSocket::m_pSocketError, &Zu_AsyncSocket::m_pErrorOwner, false, ZU_WSAECONNABORTED);
    }
    return 0;
}

// ---- the dispatcher's calls ----

bool Zu_AsyncSocket::DispatchReadable(short events)
{
    int waiting = 0;
    int32_t error = 0;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // During a receive the bytes belong to the reading thread, so nothing is reported. m_lock
        // stays held over the query so that Close cannot release the handle under it.
        if (m_nState != kIdle || m_hSocket == ZU_INVALID_SOCKET)
            return false;
        if (events & 4) {
            waiting = -1;
            error = ZU_WSAENOTSOCK;
        } else {
            waiting = ZuSockBytesWaiting(m_hSocket, &error);
        }
        // A readable socket with 0 bytes waiting becomes ZU_WSAECONNRESET. A query that fails with
        // its own error keeps it, as does the ZU_WSAENOTSOCK set above.
        if (waiting < 1) {
            // The peer closed the connection (nothing to read), or the query failed.
            if (waiting == 0 || error == 0)
                error = ZU_WSAECONNRESET;
            m_nError = error;
        }
    }
    if (waiting >= 1) {
        // m_lock was released after the query, so Fire tests for kIdle once more in case a receive
        // or a Close has begun.
        Fire(&Zu_AsyncSocket::m_pDataArrived, &Zu_AsyncSocket::m_pDataOwner, true, waiting);
        return true;
    }
    DispatchError(error);
    return false;
}

// Unregisters first, so the next rounds do not report the same error again. State and handle stay
// as they are: until the owner calls Close, a new Connect is refused with ZU_WSAEISCONN.
void Zu_AsyncSocket::DispatchError(int32_t error)
{
    Dispatcher::Get().Unregister(this);
    Fire(&Zu_AsyncSocket::m_pSocketError, &Zu_AsyncSocket::m_pErrorOwner, false, error);
}

// ---- closing ----

int32_t Zu_AsyncSocket::Close()
{
    {
        std::unique_lock<std::mutex> hold(m_lock);
        m_bClosedByHost = true;
        m_cancel.store(1);
        if (m_nState == kReceiving && m_hSocket != ZU_INVALID_SOCKET) {
            // Wake the receive and let it finish before the socket goes.
            int32_t ignored = 0;
            ZuSockShutdownBoth(m_hSocket, &ignored);
            m_stateChanged.wait(hold, [this] { return m_nState != kReceiving; });
        }
        m_nState = kClosed;
    }
    Dispatcher::Get().Unregister(this);
    {
        std::unique_lock<std::mutex> calls(m_callLock);
        WaitForCallbacks(calls);
    }
    std::lock_guard<std::mutex> hold(m_lock);
    return Zu_Socket::Close();
}

void Zu_AsyncSocket::CloseAfterReset()
{
    Close();
}

// ---- sending and receiving ----

int32_t Zu_AsyncSocket::SendPacket(const unsigned char* data, int length)
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // The lock covers only the state check, so a send that blocks does not hold up GetState or
        // Close.
        if (m_nState != kIdle) {
            m_nError = m_nState == kClosed ? ZU_WSAEBADF : ZU_WSAEALREADY;
            return -1;
        }
    }
    return Zu_Socket::SendPacket(data, length);
}

int32_t Zu_AsyncSocket::SendPacket(const Zu_Buffer& data)
{
    return SendPacket(data.GetBytes(), data.GetLength());
}

// Claims the socket for one reader. Each success must be paired with EndReceive, even when the
// receive fails, or Close would wait forever and later calls would be refused.
int32_t Zu_AsyncSocket::BeginReceive()
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_nState != kIdle) {
        m_nError = m_nState == kClosed ? ZU_WSAEBADF : ZU_WSAEALREADY;
        return -1;
    }
    m_nState = kReceiving;
    return 0;
}

void Zu_AsyncSocket::EndReceive()
{
    std::lock_guard<std::mutex> hold(m_lock);
    // Only kReceiving goes back to kIdle, so a state set by others is kept. The notification wakes
    // a Close that waits for the receive to end.
    if (m_nState == kReceiving)
        m_nState = kIdle;
    m_stateChanged.notify_all();
}

int32_t Zu_AsyncSocket::RecvLine(Zu_Buffer& data, int maxLength, int timeoutSeconds)
{
    if (BeginReceive() != 0)
        return -1;
    // Runs without m_lock, so Close can get in and shut the socket down to wake a blocked read.
    int32_t result = Zu_Socket::RecvLine(data, maxLength, timeoutSeconds);
    EndReceive();
    return result;
}

int32_t Zu_AsyncSocket::RecvPacket(Zu_Buffer& data, int length, int timeoutSeconds)
{
    if (BeginReceive() != 0)
        return -1;
    int32_t result = Zu_Socket::RecvPacket(data, length, timeoutSeconds);
    EndReceive();
    return result;
}

int32_t Zu_AsyncSocket::RecvData(Zu_Buffer& data, int maxLength, int timeoutSeconds)
{
    if (BeginReceive() != 0)
        return -1;
    int32_t result;
    if (maxLength == 0) {
        data.Empty();
        result = IsExistRecvData() ? 0 : -1;
    } else {
        result = Zu_Socket::RecvData(data, maxLength, timeoutSeconds);
    }
    EndReceive();
    return result;
}

int Zu_AsyncSocket::SendBufSize()
{
    // Held over the query so that Close cannot release the handle meanwhile.
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_hSocket == ZU_INVALID_SOCKET)
        return 0;
    int32_t error = 0;
    int size = ZuSockSendBufSize(m_hSocket, &error);
    if (size < 0) {
        m_nError = error;
        return 0;
    }
    return size;
}
