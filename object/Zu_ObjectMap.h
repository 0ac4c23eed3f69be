// Zu_ObjectMap: member-map rows (properties, methods, messages), the row macros and invoker
// thunks, each class's lazily built name index (Zu_ObjectMapObject) and its holder, and the
// sort and search functions over row tables.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <type_traits>

#include "object/Zu_HashArray.h"
#include "object/Zu_Object.h"
#include "platform/Zu_Platform.h"

class Zu_Variant;
class Zu_ObjectMapObject;

// ---- rows ----

// Invoker thunks: each row reaches its class's member function through one of these. Value-form
// rows get thunks that pass the variants through; typed rows get thunks that convert by the row's
// value-type codes, so every caller sees these three signatures only.
typedef int32_t (*ZuPropGetThunk)(const Zu_Object* self, Zu_Variant& out);
typedef int32_t (*ZuPropSetThunk)(Zu_Object* self, const Zu_Variant& value);
typedef int32_t (*ZuMethodThunk)(Zu_Object* self, const Zu_Variant* args, int count,
                                 Zu_Variant& result);

// Row kinds, equal to what a name lookup returns for the member.
constexpr int32_t ZU_MAP_KIND_PROPERTY = 0x11;
constexpr int32_t ZU_MAP_KIND_METHOD = 0x12;

// Property flags (row field "flags"); the two access bits also serve method rows.
constexpr int32_t ZU_PROP_NOSAVE_08 = 0x08;       // not saved to XML
constexpr int32_t ZU_PROP_NOSAVE_20 = 0x20;       // not saved to XML
constexpr int32_t ZU_PROP_READONLY = 0x40;        // InvokeSetProperty refuses; not saved
constexpr int32_t ZU_PROP_DONTENUM = 0x80;        // skipped by for-in; not saved
constexpr int32_t ZU_PROP_EVENT = 0x1000;         // value is a handler list; not saved
constexpr int32_t ZU_PROP_VARREF = 0x2000;        // "@name" text names a variable up the parents
constexpr int32_t ZU_PROP_NOSAVE_4000 = 0x4000;   // not saved to XML
constexpr int32_t ZU_MEMBER_PROTECTED = 0x10000;  // inside the class and derived classes only
constexpr int32_t ZU_MEMBER_PRIVATE = 0x20000;    // inside the class only

// Value-type codes of typed rows and native signatures.
enum ZU_VALUE_TYPE : int32_t {
    ZU_VALTYPE_VOID = 0,     // return type only
    ZU_VALTYPE_INT32 = 1,
    ZU_VALTYPE_INT32B = 2,
    ZU_VALTYPE_CSTR = 3,     // const char*
    ZU_VALTYPE_XSTRING = 4,  // const Zu_XString&
    ZU_VALTYPE_DOUBLE = 5,
    ZU_VALTYPE_BOOL = 7,     // int 0 or 1
    ZU_VALTYPE_BUFFER = 8,   // const Zu_Buffer&
    ZU_VALTYPE_OBJECT = 10,  // Zu_Object*
    ZU_VALTYPE_VARIANT = 20, // const Zu_Variant&
    ZU_VALTYPE_UINT32 = 31,  // 31 to 34
    ZU_VALTYPE_UINT32B = 32,
    ZU_VALTYPE_UINT32C = 33,
    ZU_VALTYPE_UINT32D = 34,
};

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

// A table is an array of rows ended by an all-zero row (ZU_MAP_END); a row without a name ends it.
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

// Rows of other modules' tables; the library only sorts and searches them by name.
struct _MAP_OBJEVENT_INFO {
    int32_t kind;
    const char* name;
    uintptr_t data[3];
};

struct _MAP_OBJSTATUS_INFO {
    int32_t kind;
    const char* name;
    uintptr_t data[4];
};

struct _MAP_OBJPSEUDO_INFO {
    int32_t kind;
    const char* name;
    uintptr_t data[4];
};

static_assert(std::is_standard_layout_v<_MAP_OBJPROP_INFO> &&
                  std::is_standard_layout_v<_MAP_OBJMETHOD_INFO>,
              "the row of an info part is found by offset");

// The row an info part belongs to (info parts live only inside rows).
inline _MAP_OBJPROP_INFO* ZuPropRowOf(Zu_Object::_OBJECTPROPINFO* info) noexcept
{
    return info ? reinterpret_cast<_MAP_OBJPROP_INFO*>(reinterpret_cast<char*>(info) -
                                                       offsetof(_MAP_OBJPROP_INFO, info))
                : nullptr;
}
inline _MAP_OBJMETHOD_INFO* ZuMethodRowOf(Zu_Object::_OBJECTMETHODINFO* info) noexcept
{
    return info ? reinterpret_cast<_MAP_OBJMETHOD_INFO*>(reinterpret_cast<char*>(info) -
                                                         offsetof(_MAP_OBJMETHOD_INFO, info))
                : nullptr;
}

