// Zu_ScriptModule: type identity, script types, source intake (plain or "Script" document), the
// parse driver and the include tree. The compiler lives in Zu_ExprCompiler.cpp and its siblings.
#include "ScriptLib/run/Zu_ScriptModule.h"

#include <libxml/tree.h>

#include <cstring>

#include "ScriptLib/compile/Zu_CompileInternal.h"
#include "ScriptLib/builtins/Zu_JFunctionObject.h"
#include "ScriptLib/builtins/Zu_JRegExpObject.h"
#include "ScriptLib/run/Zu_ParseErrorObject.h"
#include "ScriptLib/compile/Zu_ParseUtil.h"
#include "ScriptLib/compile/Zu_ScriptDump.h"
#include "foundation/Zu_EnumInfo.h"
#include "foundation/Zu_Status.h"
#include "foundation/Zu_StrUtil.h"
#include "object/Zu_LastError.h"
#include "object/Zu_XmlDoc.h"
#include "value/Zu_Variant.h"

// The type-name text; its address is the type code.
static const char s_typeNameScriptModule[] = "ScriptModule";

// The script types: one entry, read-only once built.
static const Zu_EnumInfo& ScriptTypes()
{
    // A function-local static is built on the first call, so code that runs during static
    // initialisation elsewhere can already ask for a script type.
    static const Zu_EnumInfo s_types(1, "nemvo4.0", 0, 0);
    return s_types;
}

Zu_ScriptModule::Zu_ScriptModule() noexcept
    : m_nScriptType(0),
      m_nBaseLine(0),
      m_nBodyEndLine(0),
      m_nParsed(0),
      m_nUsesEval(0),
      m_nUsesArguments(0),
      m_nBlockSlots(0),
      m_nBadIntake(0),
      m_pLocals(nullptr),
      m_pContext(nullptr),
      m_includes(nullptr),
      m_pIncluding(nullptr)
{
}

Zu_ScriptModule::~Zu_ScriptModule()
{
    // The caches go before the operation list because they are indexed by, or derived from, its
    // operations.
    DropRunCaches();
    m_opList.Clear();
    ClearLocalVariables();
    m_pContext = nullptr;
    if (m_includes) {
        // Back links are cut while m_includes is still set, since GetInclude reads through it. An
        // included module may outlive this one if something else holds a reference. The check
        // against this leaves alone a module whose link names another includer.
        for (int32_t i = 0; i < GetIncludeCount(); ++i) {
            Zu_ScriptModule* included = GetInclude(i);
            if (included && included->m_pIncluding == this)
                included->m_pIncluding = nullptr;  // the link is not owned: never leave it dangling
        }
        Zu_ObjectArrayObject* includes = m_includes;
        m_includes = nullptr;
        includes->Release();
    }
}

const char* Zu_ScriptModule::_TypeName() noexcept { return s_typeNameScriptModule; }

ZuTypeCode Zu_ScriptModule::_TypeCode() noexcept
{
    // The code is an address, so it identifies the type only within the running process and must
    // not be stored or sent elsewhere.
    return reinterpret_cast<ZuTypeCode>(s_typeNameScriptModule);
}

const char* Zu_ScriptModule::GetTypeName() const { return _TypeName(); }

int Zu_ScriptModule::IsInstanceOf(ZuTypeCode typeCode) const
{
    return typeCode == _TypeCode() ? 1 : Zu_Object::IsInstanceOf(typeCode);
}

int Zu_ScriptModule::IsInstanceOf(const char* typeName) const
{
    return zu_nullstrcmp(typeName, _TypeName()) == 0 ? 1 : Zu_Object::IsInstanceOf(typeName);
}

const char* Zu_ScriptModule::GetName() const { return m_strName; }

void Zu_ScriptModule::OnDestroy() {}

int Zu_ScriptModule::GetTypeNo(const char* name)
{
    // An unknown name gives 0 here, so a caller cannot tell it from a name whose value is 0.
    // SetScriptInfo passes -1 to the same lookup when it needs that difference.
    return ScriptTypes().ConvToValue(name, 0);
}

