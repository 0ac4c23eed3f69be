// Zu_Variant: conversions to boolean, numbers, decimal, date-time, text and object; the
// compatibility tests, the type tests and the type and dataset names.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "foundation/Zu_StrUtil.h"
#include "object/Zu_ClassObject.h"
#include "object/Zu_ObjectMap.h"
#include "value/Zu_DateTime.h"
#include "value/Zu_Decimal.h"
#include "value/Zu_Variant.h"
#include "value/Zu_VariantArray.h"

namespace {

// The NaN of every conversion: positive, quiet, only the highest fraction bit set.
const double kNaN = std::bit_cast<double>(uint64_t(0x7FF8000000000000ull));

// An IEEE double whose eleven exponent bits are all set is an infinity or a NaN, whatever its sign
// and fraction bits. 1.0 has exponent bits 0x3FF and so counts as finite.
bool IsNonFinite(double d)
{
    return (std::bit_cast<uint64_t>(d) & 0x7FF0000000000000ull) == 0x7FF0000000000000ull;
}

// Truncated toward zero inside the int32 range; NaN and the infinities give 0, any other value
// outside the range INT32_MIN (as the shift operators read such a double). Never a raw cast
// of an out-of-range value.
int32_t DoubleToInt32(double d)
{
    // Must come first: NaN fails both comparisons below and would otherwise come out as INT32_MIN
    // instead of 0.
    if (IsNonFinite(d))
        return 0;
    // The bounds are open and one past the range because the cast truncates: 2147483647.9 still
    // gives 2147483647 and -2147483648.9 still gives -2147483648. A cast from outside these bounds
    // would be undefined behaviour.
    if (d > -2147483649.0 && d < 2147483648.0)
        return int32_t(d);
    return INT32_MIN;
}

// Truncated toward zero to 64 bits, the low 32 bits kept; 0 when non-finite or of magnitude
// 2^63 or more.
uint32_t DoubleToUInt32(double d)
{
    // Written as a negated range test so that NaN, for which each comparison is false, also takes
    // the return.
    if (!(d > -9223372036854775808.0 && d < 9223372036854775808.0))
        return 0;
    // The step through int64_t makes negative values defined, since casting a negative double
    // straight to an unsigned type is not. -1.5 becomes -1 and then 0xFFFFFFFF; 4294967297.0 keeps
    // its low 32 bits and gives 1.
    return uint32_t(uint64_t(int64_t(d)));
}

// Conversions that ask an object or an array element for a value convert that value again; an
// object whose value leads back to itself (or an array holding itself) would recurse without
// end. Past this depth the value reads as EMPTY.
constexpr int kMaxNesting = 32;
// One counter per thread, shared by the number, date, text and compatibility conversions, so a
// chain that switches between them still meets a single limit.
thread_local int t_nesting = 0;

// Scope guard for one level of conversion. The constructor counts up even when the limit is passed
// and the destructor counts down regardless, so the counter stays balanced on every way out.
// Callers declare it before they recurse and must test Ok() themselves: the 32nd nested guard is
// still Ok, the 33rd is not.
class Nesting {
public:
    Nesting() noexcept : m_ok(++t_nesting <= kMaxNesting) {}
    ~Nesting() { --t_nesting; }
    // A copy would count down at its end without having counted up.
    Nesting(const Nesting&) = delete;
    Nesting& operator=(const Nesting&) = delete;
    bool Ok() const noexcept { return m_ok; }

private:
    bool m_ok;
};

// The cast is unchecked, so v must already be known to be a DECIMAL. The result is null for a
// DECIMAL without an object, which is why callers test objVal before they use it.
Zu_Decimal* DecimalOf(const Zu_Variant& v)
{
    return static_cast<Zu_Decimal*>(v.m_val.objVal);
}

// Same terms as DecimalOf: v must be a DATE, and objVal is tested before the result is used.
Zu_DateTime* DateOf(const Zu_Variant& v)
{
    return static_cast<Zu_DateTime*>(v.m_val.objVal);
}

// Elements of an ARRAY variant; a variant without an array object has none.
int ArrayCount(const Zu_Variant& v)
{
    const Zu_VariantArrayObject* array = static_cast<const Zu_VariantArrayObject*>(v.m_val.objVal);
    return array ? array->GetCount() : 0;
}

// Null means there is no element to read; JoinArray and the users of SoleElement check for it. The
// pointer refers to an element of the array, so callers must not delete it.
const Zu_Variant* ArrayElement(const Zu_Variant& v, int i)
{
    Zu_VariantArrayObject* array = static_cast<Zu_VariantArrayObject*>(v.m_val.objVal);
    return array ? array->GetAt(i) : nullptr;
}

// Element 0 of a one-element array, else null.
const Zu_Variant* SoleElement(const Zu_Variant& v)
{
    return ArrayCount(v) == 1 ? ArrayElement(v, 0) : nullptr;
}

// ToNumber's integer test: INT32 when d is integral and inside the int32 range, else DOUBLE.
Zu_Variant NumberOfDouble(double d)
{
    Zu_Variant result;
    // The range is tested before the cast that relies on it. 3.0 becomes INT32 3, while 3.5 and
    // 2147483648.0 stay DOUBLE.
    if (!IsNonFinite(d) && d >= -2147483648.0 && d <= 2147483647.0 && d == std::floor(d))
        result.AssignInt32(int32_t(d));
    else
        result.AssignDouble(d);
    return result;
}

Zu_Variant NaNNumber()
{
    Zu_Variant result;
    result.AssignDouble(kNaN);
    return result;
}

// Name of the member-map row of an OBJPROP or OBJMETHOD value ("" when none).
const char* MemberName(const Zu_Variant& v)
{
    // v must be an OBJPROP or an OBJMETHOD: whatever is not OBJPROP is read through the method
    // member of funcInfo. A missing row and a row without a name both end as "".
    const char* name = nullptr;
    if (v.m_type == ZU_VT_OBJPROP) {
        const _MAP_OBJPROP_INFO* row = ZuPropRowOf(v.m_val.funcInfo.prop);
        name = row ? row->name : nullptr;
    } else {
        const _MAP_OBJMETHOD_INFO* row = ZuMethodRowOf(v.m_val.funcInfo.method);
        name = row ? row->name : nullptr;
    }
    return name ? name : "";
}

// The elements' texts joined by ","; EMPTY and NULL elements add nothing.
void JoinArray(const Zu_Variant& v, Zu_XString& out, bool localeForm, const char* locale)
{
    // The text is gathered in a local and given to out only at the end, so converting the elements
    // cannot disturb a half-built result, even if out belongs to one of them.
    Zu_XString text;
    const int count = ArrayCount(v);
    for (int i = 0; i < count; ++i) {
        // The comma is added before the element is looked at, so a skipped element keeps its
        // place: 1, NULL, 3 gives "1,,3".
        if (i > 0)
            text += ',';
        const Zu_Variant* element = ArrayElement(v, i);
        if (!element)
            continue;
        // Looks through a reference, so a BYREF to an EMPTY or NULL value is left blank as well
        // instead of adding "undefined" or "null".
        uint8_t type = element->Deref().m_type;
        if (type == ZU_VT_EMPTY || type == ZU_VT_NULL)
            continue;
        // Lives for one pass of the loop, so the counter measures how deep arrays are nested and
        // not how many elements they have. An element past the limit is left blank but keeps its
        // comma.
        Nesting nest;
        if (!nest.Ok())
            continue;
        Zu_XString part;
        if (localeForm)
            element->ToLocaleString(part, locale);
        else
            element->ToString(part);
        text += part;
    }
    out = text;
}

// Equal texts, ASCII letters folded, null equal to "". The names are ASCII, so no locale is
// consulted.
bool SameNameNoCase(const char* a, const char* b)
{
    if (!a)
        a = "";
    // Stops at the end of the shorter text, so neither string is read past its terminator.
    for (; *a && *b; ++a, ++b) {
        unsigned char ca = static_cast<unsigned char>(*a), cb = static_cast<unsigned char>(*b);
        if (ca >= 'a' && ca <= 'z')
            ca = uint8_t(ca - 'a' + 'A');
        if (cb >= 'a' && cb <= 'z')
            cb = uint8_t(cb - 'a' + 'A');
        if (ca != cb)
            return false;
    }
    // Equal only if both texts ended together: "INT" against "INT32" leaves the terminator facing
    // '3' and fails.
    return *a == *b;
}

// One entry of a name table. A table must end with a row whose name is null, since LookUpName has
// no other way to find its end.
struct TypeNameRow {
    const char* name;
    int type;
};

// The first matching row wins. A null name compares as "", which is in neither table of this file,
// and so gives the fallback.
int LookUpName(const TypeNameRow* rows, const char* name, int otherwise)
{
    for (; rows->name; ++rows) {
        if (SameNameNoCase(name, rows->name))
            return rows->type;
    }
    return otherwise;
}

// The numeric compatibility test (dateTest false) or the date-time test.
int Compatible(const Zu_Variant& variant, bool dateTest)
{
    // References are resolved here, so BYREF needs no case below, and a value fetched from an
    // object or array is resolved again in the recursive call.
    const Zu_Variant& v = variant.Deref();
    switch (v.m_type) {
    case ZU_VT_BOOLEAN:
    case ZU_VT_INT32:
        return 1;
    case ZU_VT_DOUBLE:
        return IsNonFinite(v.m_val.dblVal) ? 0 : 1;
    case ZU_VT_STRING:
        return dateTest ? v.m_val.strVal.IsCompatibleToDateTime()
                        : v.m_val.strVal.IsCompatibleToInteger();
    case ZU_VT_OBJECT: {
        if (!v.m_val.objVal)
            return 0;
        Nesting nest;
        Zu_Variant value;
        // The guard is tested before the object is asked, so an object that keeps leading back to
        // itself ends with 0 instead of exhausting the stack.
        if (!nest.Ok() || !v.m_val.objVal->ConvToValue(value))
            return 0;
        return Compatible(value, dateTest);
    }
    case ZU_VT_ARRAY: {
        const Zu_Variant* element = SoleElement(v);
        Nesting nest;
        // An array counts as its only element does; an empty array or one with several elements is
        // not compatible.
        return element && nest.Ok() ? Compatible(*element, dateTest) : 0;
    }
    case ZU_VT_DECIMAL:
        return v.m_val.objVal && DecimalOf(v)->GetValue().status == ZU_DECIMAL_FINITE ? 1 : 0;
    case ZU_VT_DATE:
        return v.m_val.objVal ? 1 : 0;
    default:
        return 0;
    }
}

enum DateKind { kAsDateTime, kAsDate, kAsTime };

// made must not be null; ConvertToDate checks its allocation before it calls this.
void SetDateByNumber(Zu_DateTime* made, DateKind kind, double value)
{
    switch (kind) {
    case kAsDate:
        made->SetDate(value, 1);  // days from 1970
        break;
    case kAsTime:
        made->SetTime(value, 1);
        break;
    default:
        made->SetDateTime(value, 1);
        break;
    }
}

// Shared by ToDateTime, ToDate and ToTime. An existing DATE is returned as the same object
// whatever kind asks for, so a change made through the result shows in the variant too. Other
// types fill a new date-time, with kind choosing the setter.
Zu_DateTimePtr ConvertToDate(const Zu_Variant& variant, DateKind kind)
{
    const Zu_Variant& v = variant.Deref();
    if (v.m_type == ZU_VT_DATE && v.m_val.objVal)
        return Zu_DateTimePtr(DateOf(v));
    Zu_DateTimePtr result(new Zu_DateTime());
    Zu_DateTime* made = result.GetPtr();
    // The caller then receives a pointer without an object and has to test for it.
    if (!made)
        return result;
    switch (v.m_type) {
    case ZU_VT_INT32:
        SetDateByNumber(made, kind, double(v.m_val.intVal));
        break;
    case ZU_VT_DOUBLE:
        SetDateByNumber(made, kind, v.m_val.dblVal);
        break;
    case ZU_VT_DECIMAL:
        if (v.m_val.objVal)
            SetDateByNumber(made, kind, DecimalOf(v)->ToDouble());
        break;
    case ZU_VT_STRING: {
        const char* text = static_cast<const char*>(v.m_val.strVal);
        if (kind == kAsDate)
            made->SetDate(text);
        else if (kind == kAsTime)
            made->SetTime(text);
        else
            made->SetDateTime(text);
        break;
    }
    case ZU_VT_OBJECT: {
        if (!v.m_val.objVal)
            break;
        Nesting nest;
        Zu_Variant value;
        if (nest.Ok() && v.m_val.objVal->ConvToValue(value)) {
            // If value is itself a DATE, inner refers to the date-time that value holds. Copying
            // into made gives the caller an object of its own.
            Zu_DateTimePtr inner = ConvertToDate(value, kind);
            made->CopyValue(inner.GetPtr());
        }
        break;
    }
    // BOOLEAN, ARRAY, EMPTY, NULL and a DATE without a date-time are among those that end here,
    // with made left as constructed.
    default:
        break;  // 1970-01-01 00:00:00.000 of kind DATETIME
    }
    return result;
}

}  // namespace