// ---- invoker thunks of the value-form signatures ----

template <class M>
struct ZuMemberClassOf;
template <class C, class R, class... A>
struct ZuMemberClassOf<R (C::*)(A...)> {
    using type = C;
};
template <class C, class R, class... A>
struct ZuMemberClassOf<R (C::*)(A...) const> {
    using type = C;
};

template <auto Getter>
int32_t ZuPropGetInvoker(const Zu_Object* self, Zu_Variant& out)
{
    using C = typename ZuMemberClassOf<decltype(Getter)>::type;
    static_assert(std::is_invocable_r_v<int32_t, decltype(Getter), C*, Zu_Variant&>,
                  "a value getter is int32_t (T::*)(Zu_Variant&)");
    return (const_cast<C*>(static_cast<const C*>(self))->*Getter)(out);
}

template <auto Setter>
int32_t ZuPropSetInvoker(Zu_Object* self, const Zu_Variant& value)
{
    using C = typename ZuMemberClassOf<decltype(Setter)>::type;
    static_assert(std::is_invocable_r_v<int32_t, decltype(Setter), C*, const Zu_Variant&>,
                  "a value setter is int32_t (T::*)(const Zu_Variant&)");
    return (static_cast<C*>(self)->*Setter)(value);
}

template <auto Handler>
int32_t ZuMethodInvoker(Zu_Object* self, const Zu_Variant* args, int count, Zu_Variant& result)
{
    using C = typename ZuMemberClassOf<decltype(Handler)>::type;
    static_assert(std::is_invocable_r_v<int32_t, decltype(Handler), C*, const Zu_Variant*, int,
                                        Zu_Variant&>,
                  "a value method is int32_t (T::*)(const Zu_Variant*, int, Zu_Variant&)");
    return (static_cast<C*>(self)->*Handler)(args, count, result);
}

// The thunk of a member pointer; nullptr gives a null thunk (member not readable, writable or
// callable).
template <auto Getter>
constexpr ZuPropGetThunk ZuMakePropGetThunk() noexcept
{
    if constexpr (std::is_null_pointer_v<decltype(Getter)>)
        return nullptr;
    else
        return &ZuPropGetInvoker<Getter>;
}
template <auto Setter>
constexpr ZuPropSetThunk ZuMakePropSetThunk() noexcept
{
    if constexpr (std::is_null_pointer_v<decltype(Setter)>)
        return nullptr;
    else
        return &ZuPropSetInvoker<Setter>;
}
template <auto Handler>
constexpr ZuMethodThunk ZuMakeMethodThunk() noexcept
{
    if constexpr (std::is_null_pointer_v<decltype(Handler)>)
        return nullptr;
    else
        return &ZuMethodInvoker<Handler>;
}

// ---- row macros ----

// A value-form property: getter int32_t (T::*)(Zu_Variant&), setter int32_t (T::*)(const
// Zu_Variant&); either may be nullptr. The _EX form adds the declared type text, the declared
// kind (above 100 allows "@name" references) and the default-value text.
#define ZU_PROP_ROW_EX(name, id, flags, getter, setter, typeText, declaredKind, defaultText)   \
    _MAP_OBJPROP_INFO                                                                          \
    {                                                                                          \
        ZU_MAP_KIND_PROPERTY, name,                                                            \
        {                                                                                      \
            1, ZU_VALTYPE_VOID, ZuMakePropGetThunk<getter>(), ZuMakePropSetThunk<setter>(),    \
                id, 0, 0, flags, typeText, declaredKind, nullptr, defaultText, 0, name, 8      \
        }                                                                                      \
    }
#define ZU_PROP_ROW(name, id, flags, getter, setter) \
    ZU_PROP_ROW_EX(name, id, flags, getter, setter, "", 0, nullptr)

// A value-form method: handler int32_t (T::*)(const Zu_Variant* args, int count, Zu_Variant&
// result), or nullptr. argc is the declared argument count (not enforced). The _EX form adds
// the access flags (ZU_MEMBER_PROTECTED, ZU_MEMBER_PRIVATE).
#define ZU_METHOD_ROW_EX(name, id, argc, accessFlags, handler, usage)                        \
    _MAP_OBJMETHOD_INFO                                                                      \
    {                                                                                        \
        ZU_MAP_KIND_METHOD, name,                                                            \
        {                                                                                    \
            1, _ZU_FUNC_ARG_INFO{}, 0, ZuMakeMethodThunk<handler>(), id, argc, 0, accessFlags, \
                usage                                                                        \
        }                                                                                    \
    }
