// Zu_JArrayObject: the script Array: elements are the members named "0", "1", ... of the script
// object; the class keeps `length` in step with them and holds the Array.prototype methods.
#pragma once

#include <cstdint>

#include "ScriptLib/builtins/Zu_JObjectObject.h"
#include "foundation/Zu_XString.h"
#include "object/Zu_ObjectMap.h"
#include "platform/Zu_Platform.h"
#include "value/Zu_Variant.h"
#include "value/Zu_VariantArray.h"

// Invariants: 0 <= length <= INT32_MAX; element k is the member whose name is the plain decimal
// text of k; a missing member is a hole (different from a member holding EMPTY). length is one
// more than the highest index ever added unless the `length` property or a method changed it,
// so members at or above length may exist only after such a change.
// Storage: elements added in index order from 0 while the member table is empty live in dense
// slots 0..denseCount-1 (the table never holds a present slot's name); every other member is
// in the table. So the slots are the oldest members, in index order, and listing them first
// keeps insertion order. A slot never moves, and its block is freed only with the array's
// members (OnDestroy or the destructor): a reference into it stays valid after the element
// goes (an emptied slot holds EMPTY).
class ZU_API Zu_JArrayObject : public Zu_JObjectObject {
public:
    // Largest length the `length` property grows an array to: growing adds one EMPTY member per
    // new position, so the bound caps the memory one write can claim.
    static constexpr int32_t kMaxFilledLength = 1 << 22;

    Zu_JArrayObject() noexcept;  // length 0, no members, no prototype
    ~Zu_JArrayObject() override;
    Zu_JArrayObject(const Zu_JArrayObject&) = delete;
    Zu_JArrayObject& operator=(const Zu_JArrayObject&) = delete;

    static const char* _TypeName() noexcept;  // "JArrayObject"
    static ZuTypeCode _TypeCode() noexcept;
    // The object itself when it is an array (type test by code), else null.
    static Zu_JArrayObject* AsJArrayObject(const Zu_Object* object) noexcept;
    // A new array whose prototype comes from owner's member "Array" (read with GetVariable), as
    // `new` gives it (count 0: the caller takes the first reference). Null with
    // ZU_E_NOCONSTRUCTOR when owner is null or has no such member, ZU_E_NOTAVAILABLE when no
    // memory is left.
    static Zu_JArrayObject* NewFromConstructorOf(const Zu_Object* owner, int32_t& status);

    // ---- overrides ----
    const char* GetTypeName() const override;
    int IsInstanceOf(ZuTypeCode typeCode) const override;
    int IsInstanceOf(const char* typeName) const override;
    // Elements 0..length-1 joined by ","; 1.
    int ConvToString(Zu_XString& out) const override;
    // The member is added through the script object (-1 when that fails); a name whose number
    // (Zu_XString::ToDouble, base 0) is finite, integral and not below length makes length that
    // number + 1. A number whose successor passes the int32 range leaves length unchanged.
    int32_t AddVariable(const Zu_XString& name) override;
    int32_t AddVariable(const Zu_XString& name, const Zu_Variant& value) override;
    int32_t AddVariable(const Zu_XString& name, const Zu_Variant& value, int flags) override;
    // An index name reaches a present dense element; other names go to the script object.
    int32_t DelVariable(const Zu_XString& name) override;
    // Drops the prototype, then the member table and the dense elements; length 0.
    void OnDestroy() override;
    // The dense elements too.
    void TraceReferences(Zu_ReferenceTracer& tracer) const override;

    ZU_DECLARE_OBJECT_MAP()

    // ---- elements for hosts ----
    int32_t GetLength() const noexcept { return m_length; }
    // Own members, dense elements and the table's together.
    int32_t GetOwnMemberCount() const noexcept { return m_densePresent + GetMemberCount(); }
    // As a write of the `length` property: 0; ZU_E_BADINDEX (nothing changed) for n below 0 or
    // a growth beyond kMaxFilledLength.
    int32_t SetLength(int32_t n);
    // The stored value of element index, or null for a hole.
    Zu_Variant* GetElement(int32_t index) const noexcept;
    // The same for a caller that has the index's plain decimal text (name) at hand.
    Zu_Variant* GetElement(int32_t index, const char* name) const noexcept;
    // Element index := a copy of value (attribute 0); length follows as in AddVariable. 0, or
    // ZU_E_BADINDEX for an index outside [0, INT32_MAX), ZU_E_FAIL when no memory is left.
    int32_t SetElement(int32_t index, const Zu_Variant& value);
    // Drops every member, then items become elements 0..n-1 in order; length n. 0, or ZU_E_FAIL
    // when a member cannot be made (the items before it stay).
    int32_t FromVariantList(const Zu_VariantArray& items);
    // Elements 0..length-1 with separator between every two; holes, EMPTY and NULL give empty
    // text. An array already being joined on this thread (a cycle) gives the empty text. 0, or
    // ZU_E_FAIL when the text would pass the int32 range (out untouched).
    int32_t Join(const Zu_XString& separator, Zu_XString& out) const;

