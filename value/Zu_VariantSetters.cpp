// Zu_Variant: setters that parse a text, or hold a decimal or a date-time.
#include <cstring>

#include "value/Zu_DateTime.h"
#include "value/Zu_Decimal.h"
#include "value/Zu_Variant.h"

namespace {

// Null and zero-length text count alike, so the boolean, int32 and double setters store zero for
// both without building a string. SetDecimalValue does not use this test and turns null into an
// empty text instead.
bool IsNullOrEmpty(const char* text)
{
    return !text || !*text;
}

// Zero-terminated text of a string handle, never null.
const char* TextOf(const Zu_XString& s)
{
    return static_cast<const char*>(s);
}

}  // namespace

// ---- raw text setters: the value is read before anything is released, since text may lie
// inside the string this variant holds ----

void Zu_Variant::SetBooleanValue(const char* text)
{
    int value = 0;
    if (!IsNullOrEmpty(text)) {
        if (std::strcmp(text, "true") == 0) {
            value = 1;
        } else {
            // Text other than the exact, case-sensitive word "true" is judged by its number. NaN
            // is the one value unequal to itself, so number == number turns it into false: 0.5
            // gives 1, while 0.0, -0.0 and NaN give 0.
            double number = Zu_XString(text, -1).ToIntDouble();
            value = number == number && number != 0.0 ? 1 : 0;
        }
    }
    AssignBoolean(value);
}

void Zu_Variant::SetInt32Value(const char* text)
{
    int32_t value = 0;
    // The word "true" is matched before any parsing and gives 1; other text, "TRUE" included, goes
    // through ToInt32.
    if (!IsNullOrEmpty(text))
        value = std::strcmp(text, "true") == 0 ? 1 : Zu_XString(text, -1).ToInt32(0, 0);
    AssignInt32(value);
}

void Zu_Variant::SetDoubleValue(const char* text)
{
    double value = IsNullOrEmpty(text) ? 0.0 : Zu_XString(text, -1).ToDouble(0, 0);
    AssignDouble(value);
}

void Zu_Variant::SetDecimalValue(const char* text)
{
    // SetString and the strcmp calls below need a real pointer, so null becomes an empty text.
    const char* from = text ? text : "";
    Zu_Decimal* decimal = new Zu_Decimal();
    if (decimal) {
        decimal->SetString(from);
        // The words are tried only when SetString left no finite number, so they cannot override a
        // parsed value. Matching is exact: "true" gives 1 and "-Infinity" a negative infinity,
        // while text that matches none keeps the status SetString set.
        if (decimal->GetValue().status != ZU_DECIMAL_FINITE) {
            if (std::strcmp(from, "true") == 0)
                decimal->SetInt32(1);
            else if (std::strcmp(from, "false") == 0)
                decimal->SetInt32(0);
            else if (std::strcmp(from, "Infinity") == 0)
                decimal->SetInfinity(1);
            else if (std::strcmp(from, "-Infinity") == 0)
                decimal->SetInfinity(-1);
        }
        decimal->AddRef();  // held by this variant; taken before text's owner may go
    }
    AssignHeader(ZU_VT_DECIMAL);
    // A plain pointer store that counts nothing; the AddRef above is the reference this variant
    // owns. If decimal is null, the type is still DECIMAL, with a null object.
    m_val.objVal = decimal;
}

// ---- write-through text setters ----

void Zu_Variant::SetBoolean(const char* text)
{
    Zu_Variant& to = Deref();
    // The attribute is saved from the dereferenced target, not from this variant, and put back
    // after the value setter has rewritten the target. The other write-through setters that save
    // attr follow the same order.
    uint8_t attr = to.m_attr;
    to.SetBooleanValue(text);
    to.m_attr = attr;
}

void Zu_Variant::SetInt32(const char* text)
{
    Zu_Variant& to = Deref();
    uint8_t attr = to.m_attr;
    to.SetInt32Value(text);
    to.m_attr = attr;
}

void Zu_Variant::SetDouble(const char* text)
{
    Zu_Variant& to = Deref();
    uint8_t attr = to.m_attr;
    to.SetDoubleValue(text);
    to.m_attr = attr;
}

void Zu_Variant::SetDecimal(const char* text)
{
    Zu_Variant& to = Deref();
    uint8_t attr = to.m_attr;
    to.SetDecimalValue(text);
    to.m_attr = attr;
}

// ---- decimal and date-time objects ----

void Zu_Variant::AssignDecimal(const Zu_Decimal* decimal) noexcept
{
    Zu_Object* object = const_cast<Zu_Decimal*>(decimal);
    // Storing the object already held changes nothing, its reference count included. The type must
    // match too, since otherwise the header still has to become DECIMAL.
    if (m_type == ZU_VT_DECIMAL && m_val.objVal == object)
        return;
    if (object)
        object->AddRef();  // first: it may live only through what this variant holds
    AssignHeader(ZU_VT_DECIMAL);
    m_val.objVal = object;
}

