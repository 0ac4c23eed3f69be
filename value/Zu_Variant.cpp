// Zu_Variant: ownership, the release step and the raw, write-through and assign writers.
#include "value/Zu_Variant.h"

#include <cstring>

#include "value/Zu_DateTime.h"
#include "value/Zu_Decimal.h"
#include "value/Zu_VariantArray.h"

constinit const Zu_Variant Zu_Variant::_ZuNullVariant;

Zu_Variant::Zu_Variant(const Zu_XString& text) noexcept : Zu_Variant()
{
    m_type = ZU_VT_STRING;
    new (&m_val.strVal) Zu_XString(text);
}

Zu_Variant::Zu_Variant(const char* text, int length) : Zu_Variant()
{
    m_type = ZU_VT_STRING;
    new (&m_val.strVal) Zu_XString();
    m_val.strVal.Set(text, length);
}

void Zu_Variant::ReleaseHeld() noexcept
{
    if (m_type & ZU_VT_SHARED_BLOCK) {
        if (m_type == ZU_VT_STRING)
            m_val.strVal.Empty();
        else
            m_val.blobVal.Empty();
    } else if (m_type & ZU_VT_COUNTED_OBJECT) {
        Zu_Object* object = m_val.objVal;
        m_val.raw = 0;
        if (!object)
            return;
        // The owned-child flag means something for a plain object only: a shared array, decimal
        // or date held by the same slot later must not be emptied by an unrelated overwrite.
        if (m_type == ZU_VT_OBJECT && m_owned) {
            object->OnDestroy();
            object->SetParentObject(nullptr);
        }
        object->Release();
    }
    m_val.raw = 0;
}

void Zu_Variant::CopyFrom(const Zu_Variant& source) noexcept
{
    if (&source == this)
        return;
    // The payload this variant already holds: a new reference would only replace the old one,
    // and an owned child stays as it is (as SetObjectValue leaves it).
    if (source.m_type == m_type && source.m_val.raw == m_val.raw) {
        m_classId = source.m_classId;
        return;
    }
    // Take the new reference before the old one goes: the source may live inside what this
    // variant holds.
    Zu_Variant held;
    held.m_type = source.m_type;
    held.m_val.raw = source.m_val.raw;
    held.AddRefHeld();
    const uint32_t classId = source.m_classId;
    Clear();
    m_type = held.m_type;
    m_classId = classId;
    m_val.raw = held.m_val.raw;
    held.m_type = 0;  // ownership moved; nothing to release
    held.m_val.raw = 0;
}

// ---- raw setters ----

void Zu_Variant::SetObjectValue(const Zu_Object* object, int flag) noexcept
{
    Zu_Object* obj = const_cast<Zu_Object*>(object);
    if (obj && (m_type & ZU_VT_COUNTED_OBJECT) && m_val.objVal == obj)
        return;
    if (!obj) {
        Clear();
        m_type = ZU_VT_NULL;
        m_classId = 0;
        return;
    }
    uint8_t type = ZU_VT_OBJECT;
    if (obj->IsInstanceOf(Zu_VariantArrayObject::_TypeCode()))
        type = ZU_VT_ARRAY;
    else if (obj->IsInstanceOf(Zu_Decimal::_TypeCode()))
        type = ZU_VT_DECIMAL;
    else if (obj->IsInstanceOf(Zu_DateTime::_TypeCode()))
        type = ZU_VT_DATE;
    obj->AddRef();  // first: obj may be owned only through what this variant holds
    Clear();
    m_type = type;
    m_classId = 0;
    m_val.objVal = obj;
    if (type == ZU_VT_OBJECT)
        m_owned = uint8_t(flag & 0xFF);
}

void Zu_Variant::SetStrValue(const char* text, int length)
{
    Zu_XString str(text, length);  // built first: text may lie inside the held string
    AssignString(str);
}

void Zu_Variant::SetObjPropValue(Zu_Object::_InvokeFuncInfo info) noexcept
{
    AssignHeader(ZU_VT_OBJPROP);
    m_val.funcInfo = info;
}

void Zu_Variant::SetObjMethodValue(Zu_Object::_InvokeFuncInfo info) noexcept
{
    AssignHeader(ZU_VT_OBJMETHOD);
    m_val.funcInfo = info;
}

