// Zu_JGlobalObject: global members, the global method map and the built-in set-up.
#include "ScriptLib/builtins/Zu_JGlobalObject.h"

#include <limits>

#include "ScriptLib/builtins/Zu_JArrayObject.h"
#include "ScriptLib/builtins/Zu_JBooleanObject.h"
#include "ScriptLib/builtins/Zu_JDateObject.h"
#include "ScriptLib/builtins/Zu_JErrorObject.h"
#include "ScriptLib/builtins/Zu_JFunctionObject.h"
#include "ScriptLib/builtins/Zu_JGlobalFunctions.h"
#include "ScriptLib/builtins/Zu_JMathObject.h"
#include "ScriptLib/builtins/Zu_JNumberObject.h"
#include "ScriptLib/builtins/Zu_JRegExpObject.h"
#include "ScriptLib/builtins/Zu_JStringObject.h"
#include "ScriptLib/run/Zu_ScriptModule.h"
#include "foundation/Zu_Status.h"
#include "foundation/Zu_StrUtil.h"
#include "object/Zu_ObjectPtr.h"

// Builds the object that holds a script's global names and runs Object and Function when they are
// called as functions. A static table describes the global functions; the constructor turns its
// rows into function objects stored as members, and InitBuiltinObjects then finds the constructors
// among them by name and gives them prototypes and statics. That order matters, because the set-up
// can work only on members that already exist. The handlers look the constructors up by name again
// on the object they run on, so they use whatever those members hold at the time of the call.
// Reads and writes by name deal with own members, and a write does not create one.
static const char s_typeNameJGlobalObject[] = "JGlobalObject";

