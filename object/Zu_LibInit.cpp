// Zu_LibInit: load and unload in one ordered sequence, and the inner-class registry.
#include "object/Zu_LibInit.h"

#include <atomic>
#include <cstdlib>
#include <mutex>

#include "object/Zu_BufferedObject.h"
#include "object/Zu_ClassObject.h"
#include "object/Zu_EventInfo.h"
#include "object/Zu_EventObject.h"
#include "object/Zu_FunctionObject.h"
#include "object/Zu_XmlDoc.h"

namespace {

typedef Zu_ClassObjectBase* (*ClassObjectMaker)();

template <class CLASS_OBJECT>
Zu_ClassObjectBase* Make()
{
    return new CLASS_OBJECT();
}

// One class object the library holds from load to unload. Plain data, so that no static
// initialiser or destructor of any file decides when it is set or cleared.
struct NativeClass {
    const char* registryName;   // null: not in the inner-class registry
    ClassObjectMaker make;      // returns a class object of count 0, or null
    Zu_ClassObjectBase* held;   // one reference while loaded
};

// Load order; released in reverse. The first three are the registry, in its order.
NativeClass s_classes[] = {
    {"Buffer", &Make<Zu_BufferedObject::Zu_BufferedObjectClassObject>, nullptr},
    {"EventInfo", &Make<Zu_EventInfo::Zu_EventInfoClassObject>, nullptr},
    {"UserEvent", &Make<Zu_EventObject::Zu_EventObjectClassObject>, nullptr},
    {nullptr, &Make<Zu_FunctionObject::Zu_FunctionObjectClassObject>, nullptr},
};
constexpr int kRegistryCount = 3;
constexpr int kClassCount = int(sizeof(s_classes) / sizeof(s_classes[0]));
constexpr int kFunctionObjectClass = 3;

std::recursive_mutex s_loadLock;  // makers and releases may call back in
std::atomic<bool> s_loaded{false};
bool s_exitHookSet = false;

void UnloadAtExit() { ZuLibraryUnload(); }

}  // namespace

void ZuLibraryLoad()
{
    std::lock_guard<std::recursive_mutex> hold(s_loadLock);
    if (s_loaded.load(std::memory_order_relaxed))
        return;
    for (NativeClass& entry : s_classes) {
        Zu_ClassObjectBase* classObject = entry.make ? entry.make() : nullptr;
        if (classObject)
            classObject->AddRef();
        entry.held = classObject;
    }
    Zu_XmlDoc::InitParser();
    // Registered after the XML layer's first use, so that exit runs the unload before the
    // destructors of the statics that use made.
    if (!s_exitHookSet)
        s_exitHookSet = std::atexit(&UnloadAtExit) == 0;
    s_loaded.store(true, std::memory_order_release);
}

void ZuLibraryUnload()
{
    std::lock_guard<std::recursive_mutex> hold(s_loadLock);
    if (!s_loaded.load(std::memory_order_relaxed))
        return;
    s_loaded.store(false, std::memory_order_release);
    Zu_XmlDoc::CleanupParser();
    for (int i = kClassCount - 1; i >= 0; --i) {
        Zu_ClassObjectBase* classObject = s_classes[i].held;
        s_classes[i].held = nullptr;  // cleared first: a release may look the registry up
        if (classObject)
            classObject->Release();
    }
}

bool ZuIsLibraryLoaded() { return s_loaded.load(std::memory_order_acquire); }

int GetInnerClassMapCount() { return kRegistryCount; }

const char* GetInnerClassName(int index)
{
    return unsigned(index) < unsigned(kRegistryCount) ? s_classes[index].registryName : nullptr;
}

Zu_ClassObjectBase* CreateInnerClass(int index)
{
    if (unsigned(index) >= unsigned(kRegistryCount))
        return nullptr;
    std::lock_guard<std::recursive_mutex> hold(s_loadLock);
    return s_classes[index].held;
}

Zu_ClassObjectBase* ZuGetFunctionObjectClass()
{
    std::lock_guard<std::recursive_mutex> hold(s_loadLock);
    return s_classes[kFunctionObjectClass].held;
}

// The loader's entry: runs when the shared library is mapped, before the host's main. The
// unload runs from the exit hook registered above (at process exit or library unload).
__attribute__((constructor)) static void ZuLibraryEntry() { ZuLibraryLoad(); }