// ---- numbers ----

int Zu_Variant::ToBoolean() const
{
    switch (m_type) {
    case ZU_VT_BOOLEAN:
    case ZU_VT_INT32:
        return m_val.intVal != 0 ? 1 : 0;
    case ZU_VT_DOUBLE:
        // NaN is the one double that differs from itself, so the second comparison filters it out.
        return m_val.dblVal != 0.0 && m_val.dblVal == m_val.dblVal ? 1 : 0;  // NaN and zeros false
    case ZU_VT_BYREF:
        return m_val.refVal->ToBoolean();
    case ZU_VT_STRING:
        return m_val.strVal.ToBoolean();
    case ZU_VT_BLOB:
        return m_val.blobVal.GetLength() >= 1 ? 1 : 0;
    case ZU_VT_OBJECT:
        // The object is not asked for its value: having one is enough, just as an array is true
        // even when it has no elements.
        return m_val.objVal ? 1 : 0;  // the typed null reads as null
    case ZU_VT_ARRAY:
        return 1;
    case ZU_VT_DECIMAL: {
        if (!m_val.objVal)
            return 0;
        const _ZUDECIMAL& d = DecimalOf(*this)->GetValue();
        // A decimal NaN is neither INFINITY nor FINITE and so reads as false, in line with the
        // DOUBLE case.
        return d.status == ZU_DECIMAL_INFINITY || (d.status == ZU_DECIMAL_FINITE && d.total != 0) ? 1 : 0;
    }
    case ZU_VT_DATE:
        return m_val.objVal ? 1 : 0;
    default:
        return 0;  // EMPTY, NULL, OBJPROP, OBJMETHOD
    }
}

