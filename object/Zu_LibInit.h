// Zu_LibInit: the library's load and unload (one ordered sequence) and the exported registry of
// inner classes ("Buffer", "EventInfo", "UserEvent").
#pragma once

#include "platform/Zu_Platform.h"

class Zu_ClassObjectBase;

extern "C" {
// 3: the registry's size.
ZU_API int GetInnerClassMapCount();
// "Buffer", "EventInfo" or "UserEvent" for 0 to 2; null for any other index.
ZU_API const char* GetInnerClassName(int index);
// The class object at index as the library holds it (no reference added: it belongs to the
// library until unload); null for an index outside 0 to 2 or a class object not made.
ZU_API Zu_ClassObjectBase* CreateInnerClass(int index);
}

// Load: makes the native class objects (each holder takes the first reference), then prepares
// the XML layer. Runs once when the library is loaded; further calls do nothing until unload.
ZU_API void ZuLibraryLoad();
// Unload: cleans up the XML layer, then releases the class objects in the reverse order of
// their making. Runs once at process exit or when the library is unloaded.
ZU_API void ZuLibraryUnload();
// True between load and unload.
ZU_API bool ZuIsLibraryLoaded();

// The class object of Zu_FunctionObject, held beside the registry (null until made).
ZU_API Zu_ClassObjectBase* ZuGetFunctionObjectClass();