namespace {

// AddVariable flags: attribute byte in the low byte, 0xFF00 makes a stored object an owned child.
constexpr int kOwnedChild = 0xFF00;
constexpr int kGlobalFunctionFlags = kOwnedChild | ZU_ATTR_DONTENUM | ZU_ATTR_DONTDELETE |
                                     ZU_ATTR_FUNCTION;  // attribute byte 0x0B
constexpr int kBoundMethodFlags = kOwnedChild | ZU_ATTR_DONTENUM;

// The global functions that need no script object ignore the object they run on, so their
// thunks never cast it: a bound global function may be called with any this object.
template <int32_t (*Handler)(const Zu_Variant*, int, Zu_Variant&)>
int32_t PlainThunk(Zu_Object*, const Zu_Variant* args, int count, Zu_Variant& result)
{
    // The handler is a template argument, so a separate plain function is made for each one, with
    // the four-parameter shape that the rows store.
    return Handler(args, count, result);
}

// A row of the global map: the word after the argument count carries the row's flag (1 for the
// standard functions, 0 for the library's own).
#define ZU_GLOBAL_ROW(name, id, argc, flag, thunk, usage)                                  \
    _MAP_OBJMETHOD_INFO                                                                    \
    {                                                                                      \
        ZU_MAP_KIND_METHOD, name, { 1, _ZU_FUNC_ARG_INFO{}, 0, thunk, id, argc, flag, 0, usage } \
    }

using GF = Zu_JGlobalFunctions;  // keeps each row on one line
using GO = Zu_JGlobalObject;

// Method-map order is member order. Array (1021), Date (1023), Error (1024) and RegExp (1028)
// join with their classes.
const _MAP_OBJMETHOD_INFO s_methodRows[] = {
    ZU_GLOBAL_ROW("decodeURI",          1001, 1, 1, &PlainThunk<&GF::method_decodeURI>,          "decodeURI(strURI)"),
    ZU_GLOBAL_ROW("decodeURIComponent", 1002, 1, 1, &PlainThunk<&GF::method_decodeURIComponent>, "decodeURIComponent(strEncodedURIString)"),
    ZU_GLOBAL_ROW("encodeURI",          1003, 1, 1, &PlainThunk<&GF::method_encodeURI>,          "encodeURI(strURI)"),
    ZU_GLOBAL_ROW("encodeURIComponent", 1004, 1, 1, &PlainThunk<&GF::method_encodeURIComponent>, "encodeURIComponent(strEencodedURI)"),
    ZU_GLOBAL_ROW("escape",             1005, 1, 1, &PlainThunk<&GF::method_escape>,             "escape(strChar)"),
    ZU_GLOBAL_ROW("eval",               1006, 1, 1, &PlainThunk<&GF::method_eval>,               "eval(strCode)"),
    ZU_GLOBAL_ROW("isFinite",           1007, 1, 1, &PlainThunk<&GF::method_isFinite>,           "isFinite(nNumber)"),
    ZU_GLOBAL_ROW("isInt",              1008, 1, 1, &PlainThunk<&GF::method_isInt>,              "isInt(nValue)"),
    ZU_GLOBAL_ROW("isNaN",              1009, 1, 1, &PlainThunk<&GF::method_isNaN>,              "isNaN(strNumber)"),
    ZU_GLOBAL_ROW("parseFloat",         1010, 1, 1, &PlainThunk<&GF::method_parseFloat>,         "parseFloat(strNumber, [nRadix])"),
    ZU_GLOBAL_ROW("parseInt",           1011, 2, 1, &PlainThunk<&GF::method_parseInt>,           "parseInt(numString[, radix])"),
    ZU_GLOBAL_ROW("unescape",           1012, 1, 1, &PlainThunk<&GF::method_unescape>,           "unescape(strChar)"),
    ZU_GLOBAL_ROW("Array",              1021, 1, 1, &Zu_JArrayObject::method_Array,              "Array([nSize])\nArray([varElementN[, varElementN]*])"),
    ZU_GLOBAL_ROW("Boolean",            1022, 1, 1, &PlainThunk<&GF::method_Boolean>,            "Boolean([bValue])"),
    ZU_GLOBAL_ROW("Date",               1023, 7, 1, &Zu_JDateObject::method_Date,                "Date([varDate])\nDate(nYear, nMonth, nDate[, nHours[, nMinutes[, nSeconds[,nMs]]]])"),
    ZU_GLOBAL_ROW("Error",              1024, 3, 1, &Zu_JErrorObject::method_Error,              "Error([nNumber[, strDescription]])"),
    ZU_GLOBAL_ROW("Function",           1025, 1, 1, &GO::method_Function,                        "Function([nArgnameN[, nArgnameN]*]'{'body'}')\nFunction( [nArgnameN [,nArgnameN]*], strBody )"),
    ZU_GLOBAL_ROW("Number",             1026, 1, 1, &PlainThunk<&GF::method_Number>,             "Number(nValue)"),
    ZU_GLOBAL_ROW("Object",             1027, 1, 1, &GO::method_Object,                          "Object([varValue])"),
    ZU_GLOBAL_ROW("RegExp",             1028, 1, 1, &Zu_JRegExpObject::method_RegExp,            "RegExp(strPattern[,strFlags])"),
    ZU_GLOBAL_ROW("String",             1029, 1, 1, &PlainThunk<&GF::method_String>,             "String([strLiteral])"),
    ZU_GLOBAL_ROW("isAlpha",            1040, 1, 0, &PlainThunk<&GF::method_isAlpha>,            "isAlpha(nChar|strChar)"),
    ZU_GLOBAL_ROW("isNumeric",          1041, 1, 0, &PlainThunk<&GF::method_isNumeric>,          "isNumeric(nChar|strChar)"),
    ZU_GLOBAL_ROW("isAlphaNumeric",     1042, 1, 0, &PlainThunk<&GF::method_isAlphaNumeric>,     "isAlphaNumeric(nChar|strChar)"),
    ZU_GLOBAL_ROW("isLower",            1043, 1, 0, &PlainThunk<&GF::method_isLower>,            "isLower(nChar|strChar)"),
    ZU_GLOBAL_ROW("isUpper",            1044, 1, 0, &PlainThunk<&GF::method_isUpper>,            "isUpper(nChar|strChar)"),
    ZU_GLOBAL_ROW("isSpace",            1045, 1, 0, &PlainThunk<&GF::method_isSpace>,            "isSpace(nChar|strChar)"),
    ZU_GLOBAL_ROW("wrapQuote",          1046, 1, 0, &PlainThunk<&GF::method_wrapQuote>,          "wrapQuote(strChar)"),
    ZU_GLOBAL_ROW("stripQuote",         1047, 1, 0, &PlainThunk<&GF::method_stripQuote>,         "stripQuote(strChar)"),
    ZU_MAP_END
};

#undef ZU_GLOBAL_ROW

// The OBJECT held by a value (a BYREF followed), or null.
Zu_Object* HeldObject(const Zu_Variant& value) noexcept
{
    // The returned pointer is borrowed from the value. A caller that needs the object after the
    // value may have changed must take its own hold on it, as ReadConstructor does.
    const Zu_Variant& v = value.Deref();
    return v.GetType() == ZU_VT_OBJECT ? v.m_val.objVal : nullptr;
}

// The member name of a constructor of the object a handler runs on, as an object.
Zu_ObjectPtr ReadConstructor(const Zu_Object* self, const char* name)
{
    // The returned holder is built while this local value still exists, so it does not depend on a
    // pointer whose source is already gone. A null self, a missing name and a member that holds no
    // object all give an empty holder.
    Zu_Variant value;
    if (!self || self->GetVariable(Zu_XString(name), value, 0) != 0)
        return Zu_ObjectPtr();
    return Zu_ObjectPtr(HeldObject(value));
}

// result := wrapper (taken over; null fails) with its prototype from the constructor named
// ctorName of the object a handler runs on (none when that is missing).
int32_t ResultWrapper(const Zu_Object* self, const char* ctorName, Zu_JObjectObject* wrapper,
                      Zu_Variant& result)
{
    // Held before anything else happens, so the wrapper stays alive while its prototype is set and
    // until result has been given it.
    Zu_ObjectPtr keep(wrapper);
    if (!wrapper)
        return ZU_E_NOTAVAILABLE;
    Zu_ObjectPtr constructor = ReadConstructor(self, ctorName);
    // An empty constructor passes null here, which leaves the wrapper without a prototype but does
    // not make the call fail.
    wrapper->SetPrototypeFromConstructor(constructor.GetPtr());
    result.SetObject(wrapper, 0);
    return ZU_S_OK;
}

// Parameter names of the Function constructor: ASCII letters, digits and "_" (a leading digit
// is accepted).
bool IsParamName(const Zu_XString& name) noexcept
{
    // The empty name is refused here, since the loop below would let it through.
    const int n = name.GetLength();
    if (n <= 0)
        return false;
    const char* p = name;
    for (int i = 0; i < n; ++i) {
        const char c = p[i];
        // The ranges are plain ASCII, so any byte of a multi-byte character fails. "a1", "_x" and
        // "1a" pass; "$x" fails at its first byte and "a,b" at the comma.
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '_'))
            return false;
    }
    return true;
}

}  // namespace

