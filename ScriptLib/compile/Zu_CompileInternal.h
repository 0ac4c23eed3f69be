// Zu_CompileInternal: helpers shared by the parse driver and the expression, statement, switch,
// try and include compilers (not exported).
#pragma once

#include <cstdint>

#include "ScriptLib/compile/Zu_ExprOp.h"
#include "ScriptLib/compile/Zu_ParseUtil.h"
#include "ScriptLib/run/Zu_ScriptModule.h"
#include "foundation/Zu_StrUtil.h"

// Records a Zu_ParseErrorObject for module at the record's position (line = base + line + 1) as
// the thread's last error, unless a compile nested in the current one already recorded code.
void ZuRecordParseError(const Zu_ScriptModule& module, Zu_ParseUtil& pu, int32_t code);
// The same, with the given offending text (an include's path).
void ZuRecordParseError(const Zu_ScriptModule& module, Zu_ParseUtil& pu, int32_t code,
                        const Zu_XString& text);

// Nesting of the running compile on this thread (brackets, operators, statements and nested
// modules all count). Enter() is false, with nothing entered, at kZuMaxCompileDepth.
class Zu_CompileDepth {
public:
    Zu_CompileDepth() noexcept : m_entered(Enter()) {}
    ~Zu_CompileDepth()
    {
        if (m_entered)
            --s_depth;
    }
    Zu_CompileDepth(const Zu_CompileDepth&) = delete;
    Zu_CompileDepth& operator=(const Zu_CompileDepth&) = delete;

    bool Ok() const noexcept { return m_entered; }
    static int Current() noexcept { return s_depth; }

    // Parse errors recorded since the outermost compile of this thread began.
    static thread_local int s_records;
    // Set when the pool could not give an operation record; the parse driver then fails.
    static thread_local bool s_outOfMemory;
    // Set when a level found too little of the thread's stack left; a compile made while a
    // script runs (eval, a function body) then fails with ZU_E_STACKFULL.
    static thread_local bool s_stackShort;

private:
    static bool Enter() noexcept;

    bool m_entered;
    static thread_local int s_depth;
};

// Grants the compiler files the module's private fields.
struct Zu_CompileAccess {
    static int32_t& BlockSlots(Zu_ScriptModule& m) noexcept { return m.m_nBlockSlots; }
    static bool AddInclude(Zu_ScriptModule& m, Zu_ScriptModule* inc) { return m.AddInclude(inc); }
};

// Appends an operation (code, op_idx, op_pos; EMPTY op_val) to the target list.
Zu_ExprOp* ZuEmitOp(Zu_ParseUtil& pu, int code, int idx, int32_t pos);
// Takes the token of len bytes at the position (the tokeniser left the position at its start).
void ZuTakeToken(Zu_ParseUtil& pu, int len);
// Record index of the target list (a scratch record when the page does not exist).
Zu_ExprOp* ZuOpAt(Zu_ParseUtil& pu, int32_t index);
// Appends list's operations to the target list; jump targets inside it move with it.
void ZuAppendRelocated(Zu_ParseUtil& pu, const Zu_ExprOpList& list);
// Clears the completion marks (ZU_OPIDX_COMPLETION) of the statements of a compiled module or
// eval list after which the run can never end without another marked statement running:
// only statements that may be the last to run keep their value.
void ZuKeepLastCompletions(Zu_ExprOpList& list);

// The text of the token of len bytes at the position.
inline Zu_XString ZuTokenText(const Zu_ParseUtil& pu, int len) { return Zu_XString(pu.m_pSource + pu.m_nPos, len); }
// The name of the name token of len bytes at the position, its escapes decoded.
inline Zu_XString ZuNameText(const Zu_ParseUtil& pu, int len)
{
    return Zu_ParseUtil::DecodeName(pu.m_pSource + pu.m_nPos, len);
}
// Count of operations in the target list.
inline int32_t ZuListCount(const Zu_ParseUtil& pu) { return pu.m_pList->GetCount(); }
// The token at the position without taking it.
inline int ZuPeek(Zu_ParseUtil& pu, int& len)
{
    len = 0;
    return pu.NextToken(&len);
}
// Requires tok at the position and takes it; else code.
int32_t ZuExpect(Zu_ParseUtil& pu, int tok, int32_t code);
// One expression that must emit something (ZU_E_SYNTAX when it emits nothing).
int32_t ZuCompileValue(Zu_ScriptModule& module, Zu_ParseUtil& pu);
// "(" expression list ")" that must emit something; the ")" is taken.
int32_t ZuCompileParenList(Zu_ScriptModule& module, Zu_ParseUtil& pu);

// A name token of len bytes at the position that may be the word get or set of an accessor.
// Neither word: accessor 0 and nothing taken. Otherwise accessor is 1 (get) or 2 (set), the word
// is taken and the token after it is peeked and returned (its length in nextLen): for
// ZUEXPR_OP_PAREN the position goes back to the word (a function or method named so); for
// ZUEXPR_OP_VAR the accessor's name is at the position. A negative result is the tokeniser's.
int ZuAccessorWord(Zu_ParseUtil& pu, const char* name, int len, int& accessor, int& nextLen);

// Token helpers.
inline bool ZuIsLiteralOp(int code) { return ZuExprOpFamily(code) == 0x1100 && code != ZUEXPR_OP_REGEXP; }
inline bool ZuIsOperatorToken(int code) { return code > 0 && ZuExprOpClass(code) == ZU_EXPR_CLASS_OPERATOR; }
inline bool ZuIsAssignOp(int code) { return ZuExprOpFamily(code) == 0x3600; }