// ---- assign forms with a counted payload ----

void Zu_Variant::AssignString(const Zu_XString& text) noexcept
{
    if (m_type == ZU_VT_STRING && m_val.strVal.GetDataPtr() == text.GetDataPtr()) {
        // The block this variant holds already: the header alone, nothing counted.
        m_attr = 0;
        m_owned = 0;
        m_reserved = 0;
        m_classId = 0;
        return;
    }
    Zu_XString keep(text);  // text may be this variant's own string
    AssignHeader(ZU_VT_STRING);
    new (&m_val.strVal) Zu_XString(static_cast<Zu_XString&&>(keep));
}

void Zu_Variant::AssignBlob(const Zu_Buffer& bytes) noexcept
{
    Zu_Buffer keep(bytes);  // bytes may be this variant's own buffer
    AssignHeader(ZU_VT_BLOB);
    new (&m_val.blobVal) Zu_Buffer(keep);
}

// ---- write-through setters: a BYREF passes the write to its target, the attribute stays ----

void Zu_Variant::Set(const Zu_XString& text) noexcept
{
    Zu_Variant& to = Deref();
    uint8_t attr = to.m_attr;
    to.AssignString(text);
    to.m_attr = attr;
}

void Zu_Variant::SetStr(const char* text, int length)
{
    Zu_Variant& to = Deref();
    uint8_t attr = to.m_attr;
    to.SetStrValue(text, length);
    to.m_attr = attr;
}

void Zu_Variant::SetBoolean(int value) noexcept
{
    Zu_Variant& to = Deref();
    uint8_t attr = to.m_attr;
    to.AssignBoolean(value);
    to.m_attr = attr;
}

void Zu_Variant::Set(int32_t value) noexcept
{
    Zu_Variant& to = Deref();
    uint8_t attr = to.m_attr;
    to.AssignInt32(value);
    to.m_attr = attr;
}

void Zu_Variant::Set(uint32_t value) noexcept
{
    Set(static_cast<int32_t>(value));
}

void Zu_Variant::Set(double value) noexcept
{
    Zu_Variant& to = Deref();
    uint8_t attr = to.m_attr;
    to.AssignDouble(value);
    to.m_attr = attr;
}

void Zu_Variant::SetBinary(const Zu_Buffer& bytes) noexcept
{
    Zu_Variant& to = Deref();
    uint8_t attr = to.m_attr;
    to.AssignBlob(bytes);
    to.m_attr = attr;
}

void Zu_Variant::SetBinary(const unsigned char* data, int length)
{
    // A private copy of the bytes; fewer than one byte gives an empty buffer.
    Zu_Buffer copy;
    copy.Set(data, length);
    SetBinary(copy);
}

void Zu_Variant::SetObject(const Zu_Object* object, int flag) noexcept
{
    if (m_type == ZU_VT_BYREF) {
        m_val.refVal->SetObjectValue(object, 0);
        return;
    }
    SetObjectValue(object, flag);
}

void Zu_Variant::SetNULL() noexcept
{
    Zu_Variant& to = Deref();
    uint8_t declType = to.m_attr & 0xF0;
    uint32_t classId = to.m_classId;
    to.Clear();
    to.m_owned = 0;
    to.m_reserved = 0;
    if (declType == ZU_DECLTYPE_OBJECT) {
        to.m_type = ZU_VT_OBJECT;  // typed null: no object, the declared class stays
        to.m_classId = classId;
    } else if (declType == ZU_DECLTYPE_FUNCTION) {
        to.m_type = ZU_VT_OBJECT;
        to.m_classId = 0;
    } else {
        to.m_type = ZU_VT_NULL;
        to.m_classId = 0;
    }
}

void Zu_Variant::SetObjProp(Zu_Object::_InvokeFuncInfo info) noexcept
{
    Zu_Variant& to = Deref();
    uint8_t attr = to.m_attr;
    to.SetObjPropValue(info);
    to.m_attr = attr;
}

void Zu_Variant::SetObjMethod(Zu_Object::_InvokeFuncInfo info) noexcept
{
    Zu_Variant& to = Deref();
    uint8_t attr = to.m_attr;
    to.SetObjMethodValue(info);
    to.m_attr = attr;
}
