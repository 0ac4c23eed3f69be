// Zu_JArrayObject: elements as decimal-named members, length, the Array.prototype methods and
// the Array constructor function.
#include "ScriptLib/builtins/Zu_JArrayObject.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "ScriptLib/builtins/Zu_JCheckedMethod.h"
#include "ScriptLib/builtins/Zu_JFunctionObject.h"
#include "foundation/Zu_SharedBuffer.h"
#include "foundation/Zu_Status.h"
#include "foundation/Zu_StrUtil.h"
#include "object/Zu_ObjectPtr.h"

static const char s_typeNameJArrayObject[] = "JArrayObject";

namespace {

// A call that returns this status ends every enclosing run; it is passed up unchanged.
constexpr int32_t kStopStatus = 16;

// The member name of element index: its plain decimal text.
struct IndexName {
    char text[32];
    explicit IndexName(int32_t index) noexcept { ZuPlainIntText(index, text); }
    operator const char*() const noexcept { return text; }
};

// Exchanges two variants whole (type, value, attribute byte, owned-child flag). A variant moves
// as plain bytes; a BYREF between the two is exchanged by value so neither refers to itself.
void SwapVariants(Zu_Variant& a, Zu_Variant& b) noexcept
{
    if (&a == &b)
        return;
    if ((a.IsByRef() && a.m_val.refVal == &b) || (b.IsByRef() && b.m_val.refVal == &a)) {
        Zu_Variant ta(a.Deref());
        Zu_Variant tb(b.Deref());
        a.Reset();
        b.Reset();
        a = tb;
        b = ta;
        return;
    }
    alignas(Zu_Variant) unsigned char bytes[sizeof(Zu_Variant)];
    std::memcpy(bytes, static_cast<const void*>(&a), sizeof bytes);
    std::memcpy(static_cast<void*>(&a), static_cast<const void*>(&b), sizeof bytes);
    std::memcpy(static_cast<void*>(&b), bytes, sizeof bytes);
}

// Appends into one string whose capacity at least doubles as it grows, so a join stays linear.
// Bytes that fit the capacity are written in place; the string's length is set by GetText.
class TextBuilder {
public:
    bool Append(const char* bytes, int n)
    {
        if (!m_ok || n <= 0 || !bytes)
            return m_ok;
        if (n > m_room)
            return Grow(bytes, n);
        char* to = m_data + m_used;
        if (n <= 8) {  // short pieces (digits, separators) without the call
            for (int i = 0; i < n; ++i)
                to[i] = bytes[i];
        } else {
            std::memcpy(to, bytes, size_t(n));
        }
        m_used += n;
        m_room -= n;
        return true;
    }
    bool Append(const Zu_XString& text) { return Append(text.GetDataPtr(), text.GetLength()); }
    bool IsOk() const noexcept { return m_ok; }
    // The text built so far (the string's length set to it); null text when nothing was added.
    const Zu_XString& GetText()
    {
        if (m_ok && m_data && !m_text.GetBuffer(m_used))
            m_ok = false;
        return m_text;
    }

private:
    bool Grow(const char* bytes, int n)
    {
        const int64_t need = int64_t(m_used) + n;
        if (need > Zu_SharedBuffer::kMaxCapacity)
            return m_ok = false;
        const int64_t doubled = int64_t(m_text.GetDataCapacity()) * 2;
        const int64_t grown = doubled > need ? doubled : need;
        const int cap = int(grown > Zu_SharedBuffer::kMaxCapacity ? need : grown);
        // The string's length first covers the bytes written in place: growing copies that many.
        if (m_data && !m_text.GetBuffer(m_used))
            return m_ok = false;
        char* data = m_text.GetBuffer(int(need), cap);
        if (!data)
            return m_ok = false;
        std::memcpy(data + m_used, bytes, size_t(n));
        m_data = data;
        m_used = int(need);
        m_room = m_text.GetDataCapacity() - m_used;
        return true;
    }