// base and prefix matter only for a STRING, reached directly or through references. Values fetched
// from objects and arrays are converted with 0, 0.
int32_t Zu_Variant::ToInt32(int base, int prefix) const
{
    switch (m_type) {
    case ZU_VT_BOOLEAN:
    case ZU_VT_INT32:
        return m_val.intVal;
    case ZU_VT_DOUBLE:
        return DoubleToInt32(m_val.dblVal);
    case ZU_VT_BYREF:
        return m_val.refVal->ToInt32(base, prefix);
    case ZU_VT_STRING:
        return m_val.strVal.ToInt32(base, prefix);
    case ZU_VT_OBJECT: {
        if (!m_val.objVal)
            return 0;
        Nesting nest;
        Zu_Variant value;
        // The result of ConvToNumber is not needed: past the nesting limit, or when the object
        // sets nothing, value is still EMPTY and converts to 0.
        if (nest.Ok())
            m_val.objVal->ConvToNumber(value);
        return value.ToInt32(0, 0);
    }
    case ZU_VT_ARRAY: {
        const Zu_Variant* element = SoleElement(*this);
        Nesting nest;
        return element && nest.Ok() ? element->ToInt32(0, 0) : 0;
    }
    case ZU_VT_DECIMAL:
        return m_val.objVal ? DecimalOf(*this)->ToInt32() : 0;
    case ZU_VT_DATE:
        return m_val.objVal ? DateOf(*this)->ToInt32ByType() : 0;
    default:
        return 0;  // EMPTY, NULL, OBJPROP, OBJMETHOD, BLOB
    }
}

