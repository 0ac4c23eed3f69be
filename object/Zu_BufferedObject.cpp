// Zu_BufferedObject: the script class "Buffer" and its class object.
#include "object/Zu_BufferedObject.h"

#include <cstring>

#include "foundation/Zu_CodePage.h"
#include "foundation/Zu_Status.h"
#include "value/Zu_Variant.h"

// Gives scripts a growable byte buffer, held in m_buffer, which the properties and methods below
// read and edit. The two tables tie script names to handlers; a handler checks its argument count,
// converts its arguments, works on m_buffer and puts the script's value in result, while its
// return value is a status. Numbers are stored little-endian whatever the host. Text passes
// through a code page, taken from an argument, from the byte-order mark at the start of the buffer
// or from the locale, and Unicode reads meet in ReadUnicode, which deals with that mark.
static const char s_typeNameBufferedObject[] = "Zu_BufferedObject";
static const char s_typeNameBufferedObjectClass[] = "Zu_BufferedObjectClassObject";

ZU_IMPLEMENT_TYPE_IDENTITY(Zu_BufferedObject, Zu_Object, s_typeNameBufferedObject)
ZU_IMPLEMENT_CLASS_OBJECT_IDENTITY(Zu_BufferedObject::Zu_BufferedObjectClassObject,
                                   s_typeNameBufferedObjectClass)

Zu_BufferedObject::Zu_BufferedObjectClassObject::Zu_BufferedObjectClassObject()
    : Zu_NativeClassObjectT(s_typeNameBufferedObject, 1)
{
}