ZU_IMPLEMENT_METHOD_MAP(Zu_JGlobalObject, Zu_Object, s_methodRows)

// ---- construction and identity ----

Zu_JGlobalObject::Zu_JGlobalObject()
{
    Zu_Variant nan;
    nan.AssignDouble(std::numeric_limits<double>::quiet_NaN());
    Zu_Variant infinity;
    infinity.AssignDouble(std::numeric_limits<double>::infinity());
    // These three are the first members. They are hidden from enumeration but, unlike the
    // functions added below, do not carry ZU_ATTR_DONTDELETE.
    AddVariable(Zu_XString("undefined"), Zu_Variant::_ZuNullVariant, ZU_ATTR_DONTENUM);
    AddVariable(Zu_XString("NaN"), nan, ZU_ATTR_DONTENUM);
    AddVariable(Zu_XString("Infinity"), infinity, ZU_ATTR_DONTENUM);

    const int rows = GetObjMethodMapCount();
    for (int i = 0; i < rows; ++i) {
        _MAP_OBJMETHOD_INFO* row = GetObjMethodInfo(i);
        // A row without a name is not a function and gets no member.
        if (!row || !row->name)
            continue;
        auto* f = new Zu_JFunctionObject();
        Zu_ObjectPtr function(f);
        if (!f)
            continue;
        f->BindNativeMethod(row);
        // No prototype link is made at this point, because Function.prototype does not exist yet.
        // InitBuiltinObjects links the constructors afterwards.
        AddVariable(Zu_XString(row->name), Zu_Variant(f), kGlobalFunctionFlags);
    }
    // Has to follow the loop, since it looks up "Object", "Function" and the other constructors
    // among the members just added. A set-up that ends early still leaves the global functions in
    // place.
    InitBuiltinObjects();
}

