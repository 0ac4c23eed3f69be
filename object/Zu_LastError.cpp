// Zu_LastError: one process-wide table from thread id to {code, value}, under one lock.
#include "object/Zu_LastError.h"

#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

namespace {

struct LastError {
    int32_t code = 0;
    Zu_Variant value;
};

using ErrorTable = std::map<std::thread::id, LastError, std::less<std::thread::id>,
                            Zu_PoolAllocator<std::pair<const std::thread::id, LastError>>>;

// Never destroyed: hooks may report errors while other statics are being torn down.
ErrorTable& Table()
{
    static ErrorTable* table = new ErrorTable();
    return *table;
}

std::mutex& TableLock()
{
    static std::mutex* lock = new std::mutex();
    return *lock;
}

}  // namespace

void ZuSetLastManagedError(int32_t code, const Zu_Variant& value)
{
    // Copy outside the lock: releasing the old value may run object hooks.
    Zu_Variant copy(value);
    Zu_Variant old;
    {
        std::lock_guard<std::mutex> guard(TableLock());
        ErrorTable& table = Table();
        std::thread::id self = std::this_thread::get_id();
        auto it = table.find(self);
        if (code == 0) {
            if (it != table.end()) {
                old.SetValue(it->second.value);
                table.erase(it);
            }
            return;
        }
        LastError& entry = table[self];
        old.SetValue(entry.value);
        entry.code = code;
        entry.value.Reset();
        entry.value.SetValue(copy);
    }
}

int32_t ZuLastManagedError()
{
    std::lock_guard<std::mutex> guard(TableLock());
    ErrorTable& table = Table();
    auto it = table.find(std::this_thread::get_id());
    return it == table.end() ? 0 : it->second.code;
}

Zu_Variant ZuLastManagedErrorValue()
{
    std::lock_guard<std::mutex> guard(TableLock());
    ErrorTable& table = Table();
    auto it = table.find(std::this_thread::get_id());
    return it == table.end() ? Zu_Variant::_ZuNullVariant : it->second.value;
}
