// Zu_Object: root of every script-visible object: reference count, type identity and the one
// virtual interface (values, members by name, variables, tree links, XML, error hooks) all share.
#pragma once

#include <atomic>
#include <cstdint>

#include "object/Zu_CycleCollector.h"
#include "platform/Zu_Platform.h"

class Zu_Variant;
class Zu_XString;
class Zu_Buffer;
class Zu_XmlNode;
class Zu_ClassObjectBase;
class Zu_BindEvent;
class Zu_PVOIDArray;
class Zu_VariantArray;
class Zu_ObjectMapPtr;
struct _MAP_OBJPROP_INFO;
struct _MAP_OBJMETHOD_INFO;
struct _MAP_OBJMESSAGE_INFO;

// A type code is the address of a class's type-name text: unique within the process only.
typedef uintptr_t ZuTypeCode;

// The caller's relation to an object for name lookups and access checks.
enum ZU_OBJECT_RELATION : int32_t {
    ZU_RELATION_TRUSTED = -1,  // any negative value: every member
    ZU_RELATION_OUTSIDE = 0,   // 0 and 1: public members only
    ZU_RELATION_EXTERNAL = 1,
    ZU_RELATION_INSIDE = 2,    // from inside the class: every member
    ZU_RELATION_DERIVED = 3,   // from a derived class: all but private
};

// Installed by the script engine: makes the class object of a script-defined class
// (count 0, named className). Null until installed.
typedef Zu_ClassObjectBase* (*ZuUserClassFactory)(const char* className);
ZU_API void ZuSetUserClassFactory(ZuUserClassFactory factory);

class ZU_API Zu_Object {
    friend class Zu_Variant;  // the release step of an owned child calls OnDestroy
    friend class Zu_CycleCollector;  // reads the counts and takes cycle garbage apart

public:
    ZU_POOL_NEW_DELETE

    // The pieces of member-map rows that the invoke operations receive (object/Zu_ObjectMap.h).
    struct _OBJECTPROPINFO;
    struct _OBJECTMETHODINFO;
    // What a name lookup found: the property or method part of one map row.
    union _InvokeFuncInfo {
        _OBJECTPROPINFO* prop;
        _OBJECTMETHODINFO* method;
    };

    // Every object is born with count 0; its creator takes the first reference.
    Zu_Object() noexcept : m_refCount(0), m_gc(0) {}
    Zu_Object(const Zu_Object&) noexcept : m_refCount(0), m_gc(0) {}
    Zu_Object& operator=(const Zu_Object&) noexcept { return *this; }  // the count stays

    // Counting. The release that brings the count below 1 deletes through the virtual destructor
    // (queued behind the delete already running on this thread, if any). A release that leaves
    // a traceable object referenced makes it a candidate of the current cycle collector first,
    // while this reference still holds it: once the count is down, another thread's release may
    // free the object, so nothing touches it after the decrement.
    int32_t AddRef() const noexcept { return m_refCount.fetch_add(1, std::memory_order_relaxed) + 1; }
    // The creator's first reference, to an object no other code or thread has seen yet (count
    // 0): a plain store, no locked add.
    void AddFirstRef() const noexcept { m_refCount.store(1, std::memory_order_relaxed); }
    int32_t Release() const noexcept
    {
        if ((m_gc.load(std::memory_order_relaxed) & (ZU_GC_TRACEABLE | ZU_GC_BUFFERED)) ==
            ZU_GC_TRACEABLE) [[unlikely]]
            return ReleaseTraceable();
        int32_t count = m_refCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (count <= 0)
            Destroy();
        return count;
    }
    // Null-tolerant release: 0 for null, else the new count.
    static int32_t Release(const Zu_Object* object) noexcept;
    int32_t GetRefCount() const noexcept { return m_refCount.load(std::memory_order_relaxed); }

    // Type identity of the root.
    static const char* _TypeName() noexcept;
    static ZuTypeCode _TypeCode() noexcept;
    // The root's member-map holder; it stays empty.
    static const Zu_ObjectMapPtr& GetPropertyMapList() noexcept;
    static const Zu_ObjectMapPtr& GetMethodMapList() noexcept;