const Zu_XString& Zu_ScriptModule::GetTypeStr(int type)
{
    return ScriptTypes().ConvToName(type);
}

// ---- intake ----

// The name cache and the lowered form describe the operation list they were made for; new
// source makes a new list, which may have as many operations as the old one.
void Zu_ScriptModule::DropRunCaches() noexcept
{
    // Each pointer is reset together with its size, because this runs on every new source and
    // again in the destructor.
    ZuMemFree(m_pNameCache);
    m_pNameCache = nullptr;
    m_nNameCacheSize = 0;
    ZuMemFree(m_pOuterCache);
    m_pOuterCache = nullptr;
    m_nOuterCacheSize = 0;
    DropRegExpCache();
    zu_interp::ZuFreeLowered(m_pLowered);
    m_pLowered = nullptr;
    m_plainCall = 0;
    m_lateLocalNames = 0;
}

void Zu_ScriptModule::DropRegExpCache() noexcept
{
    for (int32_t i = 0; i < m_nRegExpCacheSize; ++i)
        Zu_Object::Release(m_pRegExpCache[i]);
    ZuMemFree(m_pRegExpCache);
    m_pRegExpCache = nullptr;
    m_nRegExpCacheSize = 0;
}

// Keeps a compiled expression in the slot of the operation at pc, one slot per operation. With 40
// operations, pc 0 to 39 is accepted and 40 is ignored. The cache holds its own reference, so the
// caller keeps the one it came with.
void Zu_ScriptModule::KeepRegExp(int32_t pc, Zu_JRegExpObject* compiled) noexcept
{
    const int32_t opCount = m_opList.GetCount();
    if (!compiled || pc < 0 || pc >= opCount)
        return;
    // A different size means the array was made for another operation list. A new list of equal
    // length passes this test, which is why SetScriptInfo drops the caches itself.
    if (m_nRegExpCacheSize != opCount) {
        DropRegExpCache();
        const size_t bytes = sizeof(Zu_JRegExpObject*) * size_t(opCount);
        m_pRegExpCache = static_cast<Zu_JRegExpObject**>(ZuMemAlloc(bytes));
        if (!m_pRegExpCache)
            return;
        // The size is set only once the array exists, so a failed allocation leaves an empty cache
        // and the expression is simply not kept.
        m_nRegExpCacheSize = opCount;
        std::memset(m_pRegExpCache, 0, bytes);
    }
    // AddRef comes before the release of the old entry, so storing the object already in the slot
    // cannot destroy it.
    compiled->AddRef();
    Zu_Object::Release(m_pRegExpCache[pc]);
    m_pRegExpCache[pc] = compiled;
}

int32_t Zu_ScriptModule::SetScriptInfo(const Zu_XString& name, const char* text, int length,
                                       int baseLine, int type)
{
    m_strName = name;
    // Clearing this lets ParseText work again; while it is 1, a parse returns 0 at once.
    m_nParsed = 0;
    m_nBadIntake = 0;
    DropRunCaches();
    if (!text || length < 0)
        length = 0;
    // Only the very first character decides. Text starting with a space and then '<' is taken as
    // plain source.
    if (length > 0 && text[0] == '<') {
        Zu_XmlDoc doc;
        xmlNode* root = doc.LoadXML(text, length) ? doc.GetRootNode() : nullptr;
        if (!root || !root->name || zu_nullstricmp(reinterpret_cast<const char*>(root->name), "Script") != 0) {
            // Not a "Script" document: the text must not compile as an empty script.
            m_strSource = Zu_XString();
            m_nBaseLine = baseLine;
            // The flag makes a later ParseText fail with a syntax error even if the caller ignored
            // this return value.
            m_nBadIntake = 1;
            return ZU_E_SYNTAX;
        }
        Zu_XmlNode node(root);
        const char* typeName = node.GetAttrStr("type");
        if (typeName && *typeName) {
            // A name that is not in the table leaves m_nScriptType as it was; the type argument is
            // used only when the attribute is absent or empty.
            int found = ScriptTypes().ConvToValue(typeName, -1);
            if (found != -1)
                m_nScriptType = found;
        } else {
            m_nScriptType = type;
        }
        const char* value = node.GetValue();
        m_strSource.Set(value ? value : "", -1);
        m_nBaseLine = baseLine;
        return 0;
    }
    m_nScriptType = type;
    m_strSource.Set(text, length);
    m_nBaseLine = baseLine;
    return 0;
}

