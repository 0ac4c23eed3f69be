// Zu_ErrorInfo: the error value ("ErrorInfo") a script-callable member leaves in its result
// variant: the code, what the result held before, and the parameter values in order.
#pragma once

#include <cstdint>

#include "foundation/Zu_XString.h"
#include "object/Zu_Object.h"
#include "platform/Zu_Platform.h"
#include "value/Zu_Variant.h"

class ZU_API Zu_ErrorInfo : public Zu_Object {
public:
    // ZuReturnErrorInfo passes at most this many parameter values.
    static constexpr int kMaxParams = 10;

    Zu_ErrorInfo() noexcept = default;
    Zu_ErrorInfo(const Zu_ErrorInfo&) = delete;
    Zu_ErrorInfo& operator=(const Zu_ErrorInfo&) = delete;
    // Releases the parameters, then the value.
    ~Zu_ErrorInfo() override;

    static const char* _TypeName() noexcept;
    static ZuTypeCode _TypeCode() noexcept;
    const char* GetTypeName() const override;
    int IsInstanceOf(ZuTypeCode typeCode) const override;
    int IsInstanceOf(const char* typeName) const override;

    int32_t GetCode() const noexcept { return m_code; }
    const Zu_Variant& GetValue() const noexcept { return m_value; }
    int GetParamCount() const noexcept { return m_paramCount; }
    // The index-th parameter; the empty value outside 0 to count - 1.
    const Zu_Variant& GetParam(int index) const noexcept;

    void SetCode(int32_t code) noexcept { m_code = code; }
    // A copy of value's content (a BYREF is resolved to its target).
    void SetValue(const Zu_Variant& value) noexcept { m_value.SetValue(value); }
    // Appends a copy of value; -1 when kMaxParams are already held, else its index.
    int AddParam(const Zu_Variant& value) noexcept;

private:
    int32_t m_code = 0;
    int32_t m_paramCount = 0;
    Zu_Variant m_value;               // declared before the parameters: destroyed after them
    Zu_Variant m_params[kMaxParams];
};

// Replaces result's content with a new Zu_ErrorInfo holding code, result's previous content and
// copies of the parameters in order (result then holds the object's only reference); returns code.
// Without memory for the object result is left as it was.
ZU_API int ZuReturnErrorInfo(Zu_Variant& result, int code, Zu_Variant p1);
ZU_API int ZuReturnErrorInfo(Zu_Variant& result, int code, Zu_Variant p1, Zu_Variant p2);
ZU_API int ZuReturnErrorInfo(Zu_Variant& result, int code, Zu_Variant p1, Zu_Variant p2,
                             Zu_Variant p3);
ZU_API int ZuReturnErrorInfo(Zu_Variant& result, int code, Zu_Variant p1, Zu_Variant p2,
                             Zu_Variant p3, Zu_Variant p4);
ZU_API int ZuReturnErrorInfo(Zu_Variant& result, int code, Zu_Variant p1, Zu_Variant p2,
                             Zu_Variant p3, Zu_Variant p4, Zu_Variant p5);
ZU_API int ZuReturnErrorInfo(Zu_Variant& result, int code, Zu_Variant p1, Zu_Variant p2,
                             Zu_Variant p3, Zu_Variant p4, Zu_Variant p5, Zu_Variant p6);
ZU_API int ZuReturnErrorInfo(Zu_Variant& result, int code, Zu_Variant p1, Zu_Variant p2,
                             Zu_Variant p3, Zu_Variant p4, Zu_Variant p5, Zu_Variant p6,
                             Zu_Variant p7);
ZU_API int ZuReturnErrorInfo(Zu_Variant& result, int code, Zu_Variant p1, Zu_Variant p2,
                             Zu_Variant p3, Zu_Variant p4, Zu_Variant p5, Zu_Variant p6,
                             Zu_Variant p7, Zu_Variant p8);
ZU_API int ZuReturnErrorInfo(Zu_Variant& result, int code, Zu_Variant p1, Zu_Variant p2,
                             Zu_Variant p3, Zu_Variant p4, Zu_Variant p5, Zu_Variant p6,
                             Zu_Variant p7, Zu_Variant p8, Zu_Variant p9);
ZU_API int ZuReturnErrorInfo(Zu_Variant& result, int code, Zu_Variant p1, Zu_Variant p2,
                             Zu_Variant p3, Zu_Variant p4, Zu_Variant p5, Zu_Variant p6,
                             Zu_Variant p7, Zu_Variant p8, Zu_Variant p9, Zu_Variant p10);

// The system's text for an error number (errno values), UTF-8, without a trailing line break;
// "Unknown error." when the system has none.
ZU_API Zu_XString ZuSysErrorStr(int error);