Zu_JGlobalObject::~Zu_JGlobalObject() = default;

const char* Zu_JGlobalObject::_TypeName() noexcept { return s_typeNameJGlobalObject; }

ZuTypeCode Zu_JGlobalObject::_TypeCode() noexcept
{
    // The address of the name array serves as the type code, so two codes are equal only for the
    // same array. The value can differ from one run to the next and must not be stored.
    return reinterpret_cast<ZuTypeCode>(s_typeNameJGlobalObject);
}

const char* Zu_JGlobalObject::GetTypeName() const { return _TypeName(); }

int Zu_JGlobalObject::IsInstanceOf(ZuTypeCode typeCode) const
{
    // A code that does not match here is passed to the base class, so the object also answers to
    // the types of its ancestors.
    return typeCode == _TypeCode() ? 1 : Zu_JObjectObject::IsInstanceOf(typeCode);
}

int Zu_JGlobalObject::IsInstanceOf(const char* typeName) const
{
    return zu_nullstrcmp(typeName, _TypeName()) == 0 ? 1 : Zu_JObjectObject::IsInstanceOf(typeName);
}

// ---- members by name: own members only ----

int Zu_JGlobalObject::GetObjectByName(const Zu_XString& name, Zu_Variant* holder,
                                      _InvokeFuncInfo&, ZU_OBJECT_RELATION) const
{
    const Zu_Variant* member = FindOwnMember(name);
    // The result is -1 for a missing name and 1 for a found one. With a null holder the call is a
    // pure test for existence.
    if (!member)
        return -1;
    // The holder refers to the member's own storage and is not a copy, so what is written through
    // it reaches the global member. It must not outlive that member.
    if (holder)
        holder->SetReference(member);
    return 1;
}

int32_t Zu_JGlobalObject::GetVariable(const Zu_XString& name, Zu_Variant& out, int byRef) const
{
    const Zu_Variant* member = FindOwnMember(name);
    // A missing name is a failure and leaves out untouched; it does not read as undefined.
    if (!member)
        return ZU_E_FAIL;
    // With byRef set, out is tied to the member's storage and sees later changes; otherwise it
    // gets the present value.
    if (byRef)
        out.SetReference(member);
    else
        out.SetValue(*member);
    return ZU_S_OK;
}

int32_t Zu_JGlobalObject::SetVariable(const Zu_XString& name, const Zu_Variant& value)
{
    Zu_Variant* member = FindOwnMember(name);
    // Assignment cannot create a global. A new name has to be added with AddVariable first, and
    // until then the write fails.
    if (!member)
        return ZU_E_FAIL;
    Zu_Variant copy(value);  // value may live inside the member it replaces
    member->Set(copy);       // the old value goes by its own owned-child flag
    // The flag is cleared after Set because Set still needs the old one to let the replaced value
    // go. A member that is itself a reference keeps its flag.
    if (!member->IsByRef())
        member->SetOwnedChild(0);  // a stored value is never an owned child
    return ZU_S_OK;
}

int32_t Zu_JGlobalObject::CallMethod(const Zu_XString& name, const Zu_Variant* args, int count,
                                     Zu_Variant& result)
{
    // The qualified name goes straight to the Zu_Object version, so any override in
    // Zu_JObjectObject takes no part in calls on the global object.
    return Zu_Object::CallMethod(name, args, count, result);
}

// ---- built-in set-up ----

Zu_Object* Zu_JGlobalObject::FindConstructor(const char* name) const
{
    // Gives null both for a missing member and for one that holds something other than an object.
    // The pointer is borrowed from the member, so it is good only while the member keeps that
    // object.
    const Zu_Variant* member = FindOwnMember(name);
    return member ? HeldObject(*member) : nullptr;
}

void Zu_JGlobalObject::CopyObjectPrototype(Zu_JObjectObject* objectPrototype,
                                           Zu_JObjectObject* prototype)
{
    if (!objectPrototype || !prototype)
        return;
    const int32_t n = objectPrototype->GetMemberCount();
    for (int32_t i = 0; i < n; ++i) {
        const Zu_Variable* member = objectPrototype->PeekMemberAt(i);
        // The flags are 0, so the copies carry none of the source member's attributes and are not
        // owned children: a method hidden from enumeration in Object.prototype is copied without
        // that mark. The copies are a snapshot, and members added to Object.prototype later are
        // not among them.
        if (member)
            prototype->AddVariable(member->m_name, member->m_value, 0);
    }
}

