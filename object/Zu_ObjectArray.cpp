// Zu_ObjectArray: the counted-pointer array, "ObjectArray", the object hash array, their text
// forms, enumeration, XML hooks and script members.
#include "object/Zu_ObjectArray.h"

#include <climits>
#include <cmath>
#include <cstring>

#include <libxml/tree.h>

#include "foundation/Zu_ArrayGrowth.h"
#include "foundation/Zu_Status.h"
#include "object/Zu_XmlDoc.h"
#include "platform/heap/ZuMemAlloc.h"
#include "value/Zu_Variant.h"

// ---- counted-pointer array ----

bool Zu_ObjectPtrArrayBase::Reserve(int64_t n)
{
    // Capacity only grows here, and the members change after the reallocation has succeeded, so a
    // false result leaves the array as it was. The count is 64-bit so that a caller can pass
    // m_nCount + 1 without wrapping.
    if (n <= m_nCapacity)
        return true;
    const int32_t capacity = ZuGrowCapacity(m_nCapacity, n, sizeof(Zu_Object*));
    if (capacity < n)
        return false;
    void* block = ZuMemRealloc(m_pSlots, size_t(capacity) * sizeof(Zu_Object*));
    if (!block)
        return false;
    m_pSlots = static_cast<Zu_Object**>(block);
    m_nCapacity = capacity;
    return true;
}

// Releasing can delete an object and run its destructor, which may reach back into the owning
// array. RemoveAt and RemoveAll therefore pass pointers that the array no longer holds.
void Zu_ObjectPtrArrayBase::ReleaseSlots(Zu_Object* const* slots, int32_t n) noexcept
{
    for (int32_t i = 0; i < n; ++i) {
        if (slots[i])
            slots[i]->Release();
    }
}

// The result is 0 only for a position outside the array. Storing the object that is already there
// succeeds without touching its count, and null empties the slot.
int32_t Zu_ObjectPtrArrayBase::SetAt(int32_t i, Zu_Object* object)
{
    if (i < 0 || i >= m_nCount)
        return 0;
    Zu_Object* old = m_pSlots[i];
    if (old == object)
        return 1;
    if (object)
        object->AddRef();  // first: old may hold the last reference to object
    m_pSlots[i] = object;
    // The old object is released last, when the slot already holds its successor, so code run by
    // its destructor never finds the dying pointer here.
    if (old)
        old->Release();
    return 1;
}

int32_t Zu_ObjectPtrArrayBase::Add(Zu_Object* object)
{
    // InsertAt opens an empty slot and SetAt takes the reference. A null object still occupies a
    // slot, and -1 means the array could not grow.
    const int32_t pos = InsertAt(m_nCount);
    if (pos >= 0)
        SetAt(pos, object);
    return pos;
}

int32_t Zu_ObjectPtrArrayBase::InsertAt(int32_t i)
{
    if (!Reserve(int64_t(m_nCount) + 1))
        return -1;
    // Out-of-range positions are clamped, not refused: with 3 slots, -5 opens slot 0 and 9 opens
    // slot 3.
    if (i < 0)
        i = 0;
    if (i > m_nCount)
        i = m_nCount;
    std::memmove(m_pSlots + i + 1, m_pSlots + i, size_t(m_nCount - i) * sizeof(Zu_Object*));
    // After the move this slot still holds a copy of the pointer that now belongs to slot i + 1.
    // Without the null, a following SetAt would take it for the old object and release a reference
    // it does not own.
    m_pSlots[i] = nullptr;
    ++m_nCount;
    return i;
}

