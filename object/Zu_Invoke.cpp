// Zu_Invoke: argument conversions of typed native calls, call stacks and their reverse, and the
// variable lookup up a parent chain.
#include "object/Zu_Invoke.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "value/Zu_DateTime.h"
#include "value/Zu_Decimal.h"

namespace {

// Turns script values into native arguments and back again, and looks variables up along a chain
// of parent objects. The conversions first follow a reference, then switch on the value type,
// falling back to a default where no conversion applies. ZuMakeCallStack uses them to lay
// arguments out as words, many of which are bare addresses into the caller's values, so those
// values must stay alive and unchanged until the native call returns. ZuMakeInvokeArgsV goes the
// other way, reading a C argument list by the same type codes.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// The value an object gives for a number (ConvToNumber); EMPTY when it gives none. A value that
// is again an object is not asked further, so an object answering with itself cannot loop.
Zu_Variant NumberOfObject(const Zu_Object* object)
{
    Zu_Variant value;
    // ConvToNumber answers 0 for failure, so anything it left in value is dropped here.
    if (object && object->ConvToNumber(value) == 0)
        value.Reset();
    const uint8_t type = value.Deref().GetType();
    // Tested after Deref, so a reference to an object is dropped too. The converters call
    // themselves with this result, and clearing the bit here limits that recursion to one level.
    if (type & ZU_VT_COUNTED_OBJECT)
        value.Reset();
    return value;
}

bool HoldsObject(uint8_t type) { return (type & ZU_VT_COUNTED_OBJECT) != 0; }

const Zu_Decimal* DecimalOf(const Zu_Variant& v)
{
    return v.GetType() == ZU_VT_DECIMAL ? static_cast<const Zu_Decimal*>(v.m_val.objVal) : nullptr;
}
const Zu_DateTime* DateOf(const Zu_Variant& v)
{
    return v.GetType() == ZU_VT_DATE ? static_cast<const Zu_DateTime*>(v.m_val.objVal) : nullptr;
}

// Truncation toward zero to 64 bits; 0 when non-finite or beyond the 64-bit range.
int64_t TruncateToInt64(double d)
{
    // The upper bound is 2^63, because INT64_MAX has no exact double. Casting NaN or an
    // out-of-range double to an integer is undefined, so those cases must leave before the cast.
    if (!std::isfinite(d) || d >= 9223372036854775808.0 || d <= -9223372036854775808.0)
        return 0;
    return int64_t(d);
}

}  // namespace

// Gives 0 for whatever has no number, including EMPTY, NULL and null objects, where ZuVarToDouble
// may give NaN.
int32_t ZuVarToInt32(const Zu_Variant& value)
{
    const Zu_Variant& v = value.Deref();
    switch (v.GetType()) {
    case ZU_VT_BOOLEAN:
    case ZU_VT_INT32:
        return v.m_val.intVal;
    case ZU_VT_DOUBLE:
        // Keeps the low 32 bits, so large numbers wrap instead of saturating: 4294967301.0 gives 5
        // and 3000000000.0 gives -1294967296.
        return int32_t(uint32_t(uint64_t(TruncateToInt64(v.m_val.dblVal))));
    case ZU_VT_STRING:
        return v.m_val.strVal.ToInt32();
    case ZU_VT_DECIMAL:
        return DecimalOf(v) ? DecimalOf(v)->ToInt32() : 0;
    case ZU_VT_DATE:
        return DateOf(v) ? DateOf(v)->ToInt32ByType() : 0;
    default:
        if (HoldsObject(v.GetType()))
            return v.m_val.objVal ? ZuVarToInt32(NumberOfObject(v.m_val.objVal)) : 0;
        return 0;
    }
}

uint32_t ZuVarToUInt32(const Zu_Variant& value)
{
    // Doubles and objects are handled here; other types take the signed result and reinterpret its
    // bits, so an INT32 of -1 gives 4294967295.
    const Zu_Variant& v = value.Deref();
    if (v.GetType() == ZU_VT_DOUBLE)
        return uint32_t(uint64_t(TruncateToInt64(v.m_val.dblVal)));
    if (v.GetType() == ZU_VT_OBJECT || v.GetType() == ZU_VT_ARRAY)
        return v.m_val.objVal ? ZuVarToUInt32(NumberOfObject(v.m_val.objVal)) : 0;
    return uint32_t(ZuVarToInt32(v));
}

