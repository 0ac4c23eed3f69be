// Zu_ScriptModule: one compiled unit of script (a whole script, a function body, an include, an
// eval text): its name, source until compiled, script type, operation list, local names and
// include list; the intake of plain or "Script"-document text, the parse driver and the compiler.
#pragma once

#include <cstdint>

#include "ScriptLib/compile/Zu_ExprOpList.h"
#include "foundation/Zu_XString.h"
#include "object/Zu_HashArray.h"
#include "object/Zu_Object.h"
#include "object/Zu_ObjectArray.h"
#include "platform/Zu_Platform.h"

class Zu_ParseUtil;
class Zu_JFunctionObject;
class Zu_JErrorObject;
class Zu_JRegExpObject;
class Zu_ScriptVariableNode;
class Zu_ExecFrame;
class Zu_ScriptScope;
namespace zu_interp {
struct LoweredList;
void ZuFreeLowered(LoweredList* list) noexcept;
}

// Execution modes of Zu_ScriptModule::ExecuteScript.
enum _ZUEXPR_EXECTYPE : int32_t {
    ZUEXPR_EXEC_NORMAL = 0,     // a module or function body
    ZUEXPR_EXEC_CLASSPASS = 1,  // only class operations and line marks run
    ZUEXPR_EXEC_CLASSBODY = 2,  // set by the class operation during a class pass
    ZUEXPR_EXEC_EVAL = 3,
    ZUEXPR_EXEC_WATCH = 4,      // debugger watch: no calls, increments or statements
    ZUEXPR_EXEC_WATCH2 = 5,     // the same in a function's activation (4 refuses a function)
};

// The local-name table: one named value per slot, in declaration order (the position is the
// slot). Nodes never move, so a value's address is stable while the table lives.
typedef Zu_HashArrayT<Zu_Variable> Zu_ScriptLocalTable;

// Deepest nesting of brackets, operators and compound statements one compile accepts, shared by
// the expression and statement compilers (and counted across nested compiles on one thread); a
// deeper text fails with ZU_E_SYNTAX instead of exhausting the native stack.
constexpr int kZuMaxCompileDepth = 256;

class ZU_API Zu_ScriptModule : public Zu_Object {
public:
    Zu_ScriptModule() noexcept;
    ~Zu_ScriptModule() override;
    Zu_ScriptModule(const Zu_ScriptModule&) = delete;
    Zu_ScriptModule& operator=(const Zu_ScriptModule&) = delete;

    static const char* _TypeName() noexcept;  // "ScriptModule"
    static ZuTypeCode _TypeCode() noexcept;

    const char* GetTypeName() const override;
    int IsInstanceOf(ZuTypeCode typeCode) const override;
    int IsInstanceOf(const char* typeName) const override;
    // The linked-object pair reads and writes the context link (not owned).
    Zu_Object* GetContextObject() const override { return m_pContext; }
    void SetContextObject(Zu_Object* context) override { m_pContext = context; }
    const char* GetName() const override;
    void OnDestroy() override;

    // ---- intake and parse driver ----
    // Name, source, type and base line; clears parsed. A text that starts with "<" must be a
    // "Script" document (root element named so in any case; "type" attribute; the source is its
    // text value). Any other "<" text leaves the module without source and marked unloadable:
    // ZU_E_SYNTAX here, and ParseScript then fails with ZU_E_SYNTAX on line base + 1.
    int32_t SetScriptInfo(const Zu_XString& name, const char* text, int length, int baseLine,
                          int type);
    int32_t SetScriptInfo(const Zu_XString& name, const Zu_XString& text, int type);
    // Drops the local-name table, then compiles as ParseSource(compileContext, -2, 0) does; the
    // source is released once compiled. The value of the last expression statement that runs
    // becomes the result of a run of the module.
    int32_t ParseScript(Zu_Object* compileContext);
    // Compiles the source into the operation list (keep 1 appends after what is there). 0, or
    // the failure code, recorded as a Zu_ParseErrorObject last error unless the thread's last
    // error already has that code. 0 at once when already parsed.
    int32_t ParseSource(Zu_Object* compileContext, int superState, int keep);

    // 1 when path is this module's name or that of any module of the include tree.
    int IsIncluded(const Zu_XString& path) const;
    // 1 when path is the name of this module or of a module that included it (directly or not).
    int IsIncludedBy(const Zu_XString& path) const;
    int32_t ClearLocalVariables();
    // Hoists the module's declarations (its includes' first) into target as not enumerable, not
    // deletable variables, before a run at module level. 0, or the first failure.
    int32_t RegisterLocalVariables(Zu_Object* target);

    static int GetTypeNo(const char* name);
    static const Zu_XString& GetTypeStr(int type);