int32_t Zu_ObjectPtrArrayBase::RemoveAt(int32_t i, int32_t n)
{
    // The result is 0 when nothing was asked for or i is outside the array, else 1. A run past the
    // end is cut: with 5 slots, i = 3 and n = 10 removes 2. The sum is taken in 64 bits because n
    // may be as large as INT32_MAX.
    if (i < 0 || i >= m_nCount)
        return 0;
    if (int64_t(i) + n > m_nCount)
        n = m_nCount - i;
    if (n < 1)
        return 0;
    // The removed pointers are set aside so that the gap can be closed before any object is
    // released. Up to 16 fit on the stack; a longer run needs a heap block.
    Zu_Object* local[16];
    Zu_Object** removed = local;
    if (n > 16)
        removed = static_cast<Zu_Object**>(ZuMemAlloc(size_t(n) * sizeof(Zu_Object*)));
    if (removed) {
        std::memcpy(removed, m_pSlots + i, size_t(n) * sizeof(Zu_Object*));
    } else {
        // No scratch block: release in place, each slot cleared before its object goes.
        for (int32_t k = 0; k < n; ++k) {
            Zu_Object* object = m_pSlots[i + k];
            m_pSlots[i + k] = nullptr;
            if (object)
                object->Release();
        }
        if (int64_t(i) + n > m_nCount)  // the releases changed the array
            return 1;
    }
    // With 5 slots, i = 1 and n = 2, the pointers at 3 and 4 move to 1 and 2 and the count becomes
    // 3. When scratch space was available the releases come after this, so destructors see the
    // array in its final state.
    std::memmove(m_pSlots + i, m_pSlots + i + n, size_t(m_nCount - i - n) * sizeof(Zu_Object*));
    m_nCount -= n;
    // A null block means the in-place loop has already dropped the references, so nothing is left
    // to release.
    if (removed) {
        ReleaseSlots(removed, n);
        if (removed != local)
            ZuMemFree(removed);
    }
    return 1;
}

// Size 0 also gives up the block, whereas shrinking to a positive size keeps the capacity. New
// slots are set to null because every reader takes a non-null slot for a counted reference. The
// result is 0 for a negative size or failed growth.
int32_t Zu_ObjectPtrArrayBase::SetSize(int32_t n)
{
    if (n < 0)
        return 0;
    if (n == 0) {
        RemoveAll();
        return 1;
    }
    if (n < m_nCount) {
        RemoveAt(n, m_nCount - n);
        return 1;
    }
    if (!Reserve(n))
        return 0;
    std::memset(m_pSlots + m_nCount, 0, size_t(n - m_nCount) * sizeof(Zu_Object*));
    m_nCount = n;
    return 1;
}

void Zu_ObjectPtrArrayBase::RemoveAll()
{
    // The members are reset before the first release. A destructor that looks at this array finds
    // it empty, and anything it adds goes into a new block rather than the one being freed.
    Zu_Object** slots = m_pSlots;
    const int32_t count = m_nCount;
    m_pSlots = nullptr;
    m_nCapacity = 0;
    m_nCount = 0;
    ReleaseSlots(slots, count);
    ZuMemFree(slots);
}

void Zu_ObjectPtrArrayBase::CopyFrom(const Zu_ObjectPtrArrayBase* other)
{
    // The former contents are released before the source is looked at, so a null source or a
    // failed Reserve leaves this array empty. Empty slots are copied as empty slots, which keeps
    // positions equal in both arrays.
    RemoveAll();
    if (!other || other == this || other->m_nCount == 0 || !Reserve(other->m_nCount))
        return;
    for (int32_t i = 0; i < other->m_nCount; ++i) {
        Zu_Object* object = other->m_pSlots[i];
        if (object)
            object->AddRef();
        m_pSlots[i] = object;
    }
    // Set once at the end; AddRef only raises a counter, so no other code runs on this thread
    // while the slots are being filled.
    m_nCount = other->m_nCount;
}

// ---- argument rules shared by the script members ----

