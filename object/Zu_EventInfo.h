// Zu_EventInfo: the information an event hands to its handlers ("EventInfo" to scripts): the
// event's name, the object that fired it and further named values; and its class object.
#pragma once

#include <cstdint>

#include "foundation/Zu_XString.h"
#include "object/Zu_ClassObject.h"
#include "object/Zu_Object.h"
#include "object/Zu_ObjectMap.h"
#include "object/Zu_ObjectPtr.h"
#include "object/Zu_TypeIdentity.h"
#include "object/Zu_VariableArray.h"
#include "platform/Zu_Platform.h"

// Type name "Zu_EventInfo", the name of its class object.
class ZU_API Zu_EventInfo : public Zu_Object {
    ZU_DECLARE_TYPE_IDENTITY()
    ZU_DECLARE_PROP_MAP()
    ZU_DECLARE_CLASS_OBJECT_LINK()

public:
    // Its instances have no methods of their own: the method map is the root's.
    class Zu_EventInfoClassObject;

    Zu_EventInfo() noexcept = default;
    Zu_EventInfo(const Zu_EventInfo&) = delete;
    Zu_EventInfo& operator=(const Zu_EventInfo&) = delete;
    ~Zu_EventInfo() override;

    // The event information that object is or carries: object itself, or the first object of
    // its super-object chain that is an event information; null when there is none.
    static Zu_EventInfo* Find(Zu_Object* object) noexcept;

    // ---- named variables ----
    // A variable of that name is copied into out, or with byRef non-zero out refers to it;
    // otherwise the root's answer.
    int32_t GetVariable(const Zu_XString& name, Zu_Variant& out, int byRef) const override;
    // An existing variable takes the value; otherwise the root's answer.
    int32_t SetVariable(const Zu_XString& name, const Zu_Variant& value) override;
    using Zu_Object::AddVariable;
    // Adds or overwrites the variable; its attribute byte becomes the low byte of flags and its
    // owned-child flag 1 when flags has a bit of 0xFF00. 0, or -1 when it cannot be added.
    int32_t AddVariable(const Zu_XString& name, const Zu_Variant& value, int flags) override;
    // -5 without such a variable, -1 when it is marked not deletable, else removed and 0.
    int32_t DelVariable(const Zu_XString& name) override;
    // The root's lookup; when it finds nothing, a variable of that name by reference with 1.
    int GetObjectByName(const Zu_XString& name, Zu_Variant* holder, _InvokeFuncInfo& info,
                        ZU_OBJECT_RELATION relation) const override;
    // The property rows (with enumerableOnly, the hidden ones skipped), then the variables with a
    // name; -2 with name emptied at the end or for a previous index below -1.
    int GetNextEnumerable(int index, Zu_XString& name, int enumerableOnly) const override;

    // ---- appended after the root's table ----
    // The object, or out untouched when there is none; 0.
    virtual int32_t get_fromobject(Zu_Variant& out);                // 118
    virtual int32_t get_fromreferenceobject(Zu_Variant& out);       // 119
    virtual Zu_EventInfo* SetParam();                               // 120: this object

    // ---- fields ----
    const Zu_XString& GetEventId() const noexcept { return m_eventId; }
    void SetEventId(const Zu_XString& eventId) { m_eventId = eventId; }
    Zu_Object* GetFromObject() const noexcept { return m_fromObject.GetPtr(); }
    Zu_Object* GetFromReferenceObject() const noexcept { return m_fromReferenceObject.GetPtr(); }
    // The delegate of the firing object and the firing object itself (both counted).
    void SetFromObjects(const Zu_Object* delegate, const Zu_Object* from);
    Zu_VariableArray& GetVariables() noexcept { return m_variables; }
    const Zu_VariableArray& GetVariables() const noexcept { return m_variables; }

    int32_t get_eventid(Zu_Variant& out);
    int32_t set_eventid(const Zu_Variant& value);

private:
    Zu_XString m_eventId;
    Zu_VariableArray m_variables;
    Zu_ObjectPtr m_fromObject;
    Zu_ObjectPtr m_fromReferenceObject;
};

class ZU_API Zu_EventInfo::Zu_EventInfoClassObject
    : public Zu_NativeClassObjectT<Zu_EventInfoClassObject, Zu_EventInfo> {
    ZU_DECLARE_CLASS_OBJECT_IDENTITY()

public:
    // Named "Zu_EventInfo".
    Zu_EventInfoClassObject();
};