int32_t Zu_ScriptModule::SetScriptInfo(const Zu_XString& name, const Zu_XString& text, int type)
{
    return SetScriptInfo(name, text, text.GetLength(), 0, type);
}

// ---- parse driver ----

int32_t Zu_ScriptModule::ParseScript(Zu_Object* compileContext)
{
    ClearLocalVariables();
    int32_t status = ParseText(compileContext, -2, 0, true);
    if (m_nParsed)
        m_strSource = Zu_XString();
    return status;
}

int32_t Zu_ScriptModule::ParseSource(Zu_Object* compileContext, int superState, int keep)
{
    // Unlike ParseScript, this keeps locals already declared and does not ask for completion
    // values.
    return ParseText(compileContext, superState, keep, false);
}

int32_t Zu_ScriptModule::ParseText(Zu_Object* compileContext, int superState, int keep, bool completion)
{
    if (m_nParsed == 1)
        return 0;
    // Nested compiles share these statics, so only the outermost one resets them. The test must
    // come before depth is constructed, as that object stands for this compile.
    if (Zu_CompileDepth::Current() == 0) {
        Zu_CompileDepth::s_records = 0;
        Zu_CompileDepth::s_outOfMemory = false;
        Zu_CompileDepth::s_stackShort = false;
    }
    Zu_CompileDepth depth;
    Zu_ParseUtil pu;
    m_plainCall = 0;
    m_lateLocalNames = 0;
    pu.Attach(m_strSource, m_strSource.GetLength(), &m_opList, keep);
    pu.m_nSuperState = superState;
    pu.m_nCompletion = completion ? 1 : 0;

    int32_t status;
    if (m_nBadIntake || !depth.Ok()) {
        status = ZU_E_SYNTAX;
    } else {
        status = CompileStatements(compileContext, pu);
        // Status 0 alone is not success: the compiler may stop at a token it could not use, and
        // then the remaining text makes this a syntax error.
        if (status == 0 && pu.m_nLastToken == 0) {
            if (completion)
                ZuKeepLastCompletions(m_opList);
            m_nParsed = 1;
            m_nUsesEval = pu.m_nUsesEval;
            m_nUsesArguments = pu.m_nUsesArguments;
        } else if (status == 0) {
            status = ZU_E_SYNTAX;
        }
        // The flag is shared, so a nested compile may have set it. It overrides even a successful
        // status, and the module must not count as parsed.
        if (Zu_CompileDepth::s_outOfMemory) {
            m_nParsed = 0;
            status = ZU_E_NOTAVAILABLE;
        }
    }
    // A failed include is returned to the caller without being recorded here.
    if (status != 0 && status != ZU_E_INCLUDEFAILED)
        ZuRecordParseError(*this, pu, status);
    if (m_nParsed == 1)
        m_strSource = Zu_XString();
    return status;
}

void ZuRecordParseError(const Zu_ScriptModule& module, Zu_ParseUtil& pu, int32_t code)
{
    int tokenLength = 0;
    // The start is saved first because NextToken moves the position past the token that is to be
    // quoted.
    int32_t start = pu.m_nPos;
    if (pu.NextToken(&tokenLength) < 0)
        tokenLength = 0;
    Zu_XString text;
    if ((code == ZU_E_PARSETEXT || code == ZU_E_REDECLARED) && tokenLength > 0 && pu.m_pSource)
        text.Set(pu.m_pSource + start, tokenLength);
    ZuRecordParseError(module, pu, code, text);
}