    // The virtual interface, in the order of the table; classes append their own after it.
    virtual ~Zu_Object();                                                         // 0
    virtual const char* GetTypeName() const;                                      // 1
    virtual int IsInstanceOf(ZuTypeCode typeCode) const;                          // 2
    virtual int IsInstanceOf(const char* typeName) const;                         // 3
    virtual int IsDerivedFrom(ZuTypeCode typeCode) const;                         // 4
    virtual int IsDerivedFrom(const char* typeName) const;                        // 5
    virtual int IsContext() const;                                                // 6
    virtual void FromObject(const Zu_Object* source);                             // 7
    virtual int ConvToValue(Zu_Variant& out) const;                               // 8
    virtual int ConvToNumber(Zu_Variant& out) const;                              // 9
    virtual int ConvToString(Zu_XString& out) const;                              // 10
    virtual int ConvToLocaleString(Zu_XString& out, const char* locale) const;    // 11
    virtual int ConvToStream(Zu_Buffer& out) const;                               // 12
    virtual int GetObjectByName(const Zu_XString& name, Zu_Variant* holder, _InvokeFuncInfo& info,
                                ZU_OBJECT_RELATION relation) const;               // 13
    virtual int32_t GetProperty(const Zu_XString& name, Zu_Variant& out) const;   // 14
    virtual int32_t SetProperty(const Zu_XString& name, const Zu_Variant& value); // 15
    virtual int32_t CallMethod(const Zu_XString& name, const Zu_Variant* args, int count,
                               Zu_Variant& result);                              // 16
    virtual int32_t GetVariable(const Zu_XString& name, Zu_Variant& out, int flags) const;  // 17
    virtual int32_t SetVariable(const Zu_XString& name, const Zu_Variant& value); // 18
    // The two shorter forms call the full one, so overriding position 21 serves all three.
    virtual int32_t AddVariable(const Zu_XString& name);                          // 19
    virtual int32_t AddVariable(const Zu_XString& name, const Zu_Variant& value); // 20
    virtual int32_t AddVariable(const Zu_XString& name, const Zu_Variant& value, int flags);  // 21
    virtual int32_t DelVariable(const Zu_XString& name);                          // 22
    virtual int32_t LoadPropertyItem(const char* name, const char* text);         // 23
    virtual int32_t LoadChildItem(const char* id, Zu_XmlNode& node);              // 24
    virtual int32_t LoadContents(Zu_XmlNode& node);                               // 25
    virtual Zu_Object* CreateChildObject(const char* typeName);                   // 26
    virtual Zu_Object* GetParentObject() const;                                   // 27
    virtual void SetParentObject(const Zu_Object* parent);                        // 28
    virtual Zu_Object* GetChildObject(const char* id) const;                      // 29
    virtual const char* GetChildObjectID(int index) const;                        // 30
    virtual int AddChild(const char* id, Zu_Object* child);                       // 31
    virtual Zu_Object* GetChild(int index) const;                                 // 32
    virtual int GetChildPos(const Zu_Object* child) const;                        // 33
    virtual int GetChildCount() const;                                            // 34
    virtual int32_t DeleteChild(int index);                                       // 35
    virtual int32_t DeleteChild(const Zu_Object* child);                          // 36
    virtual int GetTabOrder() const;                                              // 37
    virtual int GetZOrder() const;                                                // 38
    virtual int32_t SetTabOrder(int order);                                       // 39
    virtual int32_t SetZOrder(int order);                                         // 40
    virtual Zu_Object* GetCanvas();                                               // 41
    virtual void* GetInnerObject() const;                                         // 42
    virtual int IsShouldTerminate() const;                                        // 43
    virtual int IsUrlLoaded() const;                                              // 44
    virtual void Init();                                                          // 45
    virtual int NotifyBindColumn(Zu_XString column, Zu_Object* source, int arg1, int arg2,
                                 int arg3);                                       // 46
    virtual Zu_Variant GetBindableProperties();                                   // 47
    virtual Zu_Object* GetSuperObject() const;                                    // 48
    virtual void SetSuperObject(const Zu_Object* superObject);                    // 49
    virtual Zu_ClassObjectBase* GetClassObjectBase() const;                       // 50
    virtual void SetClassObjectBase(const Zu_ClassObjectBase* classObject);       // 51
    virtual Zu_Object* GetRunBaseObject() const;                                  // 52
    virtual void SetRunBaseObject(Zu_Object* runBase);                            // 53
    virtual Zu_BindEvent* GetBindEvent() const;                                   // 54
    virtual void SetBindEvent(const Zu_BindEvent* bindEvent);                     // 55
    virtual int32_t ImplementCanvas(const Zu_PVOIDArray& list);                   // 56
    virtual Zu_ClassObjectBase* CreateUserClassObject(const char* className);     // 57
    virtual Zu_Object* GetThisObject();                                           // 58
    virtual Zu_Object* GetContextObject() const;                                  // 59
    virtual void SetContextObject(Zu_Object* context);                            // 60
    virtual int IsValidBase() const;                                              // 61
    virtual Zu_Object* GetDerivedObject() const;                                  // 62
    virtual void SetDerivedObject(const Zu_Object* derived);                      // 63
    virtual const char* GetName() const;                                          // 64
    virtual void SetName(const char* name);                                       // 65
    virtual int32_t Reserved66(int32_t arg1, int32_t arg2, int32_t arg3);         // 66
    virtual int HasContent() const;                                               // 67
    virtual int Reserved68() const;                                               // 68

protected:
    virtual int32_t OnCreate(Zu_Object* parent, Zu_XmlNode* node, const Zu_Variant* args,
                             int count);                                          // 69
    virtual void OnDestroy();                                                     // 70

public:
    virtual int32_t OnCreateComplete();                                           // 71
    virtual Zu_Object* GetGlobalObject() const;                                   // 72
    virtual int GetNextEnumerable(int index, Zu_XString& name, int enumerableOnly) const;  // 73
    virtual void OnScriptErrorV(int code, const char* scriptName, int line, const Zu_XString& kind,
                                const Zu_Variant& value);                         // 74
    virtual void OnScriptErrorVV(int code, const char* scriptName, int line,
                                 const Zu_XString& kind, const Zu_Variant& value1,
                                 const Zu_Variant& value2);                       // 75
    virtual void OnScriptErrorVA(int code, const char* scriptName, int line,
                                 const Zu_XString& kind, const Zu_VariantArray& values);  // 76
    virtual int GetObjPropMapCount() const;                                       // 77
    virtual const Zu_ObjectMapPtr& GetObjPropMapList() const;                     // 78
    virtual _MAP_OBJPROP_INFO* GetObjPropInfo(int index) const;                   // 79
    virtual _MAP_OBJPROP_INFO* FindObjPropInfo(const char* name) const;           // 80
    virtual int GetObjMethodMapCount() const;                                     // 81
    virtual const Zu_ObjectMapPtr& GetObjMethodMapList() const;                   // 82
    virtual _MAP_OBJMETHOD_INFO* GetObjMethodInfo(int index) const;               // 83
    virtual _MAP_OBJMETHOD_INFO* FindObjMethodInfo(const char* name) const;       // 84
    virtual _MAP_OBJMESSAGE_INFO* FindObjMessageInfo(int32_t messageId);          // 85
    virtual int32_t OnDefaultMessage(int32_t messageId, const Zu_Variant* args, int count,
                                     Zu_Variant* result);                         // 86
    virtual int32_t InvokeGetProperty(_OBJECTPROPINFO* info, Zu_Variant& out) const;  // 87
    virtual int32_t InvokeSetProperty(_OBJECTPROPINFO* info, const Zu_Variant& value);  // 88
    virtual int32_t InvokeMethod(_OBJECTMETHODINFO* info, const Zu_Variant* args, int count,
                                 Zu_Variant& result);                             // 89
    virtual int Reserved90() const;                                               // 90
    virtual int Reserved91() const;                                               // 91
    virtual int32_t ProcessMessageMap(void* message, int& handled);               // 92
    virtual int32_t Reserved93(int32_t arg1);                                     // 93
    virtual int32_t Reserved94(int32_t arg1, int32_t arg2);                       // 94
    virtual int32_t Reserved95(int32_t arg1, int32_t arg2);                       // 95
    virtual int32_t Reserved96(int32_t arg1);                                     // 96
    virtual int32_t Reserved97(int32_t arg1);                                     // 97
    virtual int Reserved98(int32_t arg1, int32_t arg2);                           // 98
    virtual int Reserved99(int32_t arg1, int32_t arg2, int32_t arg3, int32_t arg4);  // 99
    virtual int32_t Reserved100(int32_t arg1, int32_t arg2);                      // 100
    virtual int32_t Reserved101(int32_t arg1, int32_t arg2);                      // 101
    virtual int32_t Reserved102(int32_t arg1, int32_t arg2);                      // 102
    virtual int32_t Reserved103(int32_t arg1, int32_t arg2);                      // 103
    virtual int32_t Reserved104(int32_t arg1, int32_t arg2);                      // 104
    virtual int32_t SetOverrideMethods(Zu_Object* source);                        // 105
    virtual void SetDefault();                                                    // 106
    virtual void TerminateScript();                                               // 107
    virtual int ChkDefault() const;                                               // 108
    virtual int32_t Load(const Zu_XString& text, const Zu_XString& option);       // 109
    virtual int32_t Load(const Zu_XString& text);                                 // 110
    virtual int32_t Save(Zu_XString& out, const Zu_XString& option) const;        // 111
    virtual int32_t Save(Zu_XString& out) const;                                  // 112
    virtual int32_t SerializeXML(Zu_XmlNode* node);                               // 113
    virtual int32_t SerializeXML_Properties(Zu_XmlNode* node);                    // 114
    virtual int32_t SerializeXML_ChildObject(Zu_XmlNode* node, const Zu_XString& id,
                                             Zu_Object* child, int flags);        // 115
    virtual int32_t SerializeXML_StyleProperties(Zu_XmlNode* node);               // 116
    virtual int32_t SerializeXML_Contents(Zu_XmlNode* node);                      // 117

