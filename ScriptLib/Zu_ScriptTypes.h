// Zu_ScriptTypes: assignment under a variable's declared type, and boxing of primitives whose
// members are read.
#pragma once

#include <cstdint>

#include "object/Zu_Object.h"
#include "platform/Zu_Platform.h"
#include "value/Zu_Variant.h"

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