// NULL counts as 0 but EMPTY as NaN, so an object that gives no number also ends as NaN, since
// NumberOfObject returns EMPTY for it.
double ZuVarToDouble(const Zu_Variant& value)
{
    const Zu_Variant& v = value.Deref();
    switch (v.GetType()) {
    case ZU_VT_NULL:
        return 0.0;
    case ZU_VT_BOOLEAN:
    case ZU_VT_INT32:
        return double(v.m_val.intVal);
    case ZU_VT_DOUBLE:
        return v.m_val.dblVal;
    case ZU_VT_STRING:
        return v.m_val.strVal.ToDouble(0, 0);
    case ZU_VT_DECIMAL:
        return DecimalOf(v) ? DecimalOf(v)->ToDouble() : kNaN;
    case ZU_VT_DATE:
        return DateOf(v) ? DateOf(v)->ToDoubleByType() : kNaN;
    default:
        if (HoldsObject(v.GetType()))
            return v.m_val.objVal ? ZuVarToDouble(NumberOfObject(v.m_val.objVal)) : kNaN;
        return kNaN;  // EMPTY, member references, BLOB
    }
}

int ZuVarToBoolean(const Zu_Variant& value)
{
    const Zu_Variant& v = value.Deref();
    switch (v.GetType()) {
    case ZU_VT_BOOLEAN:
    case ZU_VT_INT32:
        return v.m_val.intVal != 0 ? 1 : 0;
    case ZU_VT_DOUBLE:
        // Infinity is false here, just like NaN and zero.
        return std::isfinite(v.m_val.dblVal) && v.m_val.dblVal != 0.0 ? 1 : 0;
    case ZU_VT_STRING:
        return v.m_val.strVal.ToBoolean() ? 1 : 0;
    case ZU_VT_BLOB:
        return v.m_val.blobVal.GetLength() > 0 ? 1 : 0;
    case ZU_VT_DECIMAL: {
        const double d = DecimalOf(v) ? DecimalOf(v)->ToDouble() : 0.0;
        return std::isfinite(d) && d != 0.0 ? 1 : 0;
    }
    default:
        // Objects are not asked for their number: a non-null one is true even if it would convert
        // to 0.
        if (HoldsObject(v.GetType()))
            return v.m_val.objVal ? 1 : 0;  // the typed null is false
        return 0;
    }
}

void ZuVarToString(const Zu_Variant& value, Zu_XString& out)
{
    const Zu_Variant& v = value.Deref();
    switch (v.GetType()) {
    case ZU_VT_EMPTY:
        out.Set("undefined", -1);
        return;
    case ZU_VT_NULL:
        out.Set("null", -1);
        return;
    case ZU_VT_BOOLEAN:
        out.Set(v.m_val.intVal ? "true" : "false", -1);
        return;
    case ZU_VT_INT32:
        out.Set(v.m_val.intVal, nullptr);
        return;
    case ZU_VT_DOUBLE:
        out.Set(v.m_val.dblVal, nullptr);
        return;
    case ZU_VT_STRING:
        out = v.m_val.strVal;
        return;
    case ZU_VT_BLOB:
        out.Set("[object Binary]", -1);
        return;
    case ZU_VT_OBJPROP:
    case ZU_VT_OBJMETHOD: {
        const char* name = nullptr;
        if (v.GetType() == ZU_VT_OBJPROP) {
            // A reference whose row is not found, or has no name, prints as a function with an
            // empty name.
            if (const _MAP_OBJPROP_INFO* row = ZuPropRowOf(v.m_val.funcInfo.prop))
                name = row->name;
        } else if (const _MAP_OBJMETHOD_INFO* row = ZuMethodRowOf(v.m_val.funcInfo.method)) {
            name = row->name;
        }
        out.Format("function %s() {\n\t[native code]\n}", name ? name : "");
        return;
    }
    case ZU_VT_DECIMAL:
        // A null decimal, like a null date below, leaves out untouched, so pass in a fresh string
        // if old text must not show through.
        if (DecimalOf(v))
            out = DecimalOf(v)->ToString();
        return;
    case ZU_VT_DATE:
        if (DateOf(v))
            out = DateOf(v)->ToStringByType();
        return;
    default:
        if (HoldsObject(v.GetType())) {
            if (!v.m_val.objVal)
                out.Set("null", -1);
            else
                v.m_val.objVal->ConvToString(out);
        }
        return;
    }
}

Zu_Object* ZuVarToObject(const Zu_Variant& value)
{
    const Zu_Variant& v = value.Deref();
    // Decimals and dates give null here although their values also hold an object pointer.
    return v.GetType() == ZU_VT_OBJECT || v.GetType() == ZU_VT_ARRAY ? v.m_val.objVal : nullptr;
}