int32_t Zu_JGlobalObject::BindNativeMethods(Zu_Object* constructor, Zu_JObjectObject* prototype)
{
    if (!constructor || !prototype)
        return ZU_E_FAIL;
    // While Object and Function themselves are being set up, this constructor has no prototype
    // member yet; Function gets its own only at the end of this method. The methods bound in those
    // two calls therefore get no prototype link, and those of the later classes do.
    Zu_Object* functionCtor = FindConstructor("Function");
    int32_t status = ZU_S_OK;
    const int rows = prototype->GetObjMethodMapCount();
    for (int i = 0; i < rows; ++i) {
        _MAP_OBJMETHOD_INFO* row = prototype->GetObjMethodInfo(i);
        if (!row || !row->name)
            continue;
        auto* f = new Zu_JFunctionObject();
        Zu_ObjectPtr keep(f);
        // A failure is recorded and the loop goes on, so one bad row does not cost the prototype
        // its remaining methods. ZU_S_OK comes back only if no step failed.
        if (!f) {
            status = ZU_E_FAIL;
            continue;
        }
        f->SetPrototypeFromConstructor(functionCtor);  // none until Function.prototype exists
        f->BindNativeMethod(row);
        if (prototype->AddVariable(Zu_XString(row->name), Zu_Variant(f), kBoundMethodFlags) != 0)
            status = ZU_E_FAIL;
    }
    // This and the next step tie the pair together in both directions: the prototype names its
    // constructor, and the constructor holds the prototype.
    if (prototype->DefineConstructorMember(constructor) != 0)
        status = ZU_E_FAIL;
    // SetPrototypeFromConstructor relies on this member, so objects can be linked to this class
    // only after this step.
    if (constructor->AddVariable(PrototypeName(), Zu_Variant(prototype), kBoundMethodFlags) != 0)
        status = ZU_E_FAIL;
    return status;
}