void Zu_Variant::AssignDate(const Zu_DateTime* dateTime) noexcept
{
    Zu_Object* object = const_cast<Zu_DateTime*>(dateTime);
    if (m_type == ZU_VT_DATE && m_val.objVal == object)
        return;
    // Null is accepted and leaves a DATE with no object. As in AssignDecimal, the reference is
    // taken before AssignHeader touches the old value.
    if (object)
        object->AddRef();
    AssignHeader(ZU_VT_DATE);
    m_val.objVal = object;
}

void Zu_Variant::Set(const Zu_Decimal* decimal) noexcept
{
    Zu_Variant& to = Deref();
    uint8_t attr = to.m_attr;
    to.AssignDecimal(decimal);
    to.m_attr = attr;
}

void Zu_Variant::Set(const Zu_DateTime* dateTime) noexcept
{
    // Unlike SetDate, this goes through a temporary and SetValue, and does not itself save the
    // attribute. The temporary holds its own reference, which keeps dateTime alive while the
    // target's old value is replaced.
    Zu_Variant date;
    date.AssignDate(dateTime);
    Deref().SetValue(date);
}

void Zu_Variant::SetDate(const Zu_DateTime* dateTime) noexcept
{
    Zu_Variant& to = Deref();
    uint8_t attr = to.m_attr;
    to.AssignDate(dateTime);
    to.m_attr = attr;
}

void Zu_Variant::SetTime(const Zu_DateTime* dateTime) noexcept
{
    // The object is shared whole, exactly as SetDate does; no date part is stripped.
    SetDate(dateTime);
}

void Zu_Variant::SetDateTime(const Zu_DateTime* dateTime) noexcept
{
    SetDate(dateTime);
}

namespace {

// The write-through tail of the date setters that make a new date-time: the variant (or the
// BYREF's target) holds made, which the caller has already set; attribute kept, flag 0. A
// failed allocation leaves a DATE without a date-time.
void HoldNewDate(Zu_Variant& variant, Zu_DateTime* made) noexcept
{
    Zu_Variant& to = variant.Deref();
    uint8_t attr = to.GetAttribute();
    // AssignDate takes the variant's reference, so callers pass a new object without calling
    // AddRef.
    to.AssignDate(made);
    to.SetAttribute(attr);
}

}  // namespace

void Zu_Variant::SetDate(double milliseconds) noexcept
{
    Zu_DateTime* made = new Zu_DateTime();
    // Milliseconds are scaled to days for this call: 129600000 becomes 1.5. The millisecond
    // overloads of SetTime and SetDateTime pass their value unscaled.
    if (made)
        made->SetDate(milliseconds / 86400000.0, 1);
    HoldNewDate(*this, made);
}

void Zu_Variant::SetDate(int year, int month, int day) noexcept
{
    Zu_DateTime* made = new Zu_DateTime();
    if (made)
        made->SetDate(year, month, day);
    HoldNewDate(*this, made);
}

void Zu_Variant::SetDate(const Zu_XString& text)
{
    Zu_DateTime* made = new Zu_DateTime();
    if (made)
        made->SetDate(TextOf(text));
    // The text has been parsed by now, before the target's old value is replaced, so it may be the
    // string this variant holds. The text overloads of SetTime and SetDateTime keep this order.
    HoldNewDate(*this, made);
}

void Zu_Variant::SetTime(double milliseconds) noexcept
{
    Zu_DateTime* made = new Zu_DateTime();
    if (made)
        made->SetTime(milliseconds, 1);
    HoldNewDate(*this, made);
}

void Zu_Variant::SetTime(int hour, int minute, int second, int millisecond) noexcept
{
    Zu_DateTime* made = new Zu_DateTime();
    if (made)
        made->SetTime(hour, minute, second, millisecond);
    HoldNewDate(*this, made);
}

void Zu_Variant::SetTime(const Zu_XString& text)
{
    Zu_DateTime* made = new Zu_DateTime();
    if (made)
        made->SetTime(TextOf(text));
    HoldNewDate(*this, made);
}

void Zu_Variant::SetDateTime(double milliseconds) noexcept
{
    Zu_DateTime* made = new Zu_DateTime();
    if (made)
        made->SetDateTime(milliseconds, 1);
    HoldNewDate(*this, made);
}

void Zu_Variant::SetDateTime(int year, int month, int day, int hour, int minute, int second,
                             int millisecond) noexcept
{
    Zu_DateTime* made = new Zu_DateTime();
    // All seven parts go to the date-time as given; no range is checked here.
    if (made)
        made->SetDateTime(year, month, day, hour, minute, second, millisecond);
    HoldNewDate(*this, made);
}

void Zu_Variant::SetDateTime(const Zu_XString& text)
{
    Zu_DateTime* made = new Zu_DateTime();
    if (made)
        made->SetDateTime(TextOf(text));
    HoldNewDate(*this, made);
}