// DOUBLE needs its own path because ToInt32 clamps: 3000000000.0 would come out as 2147483648
// there, but is kept as 3000000000 here. OBJECT is repeated so that a DOUBLE supplied by the
// object takes this path too.
uint32_t Zu_Variant::ToUInt32(int base, int prefix) const
{
    switch (m_type) {
    case ZU_VT_DOUBLE:
        return DoubleToUInt32(m_val.dblVal);
    case ZU_VT_BYREF:
        return m_val.refVal->ToUInt32(base, prefix);
    case ZU_VT_OBJECT: {
        if (!m_val.objVal)
            return 0;
        Nesting nest;
        Zu_Variant value;
        if (nest.Ok())
            m_val.objVal->ConvToNumber(value);
        return value.ToUInt32(0, 0);
    }
    default:
        return uint32_t(ToInt32(base, prefix));  // the bits of the signed result
    }
}

// Unlike the integer conversions, this one tells a missing value from zero: NULL gives 0.0, while
// EMPTY and a null OBJECT, DECIMAL or DATE give NaN.
double Zu_Variant::ToDouble(int base, int prefix) const
{
    switch (m_type) {
    case ZU_VT_NULL:
        return 0.0;
    case ZU_VT_BOOLEAN:
    case ZU_VT_INT32:
        return double(m_val.intVal);
    case ZU_VT_DOUBLE:
        return m_val.dblVal;
    case ZU_VT_BYREF:
        return m_val.refVal->ToDouble(base, prefix);
    case ZU_VT_STRING:
        return m_val.strVal.ToDouble(base, prefix);
    case ZU_VT_OBJECT: {
        if (!m_val.objVal)
            return kNaN;
        Nesting nest;
        Zu_Variant value;
        if (nest.Ok())
            m_val.objVal->ConvToNumber(value);
        // Past the nesting limit value is still EMPTY, so the result is NaN.
        return value.ToDouble(0, 0);
    }
    case ZU_VT_ARRAY:
        return ArrayToDouble();
    case ZU_VT_DECIMAL:
        return m_val.objVal ? DecimalOf(*this)->ToDouble() : kNaN;
    case ZU_VT_DATE:
        return m_val.objVal ? DateOf(*this)->ToDoubleByType() : kNaN;
    default:
        return kNaN;  // EMPTY, OBJPROP, OBJMETHOD, BLOB
    }
}

