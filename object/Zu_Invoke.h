// Zu_Invoke: typed native calls: argument conversion by value-type code, call stacks of typed
// signatures, and the template invokers and row macros of typed properties and methods.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "foundation/Zu_Buffer.h"
#include "foundation/Zu_Status.h"
#include "foundation/Zu_XString.h"
#include "object/Zu_ObjectMap.h"
#include "platform/Zu_Platform.h"
#include "value/Zu_Variant.h"

// A call stack holds at most this many words; a double takes two (low half first), every other
// argument one. Words are pointer-wide so that text, string, buffer, object and value arguments
// travel as addresses; 32-bit arguments are stored zero-extended.
constexpr int ZU_CALLSTACK_MAX_WORDS = 16;
typedef uintptr_t ZuCallWord;

// Longest chain of parent objects any walk follows, so that a cycle ends the walk.
constexpr int ZU_MAX_PARENT_DEPTH = 1024;

// ---- argument conversions by value type (follow a BYREF; never fail) ----
ZU_API int32_t ZuVarToInt32(const Zu_Variant& value);
ZU_API uint32_t ZuVarToUInt32(const Zu_Variant& value);
ZU_API double ZuVarToDouble(const Zu_Variant& value);
ZU_API int ZuVarToBoolean(const Zu_Variant& value);
ZU_API void ZuVarToString(const Zu_Variant& value, Zu_XString& out);
// The object of an OBJECT or ARRAY value (no reference added), else null.
ZU_API Zu_Object* ZuVarToObject(const Zu_Variant& value);
// The buffer a BLOB value holds; Zu_Buffer::_ZuNullBuffer for every other value.
ZU_API const Zu_Buffer& ZuVarToBuffer(const Zu_Variant& value);

// ---- call stacks ----

// Words the signature's declared arguments take: 2 for a double, 1 for the types 1, 2, 3, 4, 7,
// 8, 10, 20 and 31 to 34, none for other codes. 0 for a null signature or no arguments.
ZU_API int ZuGetCallStackSize(const _ZU_FUNC_ARG_INFO* signature);
// Lays the arguments out as words in declared order and returns the number written. Missing
// arguments get 0 or the empty defaults; arguments beyond the signature are ignored. Texts
// (types 3 and 4) are converted in place in the caller's argument slot, so that they live as
// long as the call (the shared empty value is never written). 0 for a null signature or no
// arguments; -1 and nothing written when the signature needs more than capacity words.
ZU_API int ZuMakeCallStack(ZuCallWord words[], int capacity, const _ZU_FUNC_ARG_INFO* signature,
                           const Zu_Variant* args, int count);
// The reverse: values from a C argument list laid out by the signature (types 4, 8 and 20 as
// pointers). Stops at a type 0 with the number made so far; unknown types consume nothing and
// leave their value unchanged. out has room for the signature's argument count.
ZU_API int ZuMakeInvokeArgsV(Zu_Variant out[], const _ZU_FUNC_ARG_INFO* signature, va_list list);
ZU_API int ZuMakeInvokeArgs(Zu_Variant out[], const _ZU_FUNC_ARG_INFO* signature, ...);

// Return types a typed method may have when called by name (void, integers, texts, double,
// object, value); booleans, buffers and unsigned integers are refused.
constexpr bool ZuIsCallableReturnType(int32_t type) noexcept
{
    return type == 0 || type == 1 || type == 2 || type == 3 || type == 4 || type == 5 ||
           type == 10 || type == 20;
}
// Value types a typed property may have for reading (GetProperty) and for writing (SetProperty).
constexpr bool ZuIsPropertyValueType(int32_t type) noexcept
{
    return type == 1 || type == 2 || type == 3 || type == 4 || type == 5 || type == 7 ||
           type == 8 || type == 10 || type == 20;
}

// The first object from start up its parent chain whose GetVariable(name, ..., 0) answers 0; out
// takes that value. Null (out unchanged) when none does within ZU_MAX_PARENT_DEPTH objects.
ZU_API Zu_Object* ZuFindVariableUpParents(const Zu_Object* start, const Zu_XString& name,
                                          Zu_Variant& out);

