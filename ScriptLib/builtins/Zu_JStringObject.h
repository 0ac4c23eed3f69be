// Zu_JStringObject: the wrapper object of a script text and the members of String.prototype.
// The text is UTF-8; every position, index and length a script sees counts UTF-16 units.
#pragma once

#include <cstdint>

#include "ScriptLib/builtins/Zu_JFunctionObject.h"
#include "ScriptLib/builtins/Zu_JObjectObject.h"
#include "foundation/Zu_XString.h"
#include "object/Zu_ObjectMap.h"
#include "platform/Zu_Platform.h"
#include "value/Zu_Variant.h"

// Invariants: only concat changes the text once the creator has set it; the other members give
// new texts. search, match, split and replace hand a borrowed RegExp back with its run-base
// object and global flag as they were, on every path.
class ZU_API Zu_JStringObject : public Zu_JObjectObject {
public:
    Zu_JStringObject() noexcept;  // the empty text
    explicit Zu_JStringObject(const Zu_XString& text);
    ~Zu_JStringObject() override;
    Zu_JStringObject(const Zu_JStringObject&) = delete;
    Zu_JStringObject& operator=(const Zu_JStringObject&) = delete;

    static const char* _TypeName() noexcept;  // "JStringObject"
    static ZuTypeCode _TypeCode() noexcept;
    // The object itself when it is a String object, else null.
    static Zu_JStringObject* AsJStringObject(const Zu_Object* object) noexcept;

    // The wrapper of text for scripts (boxing, Object(x), new String(x)): prototype from
    // global's "String" member (none when global or the member is missing). Returned with one
    // reference for the caller; null only when memory runs out.
    static Zu_JStringObject* Create(const Zu_Object* global, const Zu_XString& text);

    const Zu_XString& GetText() const noexcept { return m_text; }
    void SetText(const Zu_XString& text) { m_text = text; }

    // The static row of the String constructor (fromCharCode).
    static const _MAP_OBJSTATIC_INFO* GetFromCharCodeRow() noexcept;

    // ---- identity and conversions ----
    const char* GetTypeName() const override;
    int IsInstanceOf(ZuTypeCode typeCode) const override;
    int IsInstanceOf(const char* typeName) const override;
    int ConvToValue(Zu_Variant& out) const override;   // the text as STRING, 1
    int ConvToString(Zu_XString& out) const override;  // the text, 1

    ZU_DECLARE_OBJECT_MAP()

    // ---- script members ----
    int32_t prop_length(Zu_Variant& out);
    int32_t method_charAt(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_charCodeAt(const Zu_Variant* args, int count, Zu_Variant& result);
    // Appends to this object's own text and gives the object; too long a text: ZU_E_NOTAVAILABLE,
    // the text unchanged.
    int32_t method_concat(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_indexOf(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_lastIndexOf(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_localeCompare(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_match(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_replace(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_search(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_slice(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_split(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_substr(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_substring(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_toLowerCase(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_toUpperCase(const Zu_Variant* args, int count, Zu_Variant& result);
    // Fewer than two arguments: ZU_E_ARGREQUIRED; too long a result: ZU_E_NOTAVAILABLE.
    int32_t method_padLeft(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_padRight(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_trim(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_trimLeft(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_trimRight(const Zu_Variant* args, int count, Zu_Variant& result);
    // String.fromCharCode: self is not used.
    static int32_t static_fromCharCode(Zu_Object* self, const Zu_Variant* args, int count,
                                       Zu_Variant& result);

private:
    int32_t Pad(const Zu_Variant* args, int count, Zu_Variant& result, bool left);
    int32_t TrimBy(const Zu_Variant* args, int count, Zu_Variant& result, int side);

    Zu_XString m_text;
};
