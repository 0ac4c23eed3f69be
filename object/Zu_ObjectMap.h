// Zu_ObjectMap: member-map rows (properties, methods, messages), native signatures and the
// counted holder of a class's map.
#pragma once

#include <cstdint>

#include "object/Zu_Object.h"

class Zu_ObjectMapObject;

// Invoker thunks: each row reaches its class's member function through one of these.
typedef int32_t (*ZuPropGetThunk)(const Zu_Object* self, Zu_Variant& out);
typedef int32_t (*ZuPropSetThunk)(Zu_Object* self, const Zu_Variant& value);
typedef int32_t (*ZuMethodThunk)(Zu_Object* self, const Zu_Variant* args, int count,
                                 Zu_Variant& result);

// Row kinds, equal to what a name lookup returns for the member.
constexpr int32_t ZU_MAP_KIND_PROPERTY = 0x11;
constexpr int32_t ZU_MAP_KIND_METHOD = 0x12;

// Member flags of property rows (word "flags") and access flags of method rows.
constexpr int32_t ZU_PROP_DONTENUM = 0x80;
constexpr int32_t ZU_MEMBER_PROTECTED = 0x10000;
constexpr int32_t ZU_MEMBER_PRIVATE = 0x20000;

// Signature of a typed native method: argument count (0 to 15), return type, argument types.
struct _ZU_FUNC_ARG_INFO {
    int32_t argCount;
    int32_t returnType;
    int32_t argTypes[15];
};

// Property part of a row: what InvokeGetProperty and InvokeSetProperty receive.
struct Zu_Object::_OBJECTPROPINFO {
    int32_t valueForm;         // non-zero: value accessors; 0: typed accessors of valueType
    int32_t valueType;
    ZuPropGetThunk getter;     // null: not readable
    ZuPropSetThunk setter;     // null: not writable
    int32_t id;
    int32_t reserved7;
    int32_t reserved8;
    int32_t flags;
    const char* typeText;
    int32_t declaredKind;      // above 100: allows "@name" variable references
    const char* reservedText;
    const char* defaultText;   // text of the default value; not saved when equal
    int32_t reserved14;
    const char* scriptName;
    int32_t reserved16;
};

// Method part of a row: what InvokeMethod receives.
struct Zu_Object::_OBJECTMETHODINFO {
    int32_t valueForm;         // non-zero: handler takes (args, count, result)
    _ZU_FUNC_ARG_INFO signature;
    int32_t reserved20;
    ZuMethodThunk handler;     // null: not callable
    int32_t id;
    int32_t argCount;          // reported as the bound function's length
    int32_t reserved24;
    int32_t accessFlags;       // ZU_MEMBER_PROTECTED, ZU_MEMBER_PRIVATE
    const char* usage;
};

struct _MAP_OBJPROP_INFO {
    int32_t kind;              // ZU_MAP_KIND_PROPERTY
    const char* name;          // case-sensitive; null in the end row
    Zu_Object::_OBJECTPROPINFO info;
};

struct _MAP_OBJMETHOD_INFO {
    int32_t kind;              // ZU_MAP_KIND_METHOD
    const char* name;
    Zu_Object::_OBJECTMETHODINFO info;
};

// Message row: only the method part after the three leading fields is read.
struct _MAP_OBJMESSAGE_INFO {
    int32_t kind;
    int32_t messageId;
    int32_t reserved;
    Zu_Object::_OBJECTMETHODINFO method;
};

// Holder of one class's map (properties or methods); null means no map.
class ZU_API Zu_ObjectMapPtr {
public:
    Zu_ObjectMapPtr() noexcept = default;
    Zu_ObjectMapPtr(const Zu_ObjectMapPtr&) = delete;
    Zu_ObjectMapPtr& operator=(const Zu_ObjectMapPtr&) = delete;

    Zu_ObjectMapObject* Get() const noexcept { return m_map; }
    bool IsNull() const noexcept { return m_map == nullptr; }

protected:
    Zu_ObjectMapObject* m_map = nullptr;
};