// ---- value-type codes of C++ types ----

template <class T>
struct ZuValueTypeOf : std::integral_constant<int32_t, -1> {};
template <>
struct ZuValueTypeOf<void> : std::integral_constant<int32_t, ZU_VALTYPE_VOID> {};
template <>
struct ZuValueTypeOf<int32_t> : std::integral_constant<int32_t, ZU_VALTYPE_INT32> {};
template <>
struct ZuValueTypeOf<uint32_t> : std::integral_constant<int32_t, ZU_VALTYPE_UINT32> {};
template <>
struct ZuValueTypeOf<double> : std::integral_constant<int32_t, ZU_VALTYPE_DOUBLE> {};
template <>
struct ZuValueTypeOf<bool> : std::integral_constant<int32_t, ZU_VALTYPE_BOOL> {};
template <>
struct ZuValueTypeOf<const char*> : std::integral_constant<int32_t, ZU_VALTYPE_CSTR> {};
template <>
struct ZuValueTypeOf<Zu_XString> : std::integral_constant<int32_t, ZU_VALTYPE_XSTRING> {};
template <>
struct ZuValueTypeOf<Zu_Buffer> : std::integral_constant<int32_t, ZU_VALTYPE_BUFFER> {};
template <>
struct ZuValueTypeOf<Zu_Object*> : std::integral_constant<int32_t, ZU_VALTYPE_OBJECT> {};
template <>
struct ZuValueTypeOf<Zu_Variant> : std::integral_constant<int32_t, ZU_VALTYPE_VARIANT> {};

// Code of a parameter or result type: strings, buffers and values by value or const reference.
template <class T>
constexpr int32_t ZuValueTypeCode() noexcept
{
    using U = std::remove_cv_t<std::remove_reference_t<T>>;
    static_assert(!std::is_lvalue_reference_v<T> || std::is_const_v<std::remove_reference_t<T>>,
                  "typed members take and give const references only");
    return ZuValueTypeOf<U>::value;
}

// Member-function traits of typed members.
template <class F>
struct ZuMemberTraits;
template <class C, class R, class... A>
struct ZuMemberTraits<R (C::*)(A...)> {
    using Class = C;
    using Return = R;
    static constexpr int kArgCount = int(sizeof...(A));
};
template <class C, class R, class... A>
struct ZuMemberTraits<R (C::*)(A...) const> : ZuMemberTraits<R (C::*)(A...)> {};

