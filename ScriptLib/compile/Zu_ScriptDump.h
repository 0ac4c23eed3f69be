// Zu_ScriptDump: the process-wide switch of the code dump read by Zu_ScriptModule::DumpCode(int).
#pragma once

#include <atomic>

#include "platform/Zu_Platform.h"

// Off from the start and never turned on by the library (SetDumpOpsOn and SetDumpOpsOff leave
// it alone), so DumpCode(int) gives "" unless a debugging build or a test sets it.
ZU_API extern std::atomic<bool> g_zuDumpOpsSwitch;
