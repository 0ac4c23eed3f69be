// Zu_Variant: the big-endian binary form of a value (type word, then a payload by type).
#include <cstdint>
#include <cstring>

#include "foundation/Zu_Buffer.h"
#include "foundation/Zu_ByteOrder.h"
#include "foundation/Zu_Dtoa.h"
#include "value/Zu_DateTime.h"
#include "value/Zu_Decimal.h"
#include "value/Zu_Variant.h"

namespace {

bool IsFinite(double d)
{
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    return (bits & 0x7FF0000000000000ull) != 0x7FF0000000000000ull;
}

// A record under construction: the type word and a fixed payload, or a length field followed
// by bytes that stay where they are.
struct Record {
    unsigned char head[10];
    int headLength = 0;
    const unsigned char* bytes = nullptr;
    int byteCount = 0;

    void TypeOnly(uint8_t type)
    {
        ZuPutU16(head, type);
        headLength = 2;
    }
    void WithLength(uint8_t type, const void* data, int length)
    {
        ZuPutU16(head, type);
        if (uint32_t(length) < kZuShortLengthLimit) {
            ZuPutU16(head + 2, uint32_t(length));
            headLength = 4;
        } else {
            ZuPutU32(head + 2, uint32_t(length) | 0x80000000u);
            headLength = 6;
        }
        bytes = static_cast<const unsigned char*>(data);
        byteCount = length;
    }
    void WithDouble(uint8_t type, double value)
    {
        ZuPutU16(head, type);
        zu_dtobyte(value, reinterpret_cast<char*>(head + 2));
        headLength = 10;
    }
};

// Appends the record; -1 (out as it was) when the result would pass the int32 range or the
// buffer cannot grow.
int AppendRecord(Zu_Buffer& out, const Record& record)
{
    const int oldLength = out.GetLength();
    const int64_t newLength = int64_t(oldLength) + record.headLength + record.byteCount;
    if (newLength > INT32_MAX)
        return -1;
    // The payload never lies in out's block while out may write it: a variant that holds out's
    // block shares it, so the first append unshares out and the bytes stay with the variant.
    out.Append(record.head, record.headLength);
    if (record.byteCount > 0)
        out.Append(record.bytes, record.byteCount);
    if (out.GetLength() != newLength) {
        out.Delete(oldLength, out.GetLength() - oldLength);
        return -1;
    }
    return out.GetLength();
}

}  // namespace

int Zu_Variant::Save(Zu_Buffer& out) const
{
    if (m_type == ZU_VT_BYREF)
        return m_val.refVal->Save(out);
    Record record;
    Zu_XString decimalText;  // owns the bytes of a DECIMAL record until they are appended
    switch (m_type) {
    case ZU_VT_BOOLEAN:
        record.TypeOnly(ZU_VT_BOOLEAN);
        ZuPutU16(record.head + 2, uint32_t(m_val.intVal) & 0xFFFF);
        record.headLength = 4;
        break;
    case ZU_VT_INT32:
        record.TypeOnly(ZU_VT_INT32);
        ZuPutU32(record.head + 2, uint32_t(m_val.intVal));
        record.headLength = 6;
        break;
    case ZU_VT_DOUBLE:
        if (IsFinite(m_val.dblVal))
            record.WithDouble(ZU_VT_DOUBLE, m_val.dblVal);
        else
            record.TypeOnly(ZU_VT_EMPTY);
        break;
    case ZU_VT_STRING:
        record.WithLength(ZU_VT_STRING, m_val.strVal.GetDataPtr(), m_val.strVal.GetLength());
        break;
    case ZU_VT_BLOB:
        record.WithLength(ZU_VT_BLOB, m_val.blobVal.GetBytes(), m_val.blobVal.GetLength());
        break;
    case ZU_VT_DECIMAL: {
        const Zu_Decimal* decimal = static_cast<const Zu_Decimal*>(m_val.objVal);
        if (!decimal || decimal->GetValue().status != ZU_DECIMAL_FINITE) {
            record.TypeOnly(ZU_VT_EMPTY);
            break;
        }
        // The text of a very small value can reach 32768 bytes; it then takes the 4-byte
        // length field, which Load reads for decimals too.
        decimalText = decimal->ToString();
        record.WithLength(ZU_VT_DECIMAL, decimalText.GetDataPtr(), decimalText.GetLength());
        break;
    }
    case ZU_VT_DATE: {
        // A DATE without a date-time is written as EMPTY, which Load reads back as written.
        const Zu_DateTime* date = static_cast<const Zu_DateTime*>(m_val.objVal);
        if (date)
            record.WithDouble(ZU_VT_DATE, date->ToDouble());
        else
            record.TypeOnly(ZU_VT_EMPTY);
        break;
    }
    default:
        // EMPTY, NULL, OBJECT, ARRAY, OBJPROP, OBJMETHOD: the type word alone.
        record.TypeOnly(m_type);
        break;
    }
    return AppendRecord(out, record);
}

