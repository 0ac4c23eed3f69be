// Zu_ScriptInterp: Zu_ScriptModule::ExecuteScript, the interpreter: one activation's entry,
// the dispatch loop over the operation list, the operand operations and the exits.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <typeinfo>

#include "ScriptLib/run/Zu_ExecFrame.h"
#include "ScriptLib/builtins/Zu_JArgumentsObject.h"
#include "ScriptLib/builtins/Zu_JArrayObject.h"
#include "ScriptLib/builtins/Zu_JFunctionObject.h"
#include "ScriptLib/builtins/Zu_JObjectObject.h"
#include "ScriptLib/builtins/Zu_JRegExpObject.h"
#include "ScriptLib/run/Zu_ScriptModule.h"
#include "ScriptLib/run/Zu_ScriptModuleContext.h"
#include "ScriptLib/run/Zu_ScriptScope.h"
#include "ScriptLib/run/Zu_ScriptTypes.h"
#include "ScriptLib/run/Zu_UserClassObject.h"
#include "foundation/Zu_Status.h"
#include "object/Zu_ClassObject.h"
#include "object/Zu_CycleCollector.h"
#include "object/Zu_LastError.h"
#include "object/Zu_ObjectPtr.h"
#include "object/Zu_ScriptFunction.h"
#include "platform/Zu_StackSpace.h"
#include "platform/heap/ZuMemAlloc.h"
#include "value/Zu_VarOperators.h"
#include "value/Zu_Variant.h"
#include "value/Zu_VariantArray.h"

namespace {

// What one operation asks of the loop.
enum StepOutcome { STEP_NEXT, STEP_LEAVE, STEP_FAIL, STEP_STOP };

// Lowest frame address at which a run may start on this thread; the maximum until the thread's
// first run asks for its stack bounds.
ZU_HOT_TLS thread_local uintptr_t t_stackFloor = UINTPTR_MAX;

// True when a run starting in the caller's frame would leave less than the reserve free.
// Script recursion, and every native path back into a run, nests ExecuteScript, so this one
// compare bounds all of them.
inline bool StackExhausted() noexcept
{
    const uintptr_t here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    if (here >= t_stackFloor) [[likely]]
        return false;
    if (t_stackFloor != UINTPTR_MAX)
        return true;
    const uintptr_t bound = ZuStackFloor(here, kZuRunStackReserve);
    const size_t span = bound ? kZuRunStackMost : kZuRunStackUnknown;
    t_stackFloor = std::max(bound, here > span ? here - span : uintptr_t(0));
    return here < t_stackFloor;
}

// The context of the innermost run on this thread, for conversions that call script code.
ZU_HOT_TLS thread_local Zu_Object* t_runContext = nullptr;

class RunContextMark {
public:
    explicit RunContextMark(Zu_Object* context) noexcept : m_outer(t_runContext)
    {
        if (!m_outer)
            (void)ZuTakeConversionFailure();  // nothing of an earlier outermost run is pending
        t_runContext = context;
    }
    ~RunContextMark() { t_runContext = m_outer; }
    RunContextMark(const RunContextMark&) = delete;
    RunContextMark& operator=(const RunContextMark&) = delete;

private:
    Zu_Object* m_outer;
};

const Zu_XString& TypeErrorKind()
{
    static const Zu_XString s_kind("TypeError");
    return s_kind;
}

// The truth rule of conditions: a STRING is true when not empty, anything else by ToBoolean.
bool IsTrue(const Zu_Variant& value)
{
    const Zu_Variant& v = value.Deref();
    if (v.GetType() == ZU_VT_STRING)
        return v.m_val.strVal.GetLength() > 0;
    return v.ToBoolean() != 0;
}

const Zu_XString& KindText(int which)
{
    static const Zu_XString s_kinds[] = {Zu_XString(""), Zu_XString("ThrownError"),
                                         Zu_XString("NativeError")};
    return s_kinds[which];
}

// typeof texts, shared so that the operator allocates nothing.
const Zu_XString& TypeofText(const Zu_Variant& value)
{
    static const Zu_XString s_texts[] = {Zu_XString("boolean"), Zu_XString("number"),
                                         Zu_XString("string"),  Zu_XString("decimal"),
                                         Zu_XString("function"), Zu_XString("object"),
                                         Zu_XString("undefined")};
    const Zu_Variant& v = value.Deref();
    switch (v.GetType()) {
    case ZU_VT_BOOLEAN:
        return s_texts[0];
    case ZU_VT_INT32:
    case ZU_VT_DOUBLE:
        return s_texts[1];
    case ZU_VT_STRING:
        return s_texts[2];
    case ZU_VT_DECIMAL:
        return s_texts[3];
    case ZU_VT_OBJECT:
        return ZuScriptFunctionOf(v.ToObject()) ? s_texts[4] : s_texts[5];
    case ZU_VT_NULL:
    case ZU_VT_ARRAY:
    case ZU_VT_DATE:
        return s_texts[5];
    default:
        return s_texts[6];
    }
}

// slot := a copy of value (followed through BYREF) with no attribute byte: stack slots never
// take a variable's declared type.
void TakeValue(Zu_Variant& slot, const Zu_Variant& value)
{
    Zu_Variant copy(value.Deref());
    slot.Reset();
    slot.SetValue(copy);
    slot.SetAttribute(0);
    slot.SetDeclaredClass(0);
}

// Operand operations that may carry ZU_OPIDX_READNOW.
bool IsReadNowOperand(int code)
{
    return code == ZUEXPR_OP_VAR || code == ZUEXPR_OP_LOCALVAR || code == ZUEXPR_OP_BLOCKVAR ||
           code == ZUEXPR_OP_ARGUMENTS || code == ZUEXPR_OP_PROPERTY || code == ZUEXPR_OP_ARRAYIDX;
}

// Operand of + and the comparisons: a BYREF by a copy of its target, an object by its value (a
// null object by NULL; a script object through its script valueOf or toString; numberHint, for
// the relational operators: the value of the number conversion, a Date's time), arrays, dates,
// buffers and handles by their text. 0, or the status of a script conversion that failed.
[[nodiscard]] int32_t PrimitiveOperand(Zu_Variant& v, bool numberHint)
{
    if (v.IsByRef())
        TakeValue(v, v);
    switch (v.GetType()) {
    case ZU_VT_OBJECT:
        if (!v.ToObject()) {
            v.AssignNull();
        } else {
            Zu_Variant answer = numberHint ? ObjectToNumber(v) : ObjectToValue(v);
            TakeValue(v, answer);
            return ZuTakeConversionFailure();
        }
        break;
    case ZU_VT_ARRAY:
    case ZU_VT_DATE:
    case ZU_VT_BLOB:
    case ZU_VT_OBJPROP:
    case ZU_VT_OBJMETHOD: {
        Zu_XString text;
        v.ToString(text);
        v.AssignString(text);
        break;
    }
    default:
        break;
    }
    return 0;
}
[[nodiscard]] int32_t ToPrimitiveOperand(Zu_Variant& v)
{
    return PrimitiveOperand(v, false);
}
[[nodiscard]] int32_t ToRelationalOperand(Zu_Variant& v)
{
    return PrimitiveOperand(v, true);
}

// Operand of the other arithmetic, shift and bitwise operators: texts by their number ("true"
// and "false" are NaN), objects by their number. 0, or the status of a script conversion that
// failed.
[[nodiscard]] int32_t ToArithmeticOperand(Zu_Variant& v)
{
    if (v.IsByRef())
        TakeValue(v, v);
    if (v.GetType() == ZU_VT_STRING) {
        const Zu_XString& text = v.m_val.strVal;
        const char* p = static_cast<const char*>(text);
        if (p && (strcmp(p, "true") == 0 || strcmp(p, "false") == 0)) {
            v.AssignDouble(std::numeric_limits<double>::quiet_NaN());
        } else {
            Zu_Variant number = v.ToNumber();
            TakeValue(v, number);
        }
    } else if (v.GetType() == ZU_VT_OBJECT) {
        Zu_Variant number = ObjectToNumber(v);
        TakeValue(v, number);
        return ZuTakeConversionFailure();
    }
    return 0;
}

// The operands of a binary operator converted by convert, the left one first (a null operand
// is a literal of the operation, already primitive); the first failure stops.
template <typename Convert>
[[nodiscard]] int32_t ConvertOperands(Zu_Variant* left, Zu_Variant* right, Convert convert)
{
    if (left) {
        if (int32_t st = convert(*left); st != 0)
            return st;
    }
    return right ? convert(*right) : 0;
}

// A name looked up in the object of a with scope that a function was made in: the lookup's
// answer, the slot reset when it did not find the name.
[[gnu::noinline]] int ResolveInWithScope(Zu_Object* context, const Zu_ScriptScope* scope,
                                         const Zu_XString& name, Zu_Variant& slot, Zu_RefCell& cell)
{
    const int r = ZuResolveNameValue(context, scope->GetWithObject(), name, &slot, &cell);
    if (r <= 0 && r != -2)
        slot.Reset();
    return r;
}

bool IsNumberKind(uint8_t type) noexcept
{
    return type == ZU_VT_INT32 || type == ZU_VT_DOUBLE || type == ZU_VT_DECIMAL;
}

// ===: numbers by value whatever their internal kind; other values need the same kind.
bool StrictEqual(const Zu_Variant& a, const Zu_Variant& b)
{
    if (IsNumberKind(a.GetType()) && IsNumberKind(b.GetType()))
        return a == b;
    return a.GetType() == b.GetType() && a == b;
}

bool HoldsObject(const Zu_Variant& v)
{
    const Zu_Variant& d = v.Deref();
    return d.GetType() == ZU_VT_OBJECT && d.ToObject();
}

bool IsClassObjectValue(const Zu_Variant& v)
{
    return HoldsObject(v) && v.Deref().ToObject()->IsInstanceOf("ClassObjectBase");
}

bool InstanceOfClass(Zu_Object* object, const Zu_ClassObjectBase* cls);

// L instanceof R: type codes, not a walk along the prototype chain.
bool InstanceOf(const Zu_Variant& left, const Zu_Variant& right)
{
    if (!HoldsObject(left) || !HoldsObject(right))
        return false;
    Zu_Object* l = left.Deref().ToObject();
    Zu_Object* r = right.Deref().ToObject();
    const bool scriptObject = l->IsInstanceOf("JObjectObject");
    if (scriptObject && ZuScriptFunctionOf(r)) {
        Zu_Variant proto;
        if (r->GetVariable(Zu_JObjectObject::PrototypeName(), proto, 0) < 0 || !HoldsObject(proto))
            return false;
        const Zu_JObjectObject* p = Zu_JObjectObject::AsJObjectObject(proto.Deref().ToObject());
        if (!p)
            return false;
        // The constructor's prototype somewhere on the left operand's prototype chain.
        const Zu_JObjectObject* link = Zu_JObjectObject::AsJObjectObject(l)->GetPrototype();
        for (int depth = 0; link && depth < 4096; ++depth) {
            if (link == p)
                return true;
            const Zu_JObjectObject* next = link->GetPrototype();
            if (next == link)
                break;  // Object.prototype links to itself
            link = next;
        }
        return false;
    }
    if (r->IsInstanceOf("ClassObjectBase")) {
        // A script class: the instance's class chain.
        if (r->IsInstanceOf(Zu_UserClassObject::_TypeCode()))
            return InstanceOfClass(l, static_cast<Zu_ClassObjectBase*>(r));
        if (scriptObject)
            return true;
        return l->IsInstanceOf(static_cast<const char*>(static_cast<Zu_ClassObjectBase*>(r)->GetClassName())) != 0;
    }
    return l->IsInstanceOf(ZuTypeCode(r->GetTypeName())) != 0;
}

// L is R (R's cell flags tell a type sample).
bool IsOperator(const Zu_Variant& left, const Zu_Variant& right, uint32_t rightFlags)
{
    const Zu_Variant& l = left.Deref();
    const Zu_Variant& r = right.Deref();
    if (r.GetType() == ZU_VT_OBJECT) {
        Zu_Object* ro = r.ToObject();
        if (!ro)
            return false;
        if (ro->IsInstanceOf("ClassObjectBase")) {
            Zu_Object* lo = HoldsObject(l) ? l.ToObject() : nullptr;
            Zu_ClassObjectBase* cls = lo ? lo->GetClassObjectBase() : nullptr;
            return cls && strcmp(static_cast<const char*>(cls->GetClassName()),
                                 static_cast<const char*>(static_cast<Zu_ClassObjectBase*>(ro)->GetClassName())) == 0;
        }
        if (!ZuScriptFunctionOf(ro))
            return false;
        const char* name = ro->GetName();
        name = name ? name : "";
        if (HoldsObject(l) && l.ToObject()->IsInstanceOf("JObjectObject")) {
            Zu_JObjectObject* lo = static_cast<Zu_JObjectObject*>(l.ToObject());
            Zu_JObjectObject* proto = lo->GetPrototype();
            if (!proto)
                return false;
            if (strcmp(name, "Object") == 0)
                return true;
            Zu_Variant ctor;
            if (proto->GetVariable(Zu_XString("constructor"), ctor, 0) < 0)
                return false;
            return ctor.Deref().ToObject() == ro;
        }
        if (strcmp(name, "Boolean") == 0)
            return l.GetType() == ZU_VT_BOOLEAN;
        if (strcmp(name, "Number") == 0)
            return l.GetType() == ZU_VT_INT32 || l.GetType() == ZU_VT_DOUBLE;
        if (strcmp(name, "String") == 0)
            return l.GetType() == ZU_VT_STRING;
        return false;
    }
    if (!(rightFlags & ZU_REF_TYPESAMPLE) || (r.GetAttribute() & 0xF0) != ZU_DECLTYPE_PRIMITIVE)
        return false;
    if (r.GetType() == ZU_VT_DECIMAL && HoldsObject(l) && l.ToObject()->IsInstanceOf("Decimal"))
        return true;
    return l.GetType() == r.GetType();
}

// The type of a typed declaration, read from the value a type expression left.
struct DeclaredType {
    uint8_t nibble = 0;
    Zu_Variant initial;                 // the declared variable's first value
    Zu_ClassObjectBase* cls = nullptr;  // a class type (nibble 0x30)
};

// 0, or ZU_E_TYPEMISMATCH for a bad type, ZU_E_NOTAVAILABLE for an object that is no type.
int32_t ReadDeclaredType(const Zu_Variant& typeValue, uint32_t flags, DeclaredType& out)
{
    const Zu_Variant& t = typeValue.Deref();
    if (t.GetType() == ZU_VT_OBJECT && t.ToObject()) {
        Zu_Object* object = t.ToObject();
        if (object->IsInstanceOf("ClassObjectBase")) {
            out.cls = static_cast<Zu_ClassObjectBase*>(object);
            out.nibble = ZU_DECLTYPE_OBJECT;
            return 0;
        }
        Zu_JFunctionObject* ctor = Zu_JFunctionObject::AsJFunctionObject(object);
        if (!ctor)
            return ZU_E_NOTAVAILABLE;
        const char* name = static_cast<const char*>(ctor->GetFunctionName());
        name = name ? name : "";
        if (strcmp(name, "Boolean") == 0) {
            out.initial.AssignBoolean(0);
            out.nibble = ZU_DECLTYPE_PRIMITIVE;
        } else if (strcmp(name, "Number") == 0) {
            out.initial.AssignInt32(0);
            out.nibble = ZU_DECLTYPE_NUMBER;
        } else if (strcmp(name, "Object") == 0) {
            out.initial.AssignNull();
            out.nibble = ZU_DECLTYPE_OBJECT;
        } else if (strcmp(name, "String") == 0) {
            out.initial.AssignString(Zu_XString(""));
            out.nibble = ZU_DECLTYPE_PRIMITIVE;
        } else if (strcmp(name, "Function") == 0) {
            out.initial.AssignNull();
            out.nibble = ZU_DECLTYPE_FUNCTION;
        } else {
            return ZU_E_TYPEMISMATCH;
        }
        return 0;
    }
    if (!(flags & ZU_REF_TYPESAMPLE) || (t.GetAttribute() & 0xF0) != ZU_DECLTYPE_PRIMITIVE)
        return ZU_E_TYPEMISMATCH;
    TakeValue(out.initial, t);
    out.nibble = ZU_DECLTYPE_PRIMITIVE;
    return 0;
}

// target := value with declared type nibble and class id; target's member flags stay.
void SetTyped(Zu_Variant& target, const Zu_Variant& value, uint8_t nibble, uint32_t classId)
{
    const uint8_t low = target.GetAttribute() & 0x0F;
    target.Reset();
    target.SetValue(value.Deref());
    target.SetAttribute(uint8_t(low | (nibble & 0xF0)));
    target.SetDeclaredClass(classId);
}

// True when object is an instance of cls: by class names along the object's class chain for a
// script class or script instance, else by the object's derived-from test.
bool InstanceOfClass(Zu_Object* object, const Zu_ClassObjectBase* cls)
{
    const char* want = static_cast<const char*>(cls->GetClassName());
    if (!want)
        return false;
    if (cls->IsInstanceOf("UserClassObject") || object->IsInstanceOf("UserInstanceObject")) {
        int guard = 0;
        for (Zu_Object* part = object; part && guard < 256; part = part->GetSuperObject(), ++guard) {
            for (const Zu_ClassObjectBase* c = part->GetClassObjectBase(); c && guard < 256;
                 c = c->GetBaseClassObject(), ++guard) {
                const char* have = static_cast<const char*>(c->GetClassName());
                if (have && strcmp(have, want) == 0)
                    return true;
            }
        }
        return false;
    }
    return object->IsInstanceOf(want) != 0;
}

// Gives variable v the declared type: declare (the table's initial value) or keep its value and
// convert it. A class type makes an EMPTY or NULL variable a null of the class and requires an
// OBJECT variable to be an instance. 0 or the refusal's code.
int32_t ApplyDeclaredType(Zu_Variant& v, const DeclaredType& type, bool keep)
{
    if (type.cls) {
        const uint8_t t = v.GetType();
        if (t == ZU_VT_EMPTY || t == ZU_VT_NULL || (t == ZU_VT_OBJECT && !v.ToObject())) {
            Zu_Variant none;
            none.AssignNull();
            SetTyped(v, none, ZU_DECLTYPE_OBJECT, type.cls->GetClassId());
            v.SetNULL();
            return 0;
        }
        if (t != ZU_VT_OBJECT || !InstanceOfClass(v.ToObject(), type.cls))
            return ZU_E_TYPEMISMATCH;
        Zu_Variant copy;
        TakeValue(copy, v);
        SetTyped(v, copy, ZU_DECLTYPE_OBJECT, type.cls->GetClassId());
        return 0;
    }
    if (!keep) {
        SetTyped(v, type.initial, type.nibble, 0);
        return 0;
    }
    Zu_Variant current;
    TakeValue(current, v);
    const uint8_t t = current.GetType();
    if (type.nibble == ZU_DECLTYPE_PRIMITIVE) {
        // Converted to the declared primitive type: the table's value takes the current one.
        Zu_Variant converted;
        SetTyped(converted, type.initial, type.nibble, 0);
        if (t != ZU_VT_EMPTY && t != ZU_VT_NULL) {
            if (int32_t st = CoerceToDeclaredType(converted, current); st != 0)
                return st;
        }
        SetTyped(v, converted, type.nibble, 0);
        return 0;
    }
    Zu_Variant typed;
    SetTyped(typed, Zu_Variant::_ZuNullVariant, type.nibble, 0);
    if (int32_t st = CoerceToDeclaredType(typed, current); st != 0)
        return st;
    SetTyped(v, typed, type.nibble, 0);
    return 0;
}

// The TRYEND that closes the try statement whose finally part starts at finallyPos.
int32_t TryEndAfter(const Zu_ExprOpList& list, int32_t finallyPos)
{
    int depth = 0;
    for (int32_t i = finallyPos + 1, n = list.GetCount(); i < n; ++i) {
        const int code = uint16_t(list.GetItem(i)->opcode);
        if (code == ZUEXPR_RV_TRY)
            ++depth;
        else if (code == ZUEXPR_RV_TRYEND && depth-- == 0)
            return i;
    }
    return -1;
}

// a op b for two numbers (INT32 or DOUBLE) as the variant operators give it: an INT32 sum or
// difference beyond 32 bits and every INT32 product are DOUBLEs, an INT32 remainder by 0 is NaN,
// and a NaN result is the operators' own (positive, quiet) NaN. False, out untouched, for other
// operands and operators.
bool NumberArith(int code, const Zu_Variant& a, const Zu_Variant& b, Zu_Variant& out)
{
    constexpr double kNaN = std::bit_cast<double>(uint64_t(0x7FF8000000000000ull));
    const uint8_t ta = a.GetType();
    const uint8_t tb = b.GetType();
    if (ta == ZU_VT_INT32 && tb == ZU_VT_INT32) {
        const int32_t x = a.m_val.intVal, y = b.m_val.intVal;
        switch (code) {
        case ZUEXPR_OP_ADD:
            Var_IntAdd(x, y, out);
            return true;
        case ZUEXPR_OP_MIN:
            Var_IntSub(x, y, out);
            return true;
        case ZUEXPR_OP_MUL:
            out.AssignDouble(double(x) * double(y));
            return true;
        case ZUEXPR_OP_MOD:
            if (y == 0)
                out.AssignDouble(kNaN);
            else
                out.AssignInt32(y == -1 ? 0 : x % y);  // INT32_MIN % -1 traps as a division
            return true;
        case ZUEXPR_OP_DIV:
            break;  // as two doubles
        default:
            return false;
        }
    }
    if ((ta != ZU_VT_INT32 && ta != ZU_VT_DOUBLE) || (tb != ZU_VT_INT32 && tb != ZU_VT_DOUBLE))
        return false;
    const double x = ta == ZU_VT_DOUBLE ? a.m_val.dblVal : double(a.m_val.intVal);
    const double y = tb == ZU_VT_DOUBLE ? b.m_val.dblVal : double(b.m_val.intVal);
    double d;
    switch (code) {
    case ZUEXPR_OP_ADD: d = x + y; break;
    case ZUEXPR_OP_MIN: d = x - y; break;
    case ZUEXPR_OP_MUL: d = x * y; break;
    case ZUEXPR_OP_DIV: d = x / y; break;
    case ZUEXPR_OP_MOD: d = std::fmod(x, y); break;
    default: return false;
    }
    out.AssignDouble(d == d ? d : kNaN);
    return true;
}

// The element index a key names: an INT32 at least 0, or a DOUBLE holding such an integer.
bool ArrayIndexOf(const Zu_Variant& key, int32_t& index)
{
    const Zu_Variant& k = key.Deref();
    if (k.GetType() == ZU_VT_INT32) {
        index = k.m_val.intVal;
        return index >= 0;
    }
    if (k.GetType() == ZU_VT_DOUBLE) {
        const double d = k.m_val.dblVal;
        if (d >= 0 && d <= double(INT32_MAX) && d == std::trunc(d)) {
            index = int32_t(d);
            return true;
        }
    }
    return false;
}

// What the steps of one run share. The dispatch loop's own state (pc, the current page, the
// stack blocks) stays in its locals, out of reach of the steps, so that it can live in
// registers; the steps read the stack blocks from the frame, which only the loop grows.
struct ScriptRun {
    Zu_ScriptModule* module;
    const Zu_ExprOpList& ops;
    Zu_Object* context;
    Zu_Object* thisObj;
    Zu_JFunctionObject* function;
    Zu_ScriptScope* locals;
    Zu_ExecFrame* frame;
    _ZUEXPR_EXECTYPE mode;
    bool watch;
    bool returned = false;  // a return ended the run: its value is the result
    bool completed = false;  // an expression statement of a module or eval gave completion
    int32_t status = 0;
    Zu_Variant scratch;
    Zu_Variant completion;
    std::vector<Zu_ObjectPtr> classes;  // the class bodies being run by the class pass