    // The dump of the operation list (function bodies nested), indented by four blanks times
    // (level + 1); "" while the process-wide dump switch (Zu_ScriptDump.h) is off, which the
    // library never changes.
    Zu_XString DumpCode(int level) const;
    static Zu_XString DumpCode(const Zu_ExprOpList* list);  // always ""
    static void SetDumpOpsOn() {}                            // leaves the switch alone
    static void SetDumpOpsOff() {}

    // ---- compiler (Zu_ExprCompiler.cpp, Zu_StmtCompiler.cpp, Zu_SwitchTryCompiler.cpp) ----
    // stop: 0 plain; negative: minus the operator code that ends the expression; 1, 2, 3
    // declaration modes (+4 inside an array pattern).
    int32_t CompileExpression(Zu_ParseUtil& pu, int stop);
    int32_t CompileExpressionList(Zu_ParseUtil& pu);
    int32_t CompileStatements(Zu_Object* compileContext, Zu_ParseUtil& pu);
    // A function definition from after the word function (or from a member name): one
    // ZUEXPR_RV_FUNCTION record holding the function object, whose body module is compiled at
    // once; mode 0 statement, 1 expression or member, 2 getter, 3 setter statement.
    int32_t CompileFunction(Zu_ParseUtil& pu, int mode);
    // A class declaration from just after the word class (the last token ZUEXPR_RV_FINAL when
    // final preceded): ZUEXPR_RV_CLASS ... ZUEXPR_RV_CLASS_CREATE, the name declared with attribute 8.
    int32_t CompileClassBody(Zu_ParseUtil& pu);
    // Marks the value of the expression just compiled as not used.
    static void DiscardExpressionValue(Zu_ParseUtil& pu);
    // Slot of name in the local-name table, added with attr when absent; -1 when it cannot be made.
    int32_t DeclareLocal(const Zu_XString& name, uint8_t attr);
    // Line mark for the current line when it differs from the last one marked.
    void EmitLineMark(Zu_ParseUtil& pu);

    // ---- eval (Zu_ScriptEval.cpp) ----
    // Source and base line of an eval module (the text is taken as it stands, never as a
    // "Script" document); clears parsed.
    void SetEvalSource(const Zu_XString& text, int baseLine, int type);
    // Compiles this eval module's text against caller's local names (the operations go to this
    // module) and moves the variables and functions it declares into the running activation:
    // function's current local table, or scope (the context at module level) when function is
    // null. 0 at once when already compiled or without caller or scope; else 0 or a status.
    // declare 0 (a watch expression) refuses a text that declares anything with ZU_E_SYNTAX.
    int32_t CompileForContext(Zu_ScriptModule* caller, Zu_Object* scope, Zu_JFunctionObject* function,
                              int declare = 1);
    // The module whose local names an eval module was compiled against (null otherwise).
    Zu_ScriptModule* GetEvalCaller() const noexcept { return m_pEvalCaller; }

    // ---- interpreter (Zu_ScriptInterp.cpp) ----
    // Runs the operation list on a value stack (function null: the included modules first).
    // result receives the first value left on the stack for a module, eval or watch run, EMPTY
    // for a function body that runs off its end. 0, 16 (stop, result set) or a status code.
    int32_t ExecuteScript(Zu_Object* context, Zu_Object* thisObj, Zu_JFunctionObject* function,
                          const Zu_Variant* arguments, int count, Zu_Variant& result,
                          _ZUEXPR_EXECTYPE mode = ZUEXPR_EXEC_NORMAL);
    // ExecuteScript of a function's body in normal mode for a caller whose argument values are
    // its own temporaries, dropped when the call returns: a plain activation moves them into
    // the parameters instead of copying them (what they held is gone afterwards).
    int32_t ExecuteMovingArguments(Zu_Object* context, Zu_Object* thisObj,
                                   Zu_JFunctionObject* function, Zu_Variant* arguments, int count,
                                   Zu_Variant& result);
    // The class pass: runs only the class declarations, filling the class objects registered
    // on context. Run once after RegisterLocalVariables and before the first normal run.
    int32_t ExecuteClassScript(Zu_Object* context);
    // Runs this module as a watch expression (mode 4) in the installed debug context's active
    // call-stack entry; the thread's last error is the same afterwards. -1 without a context
    // or without an entry, else the run's status.
    int32_t ExecuteGetWatchScript(Zu_Variant& result);

    // A script Error object for a host: prototype from scope's global "Error", number code,
    // name, message and description as given. Reference count 0 (the caller takes the first);
    // null without a global object or without "Error".
    static Zu_JErrorObject* CreateErrorObject(Zu_Object* scope, int32_t code, const Zu_XString& name,
                                              const Zu_XString& message);

