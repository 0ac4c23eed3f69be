// Zu_VariableArray: named values, their array object and handle, and the binary form.
#include "object/Zu_VariableArray.h"

#include <cstring>

#include "foundation/Zu_ByteOrder.h"
#include "value/Zu_Variant.h"

// Keeps named values in an array object and converts them to and from bytes. The handle makes the
// object when a value is first set, while its lookups work only on an object that exists. The
// binary form is an optional header followed by a body, which holds an item count and then each
// name with its value. Save and Load must agree on that layout, including the rule that an empty
// name has no value after it. The address of this text also serves as the type code.
static const char s_typeNameVariableArray[] = "VariableArray";

const char* Zu_VariableArrayObject::_TypeName() noexcept { return s_typeNameVariableArray; }

ZuTypeCode Zu_VariableArrayObject::_TypeCode() noexcept
{
    return reinterpret_cast<ZuTypeCode>(s_typeNameVariableArray);
}

// ---- Zu_VariableArrayBase ----

int32_t Zu_VariableArrayBase::AddItem(const Zu_Variable& item)
{
    const int32_t pos = AddUnique(item.m_name);
    // When the name could not be added there is no item at pos, so the value is skipped and pos
    // goes back unchanged.
    if (Zu_Variable* added = GetAt(pos))
        added->m_value = item.m_value;  // the name is the one just added
    return pos;
}

int Zu_VariableArrayBase::Save(Zu_Buffer& out, int header, int type) const
{
    const int32_t count = GetCount();
    if (count > kMaxItems)
        return -1;
    // The body is built apart from out, so that its length is known for the header and a failure
    // while building it leaves out untouched.
    Zu_Buffer body;
    unsigned char field[4];
    ZuPutU16(field, uint32_t(count));
    body.Append(field, 2);
    int64_t expected = 2;  // an append that cannot grow the body leaves it short
    for (int32_t i = 0; i < count; ++i) {
        const Zu_Variable* item = GetAt(i);
        const int nameLength = item->m_name.GetLength();
        // The length field has 16 bits, so a name over the limit fails the whole save rather than
        // being cut.
        if (nameLength > kMaxNameLength)
            return -1;
        ZuPutU16(field, uint32_t(nameLength));
        body.Append(field, 2);
        expected += 2;
        // An empty name is written as its zero length alone. It still counts as an item, and Load
        // skips it in the same way.
        if (nameLength == 0)
            continue;
        body.Append(reinterpret_cast<const unsigned char*>(item->m_name.GetDataPtr()), nameLength);
        expected += nameLength;
        if (body.GetLength() != expected)
            return -1;
        const int saved = item->m_value.Save(body);
        if (saved < 0)
            return -1;
        // The value's Save returns the total length of the buffer, as this method does, so it
        // replaces expected instead of being added to it.
        expected = saved;
    }
    // Catches a short append that the loop did not test, such as the count of an empty array or a
    // zero length in last place.
    if (body.GetLength() != expected)
        return -1;
    const int bodyLength = body.GetLength();
    unsigned char head[8];
    int headLength = 0;
    if (header) {
        ZuPutU16(head, kMagic);
        ZuPutU16(head + 2, uint32_t(type) & 0xFFFF);
        headLength = 4 + ZuPutLength(head + 4, uint32_t(bodyLength));
    }
    const int oldLength = out.GetLength();
    // The sum is taken in 64 bits and tested before the first append, so a result too long for int
    // leaves out as it was.
    const int64_t newLength = int64_t(oldLength) + headLength + bodyLength;
    if (newLength > INT32_MAX)
        return -1;
    if (headLength > 0)
        out.Append(head, headLength);
    out.Append(body.GetBytes(), bodyLength);
    // If either append fell short, out is cut back to its old length, so no partial record stays
    // behind.
    if (out.GetLength() != newLength) {
        out.Delete(oldLength, out.GetLength() - oldLength);
        return -1;
    }
    // The result is the length of the whole buffer, not of this record: an empty array saved
    // without header into a buffer of 10 bytes returns 12.
    return out.GetLength();
}

