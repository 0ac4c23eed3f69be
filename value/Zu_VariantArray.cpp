// Zu_VariantArray: block operations, the "VariantArray" object and its script members, the
// handle, and the variant's array setters.
#include "value/Zu_VariantArray.h"

#include <cstring>

#include "foundation/Zu_ArrayGrowth.h"
#include "platform/heap/ZuMemAlloc.h"

// ---- block ----

namespace {

// Records as bytes: a move neither adds nor drops references.
inline void MoveRecords(Zu_Variant* to, const Zu_Variant* from, int32_t n) noexcept
{
    // Source and destination may overlap, as when InsertAt shifts the tail by one, so this is
    // memmove rather than memcpy. The test keeps a null block with no elements out of the call.
    if (n > 0)
        std::memmove(static_cast<void*>(to), static_cast<const void*>(from),
                     size_t(n) * sizeof(Zu_Variant));
}

// All-zero bytes are an EMPTY variant. Nothing is released here, so the records must own nothing
// or have been moved elsewhere already.
inline void ZeroRecords(Zu_Variant* records, int32_t n) noexcept
{
    if (n > 0)
        std::memset(static_cast<void*>(records), 0, size_t(n) * sizeof(Zu_Variant));
}

}  // namespace

static_assert(Zu_IsTriviallyRelocatable<Zu_Variant>::value, "elements are moved as bytes");

// The 64-bit parameter lets callers pass count + 1 without overflow at the largest int32 count.
bool Zu_VariantArrayBase::Reserve(int64_t n)
{
    if (n <= m_nCapacity)
        return true;
    const int32_t capacity = ZuGrowCapacity(m_nCapacity, n, sizeof(Zu_Variant));
    if (capacity < n)
        return false;
    void* block = ZuMemRealloc(m_pData, size_t(capacity) * sizeof(Zu_Variant));
    if (!block)
        return false;
    // The fields change only once the new block exists, so a failed growth leaves the array as it
    // was. After a successful one, element pointers obtained earlier may be stale.
    m_pData = static_cast<Zu_Variant*>(block);
    m_nCapacity = capacity;
    return true;
}

// Runs destructors only: the memory stays allocated and the count untouched, so the caller must
// free or abandon the records and never release them twice.
void Zu_VariantArrayBase::ReleaseRecords(Zu_Variant* records, int32_t n) noexcept
{
    for (int32_t i = 0; i < n; ++i)
        records[i].~Zu_Variant();
}

int32_t Zu_VariantArrayBase::SetSize(int32_t n)
{
    if (n < 0)
        return 0;
    if (n <= m_nCount)
        return Truncate(n);
    if (!Reserve(n))
        return 0;
    // Slots past the count can hold leftover bytes of moved records. They must be zeroed before
    // they count as elements, or a later release would drop references they do not own. Going from
    // 3 to 5 elements zeroes records 3 and 4.
    ZeroRecords(m_pData + m_nCount, n - m_nCount);
    m_nCount = n;
    return 1;
}

int32_t Zu_VariantArrayBase::Add(const Zu_Variant& value)
{
    // Copy first: value may live in this block, which growing moves.
    Zu_Variant copy;
    copy.SetValue(value);
    // If this fails, the destructor of copy gives back the reference just taken.
    if (!Reserve(int64_t(m_nCount) + 1))
        return -1;
    const int32_t index = m_nCount;
    MoveRecords(m_pData + index, &copy, 1);
    ZeroRecords(&copy, 1);  // ownership moved into the element
    m_nCount = index + 1;
    return index;
}

int32_t Zu_VariantArrayBase::InsertAt(int32_t i)
{
    if (!Reserve(int64_t(m_nCount) + 1))
        return -1;
    if (i < 0)
        i = 0;
    if (i > m_nCount)
        i = m_nCount;
    // With 3 elements and i = 1, records 1 and 2 move to 2 and 3. Slot 1 still has the old bytes,
    // whose reference now belongs to record 2, so it is zeroed and not released.
    MoveRecords(m_pData + i + 1, m_pData + i, m_nCount - i);
    ZeroRecords(m_pData + i, 1);
    ++m_nCount;
    return i;
}

int32_t Zu_VariantArrayBase::RemoveAt(int32_t i, int32_t n)
{
    if (i < 0 || i >= m_nCount)
        return 0;
    // The sum is taken in 64 bits because i + n could overflow int32. With 4 elements, i = 3 and n
    // = 5, n becomes 1; a negative n passes through to the next test.
    if (int64_t(i) + n > m_nCount)
        n = m_nCount - i;
    if (n < 1)
        return 0;
    // The removed records leave the block before they are released: a destructor they run may
    // use this array again.
    Zu_Variant local[8];
    Zu_Variant* removed = local;
    if (n > 8) {
        removed = static_cast<Zu_Variant*>(ZuMemAlloc(size_t(n) * sizeof(Zu_Variant)));
        if (!removed) {
            // No scratch block: release in place, each record cleared before its release.
            for (int32_t k = 0; k < n; ++k)
                m_pData[i + k].Clear();
            removed = nullptr;
        }
    }
    if (removed)
        MoveRecords(removed, m_pData + i, n);
    // Closes the gap: with 5 elements, i = 1 and n = 2, records 3 and 4 move down to 1 and 2.
    MoveRecords(m_pData + i, m_pData + i + n, m_nCount - i - n);
    m_nCount -= n;
    if (removed == local) {
        // local's records now own what they hold and are released when it goes out of scope.
    } else if (removed) {
        // Freeing a raw block runs no destructors, so the records are released explicitly first.
        ReleaseRecords(removed, n);
        ZuMemFree(removed);
    }
    return 1;
}

