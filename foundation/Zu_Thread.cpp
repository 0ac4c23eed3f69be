// Zu_Thread: starting, waiting for and letting go of one thread.
#include "foundation/Zu_Thread.h"

// Keeps at most one thread handle and gives it up through a join or a detach. Both public ways of
// starting go through one private routine, which decides whether the handle is kept. Destruction
// and termination only detach, so the routine and its parameter may still be in use after the
// object is gone.
Zu_Thread::~Zu_Thread()
{
    LetGo();
}

void Zu_Thread::LetGo()
{
    if (m_hThread) {
        ZuThreadDetach(m_hThread);
        m_hThread = nullptr;
    }
}

int32_t Zu_Thread::Start(Zu_ThreadProc routine, void* param, unsigned stackSize, bool keep)
{
    if (!routine) {
        m_nError = kErrorInvalid;
        return -1;
    }
    // A detached start leaves the held handle alone. A kept one frees the slot first, so a failed
    // start leaves the object without a thread.
    if (keep)
        LetGo();
    m_nStarted = 1;
    Zu_OSThread* thread = ZuThreadStart(routine, param, stackSize);
    if (!thread) {
        m_nError = kErrorInvalid;
        return -1;
    }
    if (keep)
        m_hThread = thread;
    else
        ZuThreadDetach(thread);
    return 0;
}

int32_t Zu_Thread::CreateThread(Zu_ThreadProc routine, void* param, unsigned stackSize, int, int detach)
{
    return Start(routine, param, stackSize, detach == 0);
}

int32_t Zu_Thread::BeginThread(unsigned stackSize, int)
{
    return Start(m_pRoutine, m_pParam, stackSize, true);
}

int32_t Zu_Thread::SetThreadFunc(Zu_ThreadProc routine, void* param)
{
    if (!routine) {
        m_nError = kErrorInvalid;
        return -1;
    }
    m_pRoutine = routine;
    if (param)
        m_pParam = param;
    return 0;
}

int32_t Zu_Thread::SetThreadParam(void* param)
{
    m_pParam = param;
    return 0;
}

int32_t Zu_Thread::SuspendThread()
{
    m_nError = kErrorNotSupported;
    return -1;
}

int32_t Zu_Thread::ResumeThread()
{
    m_nError = kErrorNotSupported;
    return -1;
}

int32_t Zu_Thread::WaitThread()
{
    if (!m_hThread)
        return -1;
    if (ZuThreadJoin(m_hThread, -1) != 0) {
        LetGo();  // the caller is the thread itself
        return -1;
    }
    // A successful join has used up the handle, so it is cleared without a detach.
    m_hThread = nullptr;
    return 0;
}

int32_t Zu_Thread::TerminateThread()
{
    LetGo();
    return 0;
}

int32_t Zu_Thread::StopThread(int timeoutMs)
{
    if (m_hThread && ZuThreadJoin(m_hThread, timeoutMs) == 0)
        m_hThread = nullptr;
    // Does nothing after a successful join and detaches after a timeout.
    LetGo();
    return 0;
}
