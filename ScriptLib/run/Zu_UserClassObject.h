// Zu_UserClassObject and Zu_UserInstanceObject: classes declared in script. The class object
// keeps the constructor, the static members, the access levels and the instance-member
// templates; an instance is a chain of parts, one per script class of the chain.
#pragma once

#include "object/Zu_ClassObject.h"
#include "object/Zu_TypeIdentity.h"
#include "object/Zu_VariableArray.h"
#include "value/Zu_VariantArray.h"

class Zu_JFunctionObject;

// Access levels of the access table.
constexpr int32_t ZU_ACCESS_PROTECTED = 1;
constexpr int32_t ZU_ACCESS_PRIVATE = 2;
// Class flags.
constexpr int32_t ZU_CLASS_FINAL = 1;

class ZU_API Zu_UserClassObject : public Zu_ClassObjectBase {
    ZU_DECLARE_TYPE_IDENTITY()

public:
    explicit Zu_UserClassObject(const char* className);
    ~Zu_UserClassObject() override;

    void FromObject(const Zu_Object* source) override;
    int GetObjectByName(const Zu_XString& name, Zu_Variant* holder, _InvokeFuncInfo& info,
                        ZU_OBJECT_RELATION relation) const override;
    using Zu_Object::CallMethod;
    int32_t CallMethod(const Zu_XString& name, const Zu_Variant* args, int count,
                       Zu_Variant& result) override;
    int32_t GetVariable(const Zu_XString& name, Zu_Variant& out, int byRef) const override;
    int32_t SetVariable(const Zu_XString& name, const Zu_Variant& value) override;
    using Zu_Object::AddVariable;
    int32_t AddVariable(const Zu_XString& name, const Zu_Variant& value, int flags) override;
    int32_t DelVariable(const Zu_XString& name) override;
    int CanAccess(const Zu_XString& name, ZU_OBJECT_RELATION relation) const override;
    Zu_ClassObjectBase* GetCloneObj() override;
    Zu_Object* CreateInstanceObject() const override;
    // The constructor, the members' values, the base class and the links.
    void TraceReferences(Zu_ReferenceTracer& tracer) const override;

    // Class flags (ZU_CLASS_FINAL).
    int32_t GetClassFlags() const noexcept { return m_flags; }
    void SetClassFlags(int32_t flags) noexcept { m_flags = flags; }
    // The constructor function, or null (not counted for the caller).
    Zu_JFunctionObject* GetConstructor() const noexcept;
    // Takes a reference to ctor; 0, or ZU_E_DUPCONSTRUCTOR when the class has one already.
    int32_t SetConstructor(Zu_JFunctionObject* ctor);
    void AddInterfaceName(const Zu_XString& name);
    const Zu_VariantArray& GetInterfaceNames() const noexcept { return m_interfaces; }
    // level ZU_ACCESS_PROTECTED or ZU_ACCESS_PRIVATE for name; a name keeps its first level.
    void SetAccessLevel(const Zu_XString& name, int32_t level);
    // The instance-member templates.
    Zu_VariableArray& GetInstanceMembers() noexcept { return m_instanceMembers; }
    const Zu_VariableArray& GetInstanceMembers() const noexcept { return m_instanceMembers; }
    Zu_VariableArray& GetStaticMembers() noexcept { return m_statics; }

    // Installs the factory through which Zu_Object::CreateUserClassObject makes these.
    static void Register();

protected:
    // Drops what TraceReferences reports (the class is garbage, or its context goes).
    void OnDestroy() override;

private:
    // Clears the parent link of a function of this class that points here.
    void ForgetOwnFunction(Zu_Object* function) const;

    int32_t m_flags = 0;
    Zu_ObjectPtr m_ctor;  // a Zu_JFunctionObject
    Zu_VariantArray m_interfaces;
    Zu_ObjectPtr m_access;  // a Zu_NamedItemArrayObject, name -> level; made on first use
    Zu_VariableArray m_statics;
    Zu_VariableArray m_instanceMembers;
};

