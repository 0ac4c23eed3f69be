// Zu_ClassObjectBase: the class object of a script-visible class (name, instances, access checks,
// clones), the process-wide registry of class ids, and the template of native class objects.
#pragma once

#include <cstdint>

#include "foundation/Zu_StrUtil.h"
#include "foundation/Zu_XString.h"
#include "object/Zu_Object.h"
#include "object/Zu_ObjectMap.h"
#include "object/Zu_ObjectPtr.h"
#include "object/Zu_TypeIdentity.h"
#include "platform/Zu_Platform.h"

class ZU_API Zu_ClassObjectBase : public Zu_Object {
public:
    static const char* _TypeName() noexcept;  // "ClassObjectBase"
    static ZuTypeCode _TypeCode() noexcept;

    // Count 0, every field empty (value 2 as given), a fresh class id.
    Zu_ClassObjectBase() noexcept;
    explicit Zu_ClassObjectBase(const char* className, int32_t value2 = 0);
    Zu_ClassObjectBase(const Zu_ClassObjectBase&) = delete;
    Zu_ClassObjectBase& operator=(const Zu_ClassObjectBase&) = delete;
    ~Zu_ClassObjectBase() override;  // releases the counted fields, frees the class id

    const char* GetTypeName() const override;
    int IsInstanceOf(ZuTypeCode typeCode) const override;
    int IsInstanceOf(const char* typeName) const override;
    // From another class object: name, base class object, value 1, value 3 and both links.
    void FromObject(const Zu_Object* source) override;
    // The class name as a STRING; 1.
    int ConvToValue(Zu_Variant& out) const override;

    // Positions 118 to 126.
    // 1 when the caller's relation may reach the member name of the instances, else 0: negative
    // relations reach all; 0 and 1 no protected or private member; 3 no private member. A name
    // found in neither instance map is allowed.
    virtual int CanAccess(const Zu_XString& name, ZU_OBJECT_RELATION relation) const;  // 118
    // A new class object of the same kind copied from this one (count 0), or null.
    virtual Zu_ClassObjectBase* GetCloneObj() = 0;                                  // 119
    // Releases the base class object and both links; value 1 becomes 0.
    virtual void ClearData();                                                       // 120
    virtual void SetBaseObject(const Zu_Object* object);                            // 121
    virtual void SetPlatformObject(const Zu_Object* object);                        // 122
    // A new instance (count 0) that holds this class object, or null.
    virtual Zu_Object* CreateInstanceObject() const;                                // 123
    virtual int32_t CreateComponentInstance(Zu_Object* arg1, Zu_Object* arg2, Zu_Object* arg3,
                                            Zu_Object* arg4);                       // 124
    // The member maps of the instances; the root's empty holder by default.
    virtual const Zu_ObjectMapPtr& GetInstanceObjPropertyMap() const;               // 125
    virtual const Zu_ObjectMapPtr& GetInstanceObjMethodMap() const;                 // 126

    // Fields carried for the script engine.
    const Zu_XString& GetClassName() const noexcept { return m_name; }
    void SetClassName(const char* name) { m_name.Set(name, -1); }
    // The class object of the class this one extends (not counted for the caller).
    Zu_ClassObjectBase* GetBaseClassObject() const noexcept { return m_baseClass; }
    void SetBaseClassObject(Zu_ClassObjectBase* baseClass) noexcept;
    int32_t GetValue1() const noexcept { return m_value1; }
    int32_t GetValue2() const noexcept { return m_value2; }
    int32_t GetValue3() const noexcept { return m_value3; }
    void SetValue1(int32_t value) noexcept { m_value1 = value; }
    void SetValue2(int32_t value) noexcept { m_value2 = value; }
    void SetValue3(int32_t value) noexcept { m_value3 = value; }
    Zu_Object* GetLink1() const noexcept { return m_link1.GetPtr(); }
    Zu_Object* GetLink2() const noexcept { return m_link2.GetPtr(); }
    void SetLink1(Zu_Object* object) noexcept { m_link1.Assign(object); }
    void SetLink2(Zu_Object* object) noexcept { m_link2.Assign(object); }

    // The id a variable declared as an object of this class keeps in its second word; never 0
    // and never given twice in a process.
    uint32_t GetClassId() const noexcept { return m_classId; }
    // The live class object of an id, or null (0, unknown, or its class object is gone). No
    // reference is added: the caller must otherwise know the class object alive.
    static Zu_ClassObjectBase* FromClassId(uint32_t classId) noexcept;

private:
    int32_t m_reserved;
    Zu_XString m_name;
    Zu_ClassObjectBase* m_baseClass;  // counted
    int32_t m_value1;
    int32_t m_value2;
    int32_t m_value3;
    Zu_ObjectPtr m_link1;
    Zu_ObjectPtr m_link2;
    uint32_t m_classId;
};

// The class object of one native class: Derived names itself (type identity, class name) and
// Instance is the class it makes, which keeps a counted reference to its class object through
// SetClassObjectBase and has the static map accessors of Zu_ObjectMap.h. Derived is default
// constructible and passes its class name and value 2 to this constructor.
template <class Derived, class Instance>
class Zu_NativeClassObjectT : public Zu_ClassObjectBase {
public:
    explicit Zu_NativeClassObjectT(const char* className, int32_t value2 = 0)
        : Zu_ClassObjectBase(className, value2)
    {
        OnCreate(nullptr, nullptr, nullptr, 0);
    }

    Zu_Object* CreateInstanceObject() const override
    {
        Instance* instance = new Instance();
        if (!instance)
            return nullptr;
        instance->SetClassObjectBase(this);
        return instance;
    }

    Zu_ClassObjectBase* GetCloneObj() override
    {
        Derived* clone = new Derived();
        if (!clone)
            return nullptr;
        clone->FromObject(this);
        return clone;
    }

    const Zu_ObjectMapPtr& GetInstanceObjPropertyMap() const override
    {
        return Instance::GetPropertyMapList();
    }
    const Zu_ObjectMapPtr& GetInstanceObjMethodMap() const override
    {
        return Instance::GetMethodMapList();
    }
};

// Type identity of a class object derived from Zu_ClassObjectBase: in the class body, then
// ZU_IMPLEMENT_CLASS_OBJECT_IDENTITY(cls, typeNameArray) in its source, where the array is the
// class's own static type-name text.
#define ZU_DECLARE_CLASS_OBJECT_IDENTITY() ZU_DECLARE_TYPE_IDENTITY()
#define ZU_IMPLEMENT_CLASS_OBJECT_IDENTITY(cls, typeNameArray) \
    ZU_IMPLEMENT_TYPE_IDENTITY(cls, Zu_ClassObjectBase, typeNameArray)

// The counted link of an instance to the class object that made it: in the body of a native
// instance class.
#define ZU_DECLARE_CLASS_OBJECT_LINK()                                                     \
public:                                                                                    \
    Zu_ClassObjectBase* GetClassObjectBase() const override                                \
    {                                                                                      \
        return static_cast<Zu_ClassObjectBase*>(m_classObject.GetPtr());                   \
    }                                                                                      \
    void SetClassObjectBase(const Zu_ClassObjectBase* classObject) override                \
    {                                                                                      \
        m_classObject.Assign(const_cast<Zu_ClassObjectBase*>(classObject));                \
    }                                                                                      \
                                                                                           \
private:                                                                                   \
    Zu_ObjectPtr m_classObject;