    ScriptRun(Zu_ScriptModule* module_, Zu_Object* context_, Zu_Object* thisObj_,
              Zu_JFunctionObject* function_, Zu_ScriptScope* locals_, Zu_ExecFrame* frame_,
              _ZUEXPR_EXECTYPE mode_, bool watch_) noexcept
        : module(module_), ops(module_->GetOpList()), context(context_), thisObj(thisObj_),
          function(function_), locals(locals_), frame(frame_), mode(mode_), watch(watch_)
    {
    }

    // Turns the pending reference at slot k (the top) into a value in place. Negative: failure
    // (already reported); 16: stop, scratch holding the value.
    int32_t ResolveTop(int32_t k)
    {
        Zu_Variant* const values = frame->m_values;
        Zu_RefCell* const cells = frame->m_cells;
        uint32_t lowBit = cells[k].flags & 0x0001;
        int32_t low = k;
        int32_t rc = ZuInvokeScriptCall(module, context, thisObj, function, values, cells, &low,
                                        scratch, frame->m_line);
        frame->PopTo(low);
        if (rc < 0 || rc == 16)
            return rc;
        values[low].SetValue(scratch);
        scratch.Reset();
        frame->SetCell(low, ZU_REF_VALUE | lowBit, nullptr);
        frame->m_sp = low + 1;
        return 0;
    }
    // An operand read at once (ZU_OPIDX_READNOW): the reference at slot k becomes its value, a
    // variable held by reference a copy of it.
    StepOutcome ReadNow(int32_t k)
    {
        if (!(frame->m_cells[k].flags & (ZU_REF_VALUE | ZU_REF_NOEVAL))) {
            if (int32_t rc = ResolveTop(k); rc != 0)
                return TakeOutcome(rc);
        } else if (Zu_Variant& slot = frame->m_values[k]; slot.IsByRef()) {
            const Zu_Variant& held = slot.Deref();
            switch (held.GetType()) {
            case ZU_VT_INT32:
                slot.AssignInt32(held.m_val.intVal);
                break;
            case ZU_VT_DOUBLE:
                slot.AssignDouble(held.m_val.dblVal);
                break;
            default:
                TakeValue(slot, slot);
                break;
            }
            PlainCell(k);
        }
        return STEP_NEXT;
    }
    // The target's value of a compound assignment, read at its mark before the right operand
    // (ZU_OPIDX_READNOW): pushed above the target.
    StepOutcome PushTargetValue()
    {
        const int32_t k = frame->m_sp - 1;
        Zu_Variant old;
        if (frame->m_cells[k].flags & ZU_REF_VALUE)
            TakeValue(old, frame->m_values[k]);
        else if (StepOutcome step = LoadStep(k, old); step != STEP_NEXT)
            return step;
        frame->Push(old, ZU_REF_PLAIN, nullptr);
        return STEP_NEXT;
    }
    // The value of an expression statement that may be the run's last (ZU_OPIDX_COMPLETION):
    // the run's result unless a later statement gives another.
    void Complete(const Zu_Variant& value)
    {
        completion.SetValue(value.Deref());
        completion.SetAttribute(0);
        completed = true;
    }
    // Makes the top a value when it is pending.
    [[gnu::always_inline]] int32_t ResolveIfPending()
    {
        Zu_RefCell* const cells = frame->m_cells;
        int32_t k = frame->m_sp - 1;
        if (k < 0 || (cells[k].flags & (ZU_REF_VALUE | ZU_REF_NOEVAL)))
            return 0;
        return ResolveTop(k);
    }
    // Looks name up as a member of the object in slot k (the base), per the member rules of
    // PROPERTY and one-index ARRAYIDX. Returns STEP_NEXT or STEP_FAIL with status set.
    StepOutcome MemberOf(int32_t k, const Zu_XString& name, int16_t opIdx)
    {
        Zu_Variant* const values = frame->m_values;
        Zu_RefCell* const cells = frame->m_cells;
        Zu_RefCell& cell = cells[k];
        Zu_Variant& base = values[k];
        // A primitive base becomes its wrapper object, which the cell then owns.
        if (const uint8_t held = base.Deref().GetType(); held != ZU_VT_OBJECT && held != ZU_VT_ARRAY)
            ZuBoxPrimitiveValue(context, base, name);
        Zu_Object* object = base.Deref().ToObject();
        const uint8_t type = base.Deref().GetType();
        if ((type != ZU_VT_OBJECT && type != ZU_VT_ARRAY) || !object) {
            Zu_Variant text(name);
            ZuReportScriptError(context, module, frame->m_line, ZU_E_NOTOBJECT, TypeErrorKind(), text);
            status = ZU_E_NOTOBJECT;
            return STEP_FAIL;
        }
        Zu_Object* caller = (cell.flags & ZU_REF_NOASSIGN) && cell.holder ? cell.holder : context;
        uint32_t lowBit = cell.flags & 0x0001;
        // The cell keeps a counted object alive while the slot refers to its member; an object
        // with no count is owned elsewhere (a host's own object) and is not counted here.
        const bool counted = object->GetRefCount() > 0;
        if (counted)
            object->AddRef();
        if (cell.flags & ZU_REF_OWNED)
            Zu_Object::Release(cell.holder);
        cell.flags = 0;
        cell.holder = nullptr;
        int r = ZuResolveNameValue(caller, nullptr, name, &base, &cell);
        if (r == -2) {
            if (counted)
                object->Release();
            base.Reset();
            Zu_Variant text(name);
            ZuReportScriptError(context, module, frame->m_line, ZU_E_UNDEFINED, TypeErrorKind(), text);
            status = ZU_E_UNDEFINED;
            return STEP_FAIL;
        }
        if (r <= 0 || (r > 3 && r != 0x11 && r != 0x12 && r != 0x14 && (r < 0x101 || r > 0x103))) {
            base.AssignString(name);
            cell.flags = ZU_REF_NAME | ZU_REF_VOID;
            cell.holder = object;
        }
        KeepMember(k, object, counted, r, lowBit, opIdx);
        return STEP_NEXT;
    }

    // a[i] on a script array that has an element at i: the element, found without the index's
    // text (the name lookup of MemberOf finds this same own member first). False, nothing
    // changed, in every other case.
    bool ElementOf(int32_t k, int32_t index)
    {
        Zu_Variant& base = frame->m_values[k];
        const Zu_Variant& held = base.Deref();
        Zu_Object* object = held.GetType() == ZU_VT_OBJECT ? held.m_val.objVal : nullptr;
        if (!object || typeid(*object) != typeid(Zu_JArrayObject))
            return false;
        Zu_Variant* element = static_cast<Zu_JArrayObject*>(object)->GetElement(index);
        if (!element)
            return false;
        Zu_RefCell& cell = frame->m_cells[k];
        const uint32_t lowBit = cell.flags & 0x0001;
        const bool counted = object->GetRefCount() > 0;
        if (counted)
            object->AddRef();
        if (cell.flags & ZU_REF_OWNED)
            Zu_Object::Release(cell.holder);
        cell.holder = object;
        cell.flags = ZuVariableFlags(*element, false);
        base.SetReference(element);
        KeepMember(k, object, counted, 1, lowBit, 0);
        return true;
    }

    // The end of a member step: the slot at k found member r of object (its cell set). A
    // member of an object only this slot holds is kept as a value; the cell counts the object
    // it refers into.
    void KeepMember(int32_t k, Zu_Object* object, bool counted, int r, uint32_t lowBit, int16_t opIdx)
    {
        Zu_Variant& base = frame->m_values[k];
        Zu_RefCell& cell = frame->m_cells[k];
        if (r >= 1 && r <= 3 && counted && object->GetRefCount() == 1 && base.IsByRef()) {
            Zu_Variant copy(base.Deref());
            base.SetValue(copy);
            base.SetAttribute(0);
        }
        if (counted) {
            if (cell.holder != object)
                object->Release();
            else
                cell.flags |= ZU_REF_OWNED;
        }
        cell.flags |= lowBit;
        if (opIdx == 1)
            cell.flags |= ZU_REF_NOEVAL;
    }