int Zu_JGlobalObject::InitBuiltinObjects()
{
    // Without a member table no constructor can be found, so nothing is attempted.
    if (!GetMemberTable())
        return 0;

    // Object: Object.prototype links to itself.
    Zu_JObjectObject* object = AsJObjectObject(FindConstructor("Object"));
    if (!object)
        return 0;
    auto* objectProto = new Zu_JObjectObject();
    Zu_ObjectPtr objectProtoKeep(objectProto);
    if (!objectProto)
        return 0;
    // Binding comes first because it stores the prototype member on Object, which the self link on
    // the next line reads.
    BindNativeMethods(object, objectProto);
    objectProto->SetPrototypeFromConstructor(object);

    // Function: its prototype is a function without a body holding Object.prototype's members.
    Zu_JObjectObject* function = AsJObjectObject(FindConstructor("Function"));
    if (!function)
        return 0;
    auto* functionProto = new Zu_JFunctionObject();
    Zu_ObjectPtr functionProtoKeep(functionProto);
    if (!functionProto)
        return 0;
    // Runs after Object.prototype has been filled, because the copy takes just the members present
    // at this moment.
    CopyObjectPrototype(objectProto, functionProto);
    BindNativeMethods(function, functionProto);
    // These three links need both prototypes in place. The constructors Function and Object both
    // get Function.prototype, and Function.prototype in turn gets Object.prototype, which closes
    // the chain for functions.
    function->SetPrototypeFromConstructor(function);
    object->SetPrototypeFromConstructor(function);
    functionProto->SetPrototypeFromConstructor(object);

    // Array, Boolean, Date, Error, Math, Number, RegExp and String follow in that order; the
    // set-up ends at the first constructor that is not there.
    if (!InitBuiltinClass("Array", new Zu_JArrayObject()))
        return 0;
    if (!InitBuiltinClass("Boolean", new Zu_JBooleanObject()))
        return 0;
    if (!InitBuiltinClass("Date", new Zu_JDateObject()))
        return 0;
    if (Zu_Object* date = FindConstructor("Date")) {
        // Date.parse and Date.UTC: static functions, not owned children of the constructor.
        for (const _MAP_OBJSTATIC_INFO* row = Zu_JDateObject::GetStaticRows(); row->name; ++row) {
            auto* f = new Zu_JFunctionObject();
            Zu_ObjectPtr keep(f);
            if (!f)
                continue;
            // The Function constructor found earlier is used again here; its prototype is complete
            // by now, so the link takes effect.
            f->SetPrototypeFromConstructor(function);
            f->BindStaticFunction(row);
            date->AddVariable(Zu_XString(row->name), Zu_Variant(f), ZU_ATTR_DONTENUM);
        }
    }
    if (!InitBuiltinClass("Error", new Zu_JErrorObject()))
        return 0;
    {
        // Math: no prototype and no copy of Object.prototype; its methods are its own members.
        auto* math = new Zu_JMathObject();
        Zu_ObjectPtr mathKeep(math);
        if (!math)
            return 0;
        // Stored before it is filled. The member and the local pointer name the same object, so
        // the methods added below show up under Math.
        AddVariable(Zu_XString("Math"), Zu_Variant(math), 0);
        // Math has no constructor of its own, so Object is named as its constructor.
        math->DefineConstructorMember(object);
        const int mathRows = math->GetObjMethodMapCount();
        for (int i = 0; i < mathRows; ++i) {
            _MAP_OBJMETHOD_INFO* row = math->GetObjMethodInfo(i);
            if (!row || !row->name)
                continue;
            auto* f = new Zu_JFunctionObject();
            Zu_ObjectPtr keep(f);
            if (!f)
                continue;
            f->SetPrototypeFromConstructor(function);
            f->BindNativeMethod(row);
            math->AddVariable(Zu_XString(row->name), Zu_Variant(f), ZU_ATTR_DONTENUM);
        }
    }
    {
        // Number: the statics go onto the constructor before its prototype is bound.
        Zu_Object* number = FindConstructor("Number");
        // Tested here because the statics are added before InitBuiltinClass makes its own check
        // for the constructor.
        if (!number)
            return 0;
        constexpr int kStaticFlags = ZU_ATTR_DONTENUM | ZU_ATTR_DONTDELETE | ZU_ATTR_READONLY;
        // MIN_VALUE is the smallest positive double, about 4.9e-324, hence denorm_min. The min()
        // of numeric_limits would give the smallest normal value, about 2.2e-308.
        const struct {
            const char* name;
            double value;
        } statics[] = {
            {"MAX_VALUE", std::numeric_limits<double>::max()},
            {"MIN_VALUE", std::numeric_limits<double>::denorm_min()},
            {"NaN", std::numeric_limits<double>::quiet_NaN()},
            {"NEGATIVE_INFINITY", -std::numeric_limits<double>::infinity()},
            {"POSITIVE_INFINITY", std::numeric_limits<double>::infinity()},
        };
        for (const auto& item : statics) {
            Zu_Variant value;
            value.AssignDouble(item.value);
            number->AddVariable(Zu_XString(item.name), value, kStaticFlags);
        }
        if (!InitBuiltinClass("Number", new Zu_JNumberObject()))
            return 0;
    }
    {
        // RegExp: the statics record the last match of exec and test.
        if (!InitBuiltinClass("RegExp", new Zu_JRegExpObject()))
            return 0;
        // Cannot be null here, as InitBuiltinClass returns 1 only when it has found this
        // constructor.
        Zu_Object* regExp = FindConstructor("RegExp");
        constexpr int kRegExpStaticFlags = ZU_ATTR_DONTENUM | ZU_ATTR_DONTDELETE | ZU_ATTR_READONLY;
        static const char* const s_regExpStatics[] = {
            "index", "input", "lastIndex", "lastMatch", "lastParen", "leftContext", "rightContext",
            "$1", "$2", "$3", "$4", "$5", "$6", "$7", "$8", "$9"};
        for (int i = 0; i < int(sizeof s_regExpStatics / sizeof s_regExpStatics[0]); ++i) {
            const char* name = s_regExpStatics[i];
            Zu_Variant value;
            // The test goes by position, so the order of the names matters. At i = 0 "index" gets
            // -1, at i = 1 "input" gets an empty string, at i = 2 "lastIndex" gets -1, and the
            // rest get empty strings. A name inserted near the front would shift these starting
            // values.
            if (i == 0 || i == 2)  // index, lastIndex
                value.AssignInt32(-1);
            else
                value.AssignString(Zu_XString());
            regExp->AddVariable(Zu_XString(name), value, kRegExpStaticFlags);
        }
    }
    {
        // String: fromCharCode is the constructor's one static, an owned child.
        if (!InitBuiltinClass("String", new Zu_JStringObject()))
            return 0;
        auto* f = new Zu_JFunctionObject();
        Zu_ObjectPtr keep(f);
        if (!f)
            return 0;
        f->SetPrototypeFromConstructor(function);
        f->BindStaticFunction(Zu_JStringObject::GetFromCharCodeRow());
        // The lookup is used without a test because the successful InitBuiltinClass call above
        // proves that the constructor is there.
        FindConstructor("String")->AddVariable(Zu_XString("fromCharCode"), Zu_Variant(f),
                                               kOwnedChild | ZU_ATTR_DONTENUM);
    }
    // Reached only when no step above ended the set-up, so 1 means that the whole sequence was run
    // through.
    return 1;
}