    // ---- script members ----
    int32_t prop_get_length(Zu_Variant& out);  // INT32 length
    int32_t prop_set_length(const Zu_Variant& value);  // SetLength(value's ToInt32)

    int32_t method_concat(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_join(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_pop(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_push(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_reverse(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_shift(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_slice(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_sort(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_splice(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_unshift(const Zu_Variant* args, int count, Zu_Variant& result);

    // The global function Array(...), run on self (whose member "Array" is the constructor):
    // one ARRAY argument gives its items as elements, one INT32 n an array of length n
    // (ZU_E_BADINDEX for n below 0 or beyond kMaxFilledLength), any other arguments the
    // elements 0.. in order. ZU_E_NOCONSTRUCTOR without "Array".
    static int32_t method_Array(Zu_Object* self, const Zu_Variant* args, int count,
                                Zu_Variant& result);

protected:
    int32_t GetSlotCount() const noexcept override { return m_denseCount; }
    const Zu_Variant* PeekSlot(int32_t pos, Zu_XString& name) const override;
    Zu_Variant* FindSlotMember(const char* name) const noexcept override;

private:
    // Dense block b holds 8 << b slots, the first being slot 8 * (2^b - 1); a block is the
    // slots' values followed by one present byte per slot.
    static constexpr int kMaxBlocks = 29;
    Zu_Variant* DenseSlot(int32_t index, uint8_t*& present) const noexcept;
    // The present dense element index, or null.
    Zu_Variant* FindDense(int32_t index) const noexcept
    {
        uint8_t* present;
        Zu_Variant* slot = uint32_t(index) < uint32_t(m_denseCount) ? DenseSlot(index, present) : nullptr;
        return slot && *present ? slot : nullptr;
    }
    // A new present slot at denseCount; null when no memory is left.
    Zu_Variant* AppendDense();
    // Empties a present slot (the value released after the slot is marked) and drops trailing
    // empty slots.
    void RemoveDense(int32_t index) noexcept;
    // Empties slots n and above; the blocks stay.
    void TruncateDense(int32_t n) noexcept;
    // Frees every block.
    void ReleaseDense() noexcept;
    // Removes the table's elements from..to-1.
    void RemoveTableElements(int32_t from, int32_t to) noexcept;

    // Element primitives by index; none changes length.
    Zu_Variant* FindElement(int32_t index) const noexcept;
    Zu_Variant* MakeElement(int32_t index);  // find or add; null when no memory is left
    void RemoveElement(int32_t index) noexcept;
    bool WriteElement(int32_t index, const Zu_Variant& value);  // attribute 0
    // Element to := element from (a hole removes to); from keeps to's old value, for the caller
    // to overwrite or remove.
    bool MoveElement(int32_t from, int32_t to);
    // Elements i and j change places, holes included.
    bool ExchangeElements(int32_t i, int32_t j);
    // A new empty array with this array's prototype; null when no memory is left.
    Zu_JArrayObject* NewSibling() const;
    // The stable merge sorts: equal elements keep their order.
    int32_t SortByText();
    int32_t SortByFunction(Zu_Object* comparator);
    // Element p := the element that was at order[p], for p below n (holes moving like values);
    // order is used up.
    int32_t ApplyOrder(int32_t* order, int32_t n);
    // ApplyOrder's result when elements 0..n-1 are present dense slots: the values gathered in
    // their new order, then written back. False, nothing changed, when one is a reference (or
    // no memory is left).
    bool GatherDense(const int32_t* order, int32_t n);

    int32_t m_length;
    int32_t m_denseCount = 0;    // dense slots in use, present or empty
    int32_t m_densePresent = 0;  // present dense slots
    int32_t m_blockCount = 0;    // allocated blocks
    Zu_Variant** m_blocks = nullptr;  // kMaxBlocks entries once the first slot is made
};

// The array of an array literal: a new array with the prototype of the "Array" constructor of
// context's global object, unreferenced (the caller takes the first reference). Null with
// status ZU_E_NOTAVAILABLE when context or its global object is missing, ZU_E_NOCONSTRUCTOR
// when the global object has no "Array".
ZU_API Zu_JArrayObject* ZuNewArrayFromGlobal(Zu_Object* context, int32_t& status);
ZU_API Zu_JArrayObject* ZuNewArrayFromGlobal(Zu_Object* context);
