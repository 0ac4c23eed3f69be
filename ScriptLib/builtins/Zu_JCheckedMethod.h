// Zu_JCheckedMethod: method rows whose thunk checks the object a bound function runs on.
// A bound native method may be called with any this object (a script can copy it to another
// object), so the row's class is tested before the handler is reached.
#pragma once

#include <cstdint>
#include <typeinfo>

#include "foundation/Zu_Status.h"
#include "object/Zu_ObjectMap.h"

// Calls Handler on self when self is an object of the handler's class; ZU_E_NOTFUNCTION
// ("TypeError") otherwise, result untouched.
template <auto Handler>
int32_t ZuCheckedMethodInvoker(Zu_Object* self, const Zu_Variant* args, int count,
                               Zu_Variant& result)
{
    using C = typename ZuMemberClassOf<decltype(Handler)>::type;
    // An object of exactly the class, the usual case, needs no cast search.
    C* object = self && typeid(*self) == typeid(C) ? static_cast<C*>(self) : dynamic_cast<C*>(self);
    if (!object)
        return ZU_E_NOTFUNCTION;
    return (object->*Handler)(args, count, result);
}

// A value-form method row (as ZU_METHOD_ROW) with the checked thunk.
#define ZU_CHECKED_METHOD_ROW(name, id, argc, handler, usage)                                 \
    _MAP_OBJMETHOD_INFO                                                                      \
    {                                                                                        \
        ZU_MAP_KIND_METHOD, name,                                                            \
        {                                                                                    \
            1, _ZU_FUNC_ARG_INFO{}, 0, &ZuCheckedMethodInvoker<handler>, id, argc, 0, 0, usage \
        }                                                                                    \
    }
