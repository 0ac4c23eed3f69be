// Zu_Thread: a thread with a start routine and a parameter, started on request.
#pragma once

#include <cstdint>

#include "platform/Zu_Platform.h"
#include "platform/Zu_ThreadOS.h"

// Holds at most one thread; starting a new one lets the old one go unless the new one is
// detached. Threads are never killed: stopping a thread that does not end in time lets it go
// (it runs its routine to the end) and forgets it. One thread at a time uses an object.
class ZU_API Zu_Thread {
public:
    ZU_POOL_NEW_DELETE

    static constexpr uint32_t kErrorInvalid = 22;       // no routine, or the thread could not start
    static constexpr uint32_t kErrorNotSupported = 50;  // suspend and resume

    Zu_Thread() : m_nError(0), m_nStarted(0), m_hThread(nullptr), m_pParam(nullptr), m_pRoutine(nullptr) {}
    // Lets a held thread go; it keeps running.
    virtual ~Zu_Thread();
    Zu_Thread(const Zu_Thread&) = delete;
    Zu_Thread& operator=(const Zu_Thread&) = delete;

    // Starts routine(param). With detach the object keeps nothing of the new thread.
    // stackSize 0 is the system's default. 0, or -1 with error 22.
    int32_t CreateThread(Zu_ThreadProc routine, void* param, unsigned stackSize, int notRead, int detach);
    // Starts the routine and parameter stored by SetThreadFunc / SetThreadParam and keeps it.
    int32_t BeginThread(unsigned stackSize, int notRead);
    // Stores the routine, and the parameter when it is not null; -1 (error 22) for no routine.
    int32_t SetThreadFunc(Zu_ThreadProc routine, void* param);
    int32_t SetThreadParam(void* param);
    // Not available over POSIX threads: -1 (error 50), also without a thread.
    int32_t SuspendThread();
    int32_t ResumeThread();
    // Waits without limit for the held thread: 0 when it ended; -1 when none is held (or the
    // caller is that thread, which is then let go).
    int32_t WaitThread();
    // Lets the held thread go without waiting; 0.
    int32_t TerminateThread();
    // Waits up to timeoutMs (below 0: without limit) and lets the thread go when it has not
    // ended by then; the object holds no thread afterwards. 0.
    int32_t StopThread(int timeoutMs);

    uint32_t GetError() const { return m_nError; }
    uint32_t IsStarted() const { return m_nStarted; }
    bool HasThread() const { return m_hThread != nullptr; }

private:
    int32_t Start(Zu_ThreadProc routine, void* param, unsigned stackSize, bool keep);
    void LetGo();

    uint32_t m_nError;
    uint32_t m_nStarted;
    Zu_OSThread* m_hThread;
    void* m_pParam;
    Zu_ThreadProc m_pRoutine;
};