int Zu_VariableArrayBase::Load(const unsigned char* data, int size, int header)
{
    // The old items are gone even if the load fails, and a failure midway keeps the items read
    // until then.
    RemoveAll();
    if (!data || size <= 0)
        return 0;
    int64_t pos = 0;
    int64_t end = size;
    if (header) {
        // Data without a usable header gives 0, while a body that breaks off gives a negative
        // result. The type in bytes 2 and 3 is not checked.
        if (size < 6 || ZuGetU16(data) != kMagic)
            return 0;
        uint32_t length = 0;
        const int field = ZuGetLength(data + 4, size - 4, length);
        if (field == 0)
            return 0;
        pos = 4 + field;
        // end - pos is 64 bits wide, so a huge unsigned length is compared correctly and refused.
        if (length > end - pos)
            return 0;
        end = pos + length;  // the body ends where the header says, whatever follows it
    }
    if (end - pos < 2)
        return -1;
    const uint32_t count = ZuGetU16(data + pos);
    pos += 2;
    for (uint32_t i = 0; i < count; ++i) {
        if (end - pos < 2)
            return -1;
        const uint32_t nameLength = ZuGetU16(data + pos);
        pos += 2;
        if (nameLength == 0)
            continue;
        if (nameLength > end - pos)
            return -1;
        Zu_Variable item;
        item.m_name.Set(reinterpret_cast<const char*>(data + pos), int(nameLength));
        pos += nameLength;
        const int used = item.m_value.Load(data + pos, int(end - pos));
        if (used < 0)
            return used;
        // The position moves past the value before the name is tested, so an item that is dropped
        // does not upset the reading of the next one.
        pos += used;
        // The container keys names as zero-terminated texts: what follows a zero byte is no part
        // of the name, and a name that starts with one is an empty name.
        if (!item.m_name.IsEmpty() && item.m_name.GetAt(0) != '\0')
            AddItem(item);
    }
    // Counts from the start of data, header included, and stops behind the last item even if the
    // header's length reaches further.
    return int(pos);
}

// ---- Zu_VariableArray ----

Zu_VariableArrayObject* Zu_VariableArray::GetObject()
{
    if (m_object.IsNull()) {
        Zu_VariableArrayObject* object = new Zu_VariableArrayObject();
        if (!object)
            return nullptr;
        m_object.Assign(object);
    }
    return static_cast<Zu_VariableArrayObject*>(m_object.GetPtr());
}

Zu_VariableArrayBase* Zu_VariableArray::GetBody() const noexcept
{
    auto* object = static_cast<Zu_VariableArrayObject*>(m_object.GetPtr());
    return object ? &object->GetBody() : nullptr;
}

Zu_Variable* Zu_VariableArray::Lookup(const char* name) const
{
    Zu_VariableArrayBase* body = GetBody();
    return body ? body->FindValue(name) : nullptr;
}

int32_t Zu_VariableArray::SetValue(const char* name, const Zu_Variant& value)
{
    Zu_VariableArrayObject* object = GetObject();
    if (!object)
        return -1;
    const int32_t pos = object->GetBody().AddName(name);
    Zu_Variable* item = object->GetBody().GetAt(pos);
    if (!item)
        return -1;
    const Zu_Variant& from = value.Deref();
    const Zu_Variant& to = item->m_value.Deref();
    // Both sides are compared after following references. Setting a variant to itself, or to a
    // payload it already shares, is skipped; equal values of types outside the owning mask still
    // go through Set.
    if (&from == &to || (from.GetType() == to.GetType() && (from.GetType() & ZU_VT_OWNS_MASK) &&
                         from.m_val.raw == to.m_val.raw))
        return pos;
    item->m_value.Set(value);
    return pos;
}

Zu_Variable* Zu_VariableArray::GetValueAt(int32_t i) const
{
    Zu_VariableArrayBase* body = GetBody();
    return body ? body->GetAt(i) : nullptr;
}

const Zu_Variable& Zu_VariableArray::GetMemberValueAt(int32_t i) const
{
    const Zu_Variable* item = GetValueAt(i);
    return item ? *item : Zu_Variable::_ZuNullVariable;
}

void Zu_VariableArray::OnDestroy()
{
    auto* object = static_cast<Zu_VariableArrayObject*>(m_object.GetPtr());
    if (!object)
        return;
    Zu_ObjectPtr hold(object);  // the hooks may drop the holder's reference
    // The hooks run before the parent is cleared, so they can still reach it. The local pointer is
    // used from here on because m_object may have changed meanwhile.
    object->OnDestroy();
    object->SetParentObject(nullptr);
}
