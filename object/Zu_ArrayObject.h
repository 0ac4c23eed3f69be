// Zu_ArrayObject: base of every script-visible collection ("ArrayBase"): the array protocol of the
// object root (array test, item count, item access slots, enumeration of positions).
#pragma once

#include <cstdint>

#include "foundation/Zu_StrUtil.h"
#include "object/Zu_Object.h"

class ZU_API Zu_ArrayObject : public Zu_Object {
public:
    static const char* _TypeName() noexcept;
    static ZuTypeCode _TypeCode() noexcept;

    const char* GetTypeName() const override;
    int IsInstanceOf(ZuTypeCode typeCode) const override;
    int IsInstanceOf(const char* typeName) const override;
    // Positions in order, each named by its decimal text; -2 (name emptied) past the last one
    // or for a previous position below -1.
    int GetNextEnumerable(int index, Zu_XString& name, int enumerableOnly) const override;

    // Appended after the root's table.
    virtual int IsArrayObject() const;                                                     // 118
    // Item access for scripts; -2 here (not supported), overridden by arrays that support it.
    virtual int32_t method_get_item(const Zu_Variant* args, int count, Zu_Variant& result);  // 119
    virtual int32_t method_set_item(const Zu_Variant* args, int count, Zu_Variant& result);  // 120
    // Number of items of the body.
    virtual int GetItemCount() const;                                                      // 121

protected:
    // The root's protected life-cycle hooks, run by an array on the objects it holds or loads.
    static void CallOnDestroy(Zu_Object* object);
    static int32_t CallOnCreate(Zu_Object* object, Zu_Object* parent, Zu_XmlNode* node);
};

// An array object whose body is one container. BODY offers GetCount(), RemoveAll() and
// CopyFrom(const BODY* other) (empties, then copies unless other is null or the body itself);
// DERIVED gives the static _TypeName() and _TypeCode() of the concrete class.
template <class BODY, class DERIVED>
class Zu_ArrayObjectT : public Zu_ArrayObject {
public:
    ~Zu_ArrayObjectT() override { m_body.RemoveAll(); }

    const char* GetTypeName() const override { return DERIVED::_TypeName(); }
    int IsInstanceOf(ZuTypeCode typeCode) const override
    {
        return typeCode == DERIVED::_TypeCode() ? 1 : Zu_ArrayObject::IsInstanceOf(typeCode);
    }
    int IsInstanceOf(const char* typeName) const override
    {
        return zu_nullstrcmp(typeName, DERIVED::_TypeName()) == 0 ? 1
                                                                 : Zu_ArrayObject::IsInstanceOf(typeName);
    }
    // Empties the body, then copies the other's items. A source of another class (or null, or this
    // object) leaves the body empty.
    void FromObject(const Zu_Object* source) override
    {
        const DERIVED* other = dynamic_cast<const DERIVED*>(source);
        m_body.CopyFrom(other ? &other->GetBody() : nullptr);
    }
    int GetItemCount() const override { return m_body.GetCount(); }

    BODY& GetBody() noexcept { return m_body; }
    const BODY& GetBody() const noexcept { return m_body; }

protected:
    void OnDestroy() override { m_body.RemoveAll(); }

    BODY m_body;
};