namespace {

bool IsText(const Zu_Variant& value) { return value.Deref().GetType() == ZU_VT_STRING; }

// For example -3.0 passes, while 2.5, NaN and the infinities do not.
bool IsIntegral(double number) { return std::isfinite(number) && number == std::floor(number); }

// Not a text, and its number finite and equal to its floor.
bool IsIntegralNumber(const Zu_Variant& value, double& number)
{
    // A text is refused even if it spells a number, so the text "7" goes on to be treated as a
    // name. In that case number keeps the caller's value.
    if (IsText(value))
        return false;
    number = value.ToIntDouble();
    return IsIntegral(number);
}

// The number truncated toward zero as a position; -1 outside [0, count) and for NaN.
int32_t PositionOf(double number, int32_t count)
{
    // The comparisons are negated so that NaN, which fails every comparison, lands in the -1
    // branch. With count 3, -0.5 gives 0 and 2.9 gives 2, while -1.0 and 3.0 give -1.
    if (!(number > -1.0) || !(number < double(count)))
        return -1;
    return int32_t(number);
}

// A count or position clamped into int32 (NaN gives 0).
int32_t ClampInt32(double number)
{
    // Only NaN differs from itself. The limits are tested before the cast because converting a
    // double outside the int32 range is undefined in C++.
    if (!(number == number))
        return 0;
    if (number >= double(INT32_MAX))
        return INT32_MAX;
    if (number <= double(INT32_MIN))
        return INT32_MIN;
    return int32_t(number);
}

// An OBJECT value (through a reference): its object, null allowed.
bool ObjectOf(const Zu_Variant& value, Zu_Object*& object)
{
    // The pointer is handed out without a new reference, so it is good only while the value keeps
    // the object. On false the caller's pointer is left unchanged.
    const Zu_Variant& v = value.Deref();
    if (v.GetType() != ZU_VT_OBJECT)
        return false;
    object = v.m_val.objVal;
    return true;
}

Zu_XString TextOf(const Zu_Variant& value)
{
    Zu_XString text;
    value.ToString(text);
    return text;
}

// Occurrence number of a get_item/set_item: finite and not negative, truncated.
bool OccurrenceOf(const Zu_Variant& value, double& nth)
{
    // Occurrences count from 0. The sign is tested before truncation, so 1.7 becomes 1 but -0.5 is
    // refused instead of becoming 0.
    nth = value.ToIntDouble();
    if (!std::isfinite(nth) || nth < 0)
        return false;
    nth = std::trunc(nth);
    return true;
}

// One object's text for a collection's text form.
void AppendObjectText(Zu_XString& out, Zu_Object* object, bool useLocale, const char* locale)
{
    Zu_ObjectPtr hold(object);  // the object's own text form may drop the array's reference
    Zu_XString text;
    const int converted = useLocale ? object->ConvToLocaleString(text, locale) : object->ConvToString(text);
    if (converted == 0) {
        // A result of 0 means the object offered no text, which includes a collection that is
        // already writing its own. Set replaces whatever the failed conversion may have left in
        // text.
        text.Set("[object ", -1);
        const char* typeName = object->GetTypeName();
        if (typeName && *typeName)
            text += typeName;
        text += "]";
    }
    out += text;
}

// A collection's text form: the texts of at(0) .. at(count() - 1) joined with ",", empty slots
// left out. The count is read again on each step: an object's text form may change the
// collection. 0, with nothing written, while inText is set (a collection inside itself: the
// outer text names it "[object ...]").
template <typename Count, typename At>
int JoinObjectTexts(bool& inText, Zu_XString& out, bool useLocale, const char* locale, Count count, At at)
{
    // The flag belongs to the collection and outlives the call, which is how a nested call on the
    // same collection recognises itself. Every path after it is set must reach the reset below, or
    // the collection would yield no text from then on.
    if (inText)
        return 0;
    inText = true;
    for (int32_t i = 0; i < count(); ++i) {
        Zu_Object* object = at(i);
        if (!object)
            continue;
        AppendObjectText(out, object, useLocale, locale);
        // The comma depends on the position and not on what follows: slots a, null, b give "a,b",
        // and slots a, null give "a,".
        if (i != count() - 1)
            out += ",";
    }
    inText = false;
    return 1;
}

// The element name of node, or null.
const char* ElementName(const Zu_XmlNode& node)
{
    // The name is libxml's own storage, so the pointer must not be kept beyond the life of the
    // node.
    const xmlNode* xml = node.GetNode();
    return xml ? reinterpret_cast<const char*>(xml->name) : nullptr;
}

}  // namespace

// ---- "ObjectArray" ----

static const char s_typeNameObjectArray[] = "ObjectArray";
// This needs an array of its own, because the address of the text serves as the type code and two
// classes sharing one text would be the same type.
static const char s_typeNameClassObjectBaseArray[] = "ClassObjectBaseArray";

const char* Zu_ObjectArrayObject::_TypeName() noexcept { return s_typeNameObjectArray; }

ZuTypeCode Zu_ObjectArrayObject::_TypeCode() noexcept
{
    return reinterpret_cast<ZuTypeCode>(s_typeNameObjectArray);
}

const char* Zu_ClassObjectBaseArrayObject::_TypeName() noexcept { return s_typeNameClassObjectBaseArray; }

ZuTypeCode Zu_ClassObjectBaseArrayObject::_TypeCode() noexcept
{
    return reinterpret_cast<ZuTypeCode>(s_typeNameClassObjectBaseArray);
}