    Zu_XString m_text;
    char* m_data = nullptr;  // m_text's bytes once it has a block
    int m_used = 0;
    int m_room = 0;  // capacity past m_used
    bool m_ok = true;
};

// The text form of an INT32, or of a DOUBLE that is integral and in the int32 range (the same
// digits the number's text conversion gives): its length; 0 for any other value.
int IntegralText(const Zu_Variant& v, char* digits) noexcept
{
    if (v.GetType() == ZU_VT_INT32)
        return ZuPlainIntText(v.m_val.intVal, digits);
    if (v.GetType() == ZU_VT_DOUBLE) {
        const double d = v.m_val.dblVal;
        if (d >= -2147483648.0 && d <= 2147483647.0 && d == double(int32_t(d)))
            return ZuPlainIntText(int32_t(d), digits);
    }
    return 0;
}

// The text of one element as join writes it: EMPTY and NULL add nothing.
bool AppendElementText(TextBuilder& out, const Zu_Variant& member, Zu_XString& scratch)
{
    const Zu_Variant& v = member.Deref();
    char digits[32];
    if (const int n = IntegralText(v, digits))
        return out.Append(digits, n);
    switch (v.GetType()) {
    case ZU_VT_EMPTY:
    case ZU_VT_NULL:
        return true;
    case ZU_VT_STRING:
        return out.Append(v.m_val.strVal);
    default: {
        Zu_Variant keep(v);  // the conversion may run code that drops the member
        scratch.Empty();
        keep.ToString(scratch);
        return out.Append(scratch);
    }
    }
}

// The arrays being joined on this thread: a cycle (an array among its own elements) or a nesting
// past the bound joins as the empty text instead of recursing without end.
constexpr int kMaxJoinDepth = 64;
thread_local const Zu_JArrayObject* t_joining[kMaxJoinDepth];
thread_local int t_joinDepth = 0;

struct JoinGuard {
    bool ok;
    explicit JoinGuard(const Zu_JArrayObject* array) noexcept : ok(t_joinDepth < kMaxJoinDepth)
    {
        for (int i = 0; ok && i < t_joinDepth; ++i)
            ok = t_joining[i] != array;
        if (ok)
            t_joining[t_joinDepth++] = array;
    }
    ~JoinGuard()
    {
        if (ok)
            --t_joinDepth;
    }
};

// value.ToInt32() > 0, a number without the call: a DOUBLE inside the int32 range truncates to a
// positive value when it is at least 1.
bool PositiveInt32(const Zu_Variant& value) noexcept
{
    if (value.GetType() == ZU_VT_INT32)
        return value.m_val.intVal > 0;
    if (value.GetType() == ZU_VT_DOUBLE) {
        const double d = value.m_val.dblVal;
        if (d > -2147483648.0 && d < 2147483648.0)
            return d >= 1.0;
    }
    return value.ToInt32() > 0;
}

// The text an element sorts by in a sort without a comparator: its bytes and length (an
// integral number's digits kept in the key itself).
struct SortKey {
    const char* data;
    int32_t length;
    char digits[12];  // an int32's text
};

// -1, 0 or 1 by unsigned bytes; a prefix sorts first.
[[gnu::always_inline]] inline int CompareKeys(const SortKey& a, const SortKey& b) noexcept
{
    const int32_t n = a.length < b.length ? a.length : b.length;
    const int32_t head = n < 8 ? n : 8;
    for (int32_t i = 0; i < head; ++i) {  // short texts (digits) without the call
        const uint8_t x = uint8_t(a.data[i]), y = uint8_t(b.data[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (const int r = n > head ? std::memcmp(a.data + head, b.data + head, size_t(n - head)) : 0)
        return r < 0 ? -1 : 1;
    return a.length < b.length ? -1 : (a.length > b.length ? 1 : 0);
}

// A relative position of slice and splice: negative counts from length, then clamped to
// [0, length].
int32_t ClampPosition(const Zu_Variant& value, int32_t length) noexcept
{
    int64_t v = value.ToInt32();
    if (v < 0)
        v += length;
    if (v < 0)
        v = 0;
    return int32_t(v > length ? length : v);
}

// The index of a canonical element name ("0", or digits without a leading zero, below
// INT32_MAX), else -1.
int32_t CanonicalIndex(const char* p) noexcept
{
    if (!p || p[0] < '0' || p[0] > '9' || (p[0] == '0' && p[1] != 0))
        return -1;
    int64_t v = 0;
    int i = 0;
    for (; p[i] != 0; ++i) {
        if (p[i] < '0' || p[i] > '9' || i == 10)
            return -1;
        v = v * 10 + (p[i] - '0');
    }
    return v < INT32_MAX ? int32_t(v) : -1;
}

// The items of a sort (trivially copyable, each naming its element's position) and the merge
// buffer; the caller fills items[0..n-1]. Sort orders them by a stable top-down merge sort under
// greater(a, b): 1 when a goes after b, 0 when not, any other value a status that ends the sort
// (items then in no particular order). Every merge consumes one item per step, so an
// inconsistent greater never loses or repeats one.
template <class Item>
struct SortOrder {
    Item* items = nullptr;
    Item* scratch = nullptr;
    int32_t count = 0;

    SortOrder() = default;
    SortOrder(const SortOrder&) = delete;
    SortOrder& operator=(const SortOrder&) = delete;
    ~SortOrder()
    {
        ZuMemFree(items);
        ZuMemFree(scratch);
    }
    bool Init(int32_t n)
    {
        items = static_cast<Item*>(ZuMemAlloc(size_t(n) * sizeof(Item)));
        scratch = static_cast<Item*>(ZuMemAlloc(size_t(n / 2 + 1) * sizeof(Item)));
        if (!items || !scratch)
            return false;
        count = n;
        return true;
    }
    template <class Greater>
    int32_t Sort(Greater& greater)
    {
        return SortRange(0, count, greater);
    }

private:
    template <class Greater>
    int32_t SortRange(int32_t lo, int32_t hi, Greater& greater)
    {
        if (hi - lo < 2)
            return ZU_S_OK;
        const int32_t mid = lo + (hi - lo) / 2;
        int32_t st = SortRange(lo, mid, greater);
        if (st == 0)
            st = SortRange(mid, hi, greater);
        if (st != 0)
            return st;
        // Two runs already in order (sorted input) need no merge.
        int32_t r = greater(items[mid - 1], items[mid]);
        if (r != 1)
            return r;
        const int32_t leftCount = mid - lo;
        std::memcpy(static_cast<void*>(scratch), items + lo, size_t(leftCount) * sizeof(Item));
        int32_t i = 0, j = mid, k = lo;
        if (leftCount == 1)  // the check above was the first step of this merge
            items[k++] = items[j++];
        while (i < leftCount && j < hi) {
            r = greater(scratch[i], items[j]);
            if (r == 1)
                items[k++] = items[j++];
            else if (r == 0)
                items[k++] = scratch[i++];  // equal: the left one first
            else
                return r;
        }
        while (i < leftCount)
            items[k++] = scratch[i++];
        return ZU_S_OK;
    }
};

// A comparator sort's item: the element's position and, for a value that holds no counted
// payload (a number, a boolean), its words, so that comparing reads the item alone.
struct ValueItem {
    uint64_t raw;
    uint32_t classId;
    int32_t pos;
    uint8_t type;
};

const Zu_XString& ArrayName()
{
    static const Zu_XString s_name("Array");
    return s_name;
}

}  // namespace

// ---- construction and identity ----

Zu_JArrayObject::Zu_JArrayObject() noexcept : m_length(0) { SetSlotMembers(true); }

Zu_JArrayObject::~Zu_JArrayObject() { ReleaseDense(); }

const char* Zu_JArrayObject::_TypeName() noexcept { return s_typeNameJArrayObject; }

ZuTypeCode Zu_JArrayObject::_TypeCode() noexcept
{
    return reinterpret_cast<ZuTypeCode>(s_typeNameJArrayObject);
}

Zu_JArrayObject* Zu_JArrayObject::AsJArrayObject(const Zu_Object* object) noexcept
{
    if (!object || !object->IsInstanceOf(_TypeCode()))
        return nullptr;
    return dynamic_cast<Zu_JArrayObject*>(const_cast<Zu_Object*>(object));
}

Zu_JArrayObject* Zu_JArrayObject::NewFromConstructorOf(const Zu_Object* owner, int32_t& status)
{
    Zu_Variant constructor;
    if (!owner || owner->GetVariable(ArrayName(), constructor, 0) != 0) {
        status = ZU_E_NOCONSTRUCTOR;
        return nullptr;
    }
    auto* array = new Zu_JArrayObject();
    if (!array) {
        status = ZU_E_NOTAVAILABLE;
        return nullptr;
    }
    array->SetPrototypeFromConstructor(constructor.Deref().ToObject());
    status = ZU_S_OK;
    return array;
}

const char* Zu_JArrayObject::GetTypeName() const { return _TypeName(); }

int Zu_JArrayObject::IsInstanceOf(ZuTypeCode typeCode) const
{
    return typeCode == _TypeCode() ? 1 : Zu_JObjectObject::IsInstanceOf(typeCode);
}

int Zu_JArrayObject::IsInstanceOf(const char* typeName) const
{
    return zu_nullstrcmp(typeName, _TypeName()) == 0 ? 1 : Zu_JObjectObject::IsInstanceOf(typeName);
}

int Zu_JArrayObject::ConvToString(Zu_XString& out) const
{
    static const Zu_XString s_comma(",");
    return Join(s_comma, out) == ZU_S_OK ? 1 : 0;
}

void Zu_JArrayObject::OnDestroy()
{
    Zu_JObjectObject::OnDestroy();
    ReleaseDense();
    m_length = 0;
}

void Zu_JArrayObject::TraceReferences(Zu_ReferenceTracer& tracer) const
{
    Zu_JObjectObject::TraceReferences(tracer);
    for (int32_t k = 0; k < m_denseCount; ++k) {
        if (const Zu_Variant* element = FindDense(k))
            tracer.Visit(*element);
    }
}

// ---- members ----

int32_t Zu_JArrayObject::AddVariable(const Zu_XString& name)
{
    return AddVariable(name, Zu_Variant::_ZuNullVariant, 0);
}

int32_t Zu_JArrayObject::AddVariable(const Zu_XString& name, const Zu_Variant& value)
{
    return AddVariable(name, value, 0);
}

int32_t Zu_JArrayObject::AddVariable(const Zu_XString& name, const Zu_Variant& value, int flags)
{
    const int32_t index = CanonicalIndex(name);
    if (index >= 0) {
        Zu_Variant* stored = MakeElement(index);
        if (!stored)
            return ZU_E_FAIL;
        StoreAdded(*stored, value, flags);
    } else if (Zu_JObjectObject::AddVariable(name, value, flags) != 0) {
        return ZU_E_FAIL;
    }
    const double x = index >= 0 ? double(index) : name.ToDouble(0, 0);
    // Below INT32_MAX, so that the new length stays an int32.
    if (std::isfinite(x) && x == std::floor(x) && x >= m_length && x < double(INT32_MAX))
        m_length = int32_t(x) + 1;
    return ZU_S_OK;
}

int32_t Zu_JArrayObject::DelVariable(const Zu_XString& name)
{
    const int32_t index = CanonicalIndex(name);
    if (const Zu_Variant* element = index >= 0 ? FindDense(index) : nullptr) {
        if (element->GetAttribute() & ZU_ATTR_DONTDELETE)
            return ZU_E_FAIL;
        RemoveDense(index);
        return ZU_S_OK;
    }
    return Zu_JObjectObject::DelVariable(name);
}

const Zu_Variant* Zu_JArrayObject::PeekSlot(int32_t pos, Zu_XString& name) const
{
    const Zu_Variant* element = FindDense(pos);
    if (element) {
        const IndexName text(pos);
        name.Set(text, -1);
    }
    return element;
}

Zu_Variant* Zu_JArrayObject::FindSlotMember(const char* name) const noexcept
{
    if (m_denseCount == 0)
        return nullptr;
    const int32_t index = CanonicalIndex(name);
    return index >= 0 ? FindDense(index) : nullptr;
}

// ---- dense elements ----

Zu_Variant* Zu_JArrayObject::DenseSlot(int32_t index, uint8_t*& present) const noexcept
{
    const uint32_t u = uint32_t(index) + 8;
    const int b = 28 - __builtin_clz(u);
    const uint32_t size = 8u << b;
    const uint32_t offset = u - size;
    Zu_Variant* block = m_blocks[b];
    present = reinterpret_cast<uint8_t*>(block + size) + offset;
    return block + offset;
}

Zu_Variant* Zu_JArrayObject::AppendDense()
{
    if (m_denseCount >= INT32_MAX - 1)
        return nullptr;
    const int b = 28 - __builtin_clz(uint32_t(m_denseCount) + 8);
    if (b >= m_blockCount) {  // blocks are made in order, as the slots fill
        if (!m_blocks) {
            m_blocks = static_cast<Zu_Variant**>(ZuMemAlloc(kMaxBlocks * sizeof(Zu_Variant*)));
            if (!m_blocks)
                return nullptr;
        }
        const size_t size = size_t(8) << b;
        auto* block = static_cast<Zu_Variant*>(ZuMemAlloc(size * (sizeof(Zu_Variant) + 1)));
        if (!block)
            return nullptr;
        for (size_t i = 0; i < size; ++i)
            new (block + i) Zu_Variant();
        std::memset(static_cast<void*>(block + size), 0, size);
        m_blocks[m_blockCount++] = block;
    }
    uint8_t* present;
    Zu_Variant* slot = DenseSlot(m_denseCount, present);
    *present = 1;
    ++m_denseCount;
    ++m_densePresent;
    if (slot->GetType() != ZU_VT_EMPTY || slot->GetAttribute() != 0) {
        Zu_Variant stale;  // written through a reference after the slot was emptied
        SwapVariants(stale, *slot);
    }
    return slot;
}

void Zu_JArrayObject::RemoveDense(int32_t index) noexcept
{
    uint8_t* present;
    Zu_Variant* slot = DenseSlot(index, present);
    Zu_Variant old;  // released last: the release may re-enter this array
    SwapVariants(old, *slot);
    *present = 0;
    --m_densePresent;
    while (m_denseCount > 0) {
        DenseSlot(m_denseCount - 1, present);
        if (*present)
            break;
        --m_denseCount;
    }
}

void Zu_JArrayObject::TruncateDense(int32_t n) noexcept
{
    while (m_denseCount > n) {
        if (FindDense(m_denseCount - 1))
            RemoveDense(m_denseCount - 1);
        else
            --m_denseCount;
    }
    // The blocks stay: a reference made before the array shrank still points into one.
}

void Zu_JArrayObject::ReleaseDense() noexcept
{
    Zu_Variant** blocks = m_blocks;
    const int32_t count = m_blockCount;
    m_blocks = nullptr;
    m_blockCount = 0;
    m_denseCount = 0;
    m_densePresent = 0;
    for (int32_t b = 0; b < count; ++b) {
        const size_t size = size_t(8) << b;
        for (size_t i = 0; i < size; ++i)
            blocks[b][i].~Zu_Variant();
        ZuMemFree(blocks[b]);
    }
    ZuMemFree(blocks);
}

// ---- element primitives ----

Zu_Variant* Zu_JArrayObject::FindElement(int32_t index) const noexcept
{
    if (Zu_Variant* element = FindDense(index))
        return element;
    return GetMemberCount() > 0 ? FindTableMember(IndexName(index)) : nullptr;
}

Zu_Variant* Zu_JArrayObject::MakeElement(int32_t index)
{
    if (Zu_Variant* element = FindDense(index))
        return element;
    if (index == m_denseCount && GetMemberCount() == 0)
        return AppendDense();
    Zu_JMemberTable* table = GetMemberTable();
    Zu_Variable* member = table ? table->AddItem(IndexName(index)) : nullptr;
    return member ? &member->m_value : nullptr;
}

void Zu_JArrayObject::RemoveElement(int32_t index) noexcept
{
    if (FindDense(index))
        RemoveDense(index);
    else if (GetMemberCount() > 0)
        GetMemberTable()->RemoveByName(IndexName(index));
}

bool Zu_JArrayObject::WriteElement(int32_t index, const Zu_Variant& value)
{
    Zu_Variant* element = MakeElement(index);
    if (!element)
        return false;
    element->SetValue(value);  // the old value goes by its own owned-child flag
    element->SetAttribute(0);
    element->SetOwnedChild(0);
    return true;
}

bool Zu_JArrayObject::MoveElement(int32_t from, int32_t to)
{
    Zu_Variant* source = FindElement(from);
    if (!source) {
        RemoveElement(to);
        return true;
    }
    Zu_Variant* target = MakeElement(to);  // members never move, so source stays valid
    if (!target)
        return false;
    SwapVariants(*source, *target);
    return true;
}

bool Zu_JArrayObject::ExchangeElements(int32_t i, int32_t j)
{
    if (i == j)
        return true;
    Zu_Variant* a = FindElement(i);
    Zu_Variant* b = FindElement(j);
    if (a && b) {
        SwapVariants(*a, *b);
        return true;
    }
    if (!a && !b)
        return true;
    if (!a) {  // keep a as the present one
        a = b;
        std::swap(i, j);
    }
    Zu_Variant* made = MakeElement(j);
    if (!made)
        return false;
    SwapVariants(*a, *made);
    RemoveElement(i);
    return true;
}

Zu_JArrayObject* Zu_JArrayObject::NewSibling() const
{
    auto* array = new Zu_JArrayObject();
    if (array)
        array->SetPrototype(GetPrototype());
    return array;
}

// ---- elements for hosts ----

Zu_Variant* Zu_JArrayObject::GetElement(int32_t index) const noexcept
{
    return index >= 0 ? FindElement(index) : nullptr;
}

Zu_Variant* Zu_JArrayObject::GetElement(int32_t index, const char* name) const noexcept
{
    if (index < 0)
        return nullptr;
    if (Zu_Variant* element = FindDense(index))
        return element;
    return GetMemberCount() > 0 ? FindTableMember(name) : nullptr;
}

int32_t Zu_JArrayObject::SetElement(int32_t index, const Zu_Variant& value)
{
    if (index < 0 || index == INT32_MAX)
        return ZU_E_BADINDEX;
    if (!WriteElement(index, value))
        return ZU_E_FAIL;
    if (index >= m_length)
        m_length = index + 1;
    return ZU_S_OK;
}

int32_t Zu_JArrayObject::SetLength(int32_t n)
{
    if (n < 0)
        return ZU_E_BADINDEX;
    const int32_t old = m_length;
    if (n > old) {
        if (n > kMaxFilledLength)
            return ZU_E_BADINDEX;
        for (int32_t k = old; k < n; ++k) {
            if (!WriteElement(k, Zu_Variant::_ZuNullVariant)) {
                m_length = k;
                return ZU_E_FAIL;
            }
        }
    } else {
        if (m_denseCount <= old) {
            TruncateDense(n);
        } else {  // elements above length stay
            for (int32_t k = n; k < old; ++k)
                if (FindDense(k))
                    RemoveDense(k);
        }
        RemoveTableElements(n, old);
    }
    m_length = n;
    return ZU_S_OK;
}

void Zu_JArrayObject::RemoveTableElements(int32_t from, int32_t to) noexcept
{
    const int32_t count = GetMemberCount();
    if (count == 0)
        return;
    Zu_JMemberTable* table = GetMemberTable();
    if (to - from <= count) {
        for (int32_t k = to - 1; k >= from; --k)
            table->RemoveByName(IndexName(k));
    } else {
        // Fewer members than positions to clear (a sparse array): visit the members instead.
        for (int32_t pos = count - 1; pos >= 0; --pos) {
            const int32_t index = CanonicalIndex(table->GetNameAt(pos));
            if (index >= from && index < to)
                table->RemoveAt(pos);
        }
    }
}

int32_t Zu_JArrayObject::FromVariantList(const Zu_VariantArray& items)
{
    if (GetMemberCount() > 0)
        GetMemberTable()->RemoveAll();
    TruncateDense(0);
    m_length = 0;
    const int32_t n = items.GetCount();
    for (int32_t i = 0; i < n; ++i) {
        const Zu_Variant* item = items.GetAt(i);
        if (SetElement(i, item ? *item : Zu_Variant::_ZuNullVariant) != 0)
            return ZU_E_FAIL;
    }
    return ZU_S_OK;
}

int32_t Zu_JArrayObject::Join(const Zu_XString& separator, Zu_XString& out) const
{
    JoinGuard guard(this);
    if (!guard.ok) {
        out.Empty();
        return ZU_S_OK;
    }
    TextBuilder text;
    Zu_XString scratch;
    for (int32_t k = 0; k < m_length && text.IsOk(); ++k) {
        if (k > 0)
            text.Append(separator);
        if (const Zu_Variant* element = FindElement(k))
            AppendElementText(text, *element, scratch);
    }
    const Zu_XString& joined = text.GetText();
    if (!text.IsOk())
        return ZU_E_FAIL;
    out = joined;
    return ZU_S_OK;
}

// ---- script members ----

using Self = Zu_JArrayObject;  // keeps each row on one line

static const _MAP_OBJPROP_INFO s_propRows[] = {
    ZU_PROP_ROW("length", 102, 0, &Self::prop_get_length, &Self::prop_set_length),
    ZU_MAP_END
};

static const _MAP_OBJMETHOD_INFO s_methodRows[] = {
    //                     name              id    argc  handler                                   usage
    ZU_CHECKED_METHOD_ROW("concat",         1001, 1,    &Self::method_concat,                     "concat([varItemN[, varItemN]*])"),
    ZU_CHECKED_METHOD_ROW("join",           1003, 1,    &Self::method_join,                       "join(strSeparator)"),
    ZU_CHECKED_METHOD_ROW("pop",            1004, 0,    &Self::method_pop,                        "pop()"),
    ZU_CHECKED_METHOD_ROW("push",           1005, 1,    &Self::method_push,                       "push([varItemN[, varItemN]*])"),
    ZU_CHECKED_METHOD_ROW("reverse",        1006, 0,    &Self::method_reverse,                    "reverse()"),
    ZU_CHECKED_METHOD_ROW("shift",          1007, 0,    &Self::method_shift,                      "shift()"),
    ZU_CHECKED_METHOD_ROW("slice",          1008, 2,    &Self::method_slice,                      "slice(nStart[, nEnd])"),
    ZU_CHECKED_METHOD_ROW("sort",           1009, 1,    &Self::method_sort,                       "sort([objSortFunction])"),
    ZU_CHECKED_METHOD_ROW("splice",         1010, 2,    &Self::method_splice,                     "splice(nStart, nSeleteCount, [varItemN[, varItemN]*])"),
    ZU_CHECKED_METHOD_ROW("toLocaleString", 1011, 0,    &Zu_JObjectObject::method_toLocaleString, "toLocaleString([locale])"),
    ZU_CHECKED_METHOD_ROW("toString",       1012, 0,    &Zu_JObjectObject::method_toString,       "toString([nRadix])"),
    ZU_CHECKED_METHOD_ROW("unshift",        1013, 1,    &Self::method_unshift,                    "unshift([varItemN[, varItemN]*])"),
    ZU_CHECKED_METHOD_ROW("valueOf",        1014, 0,    &Zu_JObjectObject::method_valueOf,        "valueOf()"),
    ZU_MAP_END
};

ZU_IMPLEMENT_PROP_MAP(Zu_JArrayObject, Zu_JObjectObject, s_propRows)
// Over the root's map: Object.prototype's other methods reach arrays as copied members.
ZU_IMPLEMENT_METHOD_MAP(Zu_JArrayObject, Zu_Object, s_methodRows)

int32_t Zu_JArrayObject::prop_get_length(Zu_Variant& out)
{
    out.AssignInt32(m_length);
    return ZU_S_OK;
}

int32_t Zu_JArrayObject::prop_set_length(const Zu_Variant& value)
{
    return SetLength(value.ToInt32());
}

int32_t Zu_JArrayObject::method_concat(const Zu_Variant* args, int count, Zu_Variant& result)
{
    if (!args || count < 1) {
        result.Reset();
        return ZU_S_OK;
    }
    Zu_JArrayObject* joined = NewSibling();
    Zu_ObjectPtr keep(joined);
    if (!joined)
        return ZU_E_FAIL;
    for (int32_t k = 0; k < m_length; ++k) {
        if (const Zu_Variant* element = FindElement(k)) {
            if (joined->SetElement(k, *element) != 0)
                return ZU_E_FAIL;
        }
    }
    int64_t position = m_length;
    for (int i = 0; i < count; ++i) {
        const Zu_Variant& arg = args[i].Deref();
        Zu_Object* object = arg.ToObject();
        if (Zu_JArrayObject* array = arg.GetType() == ZU_VT_OBJECT ? AsJArrayObject(object) : nullptr) {
            const int32_t n = array->GetLength();
            if (position + n >= INT32_MAX)
                return ZU_E_BADINDEX;
            for (int32_t k = 0; k < n; ++k) {
                if (const Zu_Variant* element = array->FindElement(k)) {
                    if (joined->SetElement(int32_t(position + k), *element) != 0)
                        return ZU_E_FAIL;
                }
            }
            position += n;
        } else if (arg.GetType() == ZU_VT_ARRAY && object) {
            const auto* items = static_cast<const Zu_VariantArrayObject*>(object);
            const int32_t n = items->GetCount();
            if (position + n >= INT32_MAX)
                return ZU_E_BADINDEX;
            for (int32_t k = 0; k < n; ++k) {
                if (joined->SetElement(int32_t(position + k), *items->GetAt(k)) != 0)
                    return ZU_E_FAIL;
            }
            position += n;
        } else {
            if (position + 1 >= INT32_MAX)
                return ZU_E_BADINDEX;
            if (joined->SetElement(int32_t(position), arg) != 0)
                return ZU_E_FAIL;
            ++position;
        }
    }
    result.SetObjectValue(joined, 0);
    return ZU_S_OK;
}

int32_t Zu_JArrayObject::method_join(const Zu_Variant* args, int count, Zu_Variant& result)
{
    // Without a separator (or with undefined) the elements are separated by commas.
    static const Zu_XString s_comma(",", 1);
    const bool given = args && count >= 1 && args[0].Deref().GetType() != ZU_VT_EMPTY;
    Zu_XString text;
    if (Join(given ? args[0].GetString() : s_comma, text) != 0)
        return ZU_E_FAIL;
    result.AssignString(text);
    return ZU_S_OK;
}

int32_t Zu_JArrayObject::method_pop(const Zu_Variant*, int, Zu_Variant& result)
{
    result.Reset();
    if (m_length == 0)
        return ZU_S_OK;
    const int32_t last = m_length - 1;
    if (const Zu_Variant* element = FindElement(last))
        result.SetValue(*element);
    RemoveElement(last);
    m_length = last;
    return ZU_S_OK;
}

int32_t Zu_JArrayObject::method_push(const Zu_Variant* args, int count, Zu_Variant& result)
{
    if (!args || count < 1) {
        result.Reset();
        return ZU_S_OK;
    }
    if (int64_t(m_length) + count >= INT32_MAX)
        return ZU_E_BADINDEX;
    for (int i = 0; i < count; ++i) {
        if (!WriteElement(m_length, args[i]))
            return ZU_E_FAIL;
        ++m_length;
    }
    result.AssignInt32(m_length);
    return ZU_S_OK;
}

int32_t Zu_JArrayObject::method_reverse(const Zu_Variant*, int, Zu_Variant& result)
{
    const int32_t n = m_length;
    for (int32_t i = 0; i < n / 2; ++i) {
        if (!ExchangeElements(i, n - 1 - i))
            return ZU_E_FAIL;
    }
    result.SetObjectValue(this, 0);
    return ZU_S_OK;
}

int32_t Zu_JArrayObject::method_shift(const Zu_Variant*, int, Zu_Variant& result)
{
    result.Reset();
    if (m_length == 0)
        return ZU_S_OK;
    if (const Zu_Variant* first = FindElement(0))
        result.SetValue(*first);
    for (int32_t k = 1; k < m_length; ++k) {
        if (!MoveElement(k, k - 1))
            return ZU_E_FAIL;
    }
    RemoveElement(m_length - 1);
    --m_length;
    return ZU_S_OK;
}

int32_t Zu_JArrayObject::method_slice(const Zu_Variant* args, int count, Zu_Variant& result)
{
    if (!args || count < 1)
        return ZU_E_FAIL;
    const int32_t start = ClampPosition(args[0], m_length);
    const int32_t end = count >= 2 ? ClampPosition(args[1], m_length) : m_length;
    Zu_JArrayObject* part = NewSibling();
    Zu_ObjectPtr keep(part);
    if (!part)
        return ZU_E_FAIL;
    for (int32_t k = 0; k < end - start; ++k) {
        if (const Zu_Variant* element = FindElement(start + k)) {
            if (!part->WriteElement(k, *element))
                return ZU_E_FAIL;
        }
    }
    part->m_length = end > start ? end - start : 0;  // trailing holes count
    result.SetObjectValue(part, 0);
    return ZU_S_OK;
}

int32_t Zu_JArrayObject::method_sort(const Zu_Variant* args, int count, Zu_Variant& result)
{
    int32_t status;
    if (args && count >= 1) {
        Zu_JFunctionObject* comparator = Zu_JFunctionObject::AsJFunctionObject(args[0].Deref().ToObject());
        if (!comparator || !GetRunBaseObject())
            return ZU_E_FAIL;
        status = SortByFunction(comparator);
    } else {
        status = SortByText();
    }
    if (status != 0)
        return status;
    result.SetObjectValue(this, 0);
    return ZU_S_OK;
}

int32_t Zu_JArrayObject::SortByText()
{
    const int32_t n = m_length;
    if (n < 2)
        return ZU_S_OK;
    // Texts made once; elements are not converted otherwise and nothing runs while sorting. An
    // integral number's digits stay in its key; other texts are held by texts.
    Zu_VariantArrayBase texts;
    SortOrder<int32_t> order;
    auto* keys = static_cast<SortKey*>(ZuMemAlloc(size_t(n) * sizeof(SortKey)));
    struct FreeKeys {
        SortKey* keys;
        ~FreeKeys() { ZuMemFree(keys); }
    } freeKeys{keys};
    if (!keys || !order.Init(n))
        return ZU_E_FAIL;
    static const Zu_XString s_undefined("undefined");
    for (int32_t k = 0; k < n; ++k) {
        order.items[k] = k;
        SortKey& key = keys[k];
        const Zu_XString* text = &s_undefined;
        if (const Zu_Variant* element = FindElement(k)) {
            char digits[32];
            if (const int length = IntegralText(element->Deref(), digits)) {
                std::memcpy(key.digits, digits, size_t(length));
                key.data = key.digits;
                key.length = length;
                continue;
            }
            if (texts.GetCount() == 0 && !texts.SetSize(n))
                return ZU_E_FAIL;
            Zu_Variant keep(element->Deref());
            Zu_XString converted;
            keep.ToString(converted);
            Zu_Variant* held = texts.GetAt(k);
            held->AssignString(converted);
            text = &held->m_val.strVal;
        }
        key.data = text->GetDataPtr();
        key.length = text->GetLength();
    }
    auto greater = [keys](int32_t a, int32_t b) -> int32_t {
        return CompareKeys(keys[a], keys[b]) > 0 ? 1 : 0;
    };
    const int32_t st = order.Sort(greater);
    return st != 0 ? st : ApplyOrder(order.items, n);
}

int32_t Zu_JArrayObject::SortByFunction(Zu_Object* comparator)
{
    Zu_JFunctionObject* function = Zu_JFunctionObject::AsJFunctionObject(comparator);
    Zu_Object* runBase = GetRunBaseObject();
    if (!function || !runBase)
        return ZU_E_FAIL;
    // The comparator may change or drop this array and the member holding itself.
    Zu_ObjectPtr keepSelf(this);
    Zu_ObjectPtr keepFunction(function);
    const int32_t n = m_length;
    if (n < 2)
        return ZU_S_OK;
    // The comparator sees the values as they were when the sort began (a hole as EMPTY),
    // whatever it does to the array meanwhile.
    Zu_VariantArrayBase values;
    SortOrder<ValueItem> order;
    if (!values.SetSize(n) || !order.Init(n))
        return ZU_E_FAIL;
    for (int32_t k = 0; k < n; ++k) {
        Zu_Variant* value = values.GetAt(k);
        if (const Zu_Variant* element = FindElement(k))
            value->SetValue(*element);
        order.items[k] = ValueItem{value->m_val.raw, value->m_classId, k, value->m_type};
    }
    // A value without a counted payload comes from its item (SetValue's words), any other from
    // values: the merge then reads its items in order, not the values by position.
    auto load = [&values](Zu_Variant& to, const ValueItem& item) {
        if (!(item.type & ZU_VT_OWNS_MASK)) {
            to.m_type = item.type;
            to.m_classId = item.classId;
            to.m_val.raw = item.raw;
        } else {
            to.SetValue(*values.GetAt(item.pos));
        }
    };
    auto greater = [&load, function, runBase](const ValueItem& a, const ValueItem& b) -> int32_t {
        Zu_Variant pair[2];  // copies: the comparator may write its arguments
        load(pair[0], a);
        load(pair[1], b);
        Zu_Variant answer;
        // Held: keepFunction counts the comparator for the whole sort.
        const int32_t st = function->CallHeld(runBase, runBase, nullptr, pair, 2, answer);
        if (st == kStopStatus)
            return st;
        if (st < 0)
            return ZU_E_FAIL;
        return PositiveInt32(answer) ? 1 : 0;
    };
    const int32_t st = order.Sort(greater);
    if (st != 0)
        return st;
    // The positions in sorted order, written over the merge buffer (at least 4 n bytes).
    auto* positions = reinterpret_cast<int32_t*>(order.scratch);
    for (int32_t k = 0; k < n; ++k) {
        const int32_t pos = order.items[k].pos;
        positions[k] = pos;
    }
    return ApplyOrder(positions, n);
}

bool Zu_JArrayObject::GatherDense(const int32_t* order, int32_t n)
{
    // Variants move as plain bytes (as SwapVariants moves them): each value is read once.
    auto* moved = static_cast<Zu_Variant*>(ZuMemAlloc(size_t(n) * sizeof(Zu_Variant)));
    if (!moved)
        return false;
    uint8_t* present;
    for (int32_t p = 0; p < n; ++p) {
        const Zu_Variant* from = DenseSlot(order[p], present);
        if (from->IsByRef()) {
            ZuMemFree(moved);
            return false;
        }
        std::memcpy(static_cast<void*>(moved + p), static_cast<const void*>(from), sizeof(Zu_Variant));
    }
    for (int32_t p = 0; p < n; ++p)
        std::memcpy(static_cast<void*>(DenseSlot(p, present)), static_cast<const void*>(moved + p), sizeof(Zu_Variant));
    ZuMemFree(moved);
    return true;
}

int32_t Zu_JArrayObject::ApplyOrder(int32_t* order, int32_t n)
{
    // Present dense elements are gathered; otherwise each cycle of the permutation is followed
    // with exchanges, a visited entry becoming its own position.
    const bool gathered = n <= m_denseCount && m_densePresent == m_denseCount && GatherDense(order, n);
    for (int32_t i = 0; i < n && !gathered; ++i) {
        int32_t j = i;
        while (order[j] != i) {
            const int32_t k = order[j];
            if (!ExchangeElements(j, k))
                return ZU_E_FAIL;
            order[j] = j;
            j = k;
        }
        order[j] = j;
    }
    // A comparator that shortened the array: the elements sorted into place still count.
    for (int32_t k = n - 1; k >= m_length; --k) {
        if (FindElement(k)) {
            m_length = k + 1;
            break;
        }
    }
    return ZU_S_OK;
}

int32_t Zu_JArrayObject::method_splice(const Zu_Variant* args, int count, Zu_Variant& result)
{
    if (!args || count < 2)
        return ZU_E_FAIL;
    const int32_t length = m_length;
    const int32_t start = ClampPosition(args[0], length);
    int32_t removeCount = args[1].ToInt32();
    if (removeCount < 0)
        removeCount = 0;
    if (removeCount > length - start)
        removeCount = length - start;
    const int32_t items = count - 2;
    const int64_t newLength = int64_t(length) + items - removeCount;
    if (newLength >= INT32_MAX)
        return ZU_E_BADINDEX;

    Zu_JArrayObject* removed = NewSibling();
    Zu_ObjectPtr keep(removed);
    if (!removed)
        return ZU_E_FAIL;
    for (int32_t k = 0; k < removeCount; ++k) {
        if (const Zu_Variant* element = FindElement(start + k)) {
            if (!removed->WriteElement(k, *element))
                return ZU_E_FAIL;
        }
    }
    removed->m_length = removeCount;

    const int32_t tail = start + removeCount;
    if (items < removeCount) {
        for (int32_t i = 0; i < items; ++i) {
            if (!WriteElement(start + i, args[2 + i]))
                return ZU_E_FAIL;
        }
        const int32_t shift = removeCount - items;
        for (int32_t k = tail; k < length; ++k) {
            if (!MoveElement(k, k - shift))
                return ZU_E_FAIL;
        }
        for (int32_t k = length - shift; k < length; ++k)
            RemoveElement(k);
    } else {
        const int32_t shift = items - removeCount;
        for (int32_t k = length - 1; shift > 0 && k >= tail; --k) {
            if (!MoveElement(k, k + shift))
                return ZU_E_FAIL;
        }
        for (int32_t i = 0; i < items; ++i) {
            if (!WriteElement(start + i, args[2 + i]))
                return ZU_E_FAIL;
        }
    }
    m_length = int32_t(newLength);
    result.SetObjectValue(removed, 0);
    return ZU_S_OK;
}

int32_t Zu_JArrayObject::method_unshift(const Zu_Variant* args, int count, Zu_Variant& result)
{
    if (!args || count < 1) {
        result.Reset();
        return ZU_S_OK;
    }
    const int32_t length = m_length;
    if (int64_t(length) + count >= INT32_MAX)
        return ZU_E_BADINDEX;
    for (int32_t k = length - 1; k >= 0; --k) {
        if (!MoveElement(k, k + count))
            return ZU_E_FAIL;
    }
    for (int i = 0; i < count; ++i) {
        if (!WriteElement(i, args[i]))
            return ZU_E_FAIL;
    }
    m_length = length + count;
    result.AssignInt32(m_length);
    return ZU_S_OK;
}

// ---- the constructor function ----

int32_t Zu_JArrayObject::method_Array(Zu_Object* self, const Zu_Variant* args, int count,
                                      Zu_Variant& result)
{
    int32_t status;
    Zu_JArrayObject* array = NewFromConstructorOf(self, status);
    Zu_ObjectPtr keep(array);
    if (!array)
        return status;
    if (!args || count < 0)
        count = 0;
    const Zu_Variant* only = count == 1 ? &args[0].Deref() : nullptr;
    if (only && only->GetType() == ZU_VT_ARRAY) {
        const auto* items = static_cast<const Zu_VariantArrayObject*>(only->ToObject());
        const int32_t n = items ? items->GetCount() : 0;
        for (int32_t i = 0; i < n; ++i) {
            if (array->SetElement(i, *items->GetAt(i)) != 0)
                return ZU_E_FAIL;
        }
    } else if (only && only->GetType() == ZU_VT_INT32) {
        status = array->SetLength(only->m_val.intVal);
        if (status != 0)
            return status;
    } else {
        for (int i = 0; i < count; ++i) {
            if (array->SetElement(i, args[i]) != 0)
                return ZU_E_FAIL;
        }
    }
    result.SetObjectValue(array, 0);
    return ZU_S_OK;
}

// ---- array literals ----

Zu_JArrayObject* ZuNewArrayFromGlobal(Zu_Object* context, int32_t& status)
{
    Zu_Object* global = context ? context->GetGlobalObject() : nullptr;
    if (!global) {
        status = ZU_E_NOTAVAILABLE;
        return nullptr;
    }
    return Zu_JArrayObject::NewFromConstructorOf(global, status);
}

Zu_JArrayObject* ZuNewArrayFromGlobal(Zu_Object* context)
{
    int32_t status;
    return ZuNewArrayFromGlobal(context, status);
}