    // ---- symbol tree for editors (Zu_ScriptVariableNode.cpp) ----
    // Scans the source (empty once compiled) for its declarations into root, whose URL becomes
    // the module's name; nothing is compiled. -1 for a null root, else 0.
    int32_t ParseScriptVariables(Zu_ScriptVariableNode* root);
    // The scanner: adds node's children from the record's tokens up to the end of the text or
    // the "}" that closes the level (the record's last token then 0 or ZUEXPR_OP_POPBRACE). 0.
    int32_t ParseScriptVariables(Zu_ParseUtil& record, Zu_ScriptVariableNode* node);

    // ---- what the compiler produced ----
    Zu_ExprOpList& GetOpList() noexcept { return m_opList; }
    const Zu_ExprOpList& GetOpList() const noexcept { return m_opList; }
    const Zu_ScriptLocalTable* GetLocalTable() const noexcept { return m_pLocals; }
    int32_t GetLocalCount() const noexcept { return m_pLocals ? m_pLocals->GetCount() : 0; }
    int32_t GetIncludeCount() const noexcept { return m_includes ? m_includes->GetCount() : 0; }
    Zu_ScriptModule* GetInclude(int32_t i) const noexcept;
    Zu_ScriptModule* GetIncludingModule() const noexcept { return m_pIncluding; }
    void SetIncludingModule(Zu_ScriptModule* module) noexcept { m_pIncluding = module; }
    int32_t GetScriptType() const noexcept { return m_nScriptType; }
    const Zu_XString& GetModuleName() const noexcept { return m_strName; }
    const Zu_XString& GetSource() const noexcept { return m_strSource; }
    int32_t GetBaseLine() const noexcept { return m_nBaseLine; }
    void SetBaseLine(int32_t line) noexcept { m_nBaseLine = line; }
    int32_t GetBodyEndLine() const noexcept { return m_nBodyEndLine; }
    void SetBodyEndLine(int32_t line) noexcept { m_nBodyEndLine = line; }
    int32_t IsParsed() const noexcept { return m_nParsed; }
    int32_t UsesEval() const noexcept { return m_nUsesEval; }
    int32_t UsesArguments() const noexcept { return m_nUsesArguments; }
    int32_t GetBlockSlotCount() const noexcept { return m_nBlockSlots; }
    // The context variable the operation at pc was kept with under the context serial, or null
    // (the interpreter's name cache).
    Zu_Variable* KeptContextVariable(int32_t pc, uint32_t serial) const noexcept
    {
        return m_pNameCache && uint32_t(pc) < uint32_t(m_nNameCacheSize) &&
                       m_pNameCache[pc].serial == serial
                   ? m_pNameCache[pc].variable
                   : nullptr;
    }
    void KeepContextVariable(int32_t pc, uint32_t serial, Zu_Variable* variable) noexcept
    {
        if (m_pNameCache && uint32_t(pc) < uint32_t(m_nNameCacheSize))
            m_pNameCache[pc] = NameCacheEntry{serial, variable, 0, 0, nullptr, -1};
    }

    // The RegExp the regular-expression literal at pc compiled to at its first evaluation, or
    // null (the interpreter's; later evaluations copy it instead of compiling the literal).
    const Zu_JRegExpObject* KeptRegExp(int32_t pc) const noexcept
    {
        return uint32_t(pc) < uint32_t(m_nRegExpCacheSize) ? m_pRegExpCache[pc] : nullptr;
    }
    // Keeps compiled (one more reference) for the literal at pc; nothing when no room is made.
    void KeepRegExp(int32_t pc, Zu_JRegExpObject* compiled) noexcept;

    // The function's link of bodies replaced while it was running (its own; see
    // Zu_JFunctionObject::RetireBody).
    Zu_ScriptModule* m_pNextRetired = nullptr;

private:
    friend struct Zu_CompileAccess;

    // Appends module (one more reference) to the include list; false when it cannot grow.
    bool AddInclude(Zu_ScriptModule* module);
    // ParseSource; with completion (a whole script) its expression statements keep the values
    // that may become the run's result.
    int32_t ParseText(Zu_Object* compileContext, int superState, int keep, bool completion);
    // Frees the name cache and the lowered form (made for the operation list of a run).
    void DropRunCaches() noexcept;
    // ExecuteScript past its context test; plain: the run is a plain call (see m_plainCall).
    template <bool plain>
    int32_t RunActivation(Zu_Object* context, Zu_Object* thisObj, Zu_JFunctionObject* function,
                          const Zu_Variant* arguments, int count, Zu_Variant& result,
                          _ZUEXPR_EXECTYPE mode, bool moveArguments = false);
    // ExecuteScript and ExecuteMovingArguments.
    inline int32_t Execute(Zu_Object* context, Zu_Object* thisObj, Zu_JFunctionObject* function,
                           const Zu_Variant* arguments, int count, Zu_Variant& result,
                           _ZUEXPR_EXECTYPE mode, bool moveArguments);