    // The slot's cell becomes a plain result (an owned holder released).
    [[gnu::always_inline]] void PlainCell(int32_t k)
    {
        Zu_RefCell* const cells = frame->m_cells;
        Zu_RefCell& cell = cells[k];
        if (cell.flags & ZU_REF_OWNED) {
            Zu_Object* holder = cell.holder;
            cell.holder = nullptr;
            Zu_Object::Release(holder);
        }
        cell.flags = ZU_REF_PLAIN;
        cell.holder = nullptr;
    }
    // Slots newSp .. hi are cleared; the stack ends at newSp.
    [[gnu::always_inline]] void Finish(int32_t newSp, int32_t hi)
    {
        for (int32_t i = hi; i >= newSp; --i)
            frame->ClearSlot(i);
        frame->m_sp = newSp;
    }
    // Loads the pending reference at slot k into out (the slot stays). 0, 16 or a status.
    int32_t LoadInto(int32_t k, Zu_Variant& out)
    {
        Zu_Variant* const values = frame->m_values;
        Zu_RefCell* const cells = frame->m_cells;
        int32_t low = k;
        return ZuInvokeScriptCall(module, context, thisObj, function, values, cells, &low, out,
                                  frame->m_line);
    }
    // loadInto as a step: STEP_NEXT when loaded; a stop keeps the loaded value as the result.
    StepOutcome LoadStep(int32_t k, Zu_Variant& out)
    {
        int32_t rc = LoadInto(k, out);
        if (rc == 16) {
            scratch.SetValue(out);
            status = 16;
            return STEP_STOP;
        }
        if (rc < 0) {
            status = rc;
            return STEP_FAIL;
        }
        return STEP_NEXT;
    }
    // Takes the top as a value into out (a reference resolved first) and pops it.
    int32_t TakeTop(Zu_Variant& out)
    {
        Zu_Variant* const values = frame->m_values;
        Zu_RefCell* const cells = frame->m_cells;
        int32_t k = frame->m_sp - 1;
        if (!(cells[k].flags & (ZU_REF_VALUE | ZU_REF_NOEVAL))) {
            int32_t rc = ResolveTop(k);
            if (rc != 0)
                return rc;
            k = frame->m_sp - 1;
        }
        TakeValue(out, values[k]);
        frame->PopTo(k);
        return 0;
    }
    // Assignment and compound assignment: T at ti (a reference), V at r or in op_val.
    StepOutcome Assign(const Zu_ExprOp& op, int code, bool folded, int32_t r, int32_t ti)
    {
        Zu_Variant* const values = frame->m_values;
        Zu_RefCell* const cells = frame->m_cells;
        const bool used = !(op.op_idx & 1);
        const Zu_Variant* v = folded ? &op.op_val : &values[r];
        Zu_Variant old;
        if (ti < 0)
            return Leave(ZU_E_NOTAVAILABLE);
        if (code != ZUEXPR_OP_SET) {
            if (op.op_idx & ZU_OPIDX_READNOW) {
                TakeValue(old, values[ti + 1]);  // read at the mark, above the target
            } else if (cells[ti].flags & ZU_REF_VALUE) {
                TakeValue(old, values[ti]);
            } else {
                // A reference, or an indexed target (its item getter with the same indexes).
                if (StepOutcome step = LoadStep(ti, old); step != STEP_NEXT)
                    return step;
            }
        }
        if (!folded) {
            if (used && (IsClassObjectValue(*v) ||
                         ((cells[ti].flags & ZU_REF_VALUE) && IsClassObjectValue(values[ti])))) {
                status = ZU_E_BADSTORE;
                return STEP_LEAVE;
            }
            if (cells[r].flags & (ZU_REF_PROPERTY | ZU_REF_METHOD | ZU_REF_STATIC)) {
                status = ZU_E_BADSTORE;
                return STEP_LEAVE;
            }
        }
        Zu_Variant n;
        const Zu_Variant& a0 = old;
        const Zu_Variant& b0 = v->Deref();
        if ((code == ZUEXPR_OP_ADDSET || code == ZUEXPR_OP_MINSET) &&
            a0.GetType() == ZU_VT_INT32 && b0.GetType() == ZU_VT_INT32) {
            if (code == ZUEXPR_OP_ADDSET)
                Var_IntAdd(a0.m_val.intVal, b0.m_val.intVal, n);
            else
                Var_IntSub(a0.m_val.intVal, b0.m_val.intVal, n);
        } else {
            switch (code) {
            case ZUEXPR_OP_SET:
                n.SetValue(*v);
                break;
            case ZUEXPR_OP_LANDSET:
                n.SetValue(IsTrue(old) ? *v : old);
                break;
            case ZUEXPR_OP_LORSET:
                n.SetValue(IsTrue(old) ? old : *v);
                break;
            case ZUEXPR_OP_LXORSET:
                n.AssignBoolean(IsTrue(*v) != IsTrue(old));
                break;
            case ZUEXPR_OP_ADDSET:
                if (int32_t st = ConvertOperands(&old, folded ? nullptr : &values[r], ToPrimitiveOperand);
                    st != 0) {
                    status = st;
                    return STEP_FAIL;
                }
                if (int32_t st = Var_Add(old, *v, n); st != 0) {
                    // A text that cannot be made whole (size limit, memory) fails the store.
                    ZuReportScriptErrorV(context, module, frame->m_line, st, KindText(2));
                    status = st;
                    return STEP_FAIL;
                }
                break;
            default:
                if (int32_t st = ConvertOperands(&old, folded ? nullptr : &values[r], ToArithmeticOperand);
                    st != 0) {
                    status = st;
                    return STEP_FAIL;
                }
                switch (code) {
                case ZUEXPR_OP_MINSET: Var_Sub(old, *v, n); break;
                case ZUEXPR_OP_MULSET: Var_Mul(old, *v, n); break;
                case ZUEXPR_OP_DIVSET: Var_Div(old, *v, n); break;
                case ZUEXPR_OP_MODSET: Var_Mod(old, *v, n); break;
                case ZUEXPR_OP_ANDSET: n.AssignInt32(Var_BitOp(old, *v, ZU_BITOP_AND)); break;
                case ZUEXPR_OP_ORSET: n.AssignInt32(Var_BitOp(old, *v, ZU_BITOP_OR)); break;
                case ZUEXPR_OP_XORSET: n.AssignInt32(Var_BitOp(old, *v, ZU_BITOP_XOR)); break;
                case ZUEXPR_OP_LSHSET: Var_Shift(old, *v, n, ZU_SHIFT_LEFT); break;
                case ZUEXPR_OP_RSHSET: Var_Shift(old, *v, n, ZU_SHIFT_RIGHT); break;
                case ZUEXPR_OP_ZRSHSET: Var_Shift(old, *v, n, ZU_SHIFT_URIGHT); break;
                default:
                    status = ZU_E_SYNTAX;
                    return STEP_LEAVE;
                }
                break;
            }
        }
        if (!folded) {
            frame->ClearSlot(r);
            frame->m_sp = r;
        }
        // The name of an unresolved target, for the report when it cannot be created.
        Zu_Variant targetText;
        if ((cells[ti].flags & (ZU_REF_NAME | ZU_REF_VALUE | ZU_REF_BYNAME)) == ZU_REF_NAME)
            targetText.SetValue(values[ti]);
        int32_t tsp = ti;
        int32_t st = ZuAccessPropertyValue(context, values, cells, &tsp, n);
        if (st == 0) {
            if (used) {
                frame->PopTo(tsp + 1);
                values[tsp].SetValue(n);
                frame->SetCell(tsp, ZU_REF_PLAIN, nullptr);
                frame->m_sp = tsp + 1;
            } else {
                if (op.op_idx & ZU_OPIDX_COMPLETION)
                    Complete(n);
                frame->PopTo(tsp);
            }
            return STEP_NEXT;
        }
        if (st == ZU_E_UNRESOLVED)
            ZuReportScriptError(context, module, frame->m_line, st, TypeErrorKind(), targetText);
        else
            ZuReportScriptErrorV(context, module, frame->m_line, st, KindText(2));
        status = st;
        return STEP_FAIL;
    }

    // ++ and -- (prefix and postfix) on the top reference.
    StepOutcome Increment(const Zu_ExprOp& op, int code)
    {
        Zu_Variant* const values = frame->m_values;
        Zu_RefCell* const cells = frame->m_cells;
        if (watch) {
            status = ZU_E_SYNTAX;
            return STEP_LEAVE;
        }
        const int32_t k = frame->m_sp - 1;
        if (k < 0) {
            status = ZU_E_NOTAVAILABLE;
            return STEP_LEAVE;
        }
        const bool up = code == ZUEXPR_OP_SININC || code == ZUEXPR_OP_SININC2;
        const bool prefix = code == ZUEXPR_OP_SININC || code == ZUEXPR_OP_SINDEC;
        const uint32_t flags = cells[k].flags;
        Zu_Variant old;
        if (!(flags & (ZU_REF_VALUE | ZU_REF_NOEVAL))) {
            if (StepOutcome step = LoadStep(k, old); step != STEP_NEXT)
                return step;
        } else {
            if (!values[k].IsByRef()) {
                status = ZU_E_BADSTORE;
                return STEP_LEAVE;
            }
            Zu_Variant& target = values[k].Deref();
            if (target.GetType() == ZU_VT_INT32 && (target.GetAttribute() & 0xF0) == 0 &&
                !(flags & (ZU_REF_READONLY | ZU_REF_NOASSIGN)) &&
                target.m_val.intVal != (up ? INT32_MAX : INT32_MIN)) {
                // An untyped INT32 variable whose new value fits: in place.
                const int32_t before = target.m_val.intVal;
                const int32_t after = up ? before + 1 : before - 1;
                target.m_val.intVal = after;
                if (op.op_idx & 1) {
                    if (op.op_idx & ZU_OPIDX_COMPLETION)
                        Complete(Zu_Variant{prefix ? after : before});
                    frame->PopTo(k);
                } else {
                    values[k].AssignInt32(prefix ? after : before);
                    PlainCell(k);
                }
                return STEP_NEXT;
            }
            TakeValue(old, target);
        }
        if (int32_t st = ToArithmeticOperand(old); st != 0) {
            status = st;
            return STEP_FAIL;
        }
        Zu_Variant next;
        const Zu_Variant one{int32_t(1)};
        if (up)
            Var_Add(old, one, next);
        else
            Var_Sub(old, one, next);
        if (next.GetType() != ZU_VT_INT32 && next.GetType() != ZU_VT_DOUBLE) {
            old.AssignDouble(std::numeric_limits<double>::quiet_NaN());
            next.AssignDouble(std::numeric_limits<double>::quiet_NaN());
        }
        int32_t tsp = k;
        int32_t st = ZuAccessPropertyValue(context, values, cells, &tsp, next);
        if (st != 0) {
            status = st;
            return STEP_LEAVE;
        }
        frame->PopTo(tsp + 1);
        if (op.op_idx & 1) {
            if (op.op_idx & ZU_OPIDX_COMPLETION)
                Complete(prefix ? next : old);
            frame->PopTo(tsp);
        } else {
            values[tsp].SetValue(prefix ? next : old);
            frame->SetCell(tsp, ZU_REF_PLAIN, nullptr);
            frame->m_sp = tsp + 1;
        }
        return STEP_NEXT;
    }