class ZU_API Zu_UserInstanceObject : public Zu_Object {
    ZU_DECLARE_TYPE_IDENTITY()

public:
    Zu_UserInstanceObject() noexcept { SetTraceable(); }
    ~Zu_UserInstanceObject() override;

    int ConvToValue(Zu_Variant& out) const override;
    int ConvToString(Zu_XString& out) const override;
    int GetObjectByName(const Zu_XString& name, Zu_Variant* holder, _InvokeFuncInfo& info,
                        ZU_OBJECT_RELATION relation) const override;
    int32_t GetProperty(const Zu_XString& name, Zu_Variant& out) const override;
    int32_t SetProperty(const Zu_XString& name, const Zu_Variant& value) override;
    using Zu_Object::CallMethod;
    int32_t CallMethod(const Zu_XString& name, const Zu_Variant* args, int count,
                       Zu_Variant& result) override;
    int32_t GetVariable(const Zu_XString& name, Zu_Variant& out, int byRef) const override;
    int32_t SetVariable(const Zu_XString& name, const Zu_Variant& value) override;
    using Zu_Object::AddVariable;
    int32_t AddVariable(const Zu_XString& name, const Zu_Variant& value, int flags) override;
    int32_t DelVariable(const Zu_XString& name) override;
    Zu_Object* GetSuperObject() const override { return m_super.GetPtr(); }
    void SetSuperObject(const Zu_Object* superObject) override;
    Zu_ClassObjectBase* GetClassObjectBase() const override;
    void SetClassObjectBase(const Zu_ClassObjectBase* classObject) override;
    Zu_Object* GetRunBaseObject() const override { return m_runBase; }
    void SetRunBaseObject(Zu_Object* runBase) override;
    Zu_Object* GetDerivedObject() const override { return m_derived; }
    void SetDerivedObject(const Zu_Object* derived) override;
    Zu_Object* GetGlobalObject() const override { return m_runBase; }
    int GetNextEnumerable(int index, Zu_XString& name, int enumerableOnly) const override;
    // The class object, the super part and the members' values.
    void TraceReferences(Zu_ReferenceTracer& tracer) const override;
    // Data binding and the override link belong to the last part of the chain.
    int NotifyBindColumn(Zu_XString column, Zu_Object* source, int arg1, int arg2, int arg3) override;
    Zu_Variant GetBindableProperties() override;
    Zu_BindEvent* GetBindEvent() const override;
    void SetBindEvent(const Zu_BindEvent* bindEvent) override;
    int32_t SetOverrideMethods(Zu_Object* source) override;
    // The linked object (not counted; nothing in the library sets it).
    Zu_Object* GetContextObject() const override { return m_linked; }
    void SetContextObject(Zu_Object* linked) override { m_linked = linked; }
    // The text of the property "name", or null without one; valid until the next call.
    const char* GetName() const override;
    void SetName(const char* name) override;

    Zu_Object* GetMostDerived() const noexcept { return m_mostDerived; }
    void SetMostDerived(Zu_Object* object) noexcept { m_mostDerived = object; }
    // Copies the members of every script part of the chain from their classes' templates.
    int32_t CreateMembers();
    // This part's own variables (the instance members of its class).
    const Zu_VariableArray& GetMembers() const noexcept { return m_members; }

protected:
    void OnDestroy() override;

private:
    const Zu_Variant* FindOwn(const Zu_XString& name) const;
    Zu_Object* Self() const;  // the most-derived part, or this

    Zu_VariableArray m_members;
    Zu_ObjectPtr m_class;  // a Zu_ClassObjectBase
    Zu_Object* m_mostDerived = nullptr;
    Zu_ObjectPtr m_super;
    Zu_Object* m_runBase = nullptr;
    Zu_Object* m_derived = nullptr;
    Zu_Object* m_linked = nullptr;
    const Zu_BindEvent* m_bindEvent = nullptr;  // not counted: a bind event has no count
    mutable Zu_XString m_nameText;
};

// The script class whose code function is (a member function or accessor of an instance part,
// or a constructor or static function of a class object), or null.
ZU_API Zu_UserClassObject* ZuClassOfFunction(const Zu_Object* function);