#define ZU_METHOD_ROW(name, id, argc, handler, usage) \
    ZU_METHOD_ROW_EX(name, id, argc, 0, handler, usage)

// The all-zero row that ends every table.
#define ZU_MAP_END {}

// ---- the map of one class ----

// One map item: a member name and its row (a _MAP_OBJPROP_INFO or a _MAP_OBJMETHOD_INFO).
struct Zu_ObjectMapItem {
    Zu_XString m_name;
    const void* m_row = nullptr;
};

// The name index: items in the order added, found by name through djb2 buckets.
class ZU_API Zu_ObjectMap : public Zu_HashArrayT<Zu_ObjectMapItem> {
public:
    // Adds an item for name at the end and returns its index; -1 when the name is present.
    int32_t Add(const char* name) { return AddUnique(name); }
    // The row slot of the item named name, or null.
    const void** FindInfo(const char* name) const noexcept
    {
        Zu_ObjectMapItem* item = Lookup(name);
        return item ? &item->m_row : nullptr;
    }
    // Adds, with other's row, every item of other whose name is not yet present.
    void Merge(const Zu_ObjectMap& other);
};

// "ObjectMap": the array object holding one class's name index.
class ZU_API Zu_ObjectMapObject : public Zu_ArrayObjectT<Zu_ObjectMap, Zu_ObjectMapObject> {
public:
    static const char* _TypeName() noexcept;
    static ZuTypeCode _TypeCode() noexcept;

    Zu_ObjectMap& GetMap() noexcept { return m_body; }
    const Zu_ObjectMap& GetMap() const noexcept { return m_body; }
};

// Holder of one class's map (properties or methods); null means no map. It owns one reference
// to the map, which is published whole (release store) and never changes afterwards, so readers
// take no lock. The reference is released when the holder is destroyed (library unload).
class ZU_API Zu_ObjectMapPtr {
public:
    constexpr Zu_ObjectMapPtr() noexcept : m_map(nullptr) {}
    ~Zu_ObjectMapPtr();
    Zu_ObjectMapPtr(const Zu_ObjectMapPtr&) = delete;
    Zu_ObjectMapPtr& operator=(const Zu_ObjectMapPtr&) = delete;

    Zu_ObjectMapObject* Get() const noexcept { return m_map.load(std::memory_order_acquire); }
    bool IsNull() const noexcept { return Get() == nullptr; }
    // Number of items of the held map; 0 without one.
    int GetCount() const noexcept;
    // Row of the index-th item, or null (no map, index outside [0, count)).
    const void* GetRowAt(int index) const noexcept;
    // Row of the item named name, or null (no map, null name, absent).
    const void* FindRow(const char* name) const noexcept;

    // Used by the map-building functions under their class's lock: a map is published once and
    // the holder takes over the reference the caller made for it.
    void Publish(Zu_ObjectMapObject* map) noexcept;

private:
    std::atomic<Zu_ObjectMapObject*> m_map;
};
static_assert(sizeof(Zu_ObjectMapPtr) == sizeof(void*), "a map holder is one pointer");

typedef const Zu_ObjectMapPtr& (*ZuMapListFunc)();

// The build step of a class's GetPropertyMapList / GetMethodMapList (see ZU_IMPLEMENT_*_MAP):
// under lock, when the holder is still empty, indexes the class's rows (the first of equal names
// wins; the table ends at the first row without a name) and merges the base class's map behind
// them. Returns holder.
ZU_API const Zu_ObjectMapPtr& ZuBuildPropMap(Zu_ObjectMapPtr& holder, std::mutex& lock,
                                             const _MAP_OBJPROP_INFO* rows, ZuMapListFunc self,
                                             ZuMapListFunc base);
ZU_API const Zu_ObjectMapPtr& ZuBuildMethodMap(Zu_ObjectMapPtr& holder, std::mutex& lock,
                                               const _MAP_OBJMETHOD_INFO* rows, ZuMapListFunc self,
                                               ZuMapListFunc base);

// ---- per-class declarations ----

// In the class body: the static map accessor and the virtual accessors of one kind.
#define ZU_DECLARE_PROP_MAP()                                                \
public:                                                                      \
    static const Zu_ObjectMapPtr& GetPropertyMapList() noexcept;             \
    const Zu_ObjectMapPtr& GetObjPropMapList() const override;               \
    _MAP_OBJPROP_INFO* GetObjPropInfo(int index) const override;             \
    _MAP_OBJPROP_INFO* FindObjPropInfo(const char* name) const override;

