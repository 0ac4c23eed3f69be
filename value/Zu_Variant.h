// Zu_Variant: the tagged value of the library: a 16-byte record that owns one reference to the
// text, byte block or object it holds. Writers: raw setters, write-through setters, Assign forms.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

#include "foundation/Zu_Buffer.h"
#include "foundation/Zu_SharedBuffer.h"
#include "foundation/Zu_XString.h"
#include "object/Zu_Object.h"
#include "platform/Zu_Platform.h"

class Zu_Decimal;
class Zu_DecimalPtr;
class Zu_DateTime;
class Zu_DateTimePtr;

// Type codes; no other code is ever stored. Bit 0x10: holds a shared text or byte block;
// bit 0x20: holds a counted object.
enum ZU_VARIANT_TYPE : uint8_t {
    ZU_VT_EMPTY = 0,
    ZU_VT_NULL = 1,
    ZU_VT_BOOLEAN = 2,
    ZU_VT_INT32 = 3,
    ZU_VT_DOUBLE = 4,
    ZU_VT_OBJPROP = 11,
    ZU_VT_OBJMETHOD = 12,
    ZU_VT_BYREF = 15,
    ZU_VT_STRING = 21,
    ZU_VT_BLOB = 26,
    ZU_VT_OBJECT = 38,
    ZU_VT_ARRAY = 39,
    ZU_VT_DECIMAL = 40,
    ZU_VT_DATE = 41,
};
constexpr uint8_t ZU_VT_SHARED_BLOCK = 0x10;
constexpr uint8_t ZU_VT_COUNTED_OBJECT = 0x20;
constexpr uint8_t ZU_VT_OWNS_MASK = 0x30;

// Low nibble of the attribute byte: member flags. Plain constants, so that member flags and a
// declared type combine without casts.
typedef uint8_t ZU_MEMBER_ATTR;
constexpr ZU_MEMBER_ATTR ZU_ATTR_DONTENUM = 0x01;
constexpr ZU_MEMBER_ATTR ZU_ATTR_DONTDELETE = 0x02;
constexpr ZU_MEMBER_ATTR ZU_ATTR_READONLY = 0x04;
constexpr ZU_MEMBER_ATTR ZU_ATTR_FUNCTION = 0x08;

// High nibble of the attribute byte: declared type of a typed script variable.
typedef uint8_t ZU_DECLTYPE;
constexpr ZU_DECLTYPE ZU_DECLTYPE_NONE = 0x00;
constexpr ZU_DECLTYPE ZU_DECLTYPE_PRIMITIVE = 0x10;  // keeps its current primitive type
constexpr ZU_DECLTYPE ZU_DECLTYPE_NUMBER = 0x20;
constexpr ZU_DECLTYPE ZU_DECLTYPE_OBJECT = 0x30;     // null or an object of a class
constexpr ZU_DECLTYPE ZU_DECLTYPE_FUNCTION = 0x40;   // null or a script function

class ZU_API Zu_Variant {
public:
    ZU_POOL_NEW_DELETE

    // The first value word. Which member is live follows the type code; `raw` spans all 8 bytes.
    union Value {
        uint64_t raw;
        double dblVal;                         // DOUBLE
        int32_t intVal;                        // BOOLEAN, INT32
        Zu_XString strVal;                     // STRING (null handle: empty text)
        Zu_Buffer blobVal;                     // BLOB (null handle: no bytes)
        Zu_Object* objVal;                     // OBJECT, ARRAY, DECIMAL, DATE
        Zu_Variant* refVal;                    // BYREF: never a BYREF, never this record
        Zu_Object::_InvokeFuncInfo funcInfo;   // OBJPROP, OBJMETHOD

        constexpr Value() noexcept : raw(0) {}
        ~Value() {}
    };

    // Layout (exported): type, attribute, owned-child flag, reserved 0, second word, first word.
    uint8_t m_type;
    uint8_t m_attr;
    uint8_t m_owned;
    uint8_t m_reserved;
    uint32_t m_classId;  // declared class of a ZU_DECLTYPE_OBJECT variable; 0 elsewhere
    Value m_val;

    // An EMPTY value, passed or returned wherever a value is absent.
    static const Zu_Variant _ZuNullVariant;

