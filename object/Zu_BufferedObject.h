// Zu_BufferedObject: the script class "Buffer", a counted object over one Zu_Buffer whose methods
// append, insert, delete and read bytes, little-endian numbers and text in a code page; and its
// class object.
#pragma once

#include <cstdint>

#include "foundation/Zu_Buffer.h"
#include "object/Zu_ClassObject.h"
#include "object/Zu_Object.h"
#include "object/Zu_ObjectMap.h"
#include "object/Zu_TypeIdentity.h"
#include "platform/Zu_Platform.h"

// Type name "Zu_BufferedObject", the name of its class object. Every method returns 0 with its
// result in the result value, 0x8500012B for a missing argument, 0x85000001 for a buffer argument
// that is no buffer, and -1 for a read at a position or of a size beyond the bytes; a failing
// method changes neither the bytes nor the result.
class ZU_API Zu_BufferedObject : public Zu_Object {
    ZU_DECLARE_TYPE_IDENTITY()
    ZU_DECLARE_OBJECT_MAP()
    ZU_DECLARE_CLASS_OBJECT_LINK()

public:
    class Zu_BufferedObjectClassObject;

    Zu_BufferedObject() noexcept = default;
    Zu_BufferedObject(const Zu_BufferedObject&) = delete;
    Zu_BufferedObject& operator=(const Zu_BufferedObject&) = delete;
    ~Zu_BufferedObject() override;

    Zu_Buffer& GetBuffer() noexcept { return m_buffer; }
    const Zu_Buffer& GetBuffer() const noexcept { return m_buffer; }
    // The buffer a value holds (an OBJECT of this type), or null.
    static Zu_BufferedObject* FromValue(const Zu_Variant& value) noexcept;

    // ---- script members ----
    int32_t get_length(Zu_Variant& out);
    int32_t get_data(Zu_Variant& out);
    // A BLOB is shared; any other value stores the bytes of its text.
    int32_t set_data(const Zu_Variant& value);

    int32_t method_constructor(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_appendBuffer(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_appendByte(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_appendInteger(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_appendReal(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_appendText(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_appendUTF16(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_appendUTF8(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_isEmpty(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_clear(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_delete(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_getBOM(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_getByte(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_getInteger(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_getReal(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_getSubBuffer(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_getText(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_getUTF16(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_getUTF8(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_insertBuffer(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_setBOM(const Zu_Variant* args, int count, Zu_Variant& result);

private:
    // The result becomes the length in bytes; 0.
    int32_t NewLength(Zu_Variant& result) const;
    // getUTF16 (codePage 1200) and getUTF8 (65001).
    int32_t ReadUnicode(uint32_t codePage, int32_t pos, const Zu_Variant* size, Zu_Variant& result) const;

    Zu_Buffer m_buffer;
};

class ZU_API Zu_BufferedObject::Zu_BufferedObjectClassObject
    : public Zu_NativeClassObjectT<Zu_BufferedObjectClassObject, Zu_BufferedObject> {
    ZU_DECLARE_CLASS_OBJECT_IDENTITY()

public:
    // Named "Zu_BufferedObject", value 2 set to 1.
    Zu_BufferedObjectClassObject();
};