#define ZU_DECLARE_METHOD_MAP()                                              \
public:                                                                      \
    static const Zu_ObjectMapPtr& GetMethodMapList() noexcept;               \
    const Zu_ObjectMapPtr& GetObjMethodMapList() const override;             \
    _MAP_OBJMETHOD_INFO* GetObjMethodInfo(int index) const override;         \
    _MAP_OBJMETHOD_INFO* FindObjMethodInfo(const char* name) const override;

#define ZU_DECLARE_OBJECT_MAP() ZU_DECLARE_PROP_MAP() ZU_DECLARE_METHOD_MAP()

// In the class's source, after its row table: the map of `cls` over `rows`, merged with the map
// of `base` (the direct base class; its static accessor is found by name lookup, so a base that
// declares no map of its own passes on its ancestor's). The map is built on first use.
#define ZU_IMPLEMENT_PROP_MAP(cls, base, rows)                                              \
    const Zu_ObjectMapPtr& cls::GetPropertyMapList() noexcept                               \
    {                                                                                       \
        static Zu_ObjectMapPtr s_holder;                                                    \
        if (s_holder.Get())                                                                 \
            return s_holder;                                                                \
        static std::mutex s_lock;                                                           \
        return ZuBuildPropMap(s_holder, s_lock, rows, &cls::GetPropertyMapList,             \
                              &base::GetPropertyMapList);                                   \
    }                                                                                       \
    const Zu_ObjectMapPtr& cls::GetObjPropMapList() const { return GetPropertyMapList(); } \
    _MAP_OBJPROP_INFO* cls::GetObjPropInfo(int index) const                                 \
    {                                                                                       \
        return static_cast<_MAP_OBJPROP_INFO*>(                                             \
            const_cast<void*>(GetPropertyMapList().GetRowAt(index)));                       \
    }                                                                                       \
    _MAP_OBJPROP_INFO* cls::FindObjPropInfo(const char* name) const                         \
    {                                                                                       \
        return static_cast<_MAP_OBJPROP_INFO*>(                                             \
            const_cast<void*>(GetPropertyMapList().FindRow(name)));                         \
    }

#define ZU_IMPLEMENT_METHOD_MAP(cls, base, rows)                                              \
    const Zu_ObjectMapPtr& cls::GetMethodMapList() noexcept                                   \
    {                                                                                         \
        static Zu_ObjectMapPtr s_holder;                                                      \
        if (s_holder.Get())                                                                   \
            return s_holder;                                                                  \
        static std::mutex s_lock;                                                             \
        return ZuBuildMethodMap(s_holder, s_lock, rows, &cls::GetMethodMapList,               \
                                &base::GetMethodMapList);                                     \
    }                                                                                         \
    const Zu_ObjectMapPtr& cls::GetObjMethodMapList() const { return GetMethodMapList(); }   \
    _MAP_OBJMETHOD_INFO* cls::GetObjMethodInfo(int index) const                               \
    {                                                                                         \
        return static_cast<_MAP_OBJMETHOD_INFO*>(                                             \
            const_cast<void*>(GetMethodMapList().GetRowAt(index)));                           \
    }                                                                                         \
    _MAP_OBJMETHOD_INFO* cls::FindObjMethodInfo(const char* name) const                       \
    {                                                                                         \
        return static_cast<_MAP_OBJMETHOD_INFO*>(                                             \
            const_cast<void*>(GetMethodMapList().FindRow(name)));                             \
    }

// ---- sort and search of row tables kept by other modules (n rows, no end row needed) ----

// Sort n rows in place by name (zu_nullstrcmp); nothing for null rows or n below 2.
extern "C" {
ZU_API void SortObjPropMap(_MAP_OBJPROP_INFO* rows, int n);
ZU_API void SortObjMethodMap(_MAP_OBJMETHOD_INFO* rows, int n);
ZU_API void SortObjEventMap(_MAP_OBJEVENT_INFO* rows, int n);
ZU_API void SortObjStatusMap(_MAP_OBJSTATUS_INFO* rows, int n);
ZU_API void SortObjPseudoMap(_MAP_OBJPSEUDO_INFO* rows, int n);

// Binary search of a table sorted as above: the 0-based index of the row named name, or -1 when
// rows is null, n is below 1 or no row matches (a table that is not sorted may miss a row).
ZU_API int FindObjPropFuncIdx(const _MAP_OBJPROP_INFO* rows, int n, const char* name);
ZU_API int FindObjMethodFuncIdx(const _MAP_OBJMETHOD_INFO* rows, int n, const char* name);
ZU_API int FindObjEventFuncIdx(const _MAP_OBJEVENT_INFO* rows, int n, const char* name);
ZU_API int FindObjStatusFuncIdx(const _MAP_OBJSTATUS_INFO* rows, int n, const char* name);
ZU_API int FindObjPseudoFuncIdx(const _MAP_OBJPSEUDO_INFO* rows, int n, const char* name);
}