    // Construction and release. Constructors other than the copy leave attribute and flag 0.
    constexpr Zu_Variant() noexcept : m_type(0), m_attr(0), m_owned(0), m_reserved(0), m_classId(0) {}
    // Every field but the owned-child flag (a copy never owns), one more reference.
    Zu_Variant(const Zu_Variant& source) noexcept
        : m_type(source.m_type), m_attr(source.m_attr), m_owned(0), m_reserved(0),
          m_classId(source.m_classId)
    {
        m_val.raw = source.m_val.raw;
        if (m_type & ZU_VT_OWNS_MASK)
            AddRefHeld();
    }
    // Takes the source's reference, leaving it EMPTY; a source that owns its child is copied, so
    // the child keeps the slot that tears it down.
    Zu_Variant(Zu_Variant&& source) noexcept
        : m_type(source.m_type), m_attr(source.m_attr), m_owned(0), m_reserved(0),
          m_classId(source.m_classId)
    {
        m_val.raw = source.m_val.raw;
        if (!(m_type & ZU_VT_OWNS_MASK))
            return;
        if (source.m_owned) {
            AddRefHeld();
            return;
        }
        source.m_type = 0;
        source.m_classId = 0;
        source.m_val.raw = 0;
    }
    Zu_Variant(int32_t value) noexcept : Zu_Variant() { m_type = ZU_VT_INT32; m_val.intVal = value; }
    Zu_Variant(const Zu_XString& text) noexcept;
    Zu_Variant(const char* text, int length);
    Zu_Variant(Zu_Object* object) noexcept : Zu_Variant() { SetObjectValue(object, 0); }
    ~Zu_Variant()
    {
        if (m_type & ZU_VT_OWNS_MASK)
            ReleaseHeld();
    }
    // SetValue: type and value only; the attribute byte and the owned-child flag stay.
    Zu_Variant& operator=(const Zu_Variant& source) noexcept
    {
        SetValue(source);
        return *this;
    }
    // The same result; the source's reference moves over and the source is left EMPTY, except
    // where SetValue counts nothing or keeps an owned child (then it is copied).
    Zu_Variant& operator=(Zu_Variant&& source) noexcept
    {
        if (!(source.m_type & ZU_VT_OWNS_MASK) || source.m_owned || &source == this ||
            (source.m_type == m_type && source.m_val.raw == m_val.raw)) {
            SetValue(source);
            return *this;
        }
        const uint8_t type = source.m_type;
        const uint32_t classId = source.m_classId;
        const uint64_t raw = source.m_val.raw;
        source.m_type = 0;
        source.m_classId = 0;
        source.m_val.raw = 0;
        Clear();  // after the take: the source may live inside what this variant holds
        m_type = type;
        m_classId = classId;
        m_val.raw = raw;
        return *this;
    }

    // The release step: drops what is held and zeroes the first word; type, attribute,
    // flag and second word are left for the caller to write.
    void Clear() noexcept
    {
        if (m_type & ZU_VT_OWNS_MASK)
            ReleaseHeld();
        m_val.raw = 0;
    }
    // Release, then every field zero (EMPTY).
    void Reset() noexcept
    {
        Clear();
        m_type = 0;
        m_attr = 0;
        m_owned = 0;
        m_reserved = 0;
        m_classId = 0;
    }

    // Accessors of the record.
    uint8_t GetType() const noexcept { return m_type; }
    uint8_t GetAttribute() const noexcept { return m_attr; }
    uint8_t GetOwnedChild() const noexcept { return m_owned; }
    uint32_t GetDeclaredClass() const noexcept { return m_classId; }
    bool IsByRef() const noexcept { return m_type == ZU_VT_BYREF; }
    // This variant, or the target of a BYREF (one step: a target is never a BYREF).
    const Zu_Variant& Deref() const noexcept { return m_type == ZU_VT_BYREF ? *m_val.refVal : *this; }
    Zu_Variant& Deref() noexcept { return m_type == ZU_VT_BYREF ? *m_val.refVal : *this; }
    // Member flags and declared type, as stored by named-member and typed-declaration code.
    void SetAttribute(uint8_t attr) noexcept { m_attr = attr; }
    void SetDeclaredType(uint8_t declType) noexcept { m_attr = uint8_t((declType & 0xF0) | (m_attr & 0x0F)); }
    void SetDeclaredClass(uint32_t classId) noexcept { m_classId = classId; }
    void SetOwnedChild(uint8_t owned) noexcept { m_owned = owned; }