// Differs from ToInt32 for strings alone, which go through ConvToInt32 with the given base. A
// reference passes base on; the other types ignore it.
int32_t Zu_Variant::ToInt32Primitive(int base) const
{
    switch (m_type) {
    case ZU_VT_BYREF:
        return m_val.refVal->ToInt32Primitive(base);
    case ZU_VT_STRING:
        return m_val.strVal.ConvToInt32(base);
    default:
        return ToInt32(0, 0);
    }
}

// The double counterpart of ToInt32Primitive: only a STRING, possibly behind references, uses
// base.
double Zu_Variant::ToDoublePrimitive(int base) const
{
    switch (m_type) {
    case ZU_VT_BYREF:
        return m_val.refVal->ToDoublePrimitive(base);
    case ZU_VT_STRING:
        return m_val.strVal.ConvToDouble(base);
    default:
        return ToDouble(0, 0);
    }
}

double Zu_Variant::ToIntDouble() const
{
    switch (m_type) {
    case ZU_VT_BOOLEAN:
        return m_val.intVal != 0 ? 1.0 : 0.0;
    case ZU_VT_INT32:
        return double(m_val.intVal);
    case ZU_VT_DOUBLE:
        return m_val.dblVal;
    case ZU_VT_BYREF:
        return m_val.refVal->ToIntDouble();
    case ZU_VT_STRING:
        return m_val.strVal.ToIntDouble();
    case ZU_VT_OBJECT: {
        if (!m_val.objVal)
            return kNaN;
        Nesting nest;
        Zu_Variant value;
        // A failed conversion must be caught here, because an EMPTY value would go on to read as
        // 0.0 instead of NaN.
        if (!nest.Ok() || !m_val.objVal->ConvToNumber(value))
            return kNaN;
        return value.ToIntDouble();
    }
    case ZU_VT_DECIMAL:
        return m_val.objVal ? DecimalOf(*this)->ToDouble() : kNaN;
    case ZU_VT_DATE:
        return m_val.objVal ? DateOf(*this)->ToDoubleByType() : kNaN;
    default:
        return 0.0;  // EMPTY, NULL, OBJPROP, OBJMETHOD, BLOB, ARRAY
    }
}

// Values that are already numeric keep their type, and a DECIMAL is not narrowed to a double.
// Doubles obtained from strings and arrays pass through NumberOfDouble, so a string that converts
// to 12.0 yields INT32 12. EMPTY stays EMPTY.
Zu_Variant Zu_Variant::ToNumber()
{
    switch (m_type) {
    case ZU_VT_NULL: {
        Zu_Variant zero;
        zero.AssignInt32(0);
        return zero;
    }
    case ZU_VT_BOOLEAN: {
        Zu_Variant number;
        number.AssignInt32(m_val.intVal);
        return number;
    }
    case ZU_VT_INT32:
    case ZU_VT_DOUBLE:
    case ZU_VT_DECIMAL:
        return *this;  // the whole record, attribute and flag included
    case ZU_VT_OBJPROP:
    case ZU_VT_OBJMETHOD:
    case ZU_VT_BLOB:
        return NaNNumber();
    case ZU_VT_BYREF:
        return m_val.refVal->ToNumber();
    case ZU_VT_STRING:
        return NumberOfDouble(m_val.strVal.ConvToDouble(0));
    case ZU_VT_OBJECT: {
        if (!m_val.objVal)
            return NaNNumber();
        Nesting nest;
        Zu_Variant value;
        if (!nest.Ok() || !m_val.objVal->ConvToNumber(value))
            return NaNNumber();
        // Converted again because the object may have supplied something other than a number; the
        // guard above is still held and counts this level.
        return value.ToNumber();
    }
    case ZU_VT_ARRAY:
        return NumberOfDouble(ArrayToDouble());
    case ZU_VT_DATE: {
        Zu_Variant number;
        // Not passed through NumberOfDouble, so a date gives a DOUBLE even when its number is
        // integral.
        number.AssignDouble(m_val.objVal ? DateOf(*this)->ToDoubleByType() : kNaN);
        return number;
    }
    default:
        return Zu_Variant();  // EMPTY
    }
}