namespace {

using Self = Zu_ObjectArrayObject;  // keeps each row on one line

const _MAP_OBJPROP_INFO s_objectArrayProps[] = {
    //              name      id   flags getter             setter   type dkind default
    ZU_PROP_ROW_EX("length", 101, 0,    &Self::get_length, nullptr, "",  0,    ""),
    ZU_MAP_END
};

// The argc column is not an exact count: get_item and delete list 1 but accept 1 or 2. Handlers
// that take arguments check the number they receive themselves.
const _MAP_OBJMETHOD_INFO s_objectArrayMethods[] = {
    //             name        id   argc  handler                 usage
    ZU_METHOD_ROW("get_item", 201, 1,    &Self::method_get_item, "get_item(idx)"),
    ZU_METHOD_ROW("set_item", 201, 1,    &Self::method_set_item, "set_item(idx, value)"),
    ZU_METHOD_ROW("clear",    202, 0,    &Self::method_clear,    "clear()"),
    ZU_METHOD_ROW("add",      203, 1,    &Self::method_add,      "add(value)"),
    ZU_METHOD_ROW("insert",   204, 2,    &Self::method_insert,   "insert(idx, value)"),
    ZU_METHOD_ROW("delete",   205, 1,    &Self::method_delete,   "delete(idx)"),
    ZU_MAP_END
};

}  // namespace

ZU_IMPLEMENT_PROP_MAP(Zu_ObjectArrayObject, Zu_ArrayObject, s_objectArrayProps)
ZU_IMPLEMENT_METHOD_MAP(Zu_ObjectArrayObject, Zu_ArrayObject, s_objectArrayMethods)

const char* Zu_ObjectArrayObject::GetItemTypeName() const { return nullptr; }

int Zu_ObjectArrayObject::ConvToString(Zu_XString& out) const
{
    return ConvToLocaleStringImpl(out, false, nullptr);
}

int Zu_ObjectArrayObject::ConvToLocaleString(Zu_XString& out, const char* locale) const
{
    return ConvToLocaleStringImpl(out, true, locale);
}

int Zu_ObjectArrayObject::ConvToLocaleStringImpl(Zu_XString& out, bool useLocale,
                                                 const char* locale) const
{
    // Both functions read m_body at each call instead of capturing a count or a block, since an
    // object's text form may resize or reallocate the array.
    return JoinObjectTexts(
        m_inText, out, useLocale, locale, [this] { return m_body.GetCount(); },
        [this](int32_t i) { return m_body.GetAt(i); });
}

// index is the position returned last, and -1 starts the walk: with 2 slots, -1 gives 0, 0 gives 1
// and 1 gives -2. Passing -2 back stays at the end. The sum is 64-bit so that INT_MAX does not
// wrap.
int Zu_ObjectArrayObject::GetNextEnumerable(int index, Zu_XString& name, int) const
{
    const int64_t next = int64_t(index) + 1;
    if (index <= -2 || next >= m_body.GetCount()) {
        name.Empty();
        return -2;
    }
    // An empty slot yields an empty name but still its position, so the caller can tell it from
    // the end and continue.
    if (m_body.GetAt(int32_t(next)))
        name.Set(int32_t(next));
    else
        name.Empty();
    return int(next);
}

int32_t Zu_ObjectArrayObject::LoadChildItem(const char*, Zu_XmlNode& node)
{
    // The child's class follows from the element name; the id plays no part here. The child enters
    // the array only after both creation steps succeed, so a failed load leaves no half-built item
    // behind.
    Zu_Object* child = CreateChildObject(ElementName(node));
    if (!child)
        return -1;
    Zu_ObjectPtr hold(child);  // made with count 0: a failed load deletes it
    if (CallOnCreate(child, this, &node) < 0)
        return -1;
    const int32_t status = child->OnCreateComplete();
    if (status < 0)
        return status;
    return m_body.Add(child) >= 0 ? 0 : -1;
}

int32_t Zu_ObjectArrayObject::SerializeXML_Contents(Zu_XmlNode* node)
{
    if (!node)
        return -1;
    int32_t failure = 0;  // every item is written; the first failure is the result
    for (int32_t i = 0; i < m_body.GetCount(); ++i) {
        // The reference keeps the object alive while it is written, even if its serialization
        // removes it from the array.
        Zu_ObjectPtr object(m_body.GetAt(i));
        if (object.IsNull())
            continue;
        const int32_t status = SerializeXML_ChildObject(node, Zu_XString::_ZuNullString, object, 0);
        if (status < 0 && failure == 0)
            failure = status;
    }
    return failure;
}

