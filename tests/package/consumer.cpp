// consumer: runs the script text given as its argument through the library and prints the
// result, or the failure's status code.
#include <cstdio>

#include "ScriptLib/builtins/Zu_JGlobalObject.h"
#include "ScriptLib/run/Zu_ScriptModule.h"
#include "ScriptLib/run/Zu_ScriptModuleContext.h"
#include "object/Zu_LastError.h"
#include "value/Zu_Variant.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: consumer SCRIPT\n");
        return 2;
    }
    Zu_ScriptModuleContext* context = new Zu_ScriptModuleContext;
    context->AddRef();
    // The context does not own its global object: released after the context.
    Zu_JGlobalObject* global = new Zu_JGlobalObject;
    global->AddRef();
    context->SetGlobalObject(global);

    Zu_Variant result;
    int32_t status = context->LoadScript(Zu_XString("consumer"), Zu_XString(argv[1]),
                                         Zu_ScriptModule::GetTypeNo("nemvo4.0"));
    Zu_ScriptModule* module = context->GetScriptModule();
    if (status == 0 && module)
        status = module->RegisterLocalVariables(context);
    if (status == 0 && module)
        status = module->ExecuteScript(context, context, nullptr, nullptr, 0, result);
    if (status == 0 || status == 16) {
        Zu_XString text;
        result.Deref().ToString(text);
        std::printf("%s\n", static_cast<const char*>(text));
    } else {
        std::printf("failed 0x%08X\n", unsigned(status));
    }

    context->Release();
    global->Release();
    ZuSetLastManagedError(0, Zu_Variant::_ZuNullVariant);
    return status == 0 || status == 16 ? 0 : 1;
}