    // Raw setters: write this variant itself, never through a BYREF.
    void SetValue(const Zu_Variant& source) noexcept                     // attr and flag kept
    {
        const Zu_Variant& from = source.Deref();
        // Neither side holds a counted payload: the words alone.
        if (!((m_type | from.m_type) & ZU_VT_OWNS_MASK)) {
            m_type = from.m_type;
            m_classId = from.m_classId;
            m_val.raw = from.m_val.raw;
            return;
        }
        CopyFrom(from);
    }
    void SetObjectValue(const Zu_Object* object, int flag) noexcept;     // attr kept
    void SetReference(const Zu_Variant* target) noexcept                 // attr and flag kept
    {
        if (!target)
            return;
        const Zu_Variant* to = &target->Deref();
        // A reference to itself would make every reader loop; refuse it.
        if (to == this)
            return;
        Clear();
        m_type = ZU_VT_BYREF;
        m_classId = 0;
        m_val.refVal = const_cast<Zu_Variant*>(to);
    }
    void SetStrValue(const char* text, int length);                      // attr and flag 0
    void SetObjPropValue(Zu_Object::_InvokeFuncInfo info) noexcept;
    void SetObjMethodValue(Zu_Object::_InvokeFuncInfo info) noexcept;

    // Write-through setters: on a BYREF they write the target; the attribute byte stays.
    void Set(const Zu_Variant& source) noexcept { Deref().SetValue(source); }  // flag kept
    void Set(const Zu_XString& text) noexcept;
    void SetStr(const char* text, int length);
    void SetBoolean(int value) noexcept;
    void Set(int32_t value) noexcept;
    void Set(uint32_t value) noexcept;                                   // same 32 bits as INT32
    void Set(double value) noexcept;
    void SetBinary(const Zu_Buffer& bytes) noexcept;
    void SetBinary(const unsigned char* data, int length);
    void SetObject(const Zu_Object* object, int flag) noexcept;         // flag 0 through a BYREF
    // ARRAY holding the handle's object (none for a null handle); nothing when already held.
    void Set(const Zu_VariantArray& array) noexcept;                     // Zu_VariantArray.cpp
    void SetNULL() noexcept;                                             // the declared type's null
    void SetObjProp(Zu_Object::_InvokeFuncInfo info) noexcept;
    void SetObjMethod(Zu_Object::_InvokeFuncInfo info) noexcept;

    // Assign forms: release, then type, attribute 0, flag 0, reserved 0, value, second word 0.
    // Never through a BYREF.
    void AssignBoolean(int value) noexcept { AssignHeader(ZU_VT_BOOLEAN); m_val.intVal = value; }
    void AssignInt32(int32_t value) noexcept { AssignHeader(ZU_VT_INT32); m_val.intVal = value; }
    void AssignDouble(double value) noexcept { AssignHeader(ZU_VT_DOUBLE); m_val.dblVal = value; }
    void AssignNull() noexcept { AssignHeader(ZU_VT_NULL); }
    void AssignString(const Zu_XString& text) noexcept;
    void AssignBlob(const Zu_Buffer& bytes) noexcept;
    // ARRAY holding the handle's object; nothing when already held (Zu_VariantArray.cpp).
    void AssignArray(const Zu_VariantArray& array) noexcept;