int32_t Zu_VariantArrayBase::Truncate(int32_t n)
{
    if (n < 0)
        n = 0;
    if (n < m_nCount)
        RemoveAt(n, m_nCount - n);  // the block stays
    return 1;
}

int32_t Zu_VariantArrayBase::RemoveAll()
{
    // The block is detached before any element is released, so a destructor that reaches this
    // array finds it empty and cannot touch records being torn down.
    Zu_Variant* records = m_pData;
    const int32_t count = m_nCount;
    m_pData = nullptr;
    m_nCapacity = 0;
    m_nCount = 0;
    ReleaseRecords(records, count);
    ZuMemFree(records);
    return 1;
}

void Zu_VariantArrayBase::FreeElements() noexcept
{
    ReleaseRecords(m_pData, m_nCount);
    ZuMemFree(m_pData);
}

int32_t Zu_VariantArrayBase::CopyRange(const Zu_VariantArrayBase& source, int32_t start, int32_t n)
{
    if (&source == this) {
        // Copy the range aside first: truncating would release elements still to be read.
        Zu_VariantArrayBase range;
        const int32_t copied = range.CopyRange(source, start, n);
        if (copied < 0)
            return -1;
        RemoveAll();
        m_pData = range.m_pData;
        m_nCapacity = range.m_nCapacity;
        m_nCount = range.m_nCount;
        // The block now belongs to this array; clearing range's fields stops its destructor from
        // freeing it.
        range.m_pData = nullptr;
        range.m_nCapacity = 0;
        range.m_nCount = 0;
        return copied;
    }
    const int32_t sourceCount = source.m_nCount;
    if (start < 0)
        start = 0;
    if (start > sourceCount)
        start = sourceCount;
    // With 5 source elements, start = 3 and n = -1 give n = 2, while start = 9 is clipped to 5 and
    // gives n = 0, which empties this array.
    if (n < 0 || n > sourceCount - start)
        n = sourceCount - start;
    if (n == 0) {
        RemoveAll();
        return 0;
    }
    // Growing comes before any element is overwritten, so the -1 return leaves the old contents
    // intact.
    if (n > m_nCount && !SetSize(n))
        return -1;
    Truncate(n);
    for (int32_t k = 0; k < n; ++k)
        m_pData[k].SetValue(source.m_pData[start + k]);
    return n;
}

void Zu_VariantArrayBase::CopyFrom(const Zu_VariantArrayBase* other)
{
    // Emptying first means the copies go into fresh EMPTY records, so no attribute byte of an old
    // element survives, unlike in a direct CopyRange.
    RemoveAll();
    if (other && other != this)
        CopyRange(*other, 0, -1);
}

// ---- object ----

static const char s_typeNameVariantArray[] = "VariantArray";

const char* Zu_VariantArrayObject::_TypeName() noexcept { return s_typeNameVariantArray; }

ZuTypeCode Zu_VariantArrayObject::_TypeCode() noexcept
{
    // The code is the address of the name array, so it identifies the type within one running
    // process only and must not be stored.
    return reinterpret_cast<ZuTypeCode>(s_typeNameVariantArray);
}

using Self = Zu_VariantArrayObject;  // keeps each row on one line

static const _MAP_OBJPROP_INFO s_propRows[] = {
    //           name      id   flags  getter             setter
    ZU_PROP_ROW("length", 101, 0,     &Self::get_length, nullptr),
    ZU_MAP_END
};

static const _MAP_OBJMETHOD_INFO s_methodRows[] = {
    //             name        id  argc  handler                 usage
    ZU_METHOD_ROW("get_item", 1,  0,    &Self::method_get_item, "get_item(idx)"),
    ZU_METHOD_ROW("set_item", 1,  0,    &Self::method_set_item, "set_item(idx, value)"),
    ZU_METHOD_ROW("clear",    1,  0,    &Self::method_clear,    "clear()"),
    ZU_METHOD_ROW("add",      1,  1,    &Self::method_add,      "add(value)"),
    ZU_METHOD_ROW("insert",   2,  1,    &Self::method_insert,   "insert(idx, value)"),
    ZU_METHOD_ROW("delete",   1,  1,    &Self::method_delete,   "delete(idx)"),
    ZU_MAP_END
};

ZU_IMPLEMENT_PROP_MAP(Zu_VariantArrayObject, Zu_ArrayObject, s_propRows)
ZU_IMPLEMENT_METHOD_MAP(Zu_VariantArrayObject, Zu_ArrayObject, s_methodRows)