// Checks the type itself because SoleElement casts objVal to an array object without looking. An
// array holding just 5 gives 5.0; an empty array or one with two elements gives NaN.
double Zu_Variant::ArrayToDouble() const
{
    if (m_type != ZU_VT_ARRAY)
        return kNaN;
    const Zu_Variant* element = SoleElement(*this);
    Nesting nest;
    return element && nest.Ok() ? element->ToDouble(0, 0) : kNaN;
}

// ---- decimal and date-time ----

Zu_DecimalPtr Zu_Variant::ToDecimal()
{
    Zu_Decimal* made = nullptr;
    switch (m_type) {
    case ZU_VT_BYREF:
        return m_val.refVal->ToDecimal();
    case ZU_VT_DECIMAL:
        if (m_val.objVal)
            return Zu_DecimalPtr(DecimalOf(*this));  // shared, not copied
        made = new Zu_Decimal();
        if (made)
            made->SetNaN();
        break;
    case ZU_VT_NULL:
        made = new Zu_Decimal();
        break;
    case ZU_VT_BOOLEAN:
    case ZU_VT_INT32:
        made = new Zu_Decimal(double(m_val.intVal));
        break;
    case ZU_VT_DOUBLE:
        made = new Zu_Decimal(m_val.dblVal);
        break;
    case ZU_VT_STRING:
        made = new Zu_Decimal(static_cast<const char*>(m_val.strVal));
        break;
    case ZU_VT_OBJECT: {
        Nesting nest;
        Zu_Variant value;
        // A null object or an exhausted nesting limit leaves value EMPTY, and the call below then
        // takes the default branch and returns a decimal NaN.
        if (m_val.objVal && nest.Ok())
            m_val.objVal->ConvToNumber(value);
        return value.ToDecimal();
    }
    case ZU_VT_DATE:
        made = new Zu_Decimal(m_val.objVal ? DateOf(*this)->ToDoubleByType() : kNaN);
        break;
    // SetNaN is needed because a newly constructed decimal is what NULL yields above; without it
    // these types could not be told from NULL.
    default:  // EMPTY, OBJPROP, OBJMETHOD, BLOB, ARRAY
        made = new Zu_Decimal();
        if (made)
            made->SetNaN();
        break;
    }
    return Zu_DecimalPtr(made);
}

Zu_DateTimePtr Zu_Variant::ToDateTime()
{
    return ConvertToDate(*this, kAsDateTime);
}

Zu_DateTimePtr Zu_Variant::ToDate()
{
    return ConvertToDate(*this, kAsDate);
}

Zu_DateTimePtr Zu_Variant::ToTime()
{
    return ConvertToDate(*this, kAsTime);
}

// ---- text ----

void Zu_Variant::ToString(Zu_XString& out) const
{
    // A DECIMAL or DATE without an object leaves out untouched, so a caller that reuses a string
    // finds its old content there. GetString starts from a new string for each call.
    switch (m_type) {
    case ZU_VT_EMPTY:
        out.Set("undefined", -1);
        break;
    case ZU_VT_NULL:
        out.Set("null", -1);
        break;
    case ZU_VT_BOOLEAN:
        out.Set(m_val.intVal != 0 ? "true" : "false", -1);
        break;
    case ZU_VT_INT32:
        out.Set(m_val.intVal, nullptr);
        break;
    case ZU_VT_DOUBLE:
        out.Set(m_val.dblVal, nullptr);
        break;
    case ZU_VT_OBJPROP:
    case ZU_VT_OBJMETHOD: {
        Zu_XString text("function ", -1);
        text += MemberName(*this);
        text += "() {\n\t[native code]\n}";
        out = text;
        break;
    }
    case ZU_VT_BYREF:
        m_val.refVal->ToString(out);
        break;
    case ZU_VT_STRING:
        out = m_val.strVal;
        break;
    case ZU_VT_BLOB:
        out.Set("[object Binary]", -1);
        break;
    case ZU_VT_OBJECT:
        if (m_val.objVal)
            m_val.objVal->ConvToString(out);
        else
            out.Set("null", -1);
        break;
    case ZU_VT_ARRAY:
        JoinArray(*this, out, false, nullptr);
        break;
    case ZU_VT_DECIMAL:
        if (m_val.objVal)
            out = DecimalOf(*this)->ToString();
        break;
    case ZU_VT_DATE:
        if (m_val.objVal)
            out = DateOf(*this)->ToStringByType();
        break;
    default:
        break;
    }
}