    // ---- setters that parse text or hold a decimal or date-time (Zu_VariantSetters.cpp) ----
    // Raw text setters: release, every field zero, then the parsed value.
    // Boolean: null or "" false; "true" true; otherwise the text's ToIntDouble, true unless
    // NaN or 0. Int32: null or "" 0; "true" 1; otherwise ToInt32(0, 0). Double: null or "" 0.0;
    // otherwise ToDouble(0, 0). Decimal: a new decimal by SetString; a text that does not parse
    // finitely takes the words "true" 1, "false" 0, "Infinity" and "-Infinity".
    void SetBooleanValue(const char* text);
    void SetInt32Value(const char* text);
    void SetDoubleValue(const char* text);
    void SetDecimalValue(const char* text);
    // Write-through forms of the same; the attribute byte stays, the owned-child flag is 0.
    void SetBoolean(const char* text);
    void SetInt32(const char* text);
    void SetDouble(const char* text);
    void SetDecimal(const char* text);
    // DECIMAL holding decimal (one more reference); nothing when already held. A null pointer
    // stores a DECIMAL without a decimal. Flag 0.
    void Set(const Zu_Decimal* decimal) noexcept;
    // DATE holding dateTime, stored by SetValue (the owned-child flag stays). The object must live
    // on the heap: the variant's reference may be the one that deletes it.
    void Set(const Zu_DateTime* dateTime) noexcept;
    // DATE holding the given date-time itself, its kind unchanged; nothing when already held.
    void SetDate(const Zu_DateTime* dateTime) noexcept;
    void SetTime(const Zu_DateTime* dateTime) noexcept;
    void SetDateTime(const Zu_DateTime* dateTime) noexcept;
    // DATE holding a new date-time set by its own setter of the same name. The doubles count
    // milliseconds from 1970 (SetDate hands on days); months count from 0; the texts are the
    // canonical digit forms.
    void SetDate(double milliseconds) noexcept;
    void SetDate(int year, int month, int day) noexcept;
    void SetDate(const Zu_XString& text);
    void SetTime(double milliseconds) noexcept;
    void SetTime(int hour, int minute, int second, int millisecond) noexcept;
    void SetTime(const Zu_XString& text);
    void SetDateTime(double milliseconds) noexcept;
    void SetDateTime(int year, int month, int day, int hour, int minute, int second,
                     int millisecond) noexcept;
    void SetDateTime(const Zu_XString& text);
    // Assign forms; nothing at all when the variant already holds that object.
    void AssignDecimal(const Zu_Decimal* decimal) noexcept;
    void AssignDate(const Zu_DateTime* dateTime) noexcept;

    // ---- conversions, tests and type names (Zu_VariantConv.cpp) ----
    // Every conversion follows a BYREF to its target and never reports an error: what has no
    // value gives NaN, 0, false, a fixed text or an empty result. base and prefix go to the text
    // conversions of Zu_XString. A finite double outside the int32 range gives INT32_MIN.
    int ToBoolean() const;
    int32_t ToInt32(int base = 0, int prefix = 0) const;
    uint32_t ToUInt32(int base = 0, int prefix = 0) const;
    double ToDouble(int base = 0, int prefix = 0) const;
    // Text read strictly (ConvToInt32, ConvToDouble: no word forms); for the operators.
    int32_t ToInt32Primitive(int base = 0) const;
    double ToDoublePrimitive(int base = 0) const;
    double ToIntDouble() const;
    // INT32, DOUBLE or DECIMAL, or EMPTY; an INT32, DOUBLE or DECIMAL variant is copied whole.
    Zu_Variant ToNumber();
    // A new decimal, or the very decimal a DECIMAL variant holds (changing it changes the
    // variant). Null only when no memory can be had.
    Zu_DecimalPtr ToDecimal();
    // A new date-time, or the very one a DATE variant holds, whatever its kind.
    Zu_DateTimePtr ToDateTime();
    Zu_DateTimePtr ToDate();
    Zu_DateTimePtr ToTime();
    // Writes the text into out; kinds without a text leave out unchanged.
    void ToString(Zu_XString& out) const;
    void ToLocaleString(Zu_XString& out, const char* locale) const;
    // ToString as a new string.
    Zu_XString GetString() const;
    // Elements' texts joined by ","; EMPTY and NULL elements add nothing. "" for a non-array.
    Zu_XString ArrayToString();
    // Element 0's ToDouble(0, 0) of a one-element array, else NaN.
    double ArrayToDouble() const;
    // The object of an OBJECT or ARRAY variant (no reference added), else null.
    Zu_Object* ToObject() const
    {
        const Zu_Variant& v = Deref();
        return v.m_type == ZU_VT_OBJECT || v.m_type == ZU_VT_ARRAY ? v.m_val.objVal : nullptr;
    }
    int IsCompatibleToString() const;
    int IsCompatibleToInteger() const;
    int IsCompatibleToDouble() const;
    int IsCompatibleToDecimal() const;
    int IsCompatibleToDateTime() const;
    // OBJECT only: the held object's answer; 0 for every other kind.
    int IsInstanceOf(const char* typeName) const;
    int IsInstanceOf(ZuTypeCode typeCode) const;
    int IsDerivedFrom(const char* typeName) const;  // always 0
    int IsDerivedFrom(ZuTypeCode typeCode) const;   // always 0
    // "EMPTY", "INT32", ... or "UNKNOWN"; a BYREF is "BYREF".
    const char* GetTypeString() const;
    // Type code of a type name, case ignored; 0 (EMPTY) for anything unknown.
    static int GetTypeNo(const char* name);
    // Dataset column type: "INT", "FLOAT", "BLOB", "BIGDECIMAL", the date kind, else "STRING".
    const char* GetDatasetTypeString() const;
    // Type code of a dataset column type name, case ignored; 21 (STRING) for anything unknown.
    static int GetDatasetTypeNo(const char* name);