void ZuRecordParseError(const Zu_ScriptModule& module, Zu_ParseUtil& pu, int32_t code,
                        const Zu_XString& text)
{
    // Both tests are needed: the record count restarts with each outermost compile, so an equal
    // code left from an earlier run does not suppress this error.
    if (ZuLastManagedError() == code && Zu_CompileDepth::s_records > 0)
        return;  // a compile nested in this one recorded it first
    ++Zu_CompileDepth::s_records;
    Zu_ParseErrorObject* error = new Zu_ParseErrorObject();
    error->AddRef();
    error->m_strName = module.GetModuleName();
    error->m_nLine = module.GetBaseLine() + (pu.m_nLine < 0 ? 0 : pu.m_nLine) + 1;
    error->m_nCode = code;
    error->m_strKind.Set("ParseError", -1);
    error->m_strText = text;
    Zu_Variant value;
    value.SetObjectValue(error, 0);
    error->Release();
    ZuSetLastManagedError(code, value);
}

// ---- include tree and locals ----

int Zu_ScriptModule::IsIncluded(const Zu_XString& path) const
{
    // The module counts as included in itself. The search then goes down depth first and relies on
    // the include tree having no cycle.
    if (zu_nullstrcmp(m_strName, path) == 0)
        return 1;
    for (int32_t i = 0; i < GetIncludeCount(); ++i) {
        Zu_ScriptModule* module = GetInclude(i);
        if (module && module->IsIncluded(path))
            return 1;
    }
    return 0;
}

int Zu_ScriptModule::IsIncludedBy(const Zu_XString& path) const
{
    // Walks up through the includers, starting with this module, so a path found here would close
    // a cycle if included again.
    for (const Zu_ScriptModule* module = this; module; module = module->m_pIncluding) {
        if (zu_nullstrcmp(module->m_strName, path) == 0)
            return 1;
    }
    return 0;
}

Zu_ScriptModule* Zu_ScriptModule::GetInclude(int32_t i) const noexcept
{
    if (!m_includes)
        return nullptr;
    // The cast is unchecked, so the array must hold nothing but modules, as AddInclude's parameter
    // ensures.
    return static_cast<Zu_ScriptModule*>(m_includes->GetBody().GetAt(i));
}

bool Zu_ScriptModule::AddInclude(Zu_ScriptModule* module)
{
    if (!m_includes) {
        m_includes = new Zu_ObjectArrayObject();
        m_includes->AddRef();
    }
    // Only the downward link is made here; m_pIncluding of the added module is not touched. A
    // negative index from Add means failure.
    return m_includes->GetBody().Add(module) >= 0;
}

int32_t Zu_ScriptModule::ClearLocalVariables()
{
    m_plainCall = 0;
    m_lateLocalNames = 0;
    if (m_pLocals) {
        Zu_ScriptLocalTable* locals = m_pLocals;
        // The member is cleared before the delete, so code reached while the values are destroyed
        // finds no table.
        m_pLocals = nullptr;
        delete locals;
    }
    return 0;
}

int32_t Zu_ScriptModule::DeclareLocal(const Zu_XString& name, uint8_t attr)
{
    m_plainCall = 0;
    m_lateLocalNames = 0;
    if (!m_pLocals)
        m_pLocals = new Zu_ScriptLocalTable();
    // Declaring a name twice returns the first slot, and the attribute given the second time is
    // ignored.
    int32_t slot = m_pLocals->FindIndex(name);
    if (slot >= 0)
        return slot;
    slot = m_pLocals->AddName(name);
    if (slot >= 0)
        m_pLocals->GetAt(slot)->m_value.SetAttribute(attr);
    return slot;
}

// ---- dump ----

std::atomic<bool> g_zuDumpOpsSwitch(false);

Zu_XString Zu_ScriptModule::DumpCode(int level) const
{
    Zu_XString out;
    // Relaxed order is enough because the switch guards no other data. While it is off, the result
    // is an empty string.
    if (!g_zuDumpOpsSwitch.load(std::memory_order_relaxed))
        return out;
    // Function bodies follow their ZUEXPR_RV_FUNCTION line one level deeper.
    ZuExprDumpOps(out, m_strName, m_opList, level, &ZuFunctionDumpResolver);
    return out;
}

Zu_XString Zu_ScriptModule::DumpCode(const Zu_ExprOpList* /*list*/) { return Zu_XString(); }