int32_t Zu_VariantArrayObject::get_length(Zu_Variant& out)
{
    out.Set(m_body.GetCount());
    return 0;
}

int32_t Zu_VariantArrayObject::method_get_item(const Zu_Variant* args, int count, Zu_Variant& result)
{
    if (count != 1 || !args)
        return -1;
    const Zu_Variant* element = m_body.GetAt(args[0].ToInt32(0, 0));
    // SetValue replaces result itself even if it is a BYREF, whereas the handlers that report
    // through Set or SetBoolean write to its target.
    result.SetValue(element ? *element : Zu_Variant::_ZuNullVariant);
    return 0;
}

int32_t Zu_VariantArrayObject::method_set_item(const Zu_Variant* args, int count, Zu_Variant&)
{
    if (count != 2 || !args)
        return -1;
    if (Zu_Variant* element = m_body.GetAt(args[0].ToInt32(0, 0)))
        element->SetValue(args[1]);
    return 0;
}

int32_t Zu_VariantArrayObject::method_clear(const Zu_Variant*, int, Zu_Variant&)
{
    m_body.RemoveAll();
    return 0;
}

int32_t Zu_VariantArrayObject::method_add(const Zu_Variant* args, int count, Zu_Variant& result)
{
    if (count != 1 || !args)
        return -1;
    const int32_t index = m_body.Add(args[0]);
    // When the block cannot grow, result stays unchanged and the handler still returns 0.
    if (index >= 0)
        result.Set(index);
    return 0;
}

int32_t Zu_VariantArrayObject::method_insert(const Zu_Variant* args, int count, Zu_Variant& result)
{
    if (count != 2 || !args)
        return -1;
    // Copy first: the value may be an element, which opening the slot moves.
    Zu_Variant value;
    value.SetValue(args[1]);
    const int32_t index = m_body.InsertAt(args[0].ToInt32(0, 0));
    if (index >= 0) {
        // The element is looked up after InsertAt because opening the slot may move the block. The
        // returned index is always in range, so GetAt cannot give null here.
        m_body.GetAt(index)->SetValue(value);
        result.Set(index);
    }
    return 0;
}

int32_t Zu_VariantArrayObject::method_delete(const Zu_Variant* args, int count, Zu_Variant& result)
{
    if ((count != 1 && count != 2) || !args)
        return -1;
    // A count below 1 removes nothing and yields false.
    const int32_t n = count == 2 ? args[1].ToInt32(0, 0) : 1;
    result.SetBoolean(m_body.RemoveAt(args[0].ToInt32(0, 0), n));
    return 0;
}

// ---- handle ----

Zu_VariantArrayObject* Zu_VariantArray::GetArrayObject()
{
    // A handle copied while still null shares nothing: each copy later makes its own object.
    if (m_object.IsNull()) {
        Zu_VariantArrayObject* object = new Zu_VariantArrayObject();
        if (!object)
            return nullptr;
        m_object.Attach(object);
    }
    return GetHeldObject();
}

int32_t Zu_VariantArray::Reserve(int32_t n)
{
    Zu_VariantArrayObject* object = GetArrayObject();
    if (!object)
        return 0;
    Zu_VariantArrayBase& body = object->GetBody();
    // This raises the element count, not just the capacity: 3 elements and n = 10 give 7 new EMPTY
    // ones. If growth fails the old count is returned, so a caller needing n elements must
    // compare.
    if (n > body.GetCount())
        body.SetSize(n);
    return body.GetCount();
}

Zu_Variant* Zu_VariantArray::GetAt(int32_t i) const noexcept
{
    const Zu_VariantArrayObject* object = GetHeldObject();
    return object ? object->GetAt(i) : nullptr;
}

int32_t Zu_VariantArray::Add(const Zu_Variant& value)
{
    Zu_VariantArrayObject* object = GetArrayObject();
    return object ? object->GetBody().Add(value) : -1;
}

int32_t Zu_VariantArray::GetCount() const noexcept
{
    const Zu_VariantArrayObject* object = GetHeldObject();
    return object ? object->GetCount() : 0;
}

// ---- the variant's array setters ----

void Zu_Variant::Set(const Zu_VariantArray& array) noexcept
{
    Zu_Variant& to = Deref();
    // AssignArray zeroes the attribute byte, so the target's member flags and declared type are
    // saved here and put back afterwards.
    const uint8_t attr = to.m_attr;
    to.AssignArray(array);
    to.m_attr = attr;
}

void Zu_Variant::AssignArray(const Zu_VariantArray& array) noexcept
{
    Zu_VariantArrayObject* object = array.GetHeldObject();
    // A null handle also matches an ARRAY that holds no object. On this early return the attribute
    // byte and owned-child flag keep their values instead of being zeroed.
    if (m_type == ZU_VT_ARRAY && m_val.objVal == object)
        return;
    if (object)
        object->AddRef();  // first: the array may be held only through this variant
    AssignHeader(ZU_VT_ARRAY);
    // The pointer is stored last because AssignHeader releases the old payload and zeroes this
    // word.
    m_val.objVal = object;
}