const Zu_Buffer& ZuVarToBuffer(const Zu_Variant& value)
{
    const Zu_Variant& v = value.Deref();
    // Returns the buffer inside the value, not a copy, so the reference lasts only as long as that
    // value keeps it.
    return v.GetType() == ZU_VT_BLOB ? v.m_val.blobVal : Zu_Buffer::_ZuNullBuffer;
}

// ---- call stacks ----

namespace {

int DeclaredCount(const _ZU_FUNC_ARG_INFO* signature)
{
    if (!signature || signature->argCount < 1)
        return 0;
    // Limits reads of argTypes to 15 entries, whatever count the signature claims.
    return signature->argCount > 15 ? 15 : signature->argCount;
}

ZuCallWord Word32(uint32_t value) { return ZuCallWord(value); }

ZuCallWord WordOf(const void* p) { return reinterpret_cast<ZuCallWord>(p); }

// The shared empty value reads as "undefined"; its text lives here since that value is never
// written.
const Zu_XString& UndefinedText()
{
    // Static, so the address put into a call stack stays valid after this function returns.
    static const Zu_XString s_text("undefined", -1);
    return s_text;
}

// The string a type-3 or type-4 argument passes: the slot's own text when it is (or refers to)
// a STRING; otherwise the slot becomes a STRING of its text first.
const Zu_XString& TextArgument(const Zu_Variant& arg)
{
    const Zu_Variant& target = arg.Deref();
    if (target.GetType() == ZU_VT_STRING)
        return target.m_val.strVal;
    // Compared by address, not type: an ordinary EMPTY slot is still rewritten to "undefined", but
    // the shared value must not change for its other users.
    if (&arg == &Zu_Variant::_ZuNullVariant)
        return UndefinedText();
    Zu_XString text;
    ZuVarToString(arg, text);
    // Casts const away, so the caller's argument array must really be writable. An INT32 slot
    // holding 42 is a STRING "42" after the call.
    Zu_Variant& slot = const_cast<Zu_Variant&>(arg);
    slot = Zu_Variant(text);  // the slot itself (a BYREF is replaced, its target untouched)
    return slot.m_val.strVal;
}

}  // namespace

// Example: argument types 1, 5 and 3 need 1 + 2 + 1 = 4 words.
int ZuGetCallStackSize(const _ZU_FUNC_ARG_INFO* signature)
{
    const int declared = DeclaredCount(signature);
    int words = 0;
    for (int i = 0; i < declared; ++i)
        words += zu_invoke_detail::WordsOf(signature->argTypes[i]);
    return words;
}

int ZuMakeCallStack(ZuCallWord words[], int capacity, const _ZU_FUNC_ARG_INFO* signature,
                    const Zu_Variant* args, int count)
{
    const int declared = DeclaredCount(signature);
    if (declared == 0)
        return 0;
    // The writes below are not bounds-checked one by one. They fit because each case writes
    // exactly the number of words WordsOf gives for its type, so a new type must be added in both
    // places. Fifteen doubles need 30 words and are refused at a capacity of 16.
    const int needed = ZuGetCallStackSize(signature);
    if (needed > capacity || (needed > 0 && !words))
        return -1;  // checked before anything is written
    // Treats every declared argument as missing, so the defaults are laid out.
    if (!args || count < 0)
        count = 0;

    int n = 0;
    for (int i = 0; i < declared; ++i) {
        const int32_t type = signature->argTypes[i];
        const bool present = i < count;
        const Zu_Variant& arg = present ? args[i] : Zu_Variant::_ZuNullVariant;
        switch (type) {
        case 1:
        case 2:
            // Going through uint32_t prevents sign extension: -1 is stored as 0xFFFFFFFF even in a
            // 64-bit word.
            words[n++] = present ? Word32(uint32_t(ZuVarToInt32(arg))) : 0;
            break;
        case 31:
        case 32:
        case 33:
        case 34:
            words[n++] = present ? Word32(ZuVarToUInt32(arg)) : 0;
            break;
        case 3: {
            if (!present) {
                words[n++] = 0;
                break;
            }
            const Zu_XString& text = TextArgument(arg);
            // An empty text travels as a null pointer, not as "", so a method taking const char*
            // must accept null.
            words[n++] = text.IsEmpty() ? 0 : WordOf(text.GetDataPtr());
            break;
        }
        case 4:
            // Never null, unlike type 3, because FromWords dereferences this address to form a
            // reference; types 8 and 20 follow the same rule.
            words[n++] = WordOf(present ? &TextArgument(arg) : &Zu_XString::_ZuNullString);
            break;
        case 5: {
            // A missing double is 0.0, whereas an EMPTY value that is present becomes NaN.
            const double d = present ? ZuVarToDouble(arg) : 0.0;
            uint64_t bits;
            std::memcpy(&bits, &d, sizeof bits);
            // Low half first, as FromWords expects: 1.0 has the bits 0x3FF0000000000000 and gives
            // the words 0 and 0x3FF00000.
            words[n++] = Word32(uint32_t(bits));
            words[n++] = Word32(uint32_t(bits >> 32));
            break;
        }
        case 7:
            words[n++] = present ? Word32(uint32_t(ZuVarToBoolean(arg))) : 0;
            break;
        case 8:
            words[n++] = WordOf(present ? &ZuVarToBuffer(arg) : &Zu_Buffer::_ZuNullBuffer);
            break;
        case 10:
            words[n++] = present ? WordOf(ZuVarToObject(arg)) : 0;
            break;
        case 20:
            // Passes the slot itself without following a reference, so the method sees the BYREF.
            words[n++] = WordOf(present ? &arg : &Zu_Variant::_ZuNullVariant);
            break;
        default:
            break;  // no word for an unknown type
        }
    }
    return n;
}