namespace zu_invoke_detail {

template <class R, class... A>
constexpr _ZU_FUNC_ARG_INFO MakeSignature() noexcept
{
    static_assert(sizeof...(A) <= 15, "a typed signature has at most 15 arguments");
    _ZU_FUNC_ARG_INFO signature{};
    signature.argCount = int32_t(sizeof...(A));
    signature.returnType = ZuValueTypeCode<R>();
    int i = 0;
    ((signature.argTypes[i++] = ZuValueTypeCode<A>()), ...);
    return signature;
}

template <class F>
struct SignatureOf;
template <class C, class R, class... A>
struct SignatureOf<R (C::*)(A...)> {
    static constexpr _ZU_FUNC_ARG_INFO value = MakeSignature<R, A...>();
};
template <class C, class R, class... A>
struct SignatureOf<R (C::*)(A...) const> : SignatureOf<R (C::*)(A...)> {};

constexpr int WordsOf(int32_t type) noexcept
{
    switch (type) {
    case 5:
        return 2;
    case 1: case 2: case 3: case 4: case 7: case 8: case 10: case 20:
    case 31: case 32: case 33: case 34:
        return 1;
    default:
        return 0;
    }
}

constexpr int WordCount(const _ZU_FUNC_ARG_INFO& signature) noexcept
{
    int words = 0;
    for (int i = 0; i < signature.argCount && i < 15; ++i)
        words += WordsOf(signature.argTypes[i]);
    return words;
}

// Word position of argument index in the signature.
constexpr int WordPos(const _ZU_FUNC_ARG_INFO& signature, int index) noexcept
{
    int pos = 0;
    for (int i = 0; i < index; ++i)
        pos += WordsOf(signature.argTypes[i]);
    return pos;
}

// One argument read back from its words, as the parameter type T.
template <class T>
decltype(auto) FromWords(const ZuCallWord* words, int pos)
{
    constexpr int32_t code = ZuValueTypeCode<T>();
    using U = std::remove_cv_t<std::remove_reference_t<T>>;
    if constexpr (code == ZU_VALTYPE_INT32)
        return int32_t(uint32_t(words[pos]));
    else if constexpr (code == ZU_VALTYPE_UINT32)
        return uint32_t(words[pos]);
    else if constexpr (code == ZU_VALTYPE_BOOL)
        return words[pos] != 0;
    else if constexpr (code == ZU_VALTYPE_DOUBLE) {
        uint64_t bits = uint64_t(uint32_t(words[pos])) | (uint64_t(uint32_t(words[pos + 1])) << 32);
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    } else if constexpr (code == ZU_VALTYPE_CSTR)
        return reinterpret_cast<const char*>(words[pos]);
    else if constexpr (code == ZU_VALTYPE_OBJECT)
        return reinterpret_cast<Zu_Object*>(words[pos]);
    else if constexpr (code == ZU_VALTYPE_XSTRING || code == ZU_VALTYPE_BUFFER ||
                       code == ZU_VALTYPE_VARIANT)
        return static_cast<const U&>(*reinterpret_cast<const U*>(words[pos]));
    else
        static_assert(code >= 0, "no value-type code for this parameter type");
}

template <auto Method, class C, class R, class... A, size_t... I>
R CallWithWords(C* self, const ZuCallWord* words, std::index_sequence<I...>)
{
    constexpr _ZU_FUNC_ARG_INFO signature = MakeSignature<R, A...>();
    (void)signature;
    (void)words;
    return (self->*Method)(FromWords<A>(words, WordPos(signature, int(I)))...);
}

template <auto Method, class F>
struct Caller;
template <auto Method, class C, class R, class... A>
struct Caller<Method, R (C::*)(A...)> {
    static R Call(Zu_Object* self, const ZuCallWord* words)
    {
        return CallWithWords<Method, C, R, A...>(static_cast<C*>(self), words,
                                                 std::index_sequence_for<A...>{});
    }
};
template <auto Method, class C, class R, class... A>
struct Caller<Method, R (C::*)(A...) const> {
    static R Call(Zu_Object* self, const ZuCallWord* words)
    {
        return CallWithWords<Method, const C, R, A...>(static_cast<const C*>(self), words,
                                                       std::index_sequence_for<A...>{});
    }
};

// A typed result stored in a method's result value (call by name).
template <class R>
void StoreMethodResult(Zu_Variant& result, R&& value)
{
    constexpr int32_t code = ZuValueTypeCode<R>();
    if constexpr (code == ZU_VALTYPE_INT32)
        result.AssignInt32(value);
    else if constexpr (code == ZU_VALTYPE_CSTR)
        result.SetStrValue(value, -1);
    else if constexpr (code == ZU_VALTYPE_XSTRING)
        result.AssignString(value);
    else if constexpr (code == ZU_VALTYPE_DOUBLE)
        result.AssignDouble(value);
    else if constexpr (code == ZU_VALTYPE_OBJECT)
        result.SetObject(value, 0);
    else if constexpr (code == ZU_VALTYPE_VARIANT)
        result.SetValue(value);
    else
        static_assert(code == ZU_VALTYPE_INT32, "not a callable return type");
}

// A typed property value stored in out (read by name).
template <class R>
void StorePropertyValue(Zu_Variant& out, R&& value)
{
    constexpr int32_t code = ZuValueTypeCode<R>();
    if constexpr (code == ZU_VALTYPE_INT32)
        out.AssignInt32(value);
    else if constexpr (code == ZU_VALTYPE_CSTR)
        out.SetStrValue(value, -1);
    else if constexpr (code == ZU_VALTYPE_XSTRING)
        out.AssignString(value);
    else if constexpr (code == ZU_VALTYPE_DOUBLE)
        out.AssignDouble(value);
    else if constexpr (code == ZU_VALTYPE_BOOL)
        out.AssignBoolean(value ? 1 : 0);
    else if constexpr (code == ZU_VALTYPE_BUFFER)
        out.AssignBlob(value);
    else if constexpr (code == ZU_VALTYPE_OBJECT)
        out = Zu_Variant(value);  // arrays, decimals and dates keep their own type
    else if constexpr (code == ZU_VALTYPE_VARIANT)
        out.SetValue(value);
    else
        static_assert(code == ZU_VALTYPE_INT32, "not a readable property type");
}

// A property value converted to the setter's parameter type and passed to it.
template <auto Setter, class C, class R, class P>
int32_t CallSetter(C* self, const Zu_Variant& value)
{
    constexpr int32_t code = ZuValueTypeCode<P>();
    auto call = [&](auto&& arg) -> int32_t {
        if constexpr (std::is_void_v<R>) {
            (self->*Setter)(std::forward<decltype(arg)>(arg));
            return 0;
        } else {
            return int32_t((self->*Setter)(std::forward<decltype(arg)>(arg)));
        }
    };
    if constexpr (code == ZU_VALTYPE_INT32)
        return call(ZuVarToInt32(value));
    else if constexpr (code == ZU_VALTYPE_DOUBLE)
        return call(ZuVarToDouble(value));
    else if constexpr (code == ZU_VALTYPE_BOOL)
        return call(ZuVarToBoolean(value) != 0);
    else if constexpr (code == ZU_VALTYPE_CSTR || code == ZU_VALTYPE_XSTRING) {
        Zu_XString text;
        ZuVarToString(value, text);
        if constexpr (code == ZU_VALTYPE_CSTR)
            return call(static_cast<const char*>(text));  // "" for an empty text
        else
            return call(static_cast<const Zu_XString&>(text));
    } else if constexpr (code == ZU_VALTYPE_BUFFER)
        return call(ZuVarToBuffer(value));
    else if constexpr (code == ZU_VALTYPE_OBJECT)
        return call(ZuVarToObject(value));
    else if constexpr (code == ZU_VALTYPE_VARIANT)
        return call(value);
    else
        return ZU_E_FAIL;  // unsigned and unknown types are not written by name
}

template <auto Setter, class F>
struct SetterOf;
template <auto Setter, class C, class R, class P>
struct SetterOf<Setter, R (C::*)(P)> {
    static int32_t Call(Zu_Object* self, const Zu_Variant& value)
    {
        return CallSetter<Setter, C, R, P>(static_cast<C*>(self), value);
    }
};

}  // namespace zu_invoke_detail