int Zu_Variant::Load(const unsigned char* data, int size)
{
    Reset();
    if (!data || size < 2)
        return -1;
    const uint8_t type = data[1];  // the low byte of the type word; the high byte is not read
    switch (type) {
    case ZU_VT_EMPTY:
    case ZU_VT_NULL:
    case ZU_VT_OBJECT:  // an OBJECT without an object: the object itself is never written
        m_type = type;
        return 2;
    case ZU_VT_BYREF:
        return 2;  // never written by Save; read as EMPTY, never as a reference
    case ZU_VT_BOOLEAN:
        if (size < 4)
            return -1;
        AssignBoolean(int(ZuGetU16(data + 2)));
        return 4;
    case ZU_VT_INT32:
        if (size < 6)
            return -1;
        AssignInt32(int32_t(ZuGetU32(data + 2)));
        return 6;
    case ZU_VT_DOUBLE: {
        if (size < 10)
            return -1;
        double value = zu_bytetod(reinterpret_cast<const char*>(data + 2));
        if (IsFinite(value))
            AssignDouble(value);
        return 10;
    }
    case ZU_VT_DATE: {
        if (size < 10)
            return -1;
        Zu_DateTime* date = new Zu_DateTime();
        if (!date)
            return -1;
        date->SetDateTime(zu_bytetod(reinterpret_cast<const char*>(data + 2)), 1);
        AssignDate(date);
        return 10;
    }
    case ZU_VT_STRING:
    case ZU_VT_BLOB:
    case ZU_VT_DECIMAL: {
        if (size < 4)
            return -1;
        int fieldLength = 2;
        uint32_t length = ZuGetU16(data + 2);
        if (data[2] & 0x80) {
            if (size < 6)
                return -1;
            fieldLength = 4;
            length = ZuGetU32(data + 2) & 0x7FFFFFFFu;
        }
        // In 64 bits: a 31-bit length must not wrap the end test.
        const int64_t used = 2 + int64_t(fieldLength) + length;
        if (used > size)
            return -1;
        const unsigned char* bytes = data + 2 + fieldLength;
        const int n = int(length);
        if (type == ZU_VT_STRING) {
            Zu_XString text;
            text.Set(reinterpret_cast<const char*>(bytes), n);
            if (n > 0 && text.GetLength() != n)
                return -1;  // no memory for the text
            AssignString(text);
        } else if (type == ZU_VT_BLOB) {
            Zu_Buffer blob;
            blob.Set(bytes, n);
            if (blob.GetLength() != n)
                return -1;
            AssignBlob(blob);
        } else if (n > 0) {
            // The decimal parser reads a terminated text.
            Zu_XString text;
            text.Set(reinterpret_cast<const char*>(bytes), n);
            Zu_Decimal* decimal = new Zu_Decimal();
            if (!decimal || (text.GetLength() != n)) {
                delete decimal;
                return -1;
            }
            decimal->SetString(static_cast<const char*>(text));
            AssignDecimal(decimal);
        }
        return int(used);
    }
    default:
        return -1;  // OBJPROP, OBJMETHOD, ARRAY and codes that are no type
    }
}