    // ---- script comparisons (Zu_VarCompare.cpp) ----
    // By the pair of type codes; a BYREF compares its target. Numbers as IEEE doubles (NaN
    // unequal and unordered), texts by unsigned UTF-8 bytes, objects through their value.
    bool operator==(const Zu_Variant& other) const;
    bool operator<(const Zu_Variant& other) const;
    bool operator>(const Zu_Variant& other) const;
    bool operator<=(const Zu_Variant& other) const;
    bool operator>=(const Zu_Variant& other) const;
    // 0 when loosely equal, else -1 when less, else 1 (unordered pairs give 1).
    int Compare(const Zu_Variant& other) const;

    // ---- binary form (Zu_VariantBin.cpp) ----
    // Big-endian record: a type word, then the payload. Appends the record (a BYREF writes its
    // target's) and returns the buffer's new length; -1, with out unchanged, when the buffer
    // would pass the int32 range or cannot grow.
    int Save(Zu_Buffer& out) const;
    // Replaces the value with the record at data, reading at most size bytes; the bytes used,
    // or -1 (the variant left EMPTY) for a short, oversized or uncarried record.
    int Load(const unsigned char* data, int size);

private:
    // Drops the held block or object; an owned child (OBJECT only) first gets OnDestroy and
    // SetParentObject(null). The first word is zeroed before the object's hooks run.
    void ReleaseHeld() noexcept;
    // Adds the reference that a copy of these words holds.
    void AddRefHeld() noexcept
    {
        if (m_type & ZU_VT_SHARED_BLOCK) {
            if (m_val.blobVal.GetDataPtr())
                Zu_SharedBuffer::AddRef(m_val.blobVal.GetSharedBuffer());
        } else if (m_type & ZU_VT_COUNTED_OBJECT) {
            if (m_val.objVal)
                m_val.objVal->AddRef();
        }
    }
    void AssignHeader(uint8_t type) noexcept
    {
        Clear();
        m_type = type;
        m_attr = 0;
        m_owned = 0;
        m_reserved = 0;
        m_classId = 0;
    }
    // Writes type and value words of `source` (already resolved from a BYREF) over this one;
    // SetValue's path for a counted payload on either side.
    void CopyFrom(const Zu_Variant& source) noexcept;
};

static_assert(sizeof(Zu_XString) == sizeof(void*), "a string handle is one pointer");
static_assert(sizeof(Zu_Buffer) == sizeof(void*), "a byte buffer is one pointer");
static_assert(sizeof(Zu_Variant) == 16, "the variant record is 16 bytes");
static_assert(std::is_standard_layout_v<Zu_Variant>, "the record layout is exported");
static_assert(offsetof(Zu_Variant, m_type) == 0 && offsetof(Zu_Variant, m_attr) == 1 &&
                  offsetof(Zu_Variant, m_owned) == 2 && offsetof(Zu_Variant, m_reserved) == 3 &&
                  offsetof(Zu_Variant, m_classId) == 4 && offsetof(Zu_Variant, m_val) == 8,
              "type, attribute, flag, reserved, second word, first word");
// Trivially relocatable: nothing points into a record and each handle is a plain pointer, so
// arrays of variants may move records with memmove.
template <class T>
struct Zu_IsTriviallyRelocatable : std::is_trivially_copyable<T> {};
template <>
struct Zu_IsTriviallyRelocatable<Zu_Variant> : std::true_type {};