int ZuMakeInvokeArgsV(Zu_Variant out[], const _ZU_FUNC_ARG_INFO* signature, va_list list)
{
    if (!signature || !out)
        return 0;
    const int declared = DeclaredCount(signature);
    for (int i = 0; i < declared; ++i) {
        switch (signature->argTypes[i]) {
        case 0:
            // Earlier entries are already filled, and the index equals their count.
            return i;
        case 1:
        case 2:
        case 7:
            // A bool is promoted to int in a variable argument list, so type 7 must be read as int
            // too.
            out[i].Set(int32_t(va_arg(list, int)));
            break;
        case 3:
            out[i].SetStr(va_arg(list, const char*), -1);
            break;
        case 4: {
            const Zu_XString* text = va_arg(list, const Zu_XString*);
            out[i].Set(text ? *text : Zu_XString::_ZuNullString);
            break;
        }
        case 5:
            out[i].Set(va_arg(list, double));
            break;
        case 8: {
            // The bytes up to the first zero, as text.
            const Zu_Buffer* bytes = va_arg(list, const Zu_Buffer*);
            const char* data = bytes ? reinterpret_cast<const char*>(bytes->GetBytes()) : nullptr;
            // The buffer need not end in a zero, so the scan is bounded by its length: the five
            // bytes "ab", 0, "cd" give a length of 2.
            const int length = data ? int(strnlen(data, size_t(bytes->GetLength()))) : 0;
            out[i].SetStr(data, length);
            break;
        }
        case 10:
            out[i].SetObject(va_arg(list, Zu_Object*), 0);
            break;
        case 20: {
            const Zu_Variant* value = va_arg(list, const Zu_Variant*);
            out[i].Set(value ? *value : Zu_Variant::_ZuNullVariant);
            break;
        }
        case 31:
        case 32:
        case 33:
        case 34:
            out[i].Set(uint32_t(va_arg(list, unsigned int)));
            break;
        default:
            // The caller must pass nothing for such a type, or later reads pick up the wrong
            // arguments. The entry still counts in the returned number.
            break;  // consumes nothing, leaves out[i] as it was
        }
    }
    return declared;
}

int ZuMakeInvokeArgs(Zu_Variant out[], const _ZU_FUNC_ARG_INFO* signature, ...)
{
    va_list list;
    va_start(list, signature);
    const int made = ZuMakeInvokeArgsV(out, signature, list);
    va_end(list);
    return made;
}

// ---- variables up the parent chain ----

Zu_Object* ZuFindVariableUpParents(const Zu_Object* start, const Zu_XString& name, Zu_Variant& out)
{
    int depth = 0;
    for (const Zu_Object* object = start; object && depth < ZU_MAX_PARENT_DEPTH;
         object = object->GetParentObject(), ++depth) {
        // Catches only cycles that lead back to start. A loop further up, such as start to A to B
        // to A, ends through the depth limit.
        if (depth > 0 && object == start)
            break;  // back at the start: a cycle
        // A fresh value for each object keeps whatever a failed lookup leaves behind out of the
        // caller's out.
        Zu_Variant found;
        // Here 0 means found, the opposite of ConvToNumber above.
        if (object->GetVariable(name, found, 0) == 0) {
            out = found;
            return const_cast<Zu_Object*>(object);
        }
    }
    return nullptr;
}