void Zu_ObjectArrayObject::OnDestroy()
{
    // A hook called below may lead back to this method; the flag makes that inner call return at
    // once instead of running the hooks again.
    if (m_inDestroy)
        return;
    m_inDestroy = true;
    Zu_ObjectPtrArrayBase held;  // keeps each object alive through its hooks
    held.CopyFrom(&m_body);
    for (int32_t i = 0; i < held.GetCount(); ++i) {
        if (Zu_Object* object = held.GetAt(i)) {
            // The hooks run while m_body is still filled, so they can still find their siblings.
            // The parent link is cleared afterwards because an object held elsewhere may outlive
            // this array.
            CallOnDestroy(object);
            object->SetParentObject(nullptr);
        }
    }
    m_body.RemoveAll();
    m_inDestroy = false;
}

int32_t Zu_ObjectArrayObject::get_length(Zu_Variant& out)
{
    out.Set(m_body.GetCount());
    return 0;
}

// get_item(k) / get_item(k, n): a position, an integral text as a position, or the objects named
// by a text (NULL for none, the object for one, a new "ObjectArray" for several; with n, the
// n-th). A bad n gives ZU_E_BADINDEX, another argument count -1.
int32_t Zu_ObjectArrayObject::method_get_item(const Zu_Variant* args, int count, Zu_Variant& result)
{
    if (!args || (count != 1 && count != 2))
        return -1;
    const Zu_Variant& key = args[0];
    double nth = 0;
    if (count == 2 && !OccurrenceOf(args[1], nth))
        return ZU_E_BADINDEX;
    const double number = key.ToIntDouble();
    // A non-text key is truncated, so 1.7 reads slot 1. A slot holds one object, so any occurrence
    // other than 0 gives null.
    if (!IsText(key)) {
        Zu_Object* object = nth != 0 ? nullptr : m_body.GetAt(PositionOf(number, m_body.GetCount()));
        result.SetObject(object, 0);
        return 0;
    }
    // A text such as "2" reads slot 2, and an occurrence number has no effect on it. Out of range
    // it gives null; there is no second attempt by name.
    if (IsIntegral(number)) {
        result.SetObject(m_body.GetAt(PositionOf(number, m_body.GetCount())), 0);
        return 0;
    }
    const Zu_XString name = TextOf(key);
    if (count == 2) {
        double seen = 0;
        for (int32_t i = 0; i < m_body.GetCount(); ++i) {
            Zu_Object* object = m_body.GetAt(i);
            // seen rises only when the name matches, because && stops earlier otherwise. For
            // objects named a, b, a and n = 1, the first match compares 0 and the second compares
            // 1, so slot 2 is the answer.
            if (object && object->CompareName(name) == 0 && seen++ == nth) {
                result.SetObject(object, 0);
                return 0;
            }
        }
        result.SetObject(nullptr, 0);
        return 0;
    }
    // A single match is returned as itself. The new array is made only at the second match, and
    // first goes in ahead of it so that the order of the slots is kept.
    Zu_ObjectArrayObject* found = nullptr;
    Zu_Object* first = nullptr;
    for (int32_t i = 0; i < m_body.GetCount(); ++i) {
        Zu_Object* object = m_body.GetAt(i);
        if (!object || object->CompareName(name) != 0)
            continue;
        if (!first) {
            first = object;
            continue;
        }
        if (!found) {
            found = new Zu_ObjectArrayObject();
            if (!found)
                return -1;
            found->m_body.Add(first);
        }
        found->m_body.Add(object);
    }
    // The result holds the only reference to a new array.
    result.SetObject(found ? found : first, 0);
    return 0;
}