// Handles the types whose text takes the locale and leaves the rest, DATE included, to ToString.
// Arrays pass the locale on to each element they join.
void Zu_Variant::ToLocaleString(Zu_XString& out, const char* locale) const
{
    switch (m_type) {
    case ZU_VT_INT32:
        out.Set(m_val.intVal, locale);
        break;
    case ZU_VT_DOUBLE:
        out.Set(m_val.dblVal, locale);
        break;
    case ZU_VT_BYREF:
        m_val.refVal->ToLocaleString(out, locale);
        break;
    case ZU_VT_OBJECT:
        if (m_val.objVal)
            m_val.objVal->ConvToLocaleString(out, locale);
        else
            out.Set("null", -1);
        break;
    case ZU_VT_ARRAY:
        JoinArray(*this, out, true, locale);
        break;
    case ZU_VT_DECIMAL:
        if (m_val.objVal)
            out = DecimalOf(*this)->ToLocaleString(locale);
        break;
    default:
        ToString(out);
        break;
    }
}

Zu_XString Zu_Variant::GetString() const
{
    Zu_XString text;
    ToString(text);
    return text;
}

Zu_XString Zu_Variant::ArrayToString()
{
    // Only an ARRAY's first word is an array object; any other kind has no elements to join.
    Zu_XString text;
    // A BYREF to an array is joined as well; for any other type the text stays empty.
    const Zu_Variant& v = Deref();
    if (v.m_type == ZU_VT_ARRAY)
        JoinArray(v, text, false, nullptr);
    return text;
}

// ---- compatibility and type tests ----

int Zu_Variant::IsCompatibleToString() const
{
    const Zu_Variant& v = Deref();
    switch (v.m_type) {
    case ZU_VT_BOOLEAN:
    case ZU_VT_INT32:
    case ZU_VT_DOUBLE:
    case ZU_VT_STRING:
        return 1;
    case ZU_VT_BLOB:
    case ZU_VT_OBJECT:
    case ZU_VT_ARRAY:
    case ZU_VT_DECIMAL:
    case ZU_VT_DATE:
        // The value word is tested as a whole, so an OBJECT, ARRAY, DECIMAL or DATE without an
        // object is refused. EMPTY and NULL are refused below although ToString has words for
        // them.
        return v.m_val.raw != 0 ? 1 : 0;
    default:
        return 0;
    }
}

int Zu_Variant::IsCompatibleToInteger() const
{
    return Compatible(*this, false);
}

// The same test as for integers, so the two cannot disagree: a finite DOUBLE with a fraction
// passes both, and a STRING is judged by its integer test in both.
int Zu_Variant::IsCompatibleToDouble() const
{
    return Compatible(*this, false);
}

int Zu_Variant::IsCompatibleToDecimal() const
{
    return Compatible(*this, false);
}

int Zu_Variant::IsCompatibleToDateTime() const
{
    return Compatible(*this, true);
}

namespace {

// The typed null (OBJECT without an object) answers from its declared class: the class object
// of the second word and then its bases, by class name or by the address of that name.
template <class Match>
int DeclaredClassMatches(const Zu_Variant& v, Match match)
{
    Zu_ClassObjectBase* cls = Zu_ClassObjectBase::FromClassId(v.m_classId);
    // The id must lead to an object that is really a class object before its name and bases are
    // read.
    if (!cls || !cls->IsInstanceOf(Zu_ClassObjectBase::_TypeCode()))
        return 0;
    // Bounded: a base chain that loops must not hang the test.
    for (int depth = 0; cls && depth < 1024; ++depth, cls = cls->GetBaseClassObject()) {
        if (match(static_cast<const char*>(cls->GetClassName())))
            return 1;
    }
    return 0;
}

}  // namespace

int Zu_Variant::IsInstanceOf(const char* typeName) const
{
    const Zu_Variant& v = Deref();
    if (v.m_type != ZU_VT_OBJECT)
        return 0;
    if (v.m_val.objVal)
        return v.m_val.objVal->IsInstanceOf(typeName) ? 1 : 0;
    // Reached only for the typed null; a live object has already answered for itself. Names are
    // compared by content here.
    return DeclaredClassMatches(v, [typeName](const char* name) {
        return zu_nullstrcmp(name, typeName) == 0;
    });
}

