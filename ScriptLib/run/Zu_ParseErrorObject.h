// Zu_ParseErrorObject: the value a failed compile records as the thread's last error
// (module name, 1-based line, code, kind "ParseError", offending text). No script members.
#pragma once

#include <cstdint>

#include "foundation/Zu_XString.h"
#include "object/Zu_Object.h"
#include "platform/Zu_Platform.h"

class ZU_API Zu_ParseErrorObject : public Zu_Object {
public:
    Zu_ParseErrorObject() noexcept : m_nLine(0), m_nCode(0) {}
    ~Zu_ParseErrorObject() override;

    static const char* _TypeName() noexcept;  // "ParseErrorObject"
    static ZuTypeCode _TypeCode() noexcept;

    const char* GetTypeName() const override;
    int IsInstanceOf(ZuTypeCode typeCode) const override;
    int IsInstanceOf(const char* typeName) const override;

    // Fields read by the host.
    Zu_XString m_strName;  // the failing module's name
    int32_t m_nLine;       // base line + line at the stop + 1
    int32_t m_nCode;       // the failure code
    Zu_XString m_strKind;  // always "ParseError"
    Zu_XString m_strText;  // the token at the stop, for 0x85000024 and 0x85000124 only
};