// The signature of a typed member function, as its method row carries it.
template <auto Method>
constexpr _ZU_FUNC_ARG_INFO ZuSignatureOf() noexcept
{
    return zu_invoke_detail::SignatureOf<decltype(Method)>::value;
}

// ---- calls through a call stack ----

// The type ZuCallMemberFunc stores a result of R in: R without reference and const; void stays.
template <class R>
using ZuResultSlot = std::conditional_t<std::is_void_v<R>, void, std::remove_cv_t<std::remove_reference_t<R>>>;

// Calls Method on self with the words of its signature. -1 and no call when self is null, the
// word count is outside 0 to 16 or is not the number of words Method's arguments take. out
// takes (a copy of) the result; it is ignored for void and may be null.
template <auto Method>
int32_t ZuCallMemberFunc(Zu_Object* self, const ZuCallWord* words, int wordCount,
                         ZuResultSlot<typename ZuMemberTraits<decltype(Method)>::Return>* out)
{
    using R = typename ZuMemberTraits<decltype(Method)>::Return;
    using Call = zu_invoke_detail::Caller<Method, decltype(Method)>;
    constexpr _ZU_FUNC_ARG_INFO signature = ZuSignatureOf<Method>();
    constexpr int expected = zu_invoke_detail::WordCount(signature);
    static_assert(expected <= ZU_CALLSTACK_MAX_WORDS, "a typed signature takes at most 16 words");
    if (!self || wordCount < 0 || wordCount > ZU_CALLSTACK_MAX_WORDS || wordCount != expected ||
        (expected > 0 && !words))
        return ZU_E_FAIL;
    if constexpr (std::is_void_v<R>) {
        (void)out;
        Call::Call(self, words);
    } else if (out) {
        *out = Call::Call(self, words);
    } else {
        Call::Call(self, words);
    }
    return 0;
}
template <auto Method>
int32_t ZuCallMemberFuncVoid(Zu_Object* self, const ZuCallWord* words, int wordCount)
{
    static_assert(std::is_void_v<typename ZuMemberTraits<decltype(Method)>::Return>);
    return ZuCallMemberFunc<Method>(self, words, wordCount, nullptr);
}
template <auto Method>
int32_t ZuCallMemberFunc32(Zu_Object* self, const ZuCallWord* words, int wordCount, int32_t& out)
{
    using R = typename ZuMemberTraits<decltype(Method)>::Return;
    static_assert(std::is_integral_v<R> && sizeof(R) <= 4, "a 32-bit result");
    R value{};
    int32_t status = ZuCallMemberFunc<Method>(self, words, wordCount, &value);
    if (status == 0)
        out = int32_t(value);
    return status;
}
template <auto Method>
int32_t ZuCallMemberFuncReal(Zu_Object* self, const ZuCallWord* words, int wordCount, double& out)
{
    static_assert(std::is_same_v<typename ZuMemberTraits<decltype(Method)>::Return, double>);
    return ZuCallMemberFunc<Method>(self, words, wordCount, &out);
}

