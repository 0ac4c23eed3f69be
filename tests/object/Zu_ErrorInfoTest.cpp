// Zu_ErrorInfoTest: the error value that ZuReturnErrorInfo leaves in a result, and system texts.
#include "object/Zu_ErrorInfo.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "foundation/Zu_Status.h"

namespace {

// Checks that ZuReturnErrorInfo replaces a result with an error object carrying the code, the
// parameters and whatever the result held before, and that ZuSysErrorStr turns error numbers into
// text. The tests reach that object through this helper, which checks the variant's type, the
// pointer and the type code before the static_cast and otherwise returns nullptr. The returned
// pointer is borrowed, so it is valid only while something still holds the object.
const Zu_ErrorInfo* ErrorInfoOf(const Zu_Variant& result)
{
    if (result.GetType() != ZU_VT_OBJECT || !result.m_val.objVal ||
        !result.m_val.objVal->IsInstanceOf(Zu_ErrorInfo::_TypeCode()))
        return nullptr;
    return static_cast<const Zu_ErrorInfo*>(result.m_val.objVal);
}

}  // namespace

TEST(ErrorInfo, TypeIdentity)
{
    Zu_ErrorInfo* info = new Zu_ErrorInfo();
    // The holder owns the object from here on, so the test needs no Release of its own.
    Zu_Variant holder(info);
    EXPECT_STREQ("ErrorInfo", info->GetTypeName());
    EXPECT_EQ(1, info->IsInstanceOf("ErrorInfo"));
    EXPECT_EQ(1, info->IsInstanceOf("Object"));
    EXPECT_EQ(0, info->IsInstanceOf("ArrayBase"));
    EXPECT_EQ(1, info->IsInstanceOf(Zu_Object::_TypeCode()));
    // The type code is the address of the type name, so this compares pointers, not text.
    EXPECT_EQ(reinterpret_cast<ZuTypeCode>(Zu_ErrorInfo::_TypeName()), Zu_ErrorInfo::_TypeCode());
    EXPECT_EQ(ZU_VT_EMPTY, info->GetParam(0).GetType());
    EXPECT_EQ(ZU_VT_EMPTY, info->GetParam(-1).GetType());
}

TEST(ErrorInfo, OneParameterKeepsPreviousResult)
{
    Zu_Variant result(int32_t(7));
    Zu_Variant param("p", -1);
    EXPECT_EQ(ZU_E_TYPEMISMATCH, ZuReturnErrorInfo(result, ZU_E_TYPEMISMATCH, param));

    const Zu_ErrorInfo* info = ErrorInfoOf(result);
    ASSERT_NE(nullptr, info);
    EXPECT_EQ(1, info->GetRefCount());  // the result holds the only reference
    EXPECT_EQ(ZU_E_TYPEMISMATCH, info->GetCode());
    EXPECT_EQ(ZU_VT_INT32, info->GetValue().GetType());
    EXPECT_EQ(7, info->GetValue().m_val.intVal);
    ASSERT_EQ(1, info->GetParamCount());
    EXPECT_STREQ("p", (const char*)info->GetParam(0).m_val.strVal);
    // One reference is param's own and the other belongs to the copy in the error value; the text
    // itself is not duplicated.
    EXPECT_EQ(2, param.m_val.strVal.GetRefCount());  // the parameter is a shared copy

    // This drops the only reference to the error value, so info must not be used below.
    result.Reset();
    EXPECT_EQ(1, param.m_val.strVal.GetRefCount());  // released with the error value
}

TEST(ErrorInfo, TenParametersInOrder)
{
    Zu_Variant result("before", -1);
    const int code = ZuReturnErrorInfo(result, ZU_E_ARGREQUIRED, int32_t(1), int32_t(2), int32_t(3),
                                       int32_t(4), int32_t(5), int32_t(6), int32_t(7), int32_t(8),
                                       int32_t(9), Zu_Variant("ten", -1));
    EXPECT_EQ(ZU_E_ARGREQUIRED, code);
    const Zu_ErrorInfo* info = ErrorInfoOf(result);
    ASSERT_NE(nullptr, info);
    EXPECT_STREQ("before", (const char*)info->GetValue().m_val.strVal);
    ASSERT_EQ(10, info->GetParamCount());
    // Parameter i holds i + 1, so a swapped or shifted parameter fails at its own index.
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(i + 1, info->GetParam(i).m_val.intVal) << "parameter " << i;
    EXPECT_STREQ("ten", (const char*)info->GetParam(9).m_val.strVal);
    EXPECT_EQ(ZU_VT_EMPTY, info->GetParam(10).GetType());
}

// A result that is a BYREF: the error value keeps the target's content, not a pointer to it.
TEST(ErrorInfo, ByRefResultKeepsTargetContent)
{
    Zu_Variant target(int32_t(5));
    Zu_Variant result;
    result.SetReference(&target);
    ZuReturnErrorInfo(result, -1, Zu_Variant::_ZuNullVariant);
    const Zu_ErrorInfo* info = ErrorInfoOf(result);
    ASSERT_NE(nullptr, info);
    // INT32 here shows that the reference was resolved before the old result was stored.
    EXPECT_EQ(ZU_VT_INT32, info->GetValue().GetType());
    EXPECT_EQ(5, info->GetValue().m_val.intVal);
    EXPECT_EQ(ZU_VT_EMPTY, info->GetParam(0).GetType());
}

// A previous result that is itself an error value is kept inside the new one.
TEST(ErrorInfo, NestedPreviousErrorValue)
{
    Zu_Variant result;
    ZuReturnErrorInfo(result, 1, int32_t(10));
    // No reference is taken; the pointer stays valid because the second call keeps this object as
    // its previous value.
    Zu_Object* first = result.m_val.objVal;
    ZuReturnErrorInfo(result, 2, int32_t(20));
    const Zu_ErrorInfo* second = ErrorInfoOf(result);
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(2, second->GetCode());
    EXPECT_EQ(first, second->GetValue().m_val.objVal);
    // Overwriting the result gave up its reference, leaving just the one inside the second error
    // value.
    EXPECT_EQ(1, first->GetRefCount());
}

TEST(SysErrorStr, KnownAndUnknownNumbers)
{
    // The expected text comes from strerror because its wording differs between platforms.
    EXPECT_STREQ(std::strerror(ENOENT), (const char*)ZuSysErrorStr(ENOENT));
    EXPECT_STREQ("Unknown error.", (const char*)ZuSysErrorStr(123456));
    EXPECT_STREQ("Unknown error.", (const char*)ZuSysErrorStr(-7));
}