int Zu_JGlobalObject::InitBuiltinClass(const char* name, Zu_JObjectObject* prototype)
{
    // Takes hold of the prototype before the checks, so callers can pass a new object directly and
    // it is let go even when the constructor is missing.
    Zu_ObjectPtr keep(prototype);
    Zu_Object* constructor = FindConstructor(name);
    Zu_JObjectObject* object = AsJObjectObject(FindConstructor("Object"));
    if (!constructor || !prototype || !object)
        return 0;
    Zu_Variant objectProto;
    // If Object has no readable prototype the copy is left out and the class is still set up.
    if (object->GetVariable(PrototypeName(), objectProto, 0) == 0)
        CopyObjectPrototype(AsJObjectObject(HeldObject(objectProto)), prototype);
    // Comes after the copy, so the class's own methods are added to a prototype that already holds
    // those of Object.prototype.
    BindNativeMethods(constructor, prototype);
    if (Zu_JObjectObject* ctor = AsJObjectObject(constructor))
        ctor->SetPrototypeFromConstructor(FindConstructor("Function"));
    // The prototype is linked to Object.prototype as well as holding copies of its members.
    prototype->SetPrototypeFromConstructor(object);
    return 1;
}

// ---- constructors called as functions ----

int32_t Zu_JGlobalObject::method_Object(Zu_Object* self, const Zu_Variant* args, int count,
                                        Zu_Variant& result)
{
    if (args && count >= 1) {
        // References are followed first, so a variable passed by reference is judged by the value
        // it stands for.
        const Zu_Variant& x = args[0].Deref();
        switch (x.GetType()) {
        case ZU_VT_BOOLEAN: {
            Zu_Variant value;  // what Boolean(x) gives
            GF::method_Boolean(&x, 1, value);
            return ResultWrapper(self, "Boolean", new Zu_JBooleanObject(value.ToBoolean()), result);
        }
        case ZU_VT_INT32:
        case ZU_VT_DOUBLE: {
            Zu_Variant value;  // what Number(x) gives
            // For Object(5) the value becomes 5 and is wrapped in a number object whose prototype
            // comes from the member "Number" of self.
            GF::method_Number(&x, 1, value);
            return ResultWrapper(self, "Number", new Zu_JNumberObject(value), result);
        }
        case ZU_VT_STRING: {
            Zu_Variant value;  // what String(x) gives
            GF::method_String(&x, 1, value);
            return ResultWrapper(self, "String", new Zu_JStringObject(value.GetString()), result);
        }
        case ZU_VT_ARRAY:
            return ZU_E_NOTAVAILABLE;  // Array is not built in
        case ZU_VT_OBJECT:
            // A script object comes back as itself and not as a copy, so changes made through the
            // result are seen through the argument.
            if (AsJObjectObject(x.m_val.objVal)) {
                result.SetObject(x.m_val.objVal, 0);
                return ZU_S_OK;
            }
            break;  // any other object: a new plain object, the argument not kept
        default:
            break;
        }
    }
    // Reached without arguments and for values that no case above has answered, such as undefined.
    auto* created = new Zu_JObjectObject();
    Zu_ObjectPtr keep(created);
    if (!created)
        return ZU_E_NOTAVAILABLE;
    // A missing Object constructor is accepted here and gives an object without a prototype,
    // whereas method_Function fails in that case.
    Zu_ObjectPtr constructor = ReadConstructor(self, "Object");
    created->SetPrototypeFromConstructor(constructor.GetPtr());
    result.SetObject(created, 0);
    return ZU_S_OK;
}