    int32_t m_nScriptType;
    Zu_XString m_strName;
    Zu_XString m_strSource;
    int32_t m_nBaseLine;
    int32_t m_nBodyEndLine;
    int32_t m_nParsed;
    int32_t m_nUsesEval;
    int32_t m_nUsesArguments;
    int32_t m_nBlockSlots;
    int32_t m_nBadIntake;  // the last SetScriptInfo got a "<" text that is no "Script" document
    Zu_ExprOpList m_opList;
    Zu_ScriptLocalTable* m_pLocals;        // owned; null until the first local is declared
    Zu_Object* m_pContext;                 // not owned
    Zu_ObjectArrayObject* m_includes;      // one reference; null until the first include
    Zu_ScriptModule* m_pIncluding;         // not owned
    Zu_ScriptModule* m_pEvalCaller = nullptr;  // not owned; outlives the eval module
    // Per operation: the context variable a module-level name resolved to, under the context's
    // serial (the interpreter's; made at the first run against a context).
    struct NameCacheEntry {
        uint32_t serial;
        Zu_Variable* variable;
        // Else a member of the context's global object (global) the name found: under
        // globalSerial, while the context has variableCount variables; hint is the member's
        // table position, tried first.
        uint32_t globalSerial;
        int32_t variableCount;
        Zu_Object* global;
        int32_t hint;
    };
    NameCacheEntry* m_pNameCache = nullptr;  // pool block of m_nNameCacheSize entries
    int32_t m_nNameCacheSize = 0;
    // Per operation of a function body: the variable a bare name resolved to in the scopes the
    // running function was made in (null: none of them has it), for the innermost of them under
    // the scopes' chain serial (the interpreter's; made at the first run of a function made in
    // a scope).
    struct OuterCacheEntry {
        const Zu_ScriptScope* scope;
        Zu_Variable* variable;
        uint32_t serial;
    };
    OuterCacheEntry* m_pOuterCache = nullptr;  // pool block of m_nOuterCacheSize entries
    int32_t m_nOuterCacheSize = 0;
    // Per operation: a regular-expression literal's compiled RegExp (one reference each), which
    // holds no other object.
    Zu_JRegExpObject** m_pRegExpCache = nullptr;  // pool block of m_nRegExpCacheSize entries
    int32_t m_nRegExpCacheSize = 0;
    // Releases the kept RegExps and their block.
    void DropRegExpCache() noexcept;
    // The faster form of the operation list's plain statements (the interpreter's; made at the
    // first normal run).
    zu_interp::LoweredList* m_pLowered = nullptr;
    // Whether a run of this body as a function's main body in normal mode may take the plain
    // entry (the lowered form and name cache made for the operation list, no eval body, no
    // local starting as a nested function): 0 not known yet, 1 it may, 2 it may not. Found by
    // a general run once both caches are made; back to 0 with the run caches and whenever the
    // local names change.
    uint8_t m_plainCall = 0;
    // True when the plain entry holds for the current operation list and local table.
    bool PlainCallHolds() const noexcept;
    // Whether a bare-name operation names one of the body's own locals, as a use before the
    // name's declaration does: 0 not known yet, 1 none does, 2 one does. Back to 0 with
    // m_plainCall.
    mutable uint8_t m_lateLocalNames = 0;
    bool NamesLocalLate() const noexcept;
    // What a run of the lowered form reads besides the lowered list.
    struct LoweredState {
        Zu_ScriptScope* locals;
        Zu_ExecFrame* frame;
        const NameCacheEntry* nameCache;
        uint32_t contextSerial;
        bool contextNames;  // a bare name reaches the context's variables first
        // A function made in a scope: its bare names' outer cache (null without one), that
        // scope, and whether a name none of its scopes has reaches the context next (this is
        // the context or none).
        const OuterCacheEntry* outerCache;
        const Zu_ScriptScope* outerScope;
        bool outerThenContext;
        int32_t bodyLocalCount;  // names past it in the locals were added by an eval
        int32_t plainAt;    // the statement that fell back, to run once by the plain list
        bool function = false;  // a function's run, which a return statement may end
        bool returned = false;  // a return ended the run: the frame holds its value
        Zu_Object* thisObj = nullptr;  // the run's this, held by its caller
    };
    // Runs the lowered statements from pc on while there are any: the operation to go on at.
    // A statement that cannot run lowered changes nothing and leaves its pc in plainAt.
    int32_t RunLowered(int32_t pc, LoweredState& state);
};
