// Zu_ErrorInfo: the error value, the ZuReturnErrorInfo family and system error texts.
#include "object/Zu_ErrorInfo.h"

#include <cstring>

#include "foundation/Zu_StrUtil.h"
#include "platform/Zu_SysError.h"

// Packs a failure into one object that travels in the result variant: the status code, what the
// result held before and the parameter values. Each ZuReturnErrorInfo overload gathers the
// addresses of its by-value arguments in an array for ReturnErrorInfo, which fills the object,
// stores it in the result and hands the code back, so that a member can fail in a single return
// statement. ZuSysErrorStr stands apart and turns a system error number into text.
static const char s_typeNameErrorInfo[] = "ErrorInfo";

Zu_ErrorInfo::~Zu_ErrorInfo()
{
    // Last to first, and ahead of the value; the member destructors that run afterwards find the
    // variants already reset.
    for (int i = m_paramCount - 1; i >= 0; --i)
        m_params[i].Reset();
    m_paramCount = 0;
    m_value.Reset();
}

const char* Zu_ErrorInfo::_TypeName() noexcept { return s_typeNameErrorInfo; }

ZuTypeCode Zu_ErrorInfo::_TypeCode() noexcept
{
    // The address of the name array is the type code, so two arrays with the same text would count
    // as two types.
    return reinterpret_cast<ZuTypeCode>(s_typeNameErrorInfo);
}

const char* Zu_ErrorInfo::GetTypeName() const { return _TypeName(); }

int Zu_ErrorInfo::IsInstanceOf(ZuTypeCode typeCode) const
{
    return typeCode == _TypeCode() ? 1 : Zu_Object::IsInstanceOf(typeCode);
}

int Zu_ErrorInfo::IsInstanceOf(const char* typeName) const
{
    // Compares the text and not the address, so a name from another buffer matches too.
    return zu_nullstrcmp(typeName, _TypeName()) == 0 ? 1 : Zu_Object::IsInstanceOf(typeName);
}

const Zu_Variant& Zu_ErrorInfo::GetParam(int index) const noexcept
{
    if (index < 0 || index >= m_paramCount)
        return Zu_Variant::_ZuNullVariant;
    return m_params[index];
}

int Zu_ErrorInfo::AddParam(const Zu_Variant& value) noexcept
{
    if (m_paramCount >= kMaxParams)
        return -1;
    m_params[m_paramCount].SetValue(value);
    // Gives the slot just filled: with 2 parameters held the value goes to slot 2, 2 is returned
    // and the count becomes 3.
    return m_paramCount++;
}

// ---- ZuReturnErrorInfo ----

namespace {

// The result of AddParam is not looked at, so count must stay within kMaxParams or the surplus
// values are dropped.
int ReturnErrorInfo(Zu_Variant& result, int code, const Zu_Variant* const* params, int count)
{
    Zu_ErrorInfo* info = new Zu_ErrorInfo();
    if (!info)
        return code;
    info->SetCode(code);
    // Must come before result is overwritten below, or its previous content would be lost.
    info->SetValue(result);
    for (int i = 0; i < count; ++i)
        info->AddParam(*params[i]);
    result.SetObjectValue(info, 0);
    return code;
}

}  // namespace

int ZuReturnErrorInfo(Zu_Variant& result, int code, Zu_Variant p1)
{
    // The arguments live until this function returns, so their addresses stay valid during the
    // call.
    const Zu_Variant* params[] = {&p1};
    return ReturnErrorInfo(result, code, params, 1);
}

int ZuReturnErrorInfo(Zu_Variant& result, int code, Zu_Variant p1, Zu_Variant p2)
{
    const Zu_Variant* params[] = {&p1, &p2};
    return ReturnErrorInfo(result, code, params, 2);
}

