// Zu_Buffer: shared copy-on-write byte buffer, with byte-order marks, base64 and hex text.
#pragma once

#include <cstdint>

#include "foundation/Zu_SharedBuffer.h"
#include "foundation/Zu_XString.h"
#include "platform/Zu_Platform.h"

// A null handle and a block of length 0 are both the empty buffer. The block keeps two zero bytes
// behind the data, as for strings. Members that change the bytes make the block private first;
// a size that would pass the int32 range changes nothing.
// Byte-order marks: 65001 (UTF-8) is EF BB BF, 1200 (UTF-16 little-endian) is FF FE.
class ZU_API Zu_Buffer : public Zu_SharedBufferObj {
public:
    // ToString: the encoding is taken from the mark or from the first two bytes.
    static constexpr unsigned int kAutoCodePage = 0xFFFFFFFFu;

    // The empty buffer, returned by reference where no buffer exists. Never written.
    static Zu_Buffer _ZuNullBuffer;

    constexpr Zu_Buffer() noexcept {}
    Zu_Buffer(const Zu_Buffer& other) noexcept : Zu_SharedBufferObj(other) {}
    // Empty when n is below 1; a null data gives n zero bytes.
    Zu_Buffer(const unsigned char* data, int n);
    ~Zu_Buffer() {}

    Zu_Buffer& operator=(const Zu_Buffer& other) noexcept
    {
        Zu_SharedBufferObj::operator=(other);
        return *this;
    }

    int GetLength() const { return GetDataLength(); }
    bool IsEmpty() const { return GetDataLength() == 0; }
    // The bytes (null when the handle is null).
    const unsigned char* GetBytes() const { return reinterpret_cast<const unsigned char*>(m_pData); }

    // Byte i; 0 out of range.
    unsigned char GetAt(int i) const;
    // Byte i becomes b; nothing out of range.
    void SetAt(int i, unsigned char b);

    // n below 1 empties. A null data gives n zero bytes. data may lie inside the own bytes.
    const Zu_Buffer& Set(const unsigned char* data, int n);
    // n below 1: nothing. A null data appends n zero bytes.
    Zu_Buffer& Append(const unsigned char* data, int n);
    // pos is cut into 0..length; n below 1: nothing. A null data inserts n zero bytes.
    Zu_Buffer& Insert(int pos, const unsigned char* data, int n);
    // Deletes count bytes at pos (negative pos: 0; count cut to length - pos). Returns the bytes
    // deleted, or, when nothing is deleted, the cut count (0 for an empty buffer).
    int Delete(int pos, int count);

    // Appends the text of s: 65001 as it is, 1200 as UTF-16LE, any other converted to that code
    // page. No mark and no terminator.
    Zu_Buffer& AppendStr(const Zu_XString& s, unsigned int codePage);

    // 65001 or 1200 by the mark at the front; 0 when there is none.
    unsigned int CheckBOM() const;
    // 65001 or 1200: the buffer starts with that mark (the other one removed). Any other code page
    // removes a mark.
    void SetBOM(unsigned int codePage);

    // The bytes as text: kAutoCodePage (-1) or 0 read the mark (or a UTF-16 look of the first two bytes),
    // 65001 takes the bytes as they are, 1200 reads UTF-16LE, any other converts from that code
    // page. The null string for an empty buffer.
    Zu_XString ToString(unsigned int codePage) const;

    // RFC 4648 base64 without line breaks; the null string for an empty buffer (or one whose text
    // would pass the int32 range).
    Zu_XString EncodeBase64() const;
    // Replaces the bytes by the decoding of text (n below 0: up to its zero). Bytes outside the
    // alphabet ('=' and line breaks included) are ignored; a lone last character gives nothing.
    const Zu_Buffer& DecodeBase64(const char* text, int n);

    // Two upper-case hex digits per byte; the null string for an empty buffer (or one whose text
    // would pass the int32 range).
    Zu_XString EncodeHexString() const;
    // Replaces the bytes by the decoding of hex text (n below 0: up to its zero); decoding stops at
    // the first pair that is not two hex digits, and a last single digit is dropped.
    const Zu_Buffer& DecodeHexString(const char* text, int n);

protected:
    void _DecodeBase64(const char* text, int n);
};
static_assert(sizeof(Zu_Buffer) == sizeof(void*), "a buffer is exactly one pointer");