// ---- invoker thunks of typed rows (the three row signatures of Zu_ObjectMap.h) ----

// Typed method: the arguments go through ZuMakeCallStack (its conversions), the result is stored
// by return type. Return types that cannot be called by name give 0x85000002 without a call.
template <auto Method>
int32_t ZuTypedMethodInvoker(Zu_Object* self, const Zu_Variant* args, int count, Zu_Variant& result)
{
    using R = typename ZuMemberTraits<decltype(Method)>::Return;
    constexpr _ZU_FUNC_ARG_INFO signature = ZuSignatureOf<Method>();
    constexpr int wordCount = zu_invoke_detail::WordCount(signature);
    static_assert(wordCount <= ZU_CALLSTACK_MAX_WORDS, "a typed signature takes at most 16 words");
    if constexpr (!ZuIsCallableReturnType(signature.returnType)) {
        (void)self, (void)args, (void)count, (void)result;
        return ZU_E_NOTAVAILABLE;
    } else {
        if (!self)
            return ZU_E_FAIL;
        static constexpr _ZU_FUNC_ARG_INFO s_signature = signature;
        ZuCallWord words[ZU_CALLSTACK_MAX_WORDS + 1] = {};
        if (ZuMakeCallStack(words, ZU_CALLSTACK_MAX_WORDS, &s_signature, args, count) != wordCount)
            return ZU_E_FAIL;
        if constexpr (std::is_void_v<R>)
            zu_invoke_detail::Caller<Method, decltype(Method)>::Call(self, words);
        else
            zu_invoke_detail::StoreMethodResult<R>(
                result, zu_invoke_detail::Caller<Method, decltype(Method)>::Call(self, words));
        return 0;
    }
}

// Typed getter R (C::*)() [const]: called without argument, its result stored by value type.
template <auto Getter>
int32_t ZuTypedPropGetInvoker(const Zu_Object* self, Zu_Variant& out)
{
    using R = typename ZuMemberTraits<decltype(Getter)>::Return;
    static_assert(ZuMemberTraits<decltype(Getter)>::kArgCount == 0, "a typed getter takes nothing");
    if constexpr (!ZuIsPropertyValueType(ZuValueTypeCode<R>())) {
        (void)self, (void)out;
        return ZU_E_NOTAVAILABLE;
    } else {
        if (!self)
            return ZU_E_FAIL;
        Zu_Object* target = const_cast<Zu_Object*>(self);
        zu_invoke_detail::StorePropertyValue<R>(
            out, zu_invoke_detail::Caller<Getter, decltype(Getter)>::Call(target, nullptr));
        return 0;
    }
}