int32_t Zu_JGlobalObject::method_Function(Zu_Object* self, const Zu_Variant* args, int count,
                                          Zu_Variant& result)
{
    // A count of 0 keeps the code below from reading args when it is null or the count is
    // negative. The result is then a function with an empty body and no parameters.
    if (!args || count < 0)
        count = 0;
    Zu_ObjectPtr functionCtor = ReadConstructor(self, "Function");
    Zu_ObjectPtr objectCtor = ReadConstructor(self, "Object");
    // A null self ends here too, since both reads then give empty holders.
    if (!functionCtor || !objectCtor)
        return ZU_E_NOTAVAILABLE;

    auto* body = new Zu_ScriptModule();
    Zu_ObjectPtr moduleKeep(body);
    if (!body)
        return ZU_E_NOTAVAILABLE;
    Zu_XString source;
    // The last argument is the body and those before it are parameter names. For Function("a",
    // "b", "return a+b") the count is 3, so args[2] is the source and the loop below takes args[0]
    // and args[1].
    if (count >= 1)
        source = args[count - 1].GetString();
    if (source.GetLength() > 0 && static_cast<const char*>(source)[0] == '<') {
        // Kept as source text: a leading "<" would make the module read it as a document.
        Zu_XString spaced(" ");
        spaced += source;
        source = spaced;
    }
    // The length is read after the possible added blank: "<b" has become " <b", so 3 is passed and
    // not 2.
    body->SetScriptInfo(Zu_XString("anonymous"), source, source.GetLength(), 0,
                        Zu_ScriptModule::GetTypeNo("nemvo4.0"));

    auto* f = new Zu_JFunctionObject();
    Zu_ObjectPtr functionKeep(f);
    if (!f)
        return ZU_E_NOTAVAILABLE;
    for (int i = 0; i + 1 < count; ++i) {
        Zu_XString name = args[i].GetString();
        // Each argument must be one whole name; "a, b" in a single string is refused because of
        // its comma and blank. The return lets go of the module and the function through their
        // holders.
        if (!IsParamName(name))
            return ZU_E_BADPARAMNAME;
        // The name is entered twice: in the function's parameter list, in argument order, and as a
        // local of the module that holds the body.
        if (f->GetMainParams().Add(name) < 0 || body->DeclareLocal(name, 0) < 0)
            return ZU_E_NOTAVAILABLE;
    }

    // The new function's prototype: copies of Object.prototype's members, no prototype link.
    auto* proto = new Zu_JObjectObject();
    Zu_ObjectPtr protoKeep(proto);
    if (!proto)
        return ZU_E_NOTAVAILABLE;
    Zu_Variant objectProto;
    if (objectCtor->GetVariable(PrototypeName(), objectProto, 0) == 0)
        CopyObjectPrototype(AsJObjectObject(HeldObject(objectProto)), proto);

    f->SetParentObject(self ? self->GetRunBaseObject() : nullptr);
    proto->DefineConstructorMember(f);
    // Owned by the function like the built-in prototypes, but without ZU_ATTR_DONTENUM, so this
    // member is not hidden from enumeration.
    f->AddVariable(PrototypeName(), Zu_Variant(proto), kOwnedChild);
    // This is the prototype of the function object itself, taken from Function; the member stored
    // just above is a different object that belongs to the new function as a constructor.
    f->SetPrototypeFromConstructor(functionCtor.GetPtr());
    f->SetFunctionKind(ZU_JFUNC_SCRIPT);
    f->SetFunctionName(Zu_XString("anonymous"));
    // Because compiling waits for the first call, a syntax error in the body does not show in the
    // status returned here.
    f->SetMainBody(body);  // compiled on the first call
    // Written last, so a failure on any path above leaves result untouched.
    result.SetObject(f, 0);
    return ZU_S_OK;
}