int Zu_Variant::IsInstanceOf(ZuTypeCode typeCode) const
{
    const Zu_Variant& v = Deref();
    if (v.m_type != ZU_VT_OBJECT)
        return 0;
    if (v.m_val.objVal)
        return v.m_val.objVal->IsInstanceOf(typeCode) ? 1 : 0;
    return DeclaredClassMatches(v, [typeCode](const char* name) {
        // A type code is the address of the class name, so this compares pointers: the same text
        // stored at another address does not match.
        return reinterpret_cast<ZuTypeCode>(name) == typeCode;
    });
}

int Zu_Variant::IsDerivedFrom(const char*) const
{
    return 0;
}

int Zu_Variant::IsDerivedFrom(ZuTypeCode) const
{
    return 0;
}

// ---- type names ----

const char* Zu_Variant::GetTypeString() const
{
    // References are not followed, so a BYREF reports itself and not its target. OBJPROP and
    // OBJMETHOD fall to "UNKNOWN".
    switch (m_type) {
    case ZU_VT_EMPTY: return "EMPTY";
    case ZU_VT_NULL: return "NULL";
    case ZU_VT_BOOLEAN: return "BOOLEAN";
    case ZU_VT_INT32: return "INT32";
    case ZU_VT_DOUBLE: return "DOUBLE";
    case ZU_VT_BYREF: return "BYREF";
    case ZU_VT_STRING: return "STRING";
    case ZU_VT_BLOB: return "BLOB";
    case ZU_VT_OBJECT: return "OBJECT";
    case ZU_VT_ARRAY: return "ARRAY";
    case ZU_VT_DECIMAL: return "DECIMAL";
    case ZU_VT_DATE: return "DATE";
    default: return "UNKNOWN";
    }
}

// Case does not matter, and INTEGER, INT32 and UINT32 all map to the one integer type. "EMPTY" has
// no row of its own and is answered by the fallback, as is an unknown or null name.
int Zu_Variant::GetTypeNo(const char* name)
{
    static const TypeNameRow rows[] = {
        {"INTEGER", ZU_VT_INT32}, {"INT32", ZU_VT_INT32},     {"UINT32", ZU_VT_INT32},
        {"DECIMAL", ZU_VT_DECIMAL}, {"DOUBLE", ZU_VT_DOUBLE}, {"STRING", ZU_VT_STRING},
        {"DATE", ZU_VT_DATE},     {"BLOB", ZU_VT_BLOB},       {"ARRAY", ZU_VT_ARRAY},
        {"BYREF", ZU_VT_BYREF},   {"BOOLEAN", ZU_VT_BOOLEAN}, {"NULL", ZU_VT_NULL},
        {"OBJECT", ZU_VT_OBJECT}, {nullptr, 0},
    };
    return LookUpName(rows, name, ZU_VT_EMPTY);
}

// Types without a dataset name of their own, among them BOOLEAN, ARRAY and an unresolved BYREF,
// report "STRING".
const char* Zu_Variant::GetDatasetTypeString() const
{
    switch (m_type) {
    case ZU_VT_INT32: return "INT";
    case ZU_VT_DOUBLE: return "FLOAT";
    case ZU_VT_BLOB: return "BLOB";
    case ZU_VT_DECIMAL: return "BIGDECIMAL";
    case ZU_VT_DATE: {
        const char* kind = m_val.objVal ? DateOf(*this)->GetTypeString() : "DATETIME";
        // Covers a date-time whose type name is null or empty, so the result is a usable name in
        // each case.
        return kind && *kind ? kind : "DATETIME";
    }
    default: return "STRING";
    }
}

// Unknown names fall back to STRING, not to EMPTY as in GetTypeNo, so "BOOLEAN" gives STRING here.
// DATE, TIME and DATETIME share one type, and the number alone no longer tells them apart.
int Zu_Variant::GetDatasetTypeNo(const char* name)
{
    static const TypeNameRow rows[] = {
        {"INTEGER", ZU_VT_INT32}, {"INT32", ZU_VT_INT32},   {"UINT32", ZU_VT_INT32},
        {"DECIMAL", ZU_VT_DECIMAL}, {"DOUBLE", ZU_VT_DOUBLE}, {"STRING", ZU_VT_STRING},
        {"DATE", ZU_VT_DATE},     {"TIME", ZU_VT_DATE},     {"DATETIME", ZU_VT_DATE},
        {"BLOB", ZU_VT_BLOB},     {nullptr, 0},
    };
    return LookUpName(rows, name, ZU_VT_STRING);
}