// set_item(k, value) / set_item(k, n, value): the result is never written.
int32_t Zu_ObjectArrayObject::method_set_item(const Zu_Variant* args, int count, Zu_Variant&)
{
    if (!args || (count != 2 && count != 3))
        return -1;
    const Zu_Variant& key = args[0];
    // The value is always the last argument; args[1] is an occurrence number only when there are
    // three.
    const Zu_Variant& value = args[count - 1];
    double nth = 0;
    if (count == 3 && !OccurrenceOf(args[1], nth))
        return ZU_E_BADINDEX;
    Zu_Object* object = nullptr;
    double number = 0;
    // Positions are stricter here than in get_item: the text "2" and the number 1.7 are both
    // looked up as names. An occurrence other than 0 makes no sense for a position and is refused.
    if (IsIntegralNumber(key, number)) {
        if (nth != 0)
            return ZU_E_BADSTORE;
        const int32_t pos = PositionOf(number, m_body.GetCount());
        if (pos < 0 || !ObjectOf(value, object))
            return -1;
        m_body.SetAt(pos, object);
        return 0;
    }
    const Zu_XString name = TextOf(key);
    int32_t pos = -1;
    double seen = 0;
    for (int32_t i = 0; i < m_body.GetCount(); ++i) {
        Zu_Object* held = m_body.GetAt(i);
        if (!held || held->CompareName(name) != 0)
            continue;
        // With n the search stops at the n-th match. Without it the scan must reach the end to
        // prove that the name is unique, and a second match returns before anything has been
        // stored.
        if (count == 3) {
            if (seen++ == nth) {
                pos = i;
                break;
            }
        } else if (pos >= 0) {
            return ZU_E_BADSTORE;  // more than one object of that name
        } else {
            pos = i;
        }
    }
    if (pos < 0)
        return ZU_E_BADSTORE;
    // The value is checked only once a target is found, so an unknown name gives ZU_E_BADSTORE
    // whatever the value is.
    if (!ObjectOf(value, object))
        return -1;
    m_body.SetAt(pos, object);
    return 0;
}

int32_t Zu_ObjectArrayObject::method_clear(const Zu_Variant*, int, Zu_Variant&)
{
    // This only drops the references. Unlike OnDestroy, it runs no destroy hooks and leaves the
    // objects' parent links alone.
    m_body.RemoveAll();
    return 0;
}

int32_t Zu_ObjectArrayObject::method_add(const Zu_Variant* args, int count, Zu_Variant& result)
{
    Zu_Object* object = nullptr;
    if (!args || count != 1 || !ObjectOf(args[0], object))
        return -1;
    // A null object is accepted but not stored: the status is still 0, and result is written only
    // when a position was assigned.
    if (object) {
        const int32_t pos = m_body.Add(object);
        if (pos >= 0)
            result.Set(pos);
    }
    return 0;
}

int32_t Zu_ObjectArrayObject::method_insert(const Zu_Variant* args, int count, Zu_Variant& result)
{
    Zu_Object* object = nullptr;
    if (!args || count != 2 || !ObjectOf(args[1], object))
        return -1;
    // Null is turned away before InsertAt, which would otherwise leave an empty slot behind.
    if (!object)
        return 0;
    // A position before the first opens at 0, one at or beyond the end appends.
    const int32_t pos = m_body.InsertAt(ClampInt32(std::trunc(args[0].ToIntDouble())));
    // InsertAt returns the position after clamping, so that is what must be filled and reported:
    // an index of -1.5 truncates to -1 and ends up as 0.
    if (pos >= 0) {
        m_body.SetAt(pos, object);
        result.Set(pos);
    }
    return 0;
}

int32_t Zu_ObjectArrayObject::method_delete(const Zu_Variant* args, int count, Zu_Variant& result)
{
    if (!args || (count != 1 && count != 2))
        return -1;
    const int32_t pos = PositionOf(args[0].ToIntDouble(), m_body.GetCount());
    if (pos < 0)
        return 0;
    if (count == 1) {
        m_body.RemoveAt(pos, 1);
        result.SetBoolean(1);
        return 0;
    }
    const double n = args[1].ToIntDouble();
    // Written as a negation so that NaN is refused along with counts below 1.
    if (!(n >= 1))
        return 0;
    // A huge count is harmless to the arithmetic: with 5 slots, position 3 and n = 1e12, n is
    // clamped to INT32_MAX and RemoveAt cuts it to 2.
    result.SetBoolean(m_body.RemoveAt(pos, ClampInt32(n)));
    return 0;
}

// ---- object hash array body ----

int32_t Zu_ObjectHashArrayBase::AddObject(const char* name, Zu_Object* object)
{
    const int32_t pos = AddName(name);
    if (Zu_NamedObject* item = GetAt(pos))
        item->m_object.Assign(object);
    return pos;
}

int32_t Zu_ObjectHashArrayBase::SetItem(const char* name, Zu_Object* object)
{
    // Differs from AddObject only in using AddUnique to obtain the item. The object is assigned
    // only if an item exists at that position, and the position is returned either way, so callers
    // test it for a negative value.
    const int32_t pos = AddUnique(name);
    if (Zu_NamedObject* item = GetAt(pos))
        item->m_object.Assign(object);
    return pos;
}

