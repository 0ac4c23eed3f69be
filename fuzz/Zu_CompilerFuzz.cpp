// Fuzz target of the compiler: any text -> ParseScript, with a host whose "includeScript"
// answers every path with the same text (so includes nest and cycle).
#include <cstdint>
#include <string>

#include "ScriptLib/run/Zu_ScriptModule.h"
#include "foundation/Zu_StrUtil.h"
#include "object/Zu_LastError.h"
#include "object/Zu_XmlDoc.h"
#include "value/Zu_Variant.h"

namespace {

class FuzzHost : public Zu_Object {
public:
    std::string text;
    int32_t CallMethod(const Zu_XString& name, const Zu_Variant* args, int count, Zu_Variant& result) override
    {
        // The script text is handed out only for a two-argument "includeScript"; other names or
        // argument counts get the base class's answer.
        if (zu_nullstrcmp(name, "includeScript") != 0 || count != 2)
            return Zu_Object::CallMethod(name, args, count, result);
        result.AssignString(Zu_XString(text.data(), int(text.size())));
        return 0;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536)
        return 0;
    // The initialiser of a function-local static runs once per process, so the parser is set up
    // before the first compile and not again for later inputs.
    static bool s_init = [] {
        Zu_XmlDoc::InitParser();
        return true;
    }();
    (void)s_init;
    FuzzHost* host = new FuzzHost();
    host->AddRef();
    host->text.assign(reinterpret_cast<const char*>(data), size);
    Zu_ScriptModule* module = new Zu_ScriptModule();
    module->AddRef();
    // The length goes along with the pointer because the fuzzer's bytes have no terminator and may
    // hold zeros.
    module->SetScriptInfo(Zu_XString("fuzz.js"), reinterpret_cast<const char*>(data), int(size), 0, 0);
    module->ParseScript(host);
    module->Release();
    host->Release();
    // The last error is reset after both releases, so a failed compile leaves nothing behind for
    // the next input.
    ZuSetLastManagedError(0, Zu_Variant::_ZuNullVariant);
    return 0;
}