    // new: the constructor reference at r (or below a call marker at r).
    StepOutcome Construct(int32_t r)
    {
        Zu_Variant* const values = frame->m_values;
        Zu_RefCell* const cells = frame->m_cells;
        int32_t c = r;
        if (cells[r].flags & ZU_REF_CALL) {
            const int32_t n = values[r].m_val.intVal;
            c = r - n - 1;
            if (n < 0 || c < 0) {
                status = ZU_E_NOTAVAILABLE;
                return STEP_LEAVE;
            }
        }
        Zu_Variant ctor;
        const uint32_t f = cells[c].flags;
        int32_t rc = 0;
        if ((f & ZU_REF_VALUE) || (c == r && (f & ZU_REF_NOEVAL)))
            TakeValue(ctor, values[c]);
        else
            rc = LoadInto(c, ctor);
        if (rc == 16) {
            scratch.SetValue(ctor);
            status = 16;
            return STEP_STOP;
        }
        int32_t st;
        Zu_Variant made;
        if (rc != 0) {
            st = ZU_E_NOTCLASSORPROP;  // the load reported its own failure
        } else if (!HoldsObject(ctor)) {
            st = ZU_E_NOCONSTRUCTOR;  // nothing to construct from: no object results
        } else {
            Zu_Object* object = ctor.Deref().ToObject();
            Zu_Object* const base = thisObj && thisObj->IsContext() ? thisObj : context;
            // Plain copies of the arguments.
            const int32_t n = c == r ? 0 : r - c - 1;
            Zu_VariantArray args;
            for (int32_t i = 0; i < n; ++i)
                args.Add(values[c + 1 + i].Deref());
            const Zu_Variant* argv = n > 0 ? args.GetAt(0) : nullptr;
            if (Zu_JFunctionObject* fn = Zu_JFunctionObject::AsJFunctionObject(object)) {
                st = fn->ConstructObject(base, cells[c].holder, fn, argv, n, made);
                if (st == 16)
                    st = 0;
            } else if (object->IsInstanceOf("ClassObjectBase")) {
                auto* cls = static_cast<Zu_ClassObjectBase*>(object);
                cls->SetBaseObject(base);
                Zu_Object* inst = cls->CreateInstanceObject();
                if (!inst) {
                    st = ZU_E_NOCONSTRUCTOR;
                } else {
                    made.SetObjectValue(inst, 0);
                    int guard = 0;
                    for (Zu_Object* part = inst; part && guard < 256; part = part->GetSuperObject(), ++guard) {
                        if (!part->IsInstanceOf(Zu_UserInstanceObject::_TypeCode()))
                            break;
                        static_cast<Zu_UserInstanceObject*>(part)->SetMostDerived(inst);
                    }
                    inst->SetRunBaseObject(base);
                    Zu_Variant ignored;
                    Zu_JFunctionObject* ctorFn = nullptr;
                    st = 0;
                    if (cls->IsInstanceOf(Zu_UserClassObject::_TypeCode())) {
                        st = static_cast<Zu_UserInstanceObject*>(inst)->CreateMembers();
                        ctorFn = static_cast<Zu_UserClassObject*>(cls)->GetConstructor();
                    }
                    if (st < 0) {
                    } else if (ctorFn) {
                        st = ctorFn->CallMethod(context, inst, nullptr, argv, n, ignored);
                    } else {
                        st = inst->CallMethod(Zu_XString("constructor"), argv, n, ignored);
                        if (st == -2 || st == -5)
                            st = 0;
                    }
                    if (st == 16)
                        st = 0;
                }
            } else {
                st = ZU_E_NOTCLASSORPROP;
            }
        }
        if (st >= 0 && made.Deref().GetType() != ZU_VT_OBJECT)
            st = ZU_E_NOCONSTRUCTOR;
        if (st >= 0) {
            Finish(c + 1, r);
            PlainCell(c);
            values[c].SetValue(made.Deref());
            frame->m_sp = c + 1;
            return STEP_NEXT;
        }
        Finish(c, r);
        ZuReportScriptErrorV(context, module, frame->m_line, st,
                             st == ZU_E_NOTCLASSORPROP ? TypeErrorKind() : KindText(2));
        status = st;
        return STEP_FAIL;
    }
    // ZUEXPR_RV_CLASS in the class pass: the class object registered under the name starts
    // receiving its body.
    StepOutcome ClassDeclaration(const Zu_ExprOp& op)
    {
        const Zu_XString& name = op.op_val.m_val.strVal;
        Zu_Variant held;
        if (context->GetVariable(name, held, 0) != 0)
            return Leave(ZU_E_NOTAVAILABLE);
        if (!HoldsObject(held))
            return Leave(ZU_E_NOTOBJECT);
        Zu_Object* object = held.Deref().ToObject();
        if (object->IsInstanceOf(Zu_UserClassObject::_TypeCode())) {
            auto* cls = static_cast<Zu_UserClassObject*>(object);
            if (op.op_idx == 1)
                cls->SetClassFlags(ZU_CLASS_FINAL);
            classes.emplace_back(cls);
            mode = ZUEXPR_EXEC_CLASSBODY;
            return STEP_NEXT;
        }
        if (object->IsInstanceOf(Zu_ClassObjectBase::_TypeCode())) {
            Zu_Variant text(name);
            ZuReportScriptError(context, module, frame->m_line, ZU_E_BUILTINCLASS, TypeErrorKind(), text);
            return Leave(ZU_E_NOYIELD);
        }
        return Leave(ZU_E_NOTOBJECT);
    }
    // The operations of a class body: base, interfaces and members of the class being declared.
    StepOutcome ClassMember(const Zu_ExprOp& op, int code)
    {
        Zu_Variant value;
        if (code != ZUEXPR_RV_EXTENDS && code != ZUEXPR_RV_IMPLEMENTS && op.op_idx > 0) {
            if (frame->m_sp < 1)
                return Leave(ZU_E_NOTAVAILABLE);
            if (int32_t rc = TakeTop(value); rc != 0)
                return TakeOutcome(rc);
        }
        Zu_Object* top = classes.empty() ? nullptr : classes.back().GetPtr();
        if (!top || !top->IsInstanceOf(Zu_UserClassObject::_TypeCode()))
            return Leave(ZU_E_NOTAVAILABLE);
        auto* cls = static_cast<Zu_UserClassObject*>(top);
        const Zu_XString& name = op.op_val.m_val.strVal;
        if (code == ZUEXPR_RV_IMPLEMENTS) {
            cls->AddInterfaceName(name);
            return STEP_NEXT;
        }
        if (code == ZUEXPR_RV_EXTENDS) {
            Zu_Variant base;
            Zu_RefCell cell{};
            if (ZuResolveNameValue(context, context, name, &base, &cell) <= 0 || !HoldsObject(base)) {
                base.Reset();
                if (context->GetVariable(name, base, 0) != 0)
                    return Leave(ZU_E_BADDECLARATION);
            }
            Zu_Object* object = HoldsObject(base) ? base.Deref().ToObject() : nullptr;
            if (!object || !object->IsInstanceOf(Zu_ClassObjectBase::_TypeCode()))
                return Leave(ZU_E_NOTAVAILABLE);
            auto* baseClass = static_cast<Zu_ClassObjectBase*>(object);
            if (object->IsInstanceOf(Zu_UserClassObject::_TypeCode()) &&
                (static_cast<Zu_UserClassObject*>(object)->GetClassFlags() & ZU_CLASS_FINAL)) {
                Zu_Variant text(baseClass->GetClassName());
                ZuReportScriptError(context, module, frame->m_line, ZU_E_EXTENDSFINAL, TypeErrorKind(), text);
                return STEP_NEXT;
            }
            cls->SetBaseClassObject(baseClass);
            return STEP_NEXT;
        }
        Zu_JFunctionObject* fn = HoldsObject(value) ? Zu_JFunctionObject::AsJFunctionObject(value.Deref().ToObject())
                                                    : nullptr;
        if (code == ZUEXPR_RV_CLASS_CTOR && fn) {
            if (cls->SetConstructor(fn) != 0)
                return Leave(ZU_E_DUPCONSTRUCTOR);
            return STEP_NEXT;
        }
        const bool isStatic = (op.op_pos & 4) != 0;
        Zu_VariableArray& table = isStatic ? cls->GetStaticMembers() : cls->GetInstanceMembers();
        Zu_Variable* existing = table.Lookup(name);
        if ((code == ZUEXPR_RV_CLASS_GET || code == ZUEXPR_RV_CLASS_SET) && fn) {
            const bool getter = code == ZUEXPR_RV_CLASS_GET;
            if (!getter)
                fn->MoveMainToSetter();
            fn->SetFunctionKind(getter ? ZU_JFUNC_GETTER : ZU_JFUNC_SETTER);
            Zu_JFunctionObject* other =
                existing && HoldsObject(existing->m_value)
                    ? Zu_JFunctionObject::AsJFunctionObject(existing->m_value.Deref().ToObject())
                    : nullptr;
            const int want = getter ? ZU_JFUNC_SETTER : ZU_JFUNC_GETTER;
            if (other && other->GetFunctionKind() == want) {
                const bool fits = getter ? fn->GetMainParams().GetCount() + 1 == other->GetSetterParams().GetCount()
                                         : fn->GetSetterParams().GetCount() == other->GetMainParams().GetCount() + 1;
                if (!fits) {
                    Zu_Variant text(name);
                    ZuReportScriptError(context, module, frame->m_line, ZU_E_ACCESSORPARAMS,
                                        TypeErrorKind(), text);
                    status = ZU_E_ACCESSORPARAMS;
                    return STEP_FAIL;
                }
                other->MergeAccessor(*fn);
                return STEP_NEXT;
            }
        }
        if (existing)
            return STEP_NEXT;  // the first definition stays
        const int attrs = code == ZUEXPR_RV_CLASS_VAR ? 0x03 : code == ZUEXPR_RV_CLASS_CONST ? 0x07 : 0x0B;
        if (isStatic) {
            if (cls->AddVariable(name, value, attrs) != 0)
                return Leave(ZU_E_NOTAVAILABLE);
        } else {
            if (table.SetValue(name, value.Deref()) < 0)
                return Leave(ZU_E_NOTAVAILABLE);
            table.Lookup(name)->m_value.SetAttribute(uint8_t(attrs));
        }
        if ((op.op_pos & 3) == 3)
            cls->SetAccessLevel(name, ZU_ACCESS_PRIVATE);
        else if (op.op_pos & 1)
            cls->SetAccessLevel(name, ZU_ACCESS_PROTECTED);
        return STEP_NEXT;
    }
    StepOutcome Leave(int32_t code)
    {
        status = code;
        return STEP_LEAVE;
    }
    StepOutcome TakeOutcome(int32_t rc)
    {
        status = rc;
        return rc == 16 ? STEP_STOP : STEP_FAIL;
    }
    // for-in / for each: [key target,] target, cursor, object on the stack.
    StepOutcome ForIn(const Zu_ExprOp& op, int32_t& pc)
    {
        Zu_Variant* const values = frame->m_values;
        Zu_RefCell* const cells = frame->m_cells;
        int32_t& sp = frame->m_sp;
        const int32_t items = op.op_idx == 3 ? 4 : 3;
        if (sp < items)
            return Leave(ZU_E_NOTAVAILABLE);
        if (!(cells[sp - 1].flags & (ZU_REF_VALUE | ZU_REF_NOEVAL))) {
            if (int32_t rc = ResolveTop(sp - 1); rc != 0)
                return TakeOutcome(rc);
        }
        if (!HoldsObject(values[sp - 1]))
            return Leave(ZU_E_NOTOBJECT);
        Zu_Object* object = values[sp - 1].Deref().ToObject();
        const int32_t objIndex = sp - 1, cursorIndex = sp - 2, target = sp - 3;
        const int32_t base = sp - items;
        Zu_Variant& cursor = values[cursorIndex].Deref();
        Zu_XString name;
        const int next = object->GetNextEnumerable(cursor.ToInt32(), name, 1);
        if (next <= -2) {
            frame->PopTo(base);
            pc = op.op_pos - 1;
            return STEP_NEXT;
        }
        Zu_Variant item;
        if (op.op_idx == 1) {
            item.AssignString(name);
        } else {
            Zu_Variant found;
            Zu_RefCell cell = {0, nullptr};
            int r = ZuResolveNameValue(context, object, name, &found, &cell);
            if (r <= 0)
                return Leave(ZU_E_UNRESOLVED);
            if (cell.flags & ZU_REF_VALUE) {
                TakeValue(item, found);
            } else {
                // Load through a spare slot above the object.
                values[sp] = found;
                frame->SetCell(sp, cell.flags, cell.holder);
                int32_t rc = LoadInto(sp, item);
                values[sp].Reset();
                frame->SetCell(sp, 0, nullptr);
                if (rc < 0 || rc == 16)
                    return TakeOutcome(rc);
            }
        }
        (void)objIndex;
        // Stores through the targets; the slots above a target go first.
        frame->PopTo(target + 1);
        int32_t tsp = target;
        int32_t st = ZuAccessPropertyValue(context, values, cells, &tsp, item);
        if (st == 0 && op.op_idx == 3) {
            Zu_Variant key;
            key.AssignString(name);
            frame->PopTo(target);
            tsp = target - 1;
            st = ZuAccessPropertyValue(context, values, cells, &tsp, key);
        }
        if (st != 0)
            return Leave(st);
        // The cursor variable outlives its slot.
        cursor.AssignInt32(next);
        frame->PopTo(base);
        return STEP_NEXT;
    }
    // Local slot of the running function's table for this body (main or setter), or null.
    Zu_Variant* FunctionLocal(int32_t slot)
    {
        if (!function)
            return nullptr;
        if (!locals || slot < 0 || slot >= locals->GetCount())
            return nullptr;
        Zu_Variable* item = locals->GetAt(slot);
        return item ? &item->m_value : nullptr;
    }
    // Leaving try statements on the way out of a function: the innermost finally part still
    // to run takes over (pc moved there, true); records without one are dropped.
    bool FinallyBefore(int32_t& pc)
    {
        auto& tries = frame->m_tries;
        while (!tries.empty() && tries.back().finallyPos <= 0)
            tries.pop_back();
        if (tries.empty())
            return false;
        Zu_TryRecord& t = tries.back();
        t.catchPos = 0;
        frame->m_returnTry = TryEndAfter(ops, t.finallyPos);
        frame->m_exitJump = -1;
        frame->LeaveScopesFor(t.finallyPos);
        pc = t.finallyPos - 1;
        return true;
    }
    // A jump to target: every try statement it leaves is dropped, and the first of them with a
    // finally part runs it before the jump goes on.
    void ExitTo(int32_t target, int32_t& pc)
    {
        auto& tries = frame->m_tries;
        while (!tries.empty()) {
            Zu_TryRecord& t = tries.back();
            if (t.lastPos < 0)
                t.lastPos = t.finallyPos > 0 ? TryEndAfter(ops, t.finallyPos) : t.endPos;
            if (t.lastPos <= 0 || (target > t.startPos && target <= t.lastPos))
                break;  // inside this statement (or its extent unknown)
            if (t.finallyPos > 0) {
                t.catchPos = 0;
                frame->m_returnTry = t.lastPos;
                frame->m_exitJump = target;
                frame->LeaveScopesFor(t.finallyPos);
                pc = t.finallyPos - 1;
                return;
            }
            tries.pop_back();
        }
        frame->LeaveScopesFor(target);
        pc = target - 1;
    }
    // A new plain object on the literal stack (its prototype from the global "Object").
    bool NewLiteral()
    {
        Zu_Object* global = context->GetGlobalObject();
        Zu_Variant ctor;
        if (!global || global->GetVariable(Zu_XString("Object"), ctor, 0) != 0)
            return false;
        auto* object = new Zu_JObjectObject();
        if (!object)
            return false;
        object->AddRef();
        object->SetPrototypeFromConstructor(ctor.Deref().ToObject());
        frame->m_literals.push_back(object);
        return true;
    }
    // One member of an object literal: the value on top goes into the innermost literal.
    StepOutcome LiteralMember(const Zu_ExprOp& op, int code)
    {
        int32_t& sp = frame->m_sp;
        if (sp < 1)
            return Leave(ZU_E_NOTAVAILABLE);
        Zu_Variant value;
        if (int32_t rc = TakeTop(value); rc != 0)
            return TakeOutcome(rc);
        if (op.op_idx == 0 && !NewLiteral())
            return Leave(ZU_E_NOTAVAILABLE);
        if (frame->m_literals.empty())
            return Leave(ZU_E_NOTAVAILABLE);
        Zu_Object* object = frame->m_literals.back();
        const Zu_XString name = op.op_val.GetString();
        Zu_JFunctionObject* f =
            value.Deref().GetType() == ZU_VT_OBJECT
                ? Zu_JFunctionObject::AsJFunctionObject(value.Deref().m_val.objVal)
                : nullptr;
        if (f) {
            if (Zu_JObjectObject* owner = Zu_JObjectObject::AsJObjectObject(object))
                owner->BecomeParentOf(f);
            else
                f->SetParentObject(object);
            if (code == ZUEXPR_OP_PROP_GET) {
                f->SetFunctionKind(ZU_JFUNC_GETTER);
            } else if (code == ZUEXPR_OP_PROP_SET) {
                if (f->GetMainParams().GetCount() < 1)
                    return Leave(ZU_E_ACCESSORPARAMS);
                f->SetFunctionKind(ZU_JFUNC_SETTER);
                f->MoveMainToSetter();
            }
        }
        if ((code == ZUEXPR_OP_PROP_GET || code == ZUEXPR_OP_PROP_SET) && f) {
            Zu_JObjectObject* owner = Zu_JObjectObject::AsJObjectObject(object);
            Zu_Variant* existing = owner ? owner->FindOwnMember(name) : nullptr;
            Zu_JFunctionObject* old =
                existing && existing->Deref().GetType() == ZU_VT_OBJECT
                    ? Zu_JFunctionObject::AsJFunctionObject(existing->Deref().m_val.objVal)
                    : nullptr;
            if (old) {
                const int oldKind = old->GetFunctionKind();
                const int newKind = f->GetFunctionKind();
                if (oldKind == ZU_JFUNC_ACCESSOR || oldKind == newKind)
                    return STEP_NEXT;
                if (oldKind == ZU_JFUNC_GETTER && newKind == ZU_JFUNC_SETTER) {
                    if (f->GetSetterParams().GetCount() != old->GetMainParams().GetCount() + 1)
                        return Leave(ZU_E_ACCESSORPARAMS);
                    old->MergeAccessor(*f);
                    return STEP_NEXT;
                }
                if (oldKind == ZU_JFUNC_SETTER && newKind == ZU_JFUNC_GETTER) {
                    if (f->GetMainParams().GetCount() != 0)
                        return Leave(ZU_E_ACCESSORPARAMS);
                    old->MergeAccessor(*f);
                    return STEP_NEXT;
                }
            }
        }
        if (object->AddVariable(name, value, 0) != 0)
            return Leave(ZU_E_NOTAVAILABLE);
        return STEP_NEXT;
    }
    // The scopes that join a function made now to base: one per with statement around it,
    // then, given a name, the scope of the function's own name (its value still EMPTY). One
    // reference for the caller; null without memory.
    [[gnu::noinline]] Zu_ScriptScope* JoinedScope(Zu_ScriptScope* base, const Zu_XString* name)
    {
        Zu_ScriptScope* scope = base;
        if (scope)
            scope->AddRef();
        for (Zu_Object* object : frame->m_scopes) {
            Zu_ScriptScope* joined = Zu_ScriptScope::NewWithObjectScope(object, scope);
            if (scope)
                scope->Release();
            if (!(scope = joined))
                return nullptr;
        }
        if (name) {
            Zu_ScriptScope* joined = Zu_ScriptScope::NewOwnNameScope(*name, scope);
            if (scope)
                scope->Release();
            scope = joined;
        }
        return scope;
    }
    // The value of `var name = value` inside with statements: stored into the innermost with
    // object that has the name (STEP_NEXT, or STEP_FAIL after a report); STEP_LEAVE with status
    // 0 when none has it.
    [[gnu::noinline]] StepOutcome StoreInWithScope(const Zu_XString& name, const Zu_Variant& value)
    {
        Zu_Variant* const values = frame->m_values;
        Zu_RefCell* const cells = frame->m_cells;
        const int32_t k = frame->m_sp;
        for (size_t i = frame->m_scopes.size(); i-- > 0;) {
            const int r = ZuResolveNameValue(context, frame->m_scopes[i], name, &values[k], &cells[k]);
            if (r <= 0) {
                frame->ClearSlot(k);
                continue;
            }
            frame->m_sp = k + 1;
            int32_t tsp = k;
            const int32_t st = ZuAccessPropertyValue(context, values, cells, &tsp, value);
            frame->PopTo(k);
            if (st == 0)
                return STEP_NEXT;
            ZuReportScriptErrorV(context, module, frame->m_line, st, KindText(2));
            status = st;
            return STEP_FAIL;
        }
        status = 0;
        return STEP_LEAVE;
    }
    // A regular-expression literal: a new RegExp object at every evaluation, pushed. A literal
    // that does not compile is reported (its kind by the status, the literal as the value) and
    // ends the run with the status.
    StepOutcome RegExpLiteral(const Zu_Variant& literal)
    {
        Zu_Object* global = context->GetGlobalObject();
        if (!global)
            return Leave(ZU_E_NOTAVAILABLE);
        Zu_Variant ctor;
        if (global->GetVariable(Zu_XString("RegExp"), ctor, 0) < 0)
            return Leave(ZU_E_NOCONSTRUCTOR);
        Zu_ObjectPtr re(new Zu_JRegExpObject());
        auto* regexp = static_cast<Zu_JRegExpObject*>(re.GetPtr());
        if (!regexp)
            return Leave(ZU_E_NOTAVAILABLE);
        regexp->SetPrototypeFromConstructor(ctor.Deref().ToObject());
        regexp->SetRunBaseObject(context);
        if (int32_t st = regexp->Parse(literal.GetString()); st < 0) {
            ZuReportScriptError(context, module, frame->m_line, st, ZuScriptErrorKind(st), literal);
            return Leave(st);
        }
        frame->m_values[frame->m_sp].SetObjectValue(regexp, 0);
        frame->SetCell(frame->m_sp++, ZU_REF_PLAIN, nullptr);
        return STEP_NEXT;
    }
    // The statement operations; pc may be moved (the loop then advances it by one).
    StepOutcome Statement(const Zu_ExprOp& op, int code, int32_t& pc)
    {
        Zu_Variant* const values = frame->m_values;
        Zu_RefCell* const cells = frame->m_cells;
        int32_t& sp = frame->m_sp;
        switch (code) {
        case ZUEXPR_RV_THROW: {
            if (sp < 1)
                return Leave(ZU_E_NOTAVAILABLE);
            Zu_Variant thrown;
            if (int32_t rc = TakeTop(thrown); rc != 0) {
                if (rc == 16)
                    scratch.SetValue(values[sp - 1]);
                return TakeOutcome(rc);
            }
            ZuReportScriptError(context, module, frame->m_line, ZU_E_THROWN, KindText(1), thrown);
            status = ZU_E_THROWN;
            return STEP_FAIL;
        }
        case ZUEXPR_RV_FUNCTION: {
            // Declarations are bound before the run; an expression makes a function value.
            if (op.op_pos != 1)
                return STEP_NEXT;
            const Zu_JFunctionObject* tmpl =
                op.op_val.GetType() == ZU_VT_OBJECT
                    ? Zu_JFunctionObject::AsJFunctionObject(op.op_val.m_val.objVal)
                    : nullptr;
            if (!tmpl)
                return Leave(ZU_E_NOTAVAILABLE);
            // Like every operand, a function value first turns the pending reference below it
            // into a value (an argument before it, say), so that a name that does not resolve
            // fails there instead of passing on as its own text.
            if (int32_t rc = ResolveIfPending(); rc != 0)
                return TakeOutcome(rc);
            // The function sees the scopes it is made in: this run's locals, the objects of the
            // with statements around it, and, for a named function expression, its own name.
            Zu_ScriptScope* const base = function ? locals : nullptr;
            const bool ownName = op.op_idx == 1 && !tmpl->GetFunctionName().IsEmpty();
            Zu_ScriptScope* scope = base;
            if ((ownName || !frame->m_scopes.empty()) &&
                !(scope = JoinedScope(base, ownName ? &tmpl->GetFunctionName() : nullptr)))
                return Leave(ZU_E_NOTAVAILABLE);
            int32_t st = 0;
            Zu_JFunctionObject* f = Zu_JFunctionObject::Instantiate(
                *tmpl, context->GetGlobalObject(), context, scope, st);
            if (scope != base) {
                if (ownName && f)
                    scope->GetAt(0)->m_value.SetObjectValue(f, 0);
                scope->Release();  // the function holds it
            }
            if (!f)
                return Leave(st);
            f->SetRunBaseObject(context);
            values[sp].SetObjectValue(f, 0);
            f->Release();
            frame->SetCell(sp++, ZU_REF_PLAIN, nullptr);
            return STEP_NEXT;
        }
        case ZUEXPR_RV_TRY: {
            Zu_TryRecord record = {0, 0, 0, pc, -1};
            if (op.op_pos > 0) {
                const Zu_ExprOp* catchOp = ops.GetItem(op.op_pos + 1);
                if (!catchOp || uint16_t(catchOp->opcode) != ZUEXPR_RV_CATCH)
                    return Leave(ZU_E_NOCATCH);
                record.catchPos = op.op_pos;
                record.finallyPos = catchOp->op_pos;
                // Without a finally part, the jump past the catch part leads to TRYEND.
                const Zu_ExprOp* jump = ops.GetItem(op.op_pos - 1);
                if (record.finallyPos <= 0 && jump && uint16_t(jump->opcode) == ZUEXPR_RV_JUMP)
                    record.endPos = jump->op_pos;
            } else {
                record.finallyPos = -op.op_pos;
            }
            frame->m_tries.push_back(record);
            return STEP_NEXT;
        }
        case ZUEXPR_RV_CATCH: {
            if (!frame->m_tries.empty())
                frame->m_tries.back().catchPos = 0;
            const int32_t last = ZuLastManagedError();
            const Zu_Variant& caught = ZuLastManagedErrorValue();
            const bool bindable = last == ZU_E_THROWN ||
                                  (HoldsObject(caught) &&
                                   caught.Deref().ToObject()->IsInstanceOf("JErrorObject"));
            if (bindable) {
                if (op.op_idx >= 0 && op.op_idx < frame->m_blockCount)
                    frame->m_blockValues[op.op_idx].SetValue(caught);
                ZuSetLastManagedError(0, Zu_Variant::_ZuNullVariant);
                return STEP_NEXT;
            }
            if (last == 0)
                ZuReportScriptErrorV(context, module, frame->m_line, ZU_E_NOTAVAILABLE, KindText(2));
            const int32_t fin = frame->m_tries.empty() ? 0 : frame->m_tries.back().finallyPos;
            if (fin <= 0)
                return Leave(ZU_E_NOTAVAILABLE);
            pc = fin - 1;
            return STEP_NEXT;
        }
        case ZUEXPR_RV_FINALLY:
            if (!frame->m_tries.empty())
                frame->m_tries.pop_back();
            return STEP_NEXT;
        case ZUEXPR_RV_TRYEND: {
            if (!frame->m_tries.empty() && frame->m_tries.back().finallyPos <= 0 &&
                frame->m_tries.back().endPos == pc)
                frame->m_tries.pop_back();
            if (int32_t pending = ZuLastManagedError(); pending != 0) {
                // The finally part ran for an error no catch part took: pass it on.
                status = pending;
                return STEP_FAIL;
            }
            if (frame->m_returnTry == pc) {
                // A return or jump ran this finally part: on to the next one, or out.
                frame->m_returnTry = -1;
                const int32_t target = frame->m_exitJump;
                frame->m_exitJump = -1;
                if (target >= 0)
                    ExitTo(target, pc);
                else if (!FinallyBefore(pc))
                    returned = true;
            }
            return STEP_NEXT;
        }
        case ZUEXPR_RV_RETURN: {
            if (!function)
                return Leave(ZU_E_BADRETURN);
            if (frame->m_returnPoint >= 0) {
                // The return-check block converts the value and really returns.
                if (op.op_idx == 1 && sp > 0 &&
                    !(cells[sp - 1].flags & (ZU_REF_VALUE | ZU_REF_NOEVAL))) {
                    if (int32_t rc = ResolveTop(sp - 1); rc != 0)
                        return TakeOutcome(rc);
                }
                pc = frame->m_returnPoint;
                frame->m_returnPoint = -1;
                return STEP_NEXT;
            }
            Zu_Variant& value = frame->m_returnValue;
            value.Reset();
            if (op.op_idx == 1) {
                if (sp < 1)
                    return Leave(ZU_E_NOTAVAILABLE);
                if (int32_t rc = TakeTop(value); rc != 0)
                    return TakeOutcome(rc);
            } else if (op.op_idx != 0 && sp > 0) {
                return Leave(ZU_E_VOIDRETURN);
            }
            frame->PopTo(0);
            if (!FinallyBefore(pc))
                returned = true;
            return STEP_NEXT;
        }
        case ZUEXPR_RV_SWITCH: {
            if (sp < (op.op_idx == 0 ? 2 : 1))
                return Leave(ZU_E_NOTAVAILABLE);
            Zu_Variant caseValue;
            if (op.op_idx == 0) {
                if (int32_t rc = TakeTop(caseValue); rc != 0)
                    return TakeOutcome(rc);
            }
            if (!(cells[sp - 1].flags & (ZU_REF_VALUE | ZU_REF_NOEVAL))) {
                if (int32_t rc = ResolveTop(sp - 1); rc != 0)
                    return TakeOutcome(rc);
                cells[sp - 1].flags = ZU_REF_PLAIN;
            }
            const Zu_Variant& subject = values[sp - 1].Deref();
            bool match;
            if (op.op_idx == 2) {
                const uint8_t t = subject.GetType();
                match = (t == ZU_VT_INT32 || t == ZU_VT_DOUBLE || t == ZU_VT_DECIMAL) &&
                        subject.ToInt32() == op.op_val.ToInt32();
            } else {
                match = subject == (op.op_idx == 1 ? op.op_val.Deref() : caseValue.Deref());
            }
            if (match) {
                frame->PopTo(sp - 1);
                pc = op.op_pos - 1;
            }
            return STEP_NEXT;
        }
        case ZUEXPR_RV_VAR:
        case ZUEXPR_RV_CONST: {
            if (sp < 1)
                return Leave(ZU_E_NOTAVAILABLE);
            Zu_Variant value;
            if (int32_t rc = TakeTop(value); rc != 0)
                return TakeOutcome(rc);
            if (code == ZUEXPR_RV_VAR && !frame->m_scopes.empty()) {
                // Inside with statements the value goes to the innermost object that has the
                // name; the declaration itself stays the function's or the module's.
                if (StepOutcome step = StoreInWithScope(op.op_val.GetString(), value);
                    step != STEP_LEAVE)
                    return step;
                status = 0;
            }
            if (function) {
                Zu_Variant* local = FunctionLocal(op.op_pos);
                if (!local)
                    return Leave(ZU_E_NOTAVAILABLE);
                if (int32_t st = CoerceToDeclaredType(*local, value); st != 0) {
                    ZuReportScriptErrorV(context, module, frame->m_line, st, TypeErrorKind());
                    status = st;
                    return STEP_FAIL;
                }
                return STEP_NEXT;
            }
            const Zu_XString& name = op.op_val.m_val.strVal;
            const int32_t k = sp;
            int found = ZuResolveNameValue(context, context, name, &values[k], &cells[k]);
            if (found <= 0) {
                values[k].Reset();
                frame->SetCell(k, 0, nullptr);
                Zu_Variant text(name);
                ZuReportScriptError(context, module, frame->m_line, ZU_E_UNRESOLVED, TypeErrorKind(), text);
                status = ZU_E_UNRESOLVED;
                return STEP_FAIL;
            }
            if (!(cells[k].flags & ZU_REF_NAME) || cells[k].holder != context) {
                values[k].Reset();
                frame->SetCell(k, 0, nullptr);
                ZuReportScriptErrorV(context, module, frame->m_line, ZU_E_NOTAVAILABLE, KindText(2));
                status = ZU_E_NOTAVAILABLE;
                return STEP_FAIL;
            }
            // A declaration also initialises a read-only (const) variable.
            cells[k].flags &= ~ZU_REF_READONLY;
            sp = k + 1;
            int32_t tsp = k;
            int32_t st = ZuAccessPropertyValue(context, values, cells, &tsp, value);
            frame->PopTo(k);
            return st == 0 ? STEP_NEXT : Leave(st);
        }
        case ZUEXPR_RV_LET: {
            if (op.op_pos < 0 || op.op_pos >= frame->m_blockCount)
                return Leave(ZU_E_NOTAVAILABLE);
            Zu_Variant& slot = frame->m_blockValues[op.op_pos];
            if (op.op_idx == 1) {
                if (sp < 1)
                    return Leave(ZU_E_NOTAVAILABLE);
                Zu_Variant value;
                if (int32_t rc = TakeTop(value); rc != 0)
                    return TakeOutcome(rc);
                if (int32_t st = CoerceToDeclaredType(slot, value); st != 0)
                    return Leave(st);
            } else if (int32_t st = CoerceToDeclaredType(slot, Zu_Variant::_ZuNullVariant); st != 0) {
                return Leave(st);
            }
            return STEP_NEXT;
        }
        case ZUEXPR_RV_WITH: {
            if (sp < 1)
                return Leave(ZU_E_NOTAVAILABLE);
            Zu_Variant value;
            if (int32_t rc = TakeTop(value); rc != 0)
                return TakeOutcome(rc);
            if (!HoldsObject(value))
                return Leave(ZU_E_NOTOBJECT);
            Zu_Object* scope = value.Deref().ToObject();
            scope->AddRef();
            frame->m_scopes.push_back(scope);
            frame->m_scopeMarks.push_back(op.op_idx);
            frame->m_scopeRanges.emplace_back(pc, op.op_pos > pc ? op.op_pos : INT32_MAX);
            return STEP_NEXT;
        }
        case ZUEXPR_RV_FORIN:
            return ForIn(op, pc);
        case ZUEXPR_RV_CLASS:
            if (function || mode == ZUEXPR_EXEC_CLASSBODY)
                return Leave(ZU_E_CLASSOUTSIDEPASS);
            if (mode != ZUEXPR_EXEC_CLASSPASS) {
                pc = op.op_pos;  // the class body runs only in the class pass
                return STEP_NEXT;
            }
            return ClassDeclaration(op);
        case ZUEXPR_RV_EXTENDS:
        case ZUEXPR_RV_IMPLEMENTS:
        case ZUEXPR_RV_CLASS_VAR:
        case ZUEXPR_RV_CLASS_CONST:
        case ZUEXPR_RV_CLASS_FUNC:
        case ZUEXPR_RV_CLASS_GET:
        case ZUEXPR_RV_CLASS_SET:
        case ZUEXPR_RV_CLASS_CTOR:
            return ClassMember(op, code);
        case ZUEXPR_RV_CLASS_CREATE:
            if (mode != ZUEXPR_EXEC_CLASSBODY || classes.empty())
                return Leave(ZU_E_NOTAVAILABLE);
            classes.pop_back();
            mode = ZUEXPR_EXEC_CLASSPASS;
            return STEP_NEXT;
        case ZUEXPR_RV_DOUBLE:
        case ZUEXPR_RV_INT:
        case ZUEXPR_RV_UINT:
        case ZUEXPR_RV_DECIMAL: {
            Zu_Variant& sample = values[sp];
            if (code == ZUEXPR_RV_DOUBLE)
                sample.AssignDouble(0.0);
            else if (code == ZUEXPR_RV_DECIMAL)
                sample.SetDecimal("0");
            else
                sample.AssignInt32(0);
            sample.SetDeclaredType(ZU_DECLTYPE_PRIMITIVE);
            frame->SetCell(sp++, ZU_REF_TYPESAMPLE | ZU_REF_PLAIN, nullptr);
            return STEP_NEXT;
        }
        case ZUEXPR_RV_STRICT_TYPE_V:
        case ZUEXPR_RV_STRICT_TYPE_L: {
            const bool letDecl = code == ZUEXPR_RV_STRICT_TYPE_L;
            if (sp < 1)
                return Leave(letDecl ? ZU_E_TYPEMISMATCH : ZU_E_NOTAVAILABLE);
            // Fails with code, reported for var (V form) and left silently for let.
            auto refuse = [&](int32_t c, bool typeError) -> StepOutcome {
                if (letDecl)
                    return Leave(c);
                ZuReportScriptErrorV(context, module, frame->m_line, c,
                                     typeError ? TypeErrorKind() : KindText(2));
                status = c;
                return STEP_FAIL;
            };
            if (!(cells[sp - 1].flags & (ZU_REF_VALUE | ZU_REF_NOEVAL))) {
                if (int32_t rc = ResolveTop(sp - 1); rc != 0)
                    return TakeOutcome(rc);
            }
            DeclaredType type;
            const int32_t bad = ReadDeclaredType(values[sp - 1], cells[sp - 1].flags, type);
            frame->PopTo(sp - 1);
            if (bad != 0)
                return refuse(bad, bad == ZU_E_TYPEMISMATCH);
            if (letDecl && type.cls)
                return STEP_NEXT;  // a class type leaves a block variable unchanged
            Zu_Variant* target = nullptr;
            const bool keep = !letDecl && op.op_idx != 0;
            if (!letDecl && op.op_idx == 2) {
                // The pending return value below the type.
                if (sp < 1)
                    return Leave(ZU_E_NOTAVAILABLE);
                if (values[sp - 1].IsByRef())
                    TakeValue(values[sp - 1], values[sp - 1]);
                target = &values[sp - 1];
            } else if (function) {
                if (letDecl) {
                    if (op.op_pos < 0 || op.op_pos >= frame->m_blockCount)
                        return Leave(ZU_E_NOTAVAILABLE);
                    target = &frame->m_blockValues[op.op_pos];
                } else {
                    target = FunctionLocal(op.op_pos);
                    if (!target)
                        return Leave(ZU_E_NOTAVAILABLE);
                }
            } else {
                const Zu_XString& name = op.op_val.m_val.strVal;
                const int32_t k = sp;
                const int found = ZuResolveNameValue(context, context, name, &values[k], &cells[k]);
                const bool byRef = values[k].IsByRef() && (cells[k].flags & ZU_REF_NAME);
                if (byRef)
                    target = &values[k].Deref();
                values[k].Reset();
                frame->SetCell(k, 0, nullptr);
                if (found <= 0)
                    return refuse(ZU_E_NOTOBJECT, true);
                if (!byRef)
                    return letDecl ? Leave(ZU_E_BADSTORE) : refuse(ZU_E_NOTAVAILABLE, false);
            }
            if (int32_t st = ApplyDeclaredType(*target, type, keep); st != 0)
                return refuse(st, true);
            return STEP_NEXT;
        }
        case ZUEXPR_RV_STRICT_TYPE_C:
            return STEP_NEXT;  // a data member's type is not applied
        case ZUEXPR_RV_TYPED_RETURN:
            frame->m_returnPoint = pc;
            pc = op.op_pos - 1;
            return STEP_NEXT;
        default:
            // Lowered or reserved codes; typed declarations and class members come with the
            // coercion and class layers.
            return Leave(ZU_E_NOTAVAILABLE);
        }
    }
};

}  // namespace