    // Reports every counted reference the object holds to objects the cycle collector may
    // trace; called only on objects marked traceable. The root holds none.
    virtual void TraceReferences(Zu_ReferenceTracer& tracer) const;

    // Non-virtual members.
    // zu_nullstrcmp of GetName() and name: null equals empty.
    int CompareName(const char* name) const;
    // The last object of the GetDerivedObject() chain (this object when there is none).
    Zu_Object* GetDelegateObject() const;
    // Calls the message row's method, or OnDefaultMessage without a row; always 0.
    int32_t TranslateObjectMessage(int32_t messageId, const Zu_Variant* args, int count,
                                   Zu_Variant& result);
    // Sets the parent, then loads the element's children (those with attributes, through
    // LoadChildItem) and attributes ("id" names the object; the others through
    // LoadPropertyItem). Everything is loaded; the first failure is the result, else the last
    // step's. -1 for a tree nested too deep.
    int32_t LoadObject(Zu_Object* parent, Zu_XmlNode& node);

    // The option text " " that Load(text) and Save(out) pass on.
    static const Zu_XString& DefaultOption();

protected:
    // Marks the object as one whose counted references TraceReferences enumerates (and whose
    // OnDestroy drops them), so that the cycle collector may free it. Set by the constructor.
    void SetTraceable() noexcept
    {
        m_gc.store(m_gc.load(std::memory_order_relaxed) | ZU_GC_TRACEABLE, std::memory_order_relaxed);
    }

private:
    void Destroy() const noexcept;
    // Release of a traceable object that is no candidate yet.
    int32_t ReleaseTraceable() const noexcept;

    mutable std::atomic<int32_t> m_refCount;
    mutable std::atomic<uint32_t> m_gc;  // the cycle collector's word (Zu_CycleCollector.h)
};
static_assert(sizeof(Zu_Object) == 2 * sizeof(void*), "the root is a table pointer and two words");