// Typed setter void or int32_t (C::*)(P): the value converted to P by its value type.
template <auto Setter>
int32_t ZuTypedPropSetInvoker(Zu_Object* self, const Zu_Variant& value)
{
    if (!self)
        return ZU_E_FAIL;
    return zu_invoke_detail::SetterOf<Setter, decltype(Setter)>::Call(self, value);
}

template <auto Getter>
constexpr ZuPropGetThunk ZuMakeTypedPropGetThunk() noexcept
{
    if constexpr (std::is_null_pointer_v<decltype(Getter)>)
        return nullptr;
    else
        return &ZuTypedPropGetInvoker<Getter>;
}
template <auto Setter>
constexpr ZuPropSetThunk ZuMakeTypedPropSetThunk() noexcept
{
    if constexpr (std::is_null_pointer_v<decltype(Setter)>)
        return nullptr;
    else
        return &ZuTypedPropSetInvoker<Setter>;
}

template <class F>
struct ZuSetterParam;
template <class C, class R, class P>
struct ZuSetterParam<R (C::*)(P)> {
    using type = P;
};

// Value type of a typed property: the getter's result type, else the setter's parameter type.
template <auto Getter, auto Setter>
constexpr int32_t ZuTypedPropValueType() noexcept
{
    if constexpr (!std::is_null_pointer_v<decltype(Getter)>) {
        constexpr int32_t type = ZuValueTypeCode<typename ZuMemberTraits<decltype(Getter)>::Return>();
        if constexpr (!std::is_null_pointer_v<decltype(Setter)>)
            static_assert(type == ZuValueTypeCode<typename ZuSetterParam<decltype(Setter)>::type>(),
                          "getter and setter of one property share the value type");
        return type;
    } else if constexpr (!std::is_null_pointer_v<decltype(Setter)>) {
        return ZuValueTypeCode<typename ZuSetterParam<decltype(Setter)>::type>();
    } else {
        return ZU_VALTYPE_VOID;
    }
}

// ---- row macros of typed members ----

// A typed property: getter R (T::*)() [const], setter void or int32_t (T::*)(R); either may be
// nullptr. The value type follows R (int32_t, uint32_t, double, bool, const char*, Zu_XString,
// Zu_Buffer, Zu_Object*, Zu_Variant; the last three kinds by value or const reference).
#define ZU_TYPED_PROP_ROW_EX(name, id, flags, getter, setter, typeText, declaredKind, defaultText) \
    _MAP_OBJPROP_INFO                                                                              \
    {                                                                                              \
        ZU_MAP_KIND_PROPERTY, name,                                                                \
        {                                                                                          \
            0, ZuTypedPropValueType<getter, setter>(), ZuMakeTypedPropGetThunk<getter>(),          \
                ZuMakeTypedPropSetThunk<setter>(), id, 0, 0, flags, typeText, declaredKind,        \
                nullptr, defaultText, 0, name, 8                                                   \
        }                                                                                          \
    }
#define ZU_TYPED_PROP_ROW(name, id, flags, getter, setter) \
    ZU_TYPED_PROP_ROW_EX(name, id, flags, getter, setter, "", 0, nullptr)

// A typed method R (T::*)(A...) [const]: its signature and argument count come from the type.
#define ZU_TYPED_METHOD_ROW_EX(name, id, accessFlags, method, usage)                        \
    _MAP_OBJMETHOD_INFO                                                                     \
    {                                                                                       \
        ZU_MAP_KIND_METHOD, name,                                                           \
        {                                                                                   \
            0, ZuSignatureOf<method>(), 0, &ZuTypedMethodInvoker<method>, id,               \
                ZuSignatureOf<method>().argCount, 0, accessFlags, usage                     \
        }                                                                                   \
    }
#define ZU_TYPED_METHOD_ROW(name, id, method, usage) ZU_TYPED_METHOD_ROW_EX(name, id, 0, method, usage)
