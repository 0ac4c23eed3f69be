// Zu_AutoEvent: a mutex, a condition variable and a flag per event; named events in one table.
#include "platform/Zu_AutoEvent.h"

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>

// Each handle points to a counted event: creating under a name already in the table adds a handle,
// and closing the last one unlinks and frees the event. Setting raises a flag under the event's
// own lock; one wait consumes it. The table lock guards the name list and handle counts.
struct ZuOsEvent {
    ZU_POOL_NEW_DELETE

    std::mutex lock;
    std::condition_variable signalled;
    bool set = false;
    int handles = 1;  // guarded by s_tableLock
    std::basic_string<char, std::char_traits<char>, Zu_PoolAllocator<char>> name;
    ZuOsEvent* next = nullptr;  // in the name table
};

namespace {

std::mutex s_tableLock;
ZuOsEvent* s_named = nullptr;

}  // namespace

ZuOsEventHandle ZuOsCreateAutoEvent(const char* name)
{
    // Held across search and insertion, so two threads creating the same name cannot both miss it
    // and make two events.
    std::lock_guard<std::mutex> hold(s_tableLock);
    if (name && *name) {
        for (ZuOsEvent* e = s_named; e; e = e->next) {
            if (e->name == name) {
                ++e->handles;
                return e;
            }
        }
    }
    ZuOsEvent* event = new ZuOsEvent();
    if (!event)
        return nullptr;
    if (name && *name) {
        event->name = name;
        event->next = s_named;
        s_named = event;
    }
    return event;
}

void ZuOsCloseEvent(ZuOsEventHandle event)
{
    if (!event)
        return;
    {
        std::lock_guard<std::mutex> hold(s_tableLock);
        if (--event->handles > 0)
            return;
        // An unnamed event was never linked, so this walk ends without a match.
        for (ZuOsEvent** link = &s_named; *link; link = &(*link)->next) {
            if (*link == event) {
                *link = event->next;
                break;
            }
        }
    }
    delete event;
}

int ZuOsSetEvent(ZuOsEventHandle event)
{
    if (!event)
        return 0;
    {
        std::lock_guard<std::mutex> hold(event->lock);
        // Signals do not add up: two sets before a wait release one wait.
        event->set = true;
    }
    event->signalled.notify_one();
    return 1;
}

int ZuOsWaitEvent(ZuOsEventHandle event, int ms)
{
    if (!event)
        return -1;
    std::unique_lock<std::mutex> hold(event->lock);
    // Tested before sleeping and after each wakeup, so a kept signal returns 1 even with ms 0.
    auto isSet = [event] { return event->set; };
    if (ms < 0)
        event->signalled.wait(hold, isSet);
    else if (!event->signalled.wait_for(hold, std::chrono::milliseconds(ms), isSet))
        return 0;
    event->set = false;
    return 1;
}