Zu_Object* ZuScriptRunContext() noexcept { return t_runContext; }

int32_t Zu_ScriptModule::ExecuteClassScript(Zu_Object* context)
{
    Zu_Variant scratch;
    return ExecuteScript(context, nullptr, nullptr, nullptr, 0, scratch, ZUEXPR_EXEC_CLASSPASS);
}

int32_t Zu_ScriptModule::ExecuteScript(Zu_Object* context, Zu_Object* thisObj,
                                       Zu_JFunctionObject* function, const Zu_Variant* arguments,
                                       int count, Zu_Variant& result, _ZUEXPR_EXECTYPE mode)
{
    if (!context)
        return ZU_E_NOTAVAILABLE;
    RunContextMark runContext(context);
    const int32_t opCount = m_opList.GetCount();
    if (opCount == 0) {
        result.Reset();
        return 0;
    }
    if (!function) {
        for (int32_t i = 0, n = GetIncludeCount(); i < n; ++i) {
            Zu_ScriptModule* included = GetInclude(i);
            if (!included)
                continue;
            int32_t st = included->ExecuteScript(context, thisObj, nullptr, arguments, count,
                                                 result, mode);
            if (st != 0)
                return st;
        }
    }
    const bool watchRun = mode == ZUEXPR_EXEC_WATCH || mode == ZUEXPR_EXEC_WATCH2;
    // A watch run borrows a debugger call-stack entry, which this engine does not have.
    if (function && watchRun)
        return ZU_E_NOTAVAILABLE;

    // Candidates for the cycle collector go to the context's collector while its scripts run;
    // an activation's entry is a point where it may collect.
    Zu_ScriptModuleContext* const moduleContext =
        context->IsContext() && context->IsInstanceOf(Zu_ScriptModuleContext::_TypeCode())
            ? static_cast<Zu_ScriptModuleContext*>(context)
            : nullptr;
    Zu_CycleCollector::Current collecting(moduleContext ? &moduleContext->GetCycleCollector()
                                                        : Zu_CycleCollector::GetCurrent());
    if (StackExhausted()) [[unlikely]] {
        // Reported at the body's first line (the run that overflows has not marked one yet),
        // with the name of the function it would have run.
        Zu_Variant name;
        if (function)
            name.AssignString(function->GetFunctionName());
        ZuReportScriptError(context, this, m_nBaseLine + 1, ZU_E_STACKFULL,
                            ZuScriptErrorKind(ZU_E_STACKFULL), name);
        return ZU_E_STACKFULL;
    }
    Zu_CycleCollector::SafePoint();
    Zu_ExecFrame* frame = ZuExecFrameAcquire();
    if (!frame)
        return ZU_E_STACKFULL;
    if (!frame->SetBlockCount(m_nBlockSlots)) {
        ZuExecFrameRelease(frame);
        return ZU_E_STACKFULL;
    }
    frame->m_line = m_nBaseLine;

    // Function activation: the body's local table (a fresh one when the function is already
    // running or a function made by an earlier run still holds the table), the parameters
    // bound, nested declarations made, the running mark and the arguments object set until
    // the run ends. An eval run shares the running function's current locals and binds nothing.
    int32_t status = 0;
    Zu_ScriptScope* locals = nullptr;
    Zu_ScriptScope* freshLocals = nullptr;  // this run's table, exchanged into the function
    Zu_ScriptScope* savedLocals = nullptr;  // the table it replaced
    Zu_JFunctionObject::CallArguments outerArgs{nullptr, -1, nullptr, nullptr, 0};
    bool inCall = false;
    bool marked = false;
    bool setterRun = false;
    if (function) {
        setterRun = function->GetSetterBody() == (m_pEvalCaller ? m_pEvalCaller : this);
        Zu_ScriptScope*& slot = function->LocalsSlot(setterRun);
        locals = slot;
        if (mode != ZUEXPR_EXEC_EVAL) {
            if (locals && (function->GetRunningMark() != 0 || locals->GetRefCount() > 1)) {
                freshLocals = function->TakeSpareScope();
                if (!freshLocals)
                    freshLocals = Zu_ScriptScope::NewWithNamesOf(locals);
                if (!freshLocals) {
                    ZuExecFrameRelease(frame);
                    return ZU_E_STACKFULL;
                }
                savedLocals = slot;
                slot = freshLocals;
                locals = freshLocals;
            }
            if (function->GetRunningMark() == 0) {
                function->SetRunningMark(1);
                marked = true;
            }
            if (locals) {
                locals->SetOuter(function->GetScope());
                // Names an eval of an earlier run added end with that run.
                if (const int32_t own = GetLocalCount(); locals->GetCount() > own)
                    locals->RemoveAt(own, locals->GetCount() - own);
            }
            if (count >= 0) {
                if (!arguments)
                    count = 0;
                const Zu_XStrArrayBase& params =
                    setterRun ? function->GetSetterParams() : function->GetMainParams();
                const int32_t bound = std::min<int32_t>(count, params.GetCount());
                outerArgs = function->EnterCall(const_cast<Zu_Variant*>(arguments), count, locals,
                                                locals ? bound : 0);
                inCall = true;
                const Zu_ScriptLocalTable* inits = m_pLocals;
                for (int32_t i = 0, n = locals ? locals->GetCount() : 0; i < n; ++i) {
                    Zu_Variable* item = locals->GetAt(i);
                    if (!item)
                        continue;
                    if (i < bound) {
                        item->m_value.SetValue(arguments[i].Deref());
                        continue;
                    }
                    const Zu_Variable* init = inits ? inits->GetAt(i) : nullptr;
                    const Zu_Variant* initValue = init ? &init->m_value : nullptr;
                    const Zu_JFunctionObject* tmpl =
                        initValue && initValue->GetType() == ZU_VT_OBJECT
                            ? Zu_JFunctionObject::AsJFunctionObject(initValue->m_val.objVal)
                            : nullptr;
                    if (tmpl) {
                        // A nested declaration: this run's own function value.
                        int32_t st = 0;
                        Zu_JFunctionObject* f = Zu_JFunctionObject::Instantiate(
                            *tmpl, context->GetGlobalObject(), context, locals, st);
                        if (!f) {
                            status = st;
                            break;
                        }
                        item->m_value.SetObjectValue(f, 0);
                        f->Release();
                    } else if (initValue && initValue->GetType() != ZU_VT_EMPTY) {
                        item->m_value.SetValue(*initValue);
                    } else {
                        item->m_value.Reset();
                    }
                    item->m_value.SetAttribute(initValue ? initValue->GetAttribute() : 0);
                }
            }
        }
    }
    // Undoes the activation: marks cleared, the outer arguments object and locals back. A
    // table that functions made in this run still hold goes to them (the cycle collector
    // frees such a group once nothing else holds it).
    auto endActivation = [&]() {
        if (inCall) {
            function->LeaveCall(outerArgs);
            inCall = false;
        }
        if (marked)
            function->SetRunningMark(0);
        if (freshLocals) {
            function->LocalsSlot(setterRun) = savedLocals;
            function->GiveSpareScope(freshLocals);
            freshLocals = nullptr;
        } else if (locals && mode != ZUEXPR_EXEC_EVAL) {
            if (locals->GetRefCount() == 1)
                locals->SetOuter(nullptr);  // nothing made in this run needs the chain
        }
    };
    if (status != 0) {
        ZuExecFrameRelease(frame);
        endActivation();
        return status;
    }
    ZuSetLastManagedError(0, Zu_Variant::_ZuNullVariant);

    const int32_t bodyLocalCount = (m_pEvalCaller ? m_pEvalCaller : this)->GetLocalCount();
    // Module-level names found among the context's variables are kept per operation, so a
    // later run of the operation skips the member maps and the hash lookup.
    Zu_ScriptModuleContext* const contextVars = mode == ZUEXPR_EXEC_NORMAL ? moduleContext : nullptr;
    if (contextVars && m_nNameCacheSize != opCount) {
        ZuMemFree(m_pNameCache);
        m_pNameCache = static_cast<NameCacheEntry*>(ZuMemAlloc(sizeof(NameCacheEntry) * size_t(opCount)));
        m_nNameCacheSize = m_pNameCache ? opCount : 0;
        if (m_pNameCache)
            std::memset(m_pNameCache, 0, sizeof(NameCacheEntry) * size_t(opCount));
    }
    NameCacheEntry* const nameCache = contextVars ? m_pNameCache : nullptr;
    const uint32_t contextSerial = contextVars ? contextVars->GetSerial() : 0;
    const bool moduleRun = !function || mode == ZUEXPR_EXEC_EVAL || mode == ZUEXPR_EXEC_WATCH ||
                           mode == ZUEXPR_EXEC_WATCH2;
    const bool watch = mode == ZUEXPR_EXEC_WATCH || mode == ZUEXPR_EXEC_WATCH2;
    Zu_Object* const nameHolder = thisObj ? thisObj : context;
    ScriptRun run(this, context, thisObj, function, locals, frame, mode, watch);
    // Resolves a bare name on the context (the last step of every name search) for the
    // operation at pc, through its cached variable when it has one.
    auto resolveOnContext = [context, contextVars, nameCache, contextSerial](
                                const Zu_XString& name, Zu_Variant& slot, Zu_RefCell& cell,
                                int32_t pc) -> int {
        NameCacheEntry* entry = nameCache ? &nameCache[pc] : nullptr;
        if (entry && entry->serial == contextSerial) {
            const uint32_t flags = ZuVariableFlags(entry->variable->m_value, false);
            slot.SetReference(&entry->variable->m_value);
            cell.flags = flags;
            cell.holder = context;
            return 1;
        }
        const int r = ZuResolveNameValue(context, context, name, &slot, &cell);
        if (entry && r == 1 && cell.holder == context && slot.IsByRef()) {
            Zu_Variable* variable = contextVars->FindVariableEntry(name);
            if (variable && &slot.Deref() == &variable->m_value)
                *entry = NameCacheEntry{contextSerial, variable};
        }
        return r;
    };

    Zu_Variant* values = frame->m_values;
    Zu_RefCell* cells = frame->m_cells;
    int32_t pc = 0;
    int32_t pageStart = 0;  // the first operation of the current page
    const Zu_ExprOp* page = m_opList.GetItem(0);

    while (pc < opCount) {
        if (frame->m_sp >= frame->m_capacity - 1) {
            if (!frame->Grow()) {
                run.status = ZU_E_STACKFULL;
                break;
            }
            values = frame->m_values;
            cells = frame->m_cells;
        }
        if (uint32_t(pc - pageStart) >= uint32_t(Zu_ExprOpList::kPageSize)) {
            pageStart = pc & ~(Zu_ExprOpList::kPageSize - 1);
            page = m_opList.GetItem(pageStart);
        }
        const Zu_ExprOp& op = page[pc - pageStart];
        const int code = uint16_t(op.opcode);
        if (mode == ZUEXPR_EXEC_CLASSPASS && code != ZUEXPR_RV_CLASS && code != ZUEXPR_RV_LINEMARK)
            [[unlikely]] {
            ++pc;
            continue;
        }
        StepOutcome outcome = STEP_NEXT;
        int32_t& sp = frame->m_sp;

        switch (code >> 8) {  // the family (ZuExprOpFamily) by its high byte
        // ---- operands ----
        case 0x11:
        case 0x12:
        case 0x13: {
            if (code == ZUEXPR_OP_ARRAYATOM && sp > 0 && op.op_pos != 2)
                cells[sp - 1].flags |= ZU_REF_NOEVAL;  // an element value (2) is loaded now
            if (int32_t rc = run.ResolveIfPending(); rc != 0) {
                run.status = rc;
                outcome = rc == 16 ? STEP_STOP : STEP_FAIL;
                break;
            }
            switch (code) {
            case ZUEXPR_OP_TRUE:
            case ZUEXPR_OP_FALSE:
                values[sp].AssignBoolean(code == ZUEXPR_OP_TRUE);
                frame->SetCell(sp++, ZU_REF_PLAIN, nullptr);
                break;
            case ZUEXPR_OP_NULL:
                values[sp].AssignNull();
                frame->SetCell(sp++, ZU_REF_PLAIN, nullptr);
                break;
            case ZUEXPR_OP_STRING:
            case ZUEXPR_OP_NUMBER:
                frame->Push(op.op_val, ZU_REF_PLAIN, nullptr);
                break;
            case ZUEXPR_OP_REGEXP:
                outcome = run.RegExpLiteral(op.op_val);
                break;
            case ZUEXPR_OP_VAR: {
                const Zu_XString& name = op.op_val.m_val.strVal;
                Zu_Variant& slot = values[sp];
                Zu_RefCell& cell = cells[sp];
                int r = -1;
                for (size_t i = frame->m_scopes.size(); i-- > 0 && r <= 0;) {
                    r = ZuResolveNameValue(context, frame->m_scopes[i], name, &slot, &cell);
                    if (r <= 0 && r != -2)
                        slot.Reset();
                }
                if (r <= 0 && r != -2 && function) {
                    // Names an eval added to this run's table, then the scopes the running
                    // function was made in, innermost first.
                    Zu_Variable* item = locals && locals->GetCount() > bodyLocalCount
                                            ? locals->Lookup(name)
                                            : nullptr;
                    for (Zu_ScriptScope* sc = function->GetScope(); sc && !item; sc = sc->GetOuter()) {
                        if (sc->IsWithScope()) [[unlikely]] {
                            r = ResolveInWithScope(context, sc, name, slot, cell);
                            if (r > 0 || r == -2)
                                break;
                            continue;
                        }
                        item = sc->Lookup(name);
                    }
                    if (item) {
                        frame->PushRef(&item->m_value, ZU_REF_NAME | ZU_REF_VALUE, nullptr);
                        if (op.op_idx == 1)
                            cells[sp - 1].flags |= ZU_REF_NOEVAL;
                        break;
                    }
                }
                if (r <= 0 && r != -2 && thisObj && thisObj != context) {
                    r = ZuResolveNameValue(context, thisObj, name, &slot, &cell);
                    if (r <= 0 && r != -2)
                        slot.Reset();
                }
                if (r <= 0 && r != -2) {
                    r = resolveOnContext(name, slot, cell, pc);
                    if (r <= 0 && r != -2)
                        slot.Reset();
                }
                if (r == -2) {
                    slot.Reset();
                    frame->SetCell(sp, 0, nullptr);
                    Zu_Variant text(name);
                    ZuReportScriptError(context, this, frame->m_line, ZU_E_UNDEFINED,
                                        TypeErrorKind(), text);
                    run.status = ZU_E_UNDEFINED;
                    outcome = STEP_FAIL;
                    break;
                }
                if (r <= 0) {
                    slot.AssignString(name);
                    frame->SetCell(sp, ZU_REF_NAME, nameHolder);
                }
                slot.SetAttribute(0);
                if (op.op_idx == 1)
                    cells[sp].flags |= ZU_REF_NOEVAL;
                ++sp;
                break;
            }
            case ZUEXPR_OP_LOCALVAR:
            case ZUEXPR_OP_BLOCKVAR: {
                const Zu_XString& name = op.op_val.m_val.strVal;
                const int32_t n = op.op_pos;
                Zu_Variant& slot = values[sp];
                Zu_RefCell& cell = cells[sp];
                int r = -1;
                for (size_t i = frame->m_scopes.size(); i-- > 0 && r <= 0;) {
                    if (code == ZUEXPR_OP_BLOCKVAR && frame->m_scopeMarks[i] <= n)
                        continue;
                    r = ZuResolveNameValue(context, frame->m_scopes[i], name, &slot, &cell);
                    if (r <= 0)
                        slot.Reset();
                }
                if (r > 0) {
                    slot.SetAttribute(0);
                    ++sp;
                    break;
                }
                if (code == ZUEXPR_OP_BLOCKVAR) {
                    if (n < 0 || n >= frame->m_blockCount) {
                        run.status = ZU_E_NOTAVAILABLE;
                        outcome = STEP_LEAVE;
                        break;
                    }
                    frame->PushRef(&frame->m_blockValues[n], ZU_REF_NAME | ZU_REF_VALUE, nullptr);
                    break;
                }
                if (locals) {
                    Zu_Variable* item = n >= 0 && n < locals->GetCount() ? locals->GetAt(n)
                                                                        : nullptr;
                    if (!item) {
                        run.status = ZU_E_NOTAVAILABLE;
                        outcome = STEP_LEAVE;
                        break;
                    }
                    frame->PushRef(&item->m_value, ZU_REF_NAME | ZU_REF_VALUE, nullptr);
                    break;
                }
                // Module level: locals live on the context.
                r = resolveOnContext(name, slot, cell, pc);
                if (r <= 0) {
                    slot.AssignString(name);
                    frame->SetCell(sp, ZU_REF_NAME, nameHolder);
                }
                slot.SetAttribute(0);
                ++sp;
                break;
            }
            case ZUEXPR_OP_FUNCCALL: {
                if (watch) {
                    run.status = ZU_E_SYNTAX;
                    outcome = STEP_LEAVE;
                    break;
                }
                if (op.op_pos < 0 || op.op_pos >= sp) {
                    run.status = ZU_E_NOTAVAILABLE;
                    outcome = STEP_LEAVE;
                    break;
                }
                values[sp].AssignInt32(op.op_pos);
                frame->SetCell(sp++, ZU_REF_CALL, nullptr);
                if (!(op.op_idx & 1))
                    break;
                int32_t low = sp - 1;
                int32_t rc = ZuInvokeScriptCall(this, context, thisObj, function, values, cells,
                                                &low, run.scratch, frame->m_line);
                frame->PopTo(low);
                if (rc < 0 || rc == 16) {
                    run.status = rc;
                    outcome = rc == 16 ? STEP_STOP : STEP_FAIL;
                    break;
                }
                if (pc == opCount - 1 && moduleRun) {
                    // The last statement's call value is the run's result.
                    frame->PopTo(0);
                    values[0].SetValue(run.scratch);
                    frame->SetCell(0, ZU_REF_PLAIN, nullptr);
                    sp = 1;
                }
                if (op.op_idx & ZU_OPIDX_COMPLETION)
                    run.Complete(run.scratch);
                run.scratch.Reset();
                break;
            }
            case ZUEXPR_OP_PROPERTY: {
                if (sp < 1) {
                    run.status = ZU_E_NOTAVAILABLE;
                    outcome = STEP_LEAVE;
                    break;
                }
                const Zu_XString& name = op.op_val.m_val.strVal;
                if (!(cells[sp - 1].flags & ZU_REF_VALUE)) {
                    Zu_Variant text(name);
                    ZuReportScriptError(context, this, frame->m_line, ZU_E_UNRESOLVED,
                                        TypeErrorKind(), text);
                    run.status = ZU_E_UNRESOLVED;
                    outcome = STEP_FAIL;
                    break;
                }
                outcome = run.MemberOf(sp - 1, name, op.op_idx);
                break;
            }
            case ZUEXPR_OP_ARRAYIDX: {
                const bool keyInOp = op.op_idx & 1;
                const bool deleteTarget = op.op_idx & 2;
                if ((op.op_idx & 4) && op.op_pos == 1) {
                    const Zu_XString& name = op.op_val.m_val.strVal;
                    Zu_Object* found = nameHolder;
                    for (size_t i = frame->m_scopes.size(); i-- > 0;) {
                        Zu_RefCell probe = {0, nullptr};
                        int r = ZuResolveNameValue(context, frame->m_scopes[i], name, &values[sp], &probe);
                        values[sp].Reset();
                        if (r > 0) {
                            found = frame->m_scopes[i];
                            break;
                        }
                    }
                    values[sp].AssignString(name);
                    frame->SetCell(sp++, ZU_REF_NOEVAL | 0x0001, found);
                    break;
                }
                if (sp < (keyInOp ? 1 : 2)) {
                    run.status = ZU_E_NOTAVAILABLE;
                    outcome = STEP_LEAVE;
                    break;
                }
                Zu_Variant key;
                if (keyInOp) {
                    key.SetValue(op.op_val);
                } else {
                    int32_t k = sp - 1;
                    if (!(cells[k].flags & ZU_REF_VALUE)) {
                        int32_t rc = run.ResolveTop(k);
                        if (rc < 0 || rc == 16) {
                            run.status = rc;
                            outcome = rc == 16 ? STEP_STOP : STEP_FAIL;
                            break;
                        }
                    }
                    key.SetValue(values[sp - 1]);
                    frame->PopTo(sp - 1);
                }
                const int32_t k = sp - 1;
                if (int32_t index; op.op_pos <= 1 && !deleteTarget &&
                                   (cells[k].flags & ZU_REF_VALUE) && ArrayIndexOf(key, index) &&
                                   run.ElementOf(k, index))
                    break;
                Zu_XString keyText = key.GetString();
                if (!(cells[k].flags & ZU_REF_VALUE)) {
                    Zu_Variant text(keyText);
                    ZuReportScriptError(context, this, frame->m_line, ZU_E_UNRESOLVED,
                                        TypeErrorKind(), text);
                    run.status = ZU_E_UNRESOLVED;
                    outcome = STEP_FAIL;
                    break;
                }
                if (op.op_pos > 1) {
                    // a[i, j]: the base is called with the indexes.
                    frame->Push(key, ZU_REF_VALUE, nullptr);
                    values[sp].AssignInt32(op.op_pos);
                    frame->SetCell(sp++, ZU_REF_CALL, nullptr);
                    break;
                }
                const Zu_Variant& base = values[k].Deref();
                Zu_Object* object = base.ToObject();
                if (base.GetType() == ZU_VT_OBJECT && ZuIsCollection(object)) {
                    if (deleteTarget) {
                        Zu_Variant text(keyText);
                        ZuReportScriptError(context, this, frame->m_line, ZU_E_NOTOBJECT,
                                            TypeErrorKind(), text);
                        run.status = ZU_E_NOTOBJECT;
                        outcome = STEP_FAIL;
                        break;
                    }
                    frame->Push(key, ZU_REF_VALUE, nullptr);
                    values[sp].AssignInt32(1);
                    frame->SetCell(sp++, ZU_REF_CALL, nullptr);
                    break;
                }
                if (base.GetType() == ZU_VT_ARRAY && object) {
                    Zu_VariantArrayObject* array = static_cast<Zu_VariantArrayObject*>(object);
                    int32_t i = key.ToInt32();
                    Zu_Variant* element = (i >= 0 && i < array->GetCount()) ? array->GetAt(i) : nullptr;
                    const bool inVariable = values[k].IsByRef();
                    if (!element) {
                        values[k].Reset();
                        frame->SetCell(k, ZU_REF_PLAIN, nullptr);
                    } else if (inVariable) {
                        values[k].SetReference(element);
                        frame->SetCell(k, ZU_REF_NAME | ZU_REF_VALUE, nullptr);
                    } else {
                        Zu_Variant copy(*element);
                        values[k].SetValue(copy);
                        values[k].SetAttribute(0);
                        frame->SetCell(k, ZU_REF_PLAIN, nullptr);
                    }
                    break;
                }
                if (base.GetType() == ZU_VT_OBJECT && object && deleteTarget) {
                    object->AddRef();
                    frame->ClearSlot(k);
                    values[k].AssignString(keyText);
                    frame->SetCell(k, ZU_REF_NOEVAL | 0x0001 | ZU_REF_OWNED, object);
                    break;
                }
                outcome = run.MemberOf(k, keyText, 0);
                break;
            }
            case ZUEXPR_OP_ARRAYATOM:
                values[sp].AssignBoolean(op.op_pos != 0);
                frame->SetCell(sp++, ZU_REF_ELEMENT | ZU_REF_NOEVAL, nullptr);
                break;
            case ZUEXPR_OP_ARRAY_NEW:
                values[sp].AssignInt32(op.op_idx);
                frame->SetCell(sp++, ZU_REF_ARRAYLIT, nullptr);
                break;
            case ZUEXPR_OP_THIS:
                if (!thisObj) {
                    run.status = ZU_E_NOTHIS;
                    outcome = STEP_LEAVE;
                    break;
                }
                values[sp].SetObjectValue(thisObj, 0);
                values[sp].SetAttribute(0);
                values[sp].SetOwnedChild(0);
                frame->SetCell(sp++, ZU_REF_NOASSIGN | ZU_REF_VALUE, thisObj);
                break;
            case ZUEXPR_OP_SUPER: {
                // super(...) in a constructor: the base constructor on the base part; otherwise
                // the base part, its members reached with this as holder.
                Zu_Object* part = thisObj && thisObj->IsInstanceOf(Zu_UserInstanceObject::_TypeCode())
                                      ? thisObj->GetSuperObject()
                                      : nullptr;
                if (!part) {
                    run.status = ZU_E_SUPEROUTSIDE;
                    outcome = STEP_LEAVE;
                    break;
                }
                Zu_XString self;
                thisObj->ConvToString(self);
                if (function && zu_nullstrcmp(static_cast<const char*>(self),
                                                static_cast<const char*>(function->GetFunctionName())) == 0) {
                    Zu_ClassObjectBase* baseClass = part->GetClassObjectBase();
                    Zu_JFunctionObject* ctor =
                        part->IsInstanceOf(Zu_UserInstanceObject::_TypeCode()) && baseClass &&
                                baseClass->IsInstanceOf(Zu_UserClassObject::_TypeCode())
                            ? static_cast<Zu_UserClassObject*>(baseClass)->GetConstructor()
                            : nullptr;
                    if (!ctor) {
                        run.status = part->IsInstanceOf(Zu_UserInstanceObject::_TypeCode())
                                         ? ZU_E_NOTCLASSORPROP
                                         : ZU_E_SUPEROUTSIDE;
                        outcome = STEP_LEAVE;
                        break;
                    }
                    values[sp].SetObjectValue(ctor, 0);
                    values[sp].SetAttribute(0);
                    frame->SetCell(sp++, ZU_REF_NAME | ZU_REF_VALUE, part);  // called with part as this
                } else {
                    values[sp].SetObjectValue(part, 0);
                    values[sp].SetAttribute(0);
                    frame->SetCell(sp++, ZU_REF_NOASSIGN | ZU_REF_VALUE, thisObj);
                }
                break;
            }
            case ZUEXPR_OP_ARGUMENTS: {
                Zu_Object* args = function ? function->GetArgumentsObject() : nullptr;
                if (args)
                    values[sp].SetObjectValue(args, 0);
                else
                    values[sp].Reset();
                frame->SetCell(sp++, args ? ZU_REF_NAME | ZU_REF_VALUE : ZU_REF_PLAIN, nameHolder);
                break;
            }
            case ZUEXPR_OP_PROP_NUM:
            case ZUEXPR_OP_PROP_STR:
            case ZUEXPR_OP_PROP_VAR:
            case ZUEXPR_OP_PROP_GET:
            case ZUEXPR_OP_PROP_SET:
                outcome = run.LiteralMember(op, code);
                break;
            case ZUEXPR_OP_OBJ_NEW: {
                if (op.op_idx == 0) {
                    if (!run.NewLiteral()) {
                        run.status = ZU_E_NOTAVAILABLE;
                        outcome = STEP_LEAVE;
                        break;
                    }
                }
                if (frame->m_literals.empty()) {
                    run.status = ZU_E_NOTAVAILABLE;
                    outcome = STEP_LEAVE;
                    break;
                }
                Zu_Object* object = frame->m_literals.back();
                frame->m_literals.pop_back();
                values[sp].SetObjectValue(object, 0);
                object->Release();  // the literal stack's reference
                frame->SetCell(sp++, ZU_REF_PLAIN, nullptr);
                break;
            }
            default:
                // The reserved operand codes.
                run.status = ZU_E_NOTAVAILABLE;
                outcome = STEP_LEAVE;
                break;
            }
            if (op.op_idx & ZU_OPIDX_READNOW) [[unlikely]] {
                if (outcome == STEP_NEXT && IsReadNowOperand(code))
                    outcome = run.ReadNow(sp - 1);  // a later operand may change what it refers to
            }
            break;
        }

        // ---- brackets ----
        case 0x20:
            break;
        case 0x21:
            if (code != ZUEXPR_OP_POPBRACE) {
                run.status = ZU_E_NOTAVAILABLE;
                outcome = STEP_LEAVE;
                break;
            }
            // The closing brace of a with statement ends its scope.
            if (!frame->m_scopeRanges.empty() && frame->m_scopeRanges.back().second == pc)
                frame->LeaveScopesFor(pc + 1);
            break;

        // ---- conditional operator: its jumps did the work ----
        case 0x37:
            break;

        // ---- statements: jumps, stack and line marks ----
        case 0x53:
            switch (code) {
            case ZUEXPR_RV_JUMP:
                if (op.op_pos <= pc)
                    Zu_CycleCollector::SafePoint();  // a loop's way back
                if (frame->m_tries.empty() && frame->m_scopeRanges.empty())
                    pc = op.op_pos - 1;
                else
                {
                    int32_t next = pc;  // pc itself stays out of memory
                    run.ExitTo(op.op_pos, next);
                    pc = next;
                }
                break;
            case ZUEXPR_RV_JUMPZ:
            case ZUEXPR_RV_JUMPNZ: {
                if (sp < 1) {
                    run.status = ZU_E_NOTAVAILABLE;
                    outcome = STEP_LEAVE;
                    break;
                }
                if (!(cells[sp - 1].flags & ZU_REF_VALUE)) {
                    if (int32_t rc = run.ResolveTop(sp - 1); rc != 0) {
                        run.status = rc;
                        outcome = rc == 16 ? STEP_STOP : STEP_FAIL;
                        break;
                    }
                    cells[sp - 1].flags = ZU_REF_PLAIN;
                }
                const bool truth = IsTrue(values[sp - 1]);
                if (truth == (code == ZUEXPR_RV_JUMPNZ)) {
                    if (op.op_pos <= pc)
                        Zu_CycleCollector::SafePoint();
                    pc = op.op_pos - 1;
                }
                int32_t drop = op.op_idx > 0 ? (op.op_idx > sp ? sp : op.op_idx) : 0;
                frame->PopTo(sp - drop);
                break;
            }
            case ZUEXPR_RV_STACKPOP: {
                if (sp < 1 || op.op_idx < 1) {
                    run.status = ZU_E_NOTAVAILABLE;
                    outcome = STEP_LEAVE;
                    break;
                }
                if (!(cells[sp - 1].flags & ZU_REF_VALUE)) {
                    if (int32_t rc = run.ResolveTop(sp - 1); rc != 0) {
                        run.status = rc;
                        outcome = rc == 16 ? STEP_STOP : STEP_FAIL;
                        break;
                    }
                }
                if (op.op_pos == 1)
                    run.Complete(values[sp - 1]);
                if (pc == opCount - 1 && moduleRun) {
                    // Last-value rule: the value stays, alone, at the bottom.
                    if (sp > 1) {
                        Zu_Variant last(values[sp - 1].Deref());
                        frame->PopTo(0);
                        values[0].SetValue(last);
                        frame->SetCell(0, ZU_REF_PLAIN, nullptr);
                        sp = 1;
                    }
                    break;
                }
                int32_t drop = op.op_idx > sp ? sp : op.op_idx;
                frame->PopTo(sp - drop);
                break;
            }
            case ZUEXPR_RV_MAKEDELAY:
                if (sp > 0)
                    cells[sp - 1].flags |= ZU_REF_NOEVAL;
                break;
            case ZUEXPR_RV_LINEMARK:
                frame->m_line = op.op_pos + 1;
                break;
            default:
                run.status = ZU_E_NOTAVAILABLE;
                outcome = STEP_LEAVE;
                break;
            }
            break;

        case 0x56:
            if (code == ZUEXPR_RV_SET_MARK && sp > 0) {
                Zu_RefCell& cell = cells[sp - 1];
                if (cell.flags == ZU_REF_CALL || cell.flags == ZU_REF_ARRAYLIT)
                    cell.flags |= ZU_REF_NOEVAL;
                else if (((cell.flags & ZU_REF_NAME) && !(cell.flags & ZU_REF_VALUE)) ||
                         (cell.flags & ZU_REF_PROPERTY))
                    cell.flags |= ZU_REF_NOEVAL;
                if (op.op_idx == 1)
                    outcome = run.PushTargetValue();
                break;
            }
            run.status = ZU_E_NOTAVAILABLE;
            outcome = STEP_LEAVE;
            break;

        // ---- operators on the top slots (prepared: R made a value unless NOEVAL) ----
        case 0x32:
        case 0x33:
        case 0x34:
        case 0x35:
        case 0x36:
        case 0x39: {
            const bool folded = (op.op_idx & 2) != 0;
            if (code == ZUEXPR_OP_BNOT && folded) {
                // ~literal: a new slot.
                values[sp].AssignInt32(Var_BitOp(op.op_val, Zu_Variant::_ZuNullVariant, ZU_BITOP_NOT));
                frame->SetCell(sp++, ZU_REF_PLAIN, nullptr);
                break;
            }
            if (sp < 1) {
                run.status = ZU_E_NOTAVAILABLE;
                outcome = STEP_LEAVE;
                break;
            }
            if (code != ZUEXPR_OP_NEW && code != ZUEXPR_OP_TYPEOF &&
                !(cells[sp - 1].flags & (ZU_REF_VALUE | ZU_REF_NOEVAL))) {
                if (int32_t rc = run.ResolveTop(sp - 1); rc != 0) {
                    run.status = rc;
                    outcome = rc == 16 ? STEP_STOP : STEP_FAIL;
                    break;
                }
            }
            const int32_t r = sp - 1;            // R: right operand, or the only one
            const int32_t li = folded ? r : r - 1;  // L: left operand (folded: R itself)
            const int family = ZuExprOpFamily(code);
            const bool binary = family == 0x3300 || family == 0x3400 || family == 0x3600 ||
                                code == ZUEXPR_OP_XOR || code == ZUEXPR_OP_OR ||
                                code == ZUEXPR_OP_AND || code == ZUEXPR_OP_BAND ||
                                code == ZUEXPR_OP_BOR || code == ZUEXPR_OP_BXOR ||
                                code == ZUEXPR_OP_INSTANCEOF || code == ZUEXPR_OP_IN ||
                                code == ZUEXPR_OP_IS;
            if (binary && li < 0) {
                run.status = ZU_E_NOTAVAILABLE;
                outcome = STEP_LEAVE;
                break;
            }
            const Zu_Variant& right = folded ? op.op_val : values[r];

            if (family == 0x3300) {
                const Zu_Variant& a0 = values[li].Deref();
                const Zu_Variant& b0 = right.Deref();
                bool truth;
                if (a0.GetType() == ZU_VT_INT32 && b0.GetType() == ZU_VT_INT32) {
                    const int32_t x = a0.m_val.intVal, y = b0.m_val.intVal;
                    switch (code) {
                    case ZUEXPR_OP_GT: truth = x > y; break;
                    case ZUEXPR_OP_GTEQ: truth = x >= y; break;
                    case ZUEXPR_OP_LT: truth = x < y; break;
                    case ZUEXPR_OP_LTEQ: truth = x <= y; break;
                    case ZUEXPR_OP_NTEQ:
                    case ZUEXPR_OP_EXNTEQ: truth = x != y; break;
                    default: truth = x == y; break;
                    }
                } else {
                    const bool strict = code == ZUEXPR_OP_EXEQ || code == ZUEXPR_OP_EXNTEQ;
                    const bool equality = strict || code == ZUEXPR_OP_EQ || code == ZUEXPR_OP_NTEQ;
                    int32_t st = 0;
                    if (strict) {
                        // No conversion: kinds and values as they are.
                    } else if (!equality) {
                        st = folded ? ToRelationalOperand(values[r])
                                    : ConvertOperands(&values[li], &values[r], ToRelationalOperand);
                    } else if (folded) {
                        st = ToPrimitiveOperand(values[r]);
                    } else if (!(a0.GetType() == ZU_VT_OBJECT && b0.GetType() == ZU_VT_OBJECT)) {
                        // Two objects are equal when they are one object.
                        st = ConvertOperands(&values[li], &values[r], ToPrimitiveOperand);
                    }
                    if (st != 0) {
                        run.status = st;
                        outcome = STEP_FAIL;
                        break;
                    }
                    const Zu_Variant& a = values[li].Deref();
                    const Zu_Variant& b = folded ? op.op_val.Deref() : values[r].Deref();
                    switch (code) {
                    case ZUEXPR_OP_GT: truth = a > b; break;
                    case ZUEXPR_OP_GTEQ: truth = a >= b; break;
                    case ZUEXPR_OP_LT: truth = a < b; break;
                    case ZUEXPR_OP_LTEQ: truth = a <= b; break;
                    case ZUEXPR_OP_NTEQ: truth = !(a == b); break;
                    case ZUEXPR_OP_EXEQ: truth = StrictEqual(a, b); break;
                    case ZUEXPR_OP_EXNTEQ: truth = !StrictEqual(a, b); break;
                    default: truth = a == b; break;
                    }
                }
                if (op.op_idx & 4) {
                    // Compare and jump: nothing pushed.
                    run.Finish(li, r);
                    if (!truth)
                        pc = op.op_pos - 1;
                    break;
                }
                values[li].AssignBoolean(truth);
                run.PlainCell(li);
                run.Finish(li + 1, r);
                break;
            }

            if (family == 0x3400) {
                // A value that is not used is not computed, unless an operand is an object,
                // whose conversion may run script code.
                const bool unused = (op.op_idx & 1) != 0;
                if (unused && !HoldsObject(values[li]) && (folded || !HoldsObject(values[r]))) {
                    run.Finish(li, r);
                    break;
                }
                Zu_Variant& left = values[li];
                // Two numbers need no operand conversion.
                if (!NumberArith(code, left.Deref(), right.Deref(), left)) {
                    const bool add = code == ZUEXPR_OP_ADD || code == ZUEXPR_OP_ADDSTR;
                    // Folded: the right operand is the operation's literal (R is the left one).
                    Zu_Variant* const rightSlot = folded ? nullptr : &values[r];
                    if (int32_t st = add ? ConvertOperands(&left, rightSlot, ToPrimitiveOperand)
                                         : ConvertOperands(&left, rightSlot, ToArithmeticOperand);
                        st != 0) {
                        run.status = st;
                        outcome = STEP_FAIL;
                        break;
                    }
                    const Zu_Variant& b = folded ? op.op_val : values[r];
                    int32_t st = 0;
                    switch (code) {
                    case ZUEXPR_OP_LSHIFT: Var_Shift(left, b, left, ZU_SHIFT_LEFT); break;
                    case ZUEXPR_OP_RSHIFT: Var_Shift(left, b, left, ZU_SHIFT_RIGHT); break;
                    case ZUEXPR_OP_ZRSHIFT: Var_Shift(left, b, left, ZU_SHIFT_URIGHT); break;
                    case ZUEXPR_OP_MIN: Var_Sub(left, b, left); break;
                    case ZUEXPR_OP_MUL: Var_Mul(left, b, left); break;
                    case ZUEXPR_OP_DIV: Var_Div(left, b, left); break;
                    case ZUEXPR_OP_MOD: Var_Mod(left, b, left); break;
                    default: st = Var_Add(left, b, left); break;
                    }
                    if (st != 0) {
                        // A text that cannot be made whole (size limit, memory).
                        ZuReportScriptErrorV(context, this, frame->m_line, st, KindText(2));
                        run.status = st;
                        outcome = STEP_FAIL;
                        break;
                    }
                }
                if (unused) {
                    run.Finish(li, r);
                    break;
                }
                run.PlainCell(li);
                run.Finish(li + 1, r);
                break;
            }

            if (family == 0x3500) {
                short kind = code == ZUEXPR_OP_BAND ? ZU_BITOP_AND
                             : code == ZUEXPR_OP_BOR ? ZU_BITOP_OR
                             : code == ZUEXPR_OP_BXOR ? ZU_BITOP_XOR : ZU_BITOP_NOT;
                if (int32_t st = kind == ZU_BITOP_NOT || folded
                                     ? ToArithmeticOperand(values[r])
                                     : ConvertOperands(&values[li], &values[r], ToArithmeticOperand);
                    st != 0) {
                    run.status = st;
                    outcome = STEP_FAIL;
                    break;
                }
                if (kind == ZU_BITOP_NOT) {
                    values[r].AssignInt32(Var_BitOp(values[r], Zu_Variant::_ZuNullVariant, kind));
                    run.PlainCell(r);
                    break;
                }
                const int32_t bits = Var_BitOp(values[li], folded ? op.op_val : values[r], kind);
                values[li].AssignInt32(bits);
                run.PlainCell(li);
                run.Finish(li + 1, r);
                break;
            }

            if (family == 0x3600) {
                if (code == ZUEXPR_OP_SET && (op.op_idx & (3 | ZU_OPIDX_COMPLETION)) == 1 &&
                    cells[li].flags == (ZU_REF_NAME | ZU_REF_VALUE) && values[li].IsByRef() &&
                    !(cells[r].flags & (ZU_REF_PROPERTY | ZU_REF_METHOD | ZU_REF_STATIC))) {
                    // `variable = value;` with an untyped variable and a number, boolean or text:
                    // the store Assign would make, without its general steps.
                    Zu_Variant& target = values[li].Deref();
                    const uint8_t type = values[r].Deref().GetType();
                    if ((target.GetAttribute() & 0xF0) == 0 &&
                        (type == ZU_VT_INT32 || type == ZU_VT_DOUBLE || type == ZU_VT_BOOLEAN ||
                         type == ZU_VT_STRING)) {
                        target.SetValue(values[r]);
                        run.Finish(li, r);
                        break;
                    }
                }
                // A target read at its mark has that value between itself and the right operand.
                outcome = run.Assign(op, code, folded, r, (op.op_idx & ZU_OPIDX_READNOW) ? li - 1 : li);
                break;
            }

            if (family == 0x3200) {
                if (code == ZUEXPR_OP_NOT) {
                    values[r].AssignBoolean(!IsTrue(values[r]));
                    run.PlainCell(r);
                    break;
                }
                if (code == ZUEXPR_OP_XOR) {
                    values[li].AssignBoolean(IsTrue(values[li]) != IsTrue(values[r]));
                } else {
                    // The jumps before R did the short circuit: R is the value.
                    TakeValue(values[li], values[r]);
                }
                run.PlainCell(li);
                run.Finish(li + 1, r);
                break;
            }

            // family 0x3900
            switch (code) {
            case ZUEXPR_OP_TYPEOF: {
                int32_t k = r;
                if (!(cells[k].flags & (ZU_REF_VALUE | ZU_REF_NOEVAL))) {
                    int32_t low = k;
                    Zu_Variant name(values[k]);
                    int32_t rc = ZuInvokeScriptCall(this, context, thisObj, function, values,
                                                    cells, &low, run.scratch, frame->m_line);
                    frame->PopTo(low);
                    if (rc == ZU_E_UNRESOLVED) {
                        // Not an error: the host is told to forget the report of the lookup.
                        Zu_Variant zero{int32_t(0)};
                        context->OnScriptErrorV(0, GetName(), frame->m_line, KindText(0), zero);
                        run.scratch.Reset();
                    } else if (rc < 0 || rc == 16) {
                        run.status = rc;
                        outcome = rc == 16 ? STEP_STOP : STEP_FAIL;
                        break;
                    }
                    k = low;
                    values[k].AssignString(TypeofText(run.scratch));
                    run.scratch.Reset();
                } else {
                    values[k].AssignString(TypeofText(values[k]));
                }
                run.PlainCell(k);
                sp = k + 1;
                break;
            }
            case ZUEXPR_OP_VOID:
                values[r].Reset();
                run.PlainCell(r);
                break;
            case ZUEXPR_OP_INSTANCEOF:
            case ZUEXPR_OP_IN:
            case ZUEXPR_OP_IS: {
                bool truth;
                if (code == ZUEXPR_OP_INSTANCEOF) {
                    truth = InstanceOf(values[li], values[r]);
                } else if (code == ZUEXPR_OP_IS) {
                    truth = IsOperator(values[li], values[r], cells[r].flags);
                } else {
                    truth = false;
                    if (HoldsObject(values[r])) {
                        Zu_XString name;
                        values[li].Deref().ToString(name);
                        Zu_Variant probe;
                        Zu_Object::_InvokeFuncInfo row;
                        row.prop = nullptr;
                        truth = values[r].Deref().ToObject()->GetObjectByName(
                                    name, &probe, row, ZU_RELATION_OUTSIDE) > 0;
                    }
                }
                values[li].AssignBoolean(truth);
                run.PlainCell(li);
                run.Finish(li + 1, r);
                break;
            }
            case ZUEXPR_OP_DELETE: {
                bool truth = false;
                Zu_Object* holder = cells[r].holder;
                if (holder && (cells[r].flags & ZU_REF_NOEVAL) &&
                    values[r].GetType() == ZU_VT_STRING) {
                    Zu_XString name = values[r].m_val.strVal;
                    Zu_Variant found;
                    Zu_RefCell cell = {0, nullptr};
                    int res = ZuResolveNameValue(context, holder, name, &found, &cell);
                    if ((res == 1 || res == 3 || res == 0x101 || res == 0x103) &&
                        !(cell.flags & ZU_REF_READONLY) &&
                        !(found.Deref().GetAttribute() & ZU_ATTR_DONTDELETE)) {
                        // Only the object's own member goes; an inherited one counts as done.
                        Zu_Object* owner = cell.holder;
                        found.Reset();
                        int32_t d = owner == holder || res >= 0x101 ? holder->DelVariable(name) : 0;
                        truth = d == 0 || d == ZU_E_NOMEMBER;
                    }
                }
                frame->ClearSlot(r);
                values[r].AssignBoolean(truth);
                frame->SetCell(r, ZU_REF_PLAIN, nullptr);
                break;
            }
            case ZUEXPR_OP_NEW:
                outcome = run.Construct(r);
                break;
            default:
                run.status = ZU_E_SYNTAX;
                outcome = STEP_LEAVE;
                break;
            }
            break;
        }

        // ---- unary sign ----
        case 0x3A: {
            if (sp < 1) {
                run.status = ZU_E_NOTAVAILABLE;
                outcome = STEP_LEAVE;
                break;
            }
            if (!(cells[sp - 1].flags & (ZU_REF_VALUE | ZU_REF_NOEVAL))) {
                if (int32_t rc = run.ResolveTop(sp - 1); rc != 0) {
                    run.status = rc;
                    outcome = rc == 16 ? STEP_STOP : STEP_FAIL;
                    break;
                }
            }
            const int32_t k = sp - 1;
            if (values[k].Deref().GetType() == ZU_VT_OBJECT) {
                // Even when the value is not used: the conversion may run script code.
                if (int32_t st = ToArithmeticOperand(values[k]); st != 0) {
                    run.status = st;
                    outcome = STEP_FAIL;
                    break;
                }
            }
            if (op.op_idx & 1) {
                frame->PopTo(k);
                break;
            }
            const Zu_Variant& operand = values[k].Deref();
            if (code == ZUEXPR_OP_SINNEG && operand.GetType() == ZU_VT_INT32 &&
                operand.m_val.intVal != 0 && operand.m_val.intVal != INT32_MIN) {
                values[k].AssignInt32(-operand.m_val.intVal);  // exact; -0 and 2^31 need a DOUBLE
            } else {
                double d = operand.ToDouble();
                values[k].AssignDouble(code == ZUEXPR_OP_SINNEG ? -d : d);
            }
            run.PlainCell(k);
            break;
        }

        // ---- increment and decrement ----
        case 0x3B:
            outcome = run.Increment(op, code);
            break;

        // ---- statements ----
        case 0x50:
        case 0x52:
        case 0x58:
        case 0x5F:
            if (watch) {
                run.status = ZU_E_SYNTAX;
                outcome = STEP_LEAVE;
                break;
            }
            {
                int32_t next = pc;  // pc itself stays out of memory
                outcome = run.Statement(op, code, next);
                pc = next;
                mode = run.mode;  // the class pass enters and leaves class bodies
            }
            if (outcome == STEP_NEXT && run.returned)
                outcome = STEP_LEAVE;  // a return ended the run
            break;

        default:
            // Operators and the other statements are not in this engine yet; watch runs refuse
            // every statement outside the jump family.
            run.status = watch && ZuExprOpClass(code) == ZU_EXPR_CLASS_STATEMENT ? ZU_E_SYNTAX
                                                                              : ZU_E_NOTAVAILABLE;
            outcome = STEP_LEAVE;
            break;
        }

        if (outcome == STEP_NEXT) {
            ++pc;
            continue;
        }
        if (outcome == STEP_FAIL) {
            // A try statement whose catch part is running, without a finally part, passes the
            // error on to the enclosing one.
            auto& tries = frame->m_tries;
            while (!tries.empty() && tries.back().catchPos <= 0 && tries.back().finallyPos <= 0)
                tries.pop_back();
        }
        if (outcome == STEP_FAIL && !frame->m_tries.empty()) {
            const Zu_TryRecord& t = frame->m_tries.back();
            int32_t target = t.catchPos > 0 ? t.catchPos : t.finallyPos;
            if (target > 0) {
                // The catch or finally part takes over; the error is what the hooks recorded.
                frame->PopTo(0);
                frame->m_returnTry = -1;
                frame->m_exitJump = -1;
                frame->LeaveScopesFor(target);
                run.status = 0;
                pc = target;
                continue;
            }
        }
        if (outcome == STEP_STOP)
            result.SetValue(run.scratch);
        break;
    }

    if (run.returned && run.status == 0) {
        result.SetValue(frame->m_returnValue);
        result.SetAttribute(0);
    } else if (run.status == 0) {
        if (run.completed)
            result.SetValue(run.completion);
        else if (moduleRun && frame->m_sp > 0)
            result.SetValue(values[0].Deref());
        else
            result.Reset();
    }
    // A script conversion that failed where no operation took its status fails the run; it
    // ends with the run in any case.
    if (ZuHasConversionFailure()) {
        const int32_t pending = ZuTakeConversionFailure();
        if (run.status == 0) {
            run.status = pending;
            result.Reset();
        }
    }
    run.scratch.Reset();
    ZuExecFrameRelease(frame);
    endActivation();
    return run.status;
}