const char* Zu_ObjectHashArrayBase::GetNameAt(int32_t i) const noexcept
{
    const Zu_NamedObject* item = GetAt(i);
    return item ? static_cast<const char*>(item->m_name) : nullptr;
}

Zu_Object* Zu_ObjectHashArrayBase::GetObjectAt(int32_t i) const noexcept
{
    const Zu_NamedObject* item = GetAt(i);
    // Null can mean either that there is no such item or that the item holds no object.
    return item ? item->m_object.GetPtr() : nullptr;
}

// ---- object hash array ----

namespace {

using HashSelf = Zu_ObjectHashArrayObject;

const _MAP_OBJPROP_INFO s_hashArrayProps[] = {
    //              name      id   flags getter                 setter   type dkind default
    ZU_PROP_ROW_EX("length", 101, 0,    &HashSelf::get_length, nullptr, "",  0,    ""),
    ZU_MAP_END
};

// The ids count within this class only: delete is 204 here, the number that insert has in
// "ObjectArray".
const _MAP_OBJMETHOD_INFO s_hashArrayMethods[] = {
    //             name        id   argc  handler                     usage
    ZU_METHOD_ROW("get_item", 201, 1,    &HashSelf::method_get_item, "get_item(idx)"),
    ZU_METHOD_ROW("set_item", 201, 1,    &HashSelf::method_set_item, "set_item(idx, value)"),
    ZU_METHOD_ROW("clear",    202, 0,    &HashSelf::method_clear,    "clear()"),
    ZU_METHOD_ROW("add",      203, 1,    &HashSelf::method_add,      "add(value)"),
    ZU_METHOD_ROW("delete",   204, 1,    &HashSelf::method_delete,   "delete(idx)"),
    ZU_MAP_END
};

// The item a key names: an integral number is a position, anything else a name; -1 for none.
int32_t HashPositionOf(const Zu_ObjectHashArrayBase& body, const Zu_Variant& key)
{
    double number = 0;
    // The number 3 is a position and the text "3" is a name; 2.5 is not integral, so its text is
    // looked up as a name. An integral number out of range gives -1 without a search by name.
    if (IsIntegralNumber(key, number))
        return PositionOf(number, body.GetCount());
    return body.FindIndex(TextOf(key));
}

}  // namespace

ZU_IMPLEMENT_PROP_MAP(Zu_ObjectHashArrayObject, Zu_ArrayObject, s_hashArrayProps)
ZU_IMPLEMENT_METHOD_MAP(Zu_ObjectHashArrayObject, Zu_ArrayObject, s_hashArrayMethods)

Zu_ObjectHashArrayObject::~Zu_ObjectHashArrayObject() { m_body.RemoveAll(); }

void Zu_ObjectHashArrayObject::FromObject(const Zu_Object* source)
{
    // The cast gives null both for a null source and for an object of another class, so CopyFrom
    // receives null in either case.
    const Zu_ObjectHashArrayObject* other = dynamic_cast<const Zu_ObjectHashArrayObject*>(source);
    m_body.CopyFrom(other ? &other->m_body : nullptr);
}

int Zu_ObjectHashArrayObject::ConvToString(Zu_XString& out) const
{
    return ConvToLocaleStringImpl(out, false, nullptr);
}

int Zu_ObjectHashArrayObject::ConvToLocaleString(Zu_XString& out, const char* locale) const
{
    return ConvToLocaleStringImpl(out, true, locale);
}

int Zu_ObjectHashArrayObject::ConvToLocaleStringImpl(Zu_XString& out, bool useLocale,
                                                     const char* locale) const
{
    // Only the objects' texts are joined; the names they are stored under do not appear.
    return JoinObjectTexts(
        m_inText, out, useLocale, locale, [this] { return m_body.GetCount(); },
        [this](int32_t i) { return m_body.GetObjectAt(i); });
}

int Zu_ObjectHashArrayObject::GetNextEnumerable(int index, Zu_XString& name, int) const
{
    const int64_t next = int64_t(index) + 1;
    if (index <= -2 || next >= m_body.GetCount()) {
        name.Empty();
        return -2;
    }
    // No null check is needed: index is at least -1 here, so next lies between 0 and the count.
    // The name is the item's key, given even when the item holds no object.
    name = m_body.GetAt(int32_t(next))->m_name;
    return int(next);
}

