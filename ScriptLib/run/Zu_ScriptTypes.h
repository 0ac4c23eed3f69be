// Zu_ScriptTypes: assignment under a variable's declared type, boxing of primitives whose
// members are read, and what the conversion of a script object through its script valueOf or
// toString needs of the running engine.
#pragma once

#include <cstdint>

#include "object/Zu_Object.h"
#include "platform/Zu_Platform.h"
#include "value/Zu_Variant.h"

class Zu_JObjectObject;

// Assigns source (followed through BYREF) to the variable target under target's declared type
// (high nibble of its attribute byte). 0 stored; -1 when source itself carries a declared type;
// ZU_E_TYPEMISMATCH, ZU_E_BADDECLARATION or ZU_E_NOTFINITE when refused. A refused value leaves
// target unchanged; target's attribute byte and declared class stay.
ZU_API int32_t CoerceToDeclaredType(Zu_Variant& target, const Zu_Variant& source);

// Makes the slot value an object for a member read: a boolean, number or text becomes a new
// Boolean, Number or String wrapper made after the constructor of that name on the context's
// global object. 1 when value now holds an object that only it references (a new wrapper, or an
// object or array with a reference count of 1), else 0 with value unchanged. A BYREF slot is
// replaced, never its target. name is the member being read (not used).
ZU_API int ZuBoxPrimitiveValue(Zu_Object* context, Zu_Variant& value, const Zu_XString& name);
// True when a primitive of type (a boolean, number or text) has a wrapper to box it in: the
// constructor ZuBoxPrimitiveValue takes is an object.
ZU_API bool ZuHasWrapperConstructor(Zu_Object* context, uint8_t type);
// A new plain object as an object literal makes it, its prototype from global's "Object" (none
// when that is no object), holding one reference for the caller; null when global has no
// "Object" or no memory is left.
ZU_API Zu_JObjectObject* ZuNewLiteralObject(Zu_Object* global);

// The context of the innermost script run on this thread; null outside runs. Conversions of
// script objects call their script valueOf and toString only inside a run, with this context.
Zu_Object* ZuScriptRunContext() noexcept;
// A script valueOf or toString that a conversion called and that failed: the conversion cannot
// return the status, so the thread keeps it until the engine takes it and fails with it.
void ZuSetConversionFailure(int32_t status) noexcept;
// The kept failure, cleared (0 when there is none).
int32_t ZuTakeConversionFailure() noexcept;
extern ZU_HOT_TLS constinit thread_local int32_t t_zuConversionFailure;
inline bool ZuHasConversionFailure() noexcept
{
    return t_zuConversionFailure != 0;
}