int ZuReturnErrorInfo(Zu_Variant& result, int code, Zu_Variant p1, Zu_Variant p2, Zu_Variant p3)
{
    const Zu_Variant* params[] = {&p1, &p2, &p3};
    return ReturnErrorInfo(result, code, params, 3);
}

int ZuReturnErrorInfo(Zu_Variant& result, int code, Zu_Variant p1, Zu_Variant p2, Zu_Variant p3,
                      Zu_Variant p4)
{
    const Zu_Variant* params[] = {&p1, &p2, &p3, &p4};
    return ReturnErrorInfo(result, code, params, 4);
}

int ZuReturnErrorInfo(Zu_Variant& result, int code, Zu_Variant p1, Zu_Variant p2, Zu_Variant p3,
                      Zu_Variant p4, Zu_Variant p5)
{
    const Zu_Variant* params[] = {&p1, &p2, &p3, &p4, &p5};
    return ReturnErrorInfo(result, code, params, 5);
}

int ZuReturnErrorInfo(Zu_Variant& result, int code, Zu_Variant p1, Zu_Variant p2, Zu_Variant p3,
                      Zu_Variant p4, Zu_Variant p5, Zu_Variant p6)
{
    const Zu_Variant* params[] = {&p1, &p2, &p3, &p4, &p5, &p6};
    return ReturnErrorInfo(result, code, params, 6);
}

int ZuReturnErrorInfo(Zu_Variant& result, int code, Zu_Variant p1, Zu_Variant p2, Zu_Variant p3,
                      Zu_Variant p4, Zu_Variant p5, Zu_Variant p6, Zu_Variant p7)
{
    const Zu_Variant* params[] = {&p1, &p2, &p3, &p4, &p5, &p6, &p7};
    return ReturnErrorInfo(result, code, params, 7);
}

int ZuReturnErrorInfo(Zu_Variant& result, int code, Zu_Variant p1, Zu_Variant p2, Zu_Variant p3,
                      Zu_Variant p4, Zu_Variant p5, Zu_Variant p6, Zu_Variant p7, Zu_Variant p8)
{
    const Zu_Variant* params[] = {&p1, &p2, &p3, &p4, &p5, &p6, &p7, &p8};
    return ReturnErrorInfo(result, code, params, 8);
}

int ZuReturnErrorInfo(Zu_Variant& result, int code, Zu_Variant p1, Zu_Variant p2, Zu_Variant p3,
                      Zu_Variant p4, Zu_Variant p5, Zu_Variant p6, Zu_Variant p7, Zu_Variant p8,
                      Zu_Variant p9)
{
    const Zu_Variant* params[] = {&p1, &p2, &p3, &p4, &p5, &p6, &p7, &p8, &p9};
    return ReturnErrorInfo(result, code, params, 9);
}

int ZuReturnErrorInfo(Zu_Variant& result, int code, Zu_Variant p1, Zu_Variant p2, Zu_Variant p3,
                      Zu_Variant p4, Zu_Variant p5, Zu_Variant p6, Zu_Variant p7, Zu_Variant p8,
                      Zu_Variant p9, Zu_Variant p10)
{
    // Ten values fill the object; a longer overload needs a larger kMaxParams first.
    const Zu_Variant* params[] = {&p1, &p2, &p3, &p4, &p5, &p6, &p7, &p8, &p9, &p10};
    return ReturnErrorInfo(result, code, params, 10);
}

// ---- system error texts ----

Zu_XString ZuSysErrorStr(int error)
{
    char text[512];
    size_t len = ZuSysErrorText(error, text, sizeof text);
    if (len == 0)
        return Zu_XString("Unknown error.", -1);
    // System messages may end in a line break; cut only that, never before the text's start.
    while (len > 0 && (text[len - 1] == '\n' || text[len - 1] == '\r'))
        --len;
    // The length is passed because the cut line break still stands in the buffer: of "Failed\r\n"
    // with 8 characters the first 6 are used.
    return Zu_XString(text, int(len));
}