int32_t Zu_ObjectHashArrayObject::LoadChildItem(const char* id, Zu_XmlNode& node)
{
    // The id becomes the key of the item, so without one the load fails before a child is made.
    if (!id)
        return -1;
    Zu_Object* child = CreateChildObject(ElementName(node));
    if (!child)
        return -1;
    Zu_ObjectPtr hold(child);
    if (CallOnCreate(child, this, &node) < 0)
        return -1;
    const int32_t status = child->OnCreateComplete();
    if (status < 0)
        return status;
    return m_body.SetItem(id, child) >= 0 ? 0 : -1;
}

void Zu_ObjectHashArrayObject::OnDestroy()
{
    if (m_inDestroy)
        return;
    m_inDestroy = true;
    Zu_ObjectPtrArrayBase held;  // keeps each object alive through its hooks
    // The objects are copied one by one into a plain pointer array, because the hooks below may
    // change m_body while the loop runs. Items without an object become empty slots and are
    // skipped.
    for (int32_t i = 0; i < m_body.GetCount(); ++i)
        held.Add(m_body.GetObjectAt(i));
    for (int32_t i = 0; i < held.GetCount(); ++i) {
        if (Zu_Object* object = held.GetAt(i)) {
            CallOnDestroy(object);
            object->SetParentObject(nullptr);
        }
    }
    m_body.RemoveAll();
    m_inDestroy = false;
}

int32_t Zu_ObjectHashArrayObject::get_length(Zu_Variant& out)
{
    out.Set(m_body.GetCount());
    return 0;
}

int32_t Zu_ObjectHashArrayObject::method_get_item(const Zu_Variant* args, int count,
                                                  Zu_Variant& result)
{
    if (!args || count != 1)
        return -1;
    result.SetObject(m_body.GetObjectAt(HashPositionOf(m_body, args[0])), 0);
    return 0;
}

int32_t Zu_ObjectHashArrayObject::method_set_item(const Zu_Variant* args, int count, Zu_Variant&)
{
    if (!args || count != 2)
        return -1;
    // Only an existing item can be given an object; a key that finds none gives -1 and adds
    // nothing. A null object is a valid value and leaves the name in place.
    Zu_NamedObject* item = m_body.GetAt(HashPositionOf(m_body, args[0]));
    Zu_Object* object = nullptr;
    if (!item || !ObjectOf(args[1], object))
        return -1;
    item->m_object.Assign(object);
    return 0;
}

int32_t Zu_ObjectHashArrayObject::method_clear(const Zu_Variant*, int, Zu_Variant&)
{
    m_body.RemoveAll();
    return 0;
}

int32_t Zu_ObjectHashArrayObject::method_add(const Zu_Variant* args, int count, Zu_Variant& result)
{
    Zu_Object* object = nullptr;
    if (!args || count != 2 || !ObjectOf(args[1], object))
        return -1;
    const Zu_XString name = TextOf(args[0]);
    // An empty name or a null object is passed over with status 0 and result unwritten.
    if (!name.IsEmpty() && object) {
        const int32_t pos = m_body.AddObject(name, object);
        if (pos >= 0)
            result.Set(pos);
    }
    return 0;
}

int32_t Zu_ObjectHashArrayObject::method_delete(const Zu_Variant* args, int count,
                                                Zu_Variant& result)
{
    if (!args || (count != 1 && count != 2))
        return -1;
    // Keys follow other rules here than in HashPositionOf: a text is still a name, but a number is
    // truncated, so 2.7 deletes item 2 instead of searching for a name.
    if (count == 1) {
        const int32_t pos = IsText(args[0]) ? m_body.FindIndex(TextOf(args[0]))
                                            : PositionOf(args[0].ToIntDouble(), m_body.GetCount());
        if (pos >= 0)
            result.SetBoolean(m_body.RemoveAt(pos, 1));
        return 0;
    }
    // With a count the first argument is always a position, even when it is a text. When the
    // position is out of range or n is below 1 or NaN, nothing is removed and result stays
    // unwritten.
    const int32_t pos = PositionOf(args[0].ToIntDouble(), m_body.GetCount());
    const double n = args[1].ToIntDouble();
    if (pos >= 0 && n >= 1)
        result.SetBoolean(m_body.RemoveAt(pos, ClampInt32(n)));
    return 0;
}
