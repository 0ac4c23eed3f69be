// Zu_ExprObject ("ExprObject"): a ready-made scope in which a host evaluates script expressions
// against its own objects: a fresh global object with the built-ins, and the named variables the
// host adds. It is both the context and the this of an evaluation (GetDecendantProperty).
#pragma once

#include <cstdint>

#include "foundation/Zu_XString.h"
#include "object/Zu_Object.h"
#include "object/Zu_VariableArray.h"
#include "object/Zu_TypeIdentity.h"

class Zu_JGlobalObject;

class ZU_API Zu_ExprObject : public Zu_Object {
    ZU_DECLARE_TYPE_IDENTITY()

public:
    // Reference count 0, no variables; makes and owns its global object.
    Zu_ExprObject();
    // Releases the variables; the global object is destroyed, unlinked and released.
    ~Zu_ExprObject() override;
    Zu_ExprObject(const Zu_ExprObject&) = delete;
    Zu_ExprObject& operator=(const Zu_ExprObject&) = delete;

    // The member maps first; when they have nothing, a variable (1, holder := BYREF to it).
    int GetObjectByName(const Zu_XString& name, Zu_Variant* holder, _InvokeFuncInfo& info,
                        ZU_OBJECT_RELATION relation) const override;
    int32_t GetVariable(const Zu_XString& name, Zu_Variant& out, int byRef) const override;
    // An existing variable takes value; -1 for a name never added (nothing is made).
    int32_t SetVariable(const Zu_XString& name, const Zu_Variant& value) override;
    using Zu_Object::AddVariable;
    // Adds or replaces: attribute byte flags & 0xff, owned child when flags & 0xff00. -1 when
    // refused.
    int32_t AddVariable(const Zu_XString& name, const Zu_Variant& value, int flags) override;
    // A variable holding object (one reference); 0, or -1 when refused.
    int32_t AddProperty(const Zu_XString& name, Zu_Object* object);

    Zu_Object* GetGlobalObject() const override;
    Zu_Object* GetRunBaseObject() const override { return m_runBase; }
    void SetRunBaseObject(Zu_Object* runBase) override { m_runBase = runBase; }

private:
    Zu_Object* m_runBase = nullptr;    // not counted
    Zu_JGlobalObject* m_global;        // one reference
    Zu_VariableArray m_variables;
};

// Compiles text and runs it with the expression object as context and this; result receives
// the value of the text (typically a property path such as a.b.c). 0; -1 without an
// expression object; the parse error's code (result unchanged, the parse error the thread's
// last error); or the run's status.
extern "C" ZU_API int32_t GetDecendantProperty(Zu_ExprObject* expr, const char* text,
                                               Zu_Variant* result);
