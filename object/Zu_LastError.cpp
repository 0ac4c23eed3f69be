// Zu_LastError: one entry per thread in thread-local storage, freed when the thread ends.
// Thread ids are reused, so a table keyed by them would hand a dead thread's error to a new one.
#include "object/Zu_LastError.h"

struct Zu_LastErrorEntry {
    ZU_POOL_NEW_DELETE
    int32_t code = 0;
    Zu_Variant value;
};

// Plain pointers and flags: they stay readable while other thread-local objects are destroyed,
// so a hook that reports an error from such a destructor is safe.
ZU_HOT_TLS constinit thread_local Zu_LastErrorEntry* t_zuLastError = nullptr;

namespace {

using LastError = Zu_LastErrorEntry;
ZU_HOT_TLS thread_local bool t_exiting = false;

// Its destructor frees the thread's entry at thread exit. Errors reported after that (from
// destructors that run later in the exit) are dropped rather than leaked.
struct ExitGuard {
    ~ExitGuard()
    {
        t_exiting = true;
        LastError* entry = t_zuLastError;
        t_zuLastError = nullptr;
        delete entry;  // its value's release may re-enter; the entry is already unlinked
    }
};
thread_local ExitGuard t_exitGuard;

}  // namespace

void ZuSetLastManagedError(int32_t code, const Zu_Variant& value)
{
    if (code == 0) {
        LastError* entry = t_zuLastError;
        t_zuLastError = nullptr;
        delete entry;  // unlinked first: a re-entrant call sees no entry
        return;
    }
    if (t_exiting)
        return;
    Zu_Variant copy;
    copy.SetValue(value);  // before the entry changes: value may be the entry's own
    LastError* entry = t_zuLastError;
    if (!entry) {
        (void)&t_exitGuard;  // registers the exit destructor of this thread
        entry = new LastError();
        if (!entry)
            return;
        t_zuLastError = entry;
    }
    // The old content outlives the update: its release (when `old` goes) may run hooks that
    // report a new error, and they find a whole entry.
    Zu_Variant old;
    old.SetValue(entry->value);
    entry->code = code;
    entry->value.SetValue(copy);
}

int32_t ZuLastManagedError()
{
    const LastError* entry = t_zuLastError;
    return entry ? entry->code : 0;
}

Zu_Variant ZuLastManagedErrorValue()
{
    const LastError* entry = t_zuLastError;
    return entry ? entry->value : Zu_Variant::_ZuNullVariant;
}