namespace {

constexpr uint32_t kUtf8 = 65001;
constexpr uint32_t kUtf16 = 1200;

using Self = Zu_BufferedObject;

// length has no setter and is flagged read-only; data can be assigned, which replaces the whole
// content.
const _MAP_OBJPROP_INFO s_propRows[] = {
    //              name      id   flags             getter           setter          type kind default
    ZU_PROP_ROW_EX("length",  102, ZU_PROP_READONLY, &Self::get_length, nullptr,        "", 0,   ""),
    ZU_PROP_ROW_EX("data",    103, 0,                &Self::get_data,   &Self::set_data, "", 5,   ""),
    ZU_MAP_END};

// The argc column does not limit what a handler reads: appendText has 1 there yet uses a second
// argument when count says it is present. Handlers must therefore test count before touching args.
const _MAP_OBJMETHOD_INFO s_methodRows[] = {
    //             name            id    argc  handler                       usage
    ZU_METHOD_ROW("constructor",   1000, 1,    &Self::method_constructor,    "constructor([variant [, strCodepage]])"),
    ZU_METHOD_ROW("appendBuffer",  1001, 2,    &Self::method_appendBuffer,   "appendBuffer(objBuffer [, nSize])"),
    ZU_METHOD_ROW("appendByte",    1002, 1,    &Self::method_appendByte,     "appendByte(byteCode)"),
    ZU_METHOD_ROW("appendInteger", 1003, 1,    &Self::method_appendInteger,  "appendInteger(nNum)"),
    ZU_METHOD_ROW("appendReal",    1004, 1,    &Self::method_appendReal,     "appendReal(dNum)"),
    ZU_METHOD_ROW("appendText",    1005, 1,    &Self::method_appendText,     "appendText(strData [, strCodepage])\nappendText(strData [, nCodepage])"),
    ZU_METHOD_ROW("appendUTF16",   1006, 1,    &Self::method_appendUTF16,    "appendUTF16(strData)"),
    ZU_METHOD_ROW("appendUTF8",    1007, 1,    &Self::method_appendUTF8,     "appendUTF8(strData)"),
    ZU_METHOD_ROW("isEmpty",       1008, 0,    &Self::method_isEmpty,        "isEmpty()"),
    ZU_METHOD_ROW("clear",         1009, 0,    &Self::method_clear,          "clear()"),
    ZU_METHOD_ROW("delete",        1010, 2,    &Self::method_delete,         "delete(nPos [, nSize])"),
    ZU_METHOD_ROW("getBOM",        1011, 1,    &Self::method_getBOM,         "getBOM()"),
    ZU_METHOD_ROW("getByte",       1012, 1,    &Self::method_getByte,        "getByte(nPos)"),
    ZU_METHOD_ROW("getInteger",    1014, 1,    &Self::method_getInteger,     "getInteger(nPos)"),
    ZU_METHOD_ROW("getReal",       1015, 1,    &Self::method_getReal,        "getReal(nPos)"),
    ZU_METHOD_ROW("getSubBuffer",  1016, 2,    &Self::method_getSubBuffer,   "getSubBuffer(nPos [, nSize])"),
    ZU_METHOD_ROW("getText",       1017, 2,    &Self::method_getText,        "getTextPos [, nSize [, strCodepage]])\ngetText(nPos [, nSize [, nCodepage]])"),
    ZU_METHOD_ROW("getUTF16",      1018, 2,    &Self::method_getUTF16,       "getUTF16(nPos [, nSize])"),
    ZU_METHOD_ROW("getUTF8",       1019, 2,    &Self::method_getUTF8,        "getUTF8(nPos [, nSize])"),
    ZU_METHOD_ROW("insertBuffer",  1020, 3,    &Self::method_insertBuffer,   "insertBuffer(nPos, objBuffer [, nSize])"),
    ZU_METHOD_ROW("setBOM",        1021, 1,    &Self::method_setBOM,         "setBOM(strCodepage)\nsetBOM(nCodepage)"),
    ZU_MAP_END};

// The code page a value names: an INT32 is its number, anything else a code-page name (0 for a
// name that names none).
uint32_t CodePageOf(const Zu_Variant& value)
{
    // Only an INT32 counts as a number. A code page held in another type, such as a double, is
    // looked up by its text instead.
    const Zu_Variant& v = value.Deref();
    if (v.GetType() == ZU_VT_INT32)
        return uint32_t(v.m_val.intVal);
    return zu_findcodepage(v.GetString());
}

// 0 stands for the locale code page.
uint32_t Effective(uint32_t codePage) { return codePage ? codePage : ZuGetLocaleCP(); }

// The optional argument i, or null.
const Zu_Variant* Arg(const Zu_Variant* args, int count, int i) { return i < count ? args + i : nullptr; }

// The bytes from pos that a read takes: size when it is given, not negative and not beyond the
// whole length, else to the end; never beyond the end. False for a pos outside [0, length].
bool Span(int32_t length, int32_t pos, const Zu_Variant* sizeArg, int32_t& size)
{
    // pos equal to length is accepted and gives an empty read, not a failure. The check comes
    // first so that length - pos below cannot be negative.
    if (pos < 0 || pos > length)
        return false;
    const int32_t given = sizeArg ? sizeArg->ToInt32() : -1;
    // With length 10 and pos 4, a size of 3 stays 3, a size of 8 is cut to 6 by the next test, and
    // a size of 20, a negative one or none at all gives 6.
    size = given >= 0 && given <= length ? given : length - pos;
    if (size > length - pos)
        size = length - pos;
    return true;
}

// The count of bytes of the other buffer that append and insert take: n when it is given, not
// negative and not beyond that buffer's length; else all of it.
int32_t TakenBytes(const Zu_Buffer& other, const Zu_Variant* sizeArg)
{
    // An explicit 0 is honoured and takes nothing; a missing size becomes -1 and so means the
    // whole buffer.
    const int32_t n = sizeArg ? sizeArg->ToInt32() : -1;
    return n >= 0 && n <= other.GetLength() ? n : other.GetLength();
}

void PutLittleEndian(unsigned char* p, uint64_t v, int n)
{
    // Shifting keeps the stored order independent of the host: 0x01020304 with n = 4 is written as
    // 04 03 02 01.
    for (int i = 0; i < n; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

uint64_t GetLittleEndian(const unsigned char* p, int n)
{
    // Starts from the highest byte, so each step shifts the earlier ones up. With n = 4 the upper
    // 32 bits stay zero, and 04 03 02 01 gives 0x01020304, the reverse of PutLittleEndian.
    uint64_t v = 0;
    for (int i = n - 1; i >= 0; --i)
        v = v << 8 | p[i];
    return v;
}

// n bytes of UTF-16LE (an odd last byte dropped) as text.
Zu_XString Utf16Text(const unsigned char* bytes, int32_t n)
{
    Zu_XString text;
    // 5 bytes give 2 units; 0 or 1 byte gives an empty text without allocating.
    const int32_t units = n / 2;
    if (units == 0)
        return text;
    zu_wchar* wide = static_cast<zu_wchar*>(ZuMemAlloc(size_t(units) * sizeof(zu_wchar)));
    if (!wide)
        return text;
    // Units are built from single bytes because the source may start at an odd position in the
    // buffer, where reading it as wide characters would be misaligned, and because the host's byte
    // order may differ.
    for (int32_t i = 0; i < units; ++i)
        wide[i] = zu_wchar(bytes[2 * i] | bytes[2 * i + 1] << 8);
    text.Set(wide, units);
    ZuMemFree(wide);
    return text;
}

const unsigned char* Bytes(const Zu_XString& text) { return reinterpret_cast<const unsigned char*>(text.GetDataPtr()); }

}  // namespace

ZU_IMPLEMENT_PROP_MAP(Zu_BufferedObject, Zu_Object, s_propRows)
ZU_IMPLEMENT_METHOD_MAP(Zu_BufferedObject, Zu_Object, s_methodRows)

Zu_BufferedObject::~Zu_BufferedObject() = default;

// Returns the buffer object behind a script value, or null for another type, a null object or an
// object of another class. No reference is taken here, so the pointer is good only while the value
// keeps the object alive.
Zu_BufferedObject* Zu_BufferedObject::FromValue(const Zu_Variant& value) noexcept
{
    const Zu_Variant& v = value.Deref();
    if (v.GetType() != ZU_VT_OBJECT || !v.m_val.objVal || !v.m_val.objVal->IsInstanceOf(_TypeCode()))
        return nullptr;
    return dynamic_cast<Zu_BufferedObject*>(v.m_val.objVal);
}

// Shared ending of the append, insert and delete methods: the script receives the length after the
// edit, and the status is success.
int32_t Zu_BufferedObject::NewLength(Zu_Variant& result) const
{
    result.Set(int32_t(m_buffer.GetLength()));
    return 0;
}

// ---- properties ----

int32_t Zu_BufferedObject::get_length(Zu_Variant& out) { return NewLength(out); }

int32_t Zu_BufferedObject::get_data(Zu_Variant& out)
{
    out.SetBinary(m_buffer);
    return 0;
}

int32_t Zu_BufferedObject::set_data(const Zu_Variant& value)
{
    // A blob replaces the content as it is. Any other value is turned into text, whose bytes are
    // stored as the string holds them, with no code-page conversion.
    const Zu_Variant& v = value.Deref();
    if (v.GetType() == ZU_VT_BLOB) {
        m_buffer = v.m_val.blobVal;
        return 0;
    }
    const Zu_XString text = v.GetString();
    m_buffer.Set(Bytes(text), text.GetLength());
    return 0;
}

// ---- appending and editing ----

int32_t Zu_BufferedObject::method_constructor(const Zu_Variant* args, int count, Zu_Variant&)
{
    if (count < 1)
        return 0;
    // The order of the cases matters: strings are converted through a code page, blobs and other
    // buffers are taken over byte for byte, and what remains goes through set_data as text. The
    // second argument has an effect only for a string.
    const Zu_Variant& v = args[0].Deref();
    if (v.GetType() == ZU_VT_STRING) {
        // A missing code page, or a name that is not known, gives 0, which Effective turns into
        // the locale's page.
        const uint32_t codePage = count >= 2 ? CodePageOf(args[1]) : 0;
        m_buffer.AppendStr(v.m_val.strVal, Effective(codePage));
    } else if (v.GetType() == ZU_VT_BLOB) {
        m_buffer = v.m_val.blobVal;
    } else if (Zu_BufferedObject* other = FromValue(v)) {
        m_buffer = other->m_buffer;
    } else {
        set_data(v);
    }
    return 0;
}

int32_t Zu_BufferedObject::method_appendBuffer(const Zu_Variant* args, int count, Zu_Variant& result)
{
    if (count < 1)
        return ZU_E_ARGREQUIRED;
    // Only another buffer object is accepted; strings and blobs are refused with a type mismatch,
    // not converted.
    Zu_BufferedObject* other = FromValue(args[0]);
    if (!other)
        return ZU_E_TYPEMISMATCH;
    // A copy of the handle: appending a buffer to itself unshares the block before writing.
    const Zu_Buffer source = other->m_buffer;
    m_buffer.Append(source.GetBytes(), TakenBytes(source, Arg(args, count, 1)));
    return NewLength(result);
}

int32_t Zu_BufferedObject::method_appendByte(const Zu_Variant* args, int count, Zu_Variant& result)
{
    if (count < 1)
        return ZU_E_ARGREQUIRED;
    // Keeps the low eight bits: 256 stores 0 and -1 stores 255.
    const unsigned char byte = uint8_t(args[0].ToInt32());
    m_buffer.Append(&byte, 1);
    return NewLength(result);
}

int32_t Zu_BufferedObject::method_appendInteger(const Zu_Variant* args, int count, Zu_Variant& result)
{
    if (count < 1)
        return ZU_E_ARGREQUIRED;
    // Always four bytes in two's complement, so -1 is stored as FF FF FF FF and getInteger reads
    // it back as -1.
    unsigned char bytes[4];
    PutLittleEndian(bytes, uint32_t(args[0].ToInt32()), 4);
    m_buffer.Append(bytes, 4);
    return NewLength(result);
}

int32_t Zu_BufferedObject::method_appendReal(const Zu_Variant* args, int count, Zu_Variant& result)
{
    if (count < 1)
        return ZU_E_ARGREQUIRED;
    const double value = args[0].ToDouble();
    // memcpy takes the bit pattern of the double without breaking aliasing rules. The value 1.0 is
    // stored as 00 00 00 00 00 00 F0 3F.
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    unsigned char bytes[8];
    PutLittleEndian(bytes, bits, 8);
    m_buffer.Append(bytes, 8);
    return NewLength(result);
}

int32_t Zu_BufferedObject::method_appendText(const Zu_Variant* args, int count, Zu_Variant& result)
{
    if (count < 1)
        return ZU_E_ARGREQUIRED;
    // Without an argument the buffer's own mark chooses the encoding, so appended text matches
    // what is already there; with no mark the locale's page is used. An unknown name also falls
    // back to the locale, not to the mark.
    const uint32_t codePage = count >= 2 ? CodePageOf(args[1]) : m_buffer.CheckBOM();
    m_buffer.AppendStr(args[0].GetString(), Effective(codePage));
    return NewLength(result);
}

int32_t Zu_BufferedObject::method_appendUTF16(const Zu_Variant* args, int count, Zu_Variant& result)
{
    if (count < 1)
        return ZU_E_ARGREQUIRED;
    // The encoding is fixed here, and a mark for another one already in the buffer is not
    // consulted.
    m_buffer.AppendStr(args[0].GetString(), kUtf16);
    return NewLength(result);
}

int32_t Zu_BufferedObject::method_appendUTF8(const Zu_Variant* args, int count, Zu_Variant& result)
{
    if (count < 1)
        return ZU_E_ARGREQUIRED;
    m_buffer.AppendStr(args[0].GetString(), kUtf8);
    return NewLength(result);
}

int32_t Zu_BufferedObject::method_isEmpty(const Zu_Variant*, int, Zu_Variant& result)
{
    result.SetBoolean(m_buffer.GetLength() == 0 ? 1 : 0);
    return 0;
}

int32_t Zu_BufferedObject::method_clear(const Zu_Variant*, int, Zu_Variant& result)
{
    // Swaps in a fresh buffer, so any byte-order mark goes too. The script gets null here, not the
    // new length.
    m_buffer = Zu_Buffer();
    result.Set(Zu_Variant::_ZuNullVariant);
    return 0;
}

int32_t Zu_BufferedObject::method_delete(const Zu_Variant* args, int count, Zu_Variant& result)
{
    if (count < 1)
        return ZU_E_ARGREQUIRED;
    const int32_t pos = args[0].ToInt32();
    const int32_t length = m_buffer.GetLength();
    const int32_t size = count >= 2 ? args[1].ToInt32() : -1;
    // The sum is made in 64 bits so that a large size cannot overflow. With length 10 and pos 4,
    // size 3 removes 3 bytes; size 8 would end at 12, so everything from pos on is removed, as it
    // is for a negative or missing size.
    if (size >= 0 && int64_t(pos) + size <= length)
        m_buffer.Delete(pos, size);
    else
        m_buffer.Delete(pos, length);  // from pos to the end
    return NewLength(result);
}

int32_t Zu_BufferedObject::method_insertBuffer(const Zu_Variant* args, int count, Zu_Variant& result)
{
    if (count < 2)
        return ZU_E_ARGREQUIRED;
    Zu_BufferedObject* other = FromValue(args[1]);
    if (!other)
        return ZU_E_TYPEMISMATCH;
    const Zu_Buffer source = other->m_buffer;  // as for appendBuffer
    m_buffer.Insert(args[0].ToInt32(), source.GetBytes(), TakenBytes(source, Arg(args, count, 2)));
    return NewLength(result);
}

// ---- byte-order mark ----

int32_t Zu_BufferedObject::method_getBOM(const Zu_Variant*, int count, Zu_Variant& result)
{
    if (count < 1)
        return ZU_E_ARGREQUIRED;
    result.Set(int32_t(m_buffer.CheckBOM()));
    return 0;
}

int32_t Zu_BufferedObject::method_setBOM(const Zu_Variant* args, int count, Zu_Variant& result)
{
    if (count < 1)
        return ZU_E_ARGREQUIRED;
    // Here 0 is not replaced by the locale's page: an unknown name leaves the buffer untouched and
    // the script gets false.
    const uint32_t codePage = CodePageOf(args[0]);
    if (codePage != 0)
        m_buffer.SetBOM(codePage);
    result.SetBoolean(codePage != 0 ? 1 : 0);
    return 0;
}

// ---- reading ----

int32_t Zu_BufferedObject::method_getByte(const Zu_Variant* args, int count, Zu_Variant& result)
{
    if (count < 1)
        return ZU_E_ARGREQUIRED;
    result.Set(int32_t(m_buffer.GetAt(args[0].ToInt32())));
    return 0;
}

int32_t Zu_BufferedObject::method_getInteger(const Zu_Variant* args, int count, Zu_Variant& result)
{
    if (count < 1)
        return ZU_E_ARGREQUIRED;
    const int32_t pos = args[0].ToInt32();
    // All four bytes must lie inside the buffer: with length 10 the last valid pos is 6. The
    // 64-bit sum keeps a pos near the int32 limit from wrapping past the test.
    if (pos < 0 || int64_t(pos) + 4 > m_buffer.GetLength())
        return ZU_E_FAIL;
    result.Set(int32_t(uint32_t(GetLittleEndian(m_buffer.GetBytes() + pos, 4))));
    return 0;
}

int32_t Zu_BufferedObject::method_getReal(const Zu_Variant* args, int count, Zu_Variant& result)
{
    if (count < 1)
        return ZU_E_ARGREQUIRED;
    const int32_t pos = args[0].ToInt32();
    // Same rule as getInteger with eight bytes: with length 10 the last valid pos is 2.
    if (pos < 0 || int64_t(pos) + 8 > m_buffer.GetLength())
        return ZU_E_FAIL;
    const uint64_t bits = GetLittleEndian(m_buffer.GetBytes() + pos, 8);
    double value;
    // Reverses the bit copy in appendReal, so a stored double comes back bit for bit.
    std::memcpy(&value, &bits, sizeof value);
    result.Set(value);
    return 0;
}

int32_t Zu_BufferedObject::method_getSubBuffer(const Zu_Variant* args, int count, Zu_Variant& result)
{
    if (count < 1)
        return ZU_E_ARGREQUIRED;
    const int32_t pos = args[0].ToInt32();
    int32_t size = 0;
    // size is set only when Span succeeds. A pos at the very end gives an empty buffer object,
    // while one beyond it fails.
    if (!Span(m_buffer.GetLength(), pos, Arg(args, count, 1), size))
        return ZU_E_FAIL;
    Zu_BufferedObject* sub = new Zu_BufferedObject();  // no class object
    if (!sub)
        return ZU_E_FAIL;
    sub->m_buffer.Set(m_buffer.GetBytes() + pos, size);
    result.SetObjectValue(sub, 0);
    return 0;
}

int32_t Zu_BufferedObject::ReadUnicode(uint32_t codePage, int32_t pos, const Zu_Variant* sizeArg,
                                       Zu_Variant& result) const
{
    // The other form's mark refuses the read; this form's own is skipped by a read from before
    // its end.
    const uint32_t mark = m_buffer.CheckBOM();
    // Callers pass only kUtf16 or kUtf8; anything but kUtf16 is treated as UTF-8 with its
    // three-byte mark.
    const int32_t markLength = codePage == kUtf16 ? 2 : 3;
    int32_t size = 0;
    if ((mark != 0 && mark != codePage) || !Span(m_buffer.GetLength(), pos, sizeArg, size))
        return ZU_E_FAIL;
    if (mark == codePage && pos < markLength) {
        // Skipped mark bytes count against the requested size. For a 10-byte UTF-8 buffer with a
        // mark, pos 0 and no size give 7 bytes from pos 3; a size of 2 gives -1, which is raised
        // to 0 and yields empty text.
        size -= markLength - pos;
        pos = markLength;
        if (size < 0)
            size = 0;
    }
    const unsigned char* bytes = m_buffer.GetBytes() + pos;
    // UTF-8 bytes go into the string unchanged, while UTF-16 is first assembled into units.
    result.Set(codePage == kUtf16 ? Utf16Text(bytes, size)
                                  : Zu_XString(reinterpret_cast<const char*>(bytes), size));
    return 0;
}

int32_t Zu_BufferedObject::method_getUTF16(const Zu_Variant* args, int count, Zu_Variant& result)
{
    if (count < 1)
        return ZU_E_ARGREQUIRED;
    return ReadUnicode(kUtf16, args[0].ToInt32(), Arg(args, count, 1), result);
}

int32_t Zu_BufferedObject::method_getUTF8(const Zu_Variant* args, int count, Zu_Variant& result)
{
    if (count < 1)
        return ZU_E_ARGREQUIRED;
    return ReadUnicode(kUtf8, args[0].ToInt32(), Arg(args, count, 1), result);
}

int32_t Zu_BufferedObject::method_getText(const Zu_Variant* args, int count, Zu_Variant& result)
{
    if (count < 1)
        return ZU_E_ARGREQUIRED;
    const int32_t pos = args[0].ToInt32();
    const Zu_Variant* sizeArg = Arg(args, count, 1);
    // A code page given by the script wins over the mark. If its name is unknown, the locale's
    // page is used and the mark is not tried.
    const uint32_t codePage = Effective(count >= 3 ? CodePageOf(args[2]) : m_buffer.CheckBOM());
    // The Unicode pages go through ReadUnicode so that their mark is skipped and a conflicting one
    // refused. The path below does neither: asking for 1252 on a buffer with a UTF-8 mark converts
    // the mark's bytes as text when pos is 0.
    if (codePage == kUtf16 || codePage == kUtf8)
        return ReadUnicode(codePage, pos, sizeArg, result);
    int32_t size = 0;
    if (!Span(m_buffer.GetLength(), pos, sizeArg, size))
        return ZU_E_FAIL;
    Zu_XString text;
    text.Set(codePage, reinterpret_cast<const char*>(m_buffer.GetBytes()) + pos, size);
    result.Set(text);
    return 0;
}
