// Zu_ExprOpList: the opcode table, the paged operation list and the code dump.
#include "ScriptLib/compile/Zu_ExprOpList.h"

#include <cstdio>
#include <new>

namespace {

constexpr Zu_ExprOpInfo s_opInfo[] = {
#define ZU_EXPR_OP(kind, name, value, level, dump, keyword) \
    {value, level, dump, "ZUEXPR_" #kind "_" #name, keyword},
#include "ScriptLib/compile/Zu_ExprOpcodes.def"
};

// Index of each code's row, for the code-to-row switch below.
enum ZuExprOpRow {
#define ZU_EXPR_OP(kind, name, value, level, dump, keyword) kRow_##kind##_##name,
#include "ScriptLib/compile/Zu_ExprOpcodes.def"
};

// The table's own rules, checked once by the compiler: levels are the low nibble of bracket and
// operator codes and 0 elsewhere; ZUEXPR_RV_ names exactly the codes from 0x5000.
constexpr bool TableIsConsistent()
{
    for (const Zu_ExprOpInfo& row : s_opInfo) {
        if (row.code <= 0 || row.level != ZuExprOpLevel(row.code))
            return false;
        const bool rv = row.name[7] == 'R' && row.name[8] == 'V';
        if (rv != (row.code >= 0x5000))
            return false;
    }
    return true;
}
static_assert(sizeof(s_opInfo) / sizeof(s_opInfo[0]) == ZU_EXPR_OPCODE_COUNT, "one row per code");
static_assert(TableIsConsistent(), "binding levels and name prefixes follow the code values");

// Deeper nesting than this is not dumped (function bodies nest as deep as the compiler allows).
constexpr int kMaxDumpLevel = 200;

void AppendIndent(Zu_XString& out, int level)
{
    for (int i = 0; i <= level; ++i)
        out += "    ";
}

void AppendValue(Zu_XString& out, const Zu_Variant& value)
{
    Zu_XString text;
    value.ToString(text);
    out += text;
}

void AppendNumber(Zu_XString& out, const char* format, int number)
{
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, format, number);
    out += buffer;
}

// Calls the object's destroy hook and cuts its parent link, through the owned-child release of
// a variant (the hook is not public): the temporary holds its own reference.
void DestroyHeldObject(const Zu_Variant& value)
{
    Zu_Object* object = value.ToObject();
    if (!object)
        return;
    Zu_Variant owner;
    owner.SetObjectValue(object, 1);
    owner.Reset();
}

void FreePage(Zu_ExprOp* page)
{
    // Hooks first, while every record of the page is still intact: a hook may read others.
    for (int i = 0; i < Zu_ExprOpList::kPageSize; ++i)
        DestroyHeldObject(page[i].op_val);
    for (int i = 0; i < Zu_ExprOpList::kPageSize; ++i)
        page[i].~Zu_ExprOp();
    ZuMemFree(page);
}

}  // namespace

// ---- the opcode table ----

extern "C" const Zu_ExprOpInfo* ZuExprOpGetInfo(int code)
{
    switch (code) {  // a value written twice in the table fails to compile here
#define ZU_EXPR_OP(kind, name, value, level, dump, keyword) \
    case value:                                             \
        return &s_opInfo[kRow_##kind##_##name];
#include "ScriptLib/compile/Zu_ExprOpcodes.def"
    default:
        return nullptr;
    }
}

extern "C" const char* ZuExprOpName(int code)
{
    const Zu_ExprOpInfo* info = ZuExprOpGetInfo(code);
    return info ? info->name : nullptr;
}

extern "C" const Zu_ExprOpInfo* ZuExprOpInfoAt(int index)
{
    return index >= 0 && index < ZU_EXPR_OPCODE_COUNT ? &s_opInfo[index] : nullptr;
}

// ---- the record ----

const Zu_ExprOp Zu_ExprOp::_ZuNullExprOp;

Zu_ExprOp::Zu_ExprOp(const Zu_ExprOp& other) noexcept
    : opcode(other.opcode), op_idx(other.op_idx), op_pos(other.op_pos)
{
    op_val.SetValue(other.op_val);
    op_val.SetAttribute(other.op_val.GetAttribute());
}

Zu_ExprOp& Zu_ExprOp::operator=(const Zu_ExprOp& other) noexcept
{
    if (this == &other)
        return *this;
    opcode = other.opcode;
    op_idx = other.op_idx;
    op_pos = other.op_pos;
    // Reset first so no owned-child flag of the old value carries over to the copy.
    Zu_Variant copy;
    copy.SetValue(other.op_val);  // other may live inside what op_val holds
    op_val.Reset();
    op_val.SetValue(copy);
    op_val.SetAttribute(other.op_val.GetAttribute());
    return *this;
}

// ---- the list ----

Zu_ExprOpList::Zu_ExprOpList(const Zu_ExprOpList& other) : Zu_ExprOpList()
{
    *this = other;
}

bool Zu_ExprOpList::MakePages(int32_t page)
{
    while (m_nPageCount <= page) {
        void* block = ZuMemAlloc(sizeof(Zu_ExprOp) * kPageSize);
        if (!block)
            return false;
        Zu_ExprOp* records = static_cast<Zu_ExprOp*>(block);
        for (int i = 0; i < kPageSize; ++i)
            new (&records[i]) Zu_ExprOp();
        if (m_pages.Add(records) < 0) {
            ZuMemFree(block);  // default records hold nothing
            return false;
        }
        if (m_nPageCount == 0)
            m_pFirstPage = records;
        ++m_nPageCount;
    }
    return true;
}

Zu_ExprOp* Zu_ExprOpList::PushBack(const Zu_ExprOp* op)
{
    if (m_nOpCount == INT32_MAX)
        return nullptr;
    const int32_t i = m_nOpCount;
    if (!MakePages(i >> kPageShift))
        return nullptr;
    Zu_ExprOp* record = GetItem(i);
    m_nOpCount = i + 1;
    if (op) {
        if (op != record)
            *record = *op;
    } else {
        record->Reset();
    }
    return record;
}

Zu_ExprOp* Zu_ExprOpList::GetSafeItem(int32_t i)
{
    if (i < 0) {
        if (m_nOpCount == 0)
            return nullptr;
        i = m_nOpCount - 1;
    }
    if (!MakePages(i >> kPageShift))
        return nullptr;
    return GetItem(i);
}

int32_t Zu_ExprOpList::SetCount(int32_t n)
{
    if (n < 0 || n > m_nOpCount)
        return -1;
    m_nOpCount = n;
    return n;
}

void Zu_ExprOpList::Clear()
{
    // Detach everything first: a destroy hook may reach back into this list.
    Zu_PVOIDArray pages = m_pages;
    const int32_t pageCount = m_nPageCount;
    m_pages = Zu_PVOIDArray();
    m_pFirstPage = nullptr;
    m_nPageCount = 0;
    m_nOpCount = 0;
    for (int32_t p = 0; p < pageCount; ++p) {
        Zu_ExprOp* page = static_cast<Zu_ExprOp*>(pages.GetAt(p));
        if (page)
            FreePage(page);
    }
}

Zu_ExprOpList& Zu_ExprOpList::operator=(const Zu_ExprOpList& other)
{
    if (this == &other)
        return *this;
    Clear();
    for (int32_t p = 0; p < other.m_nPageCount; ++p) {
        const Zu_ExprOp* source = static_cast<const Zu_ExprOp*>(other.m_pages.GetAt(p));
        void* block = ZuMemAlloc(sizeof(Zu_ExprOp) * kPageSize);
        if (!block || !source) {
            ZuMemFree(block);
            break;
        }
        Zu_ExprOp* records = static_cast<Zu_ExprOp*>(block);
        for (int i = 0; i < kPageSize; ++i)
            new (&records[i]) Zu_ExprOp(source[i]);
        if (m_pages.Add(records) < 0) {
            for (int i = 0; i < kPageSize; ++i)
                records[i].~Zu_ExprOp();
            ZuMemFree(block);
            break;
        }
        if (m_nPageCount == 0)
            m_pFirstPage = records;
        ++m_nPageCount;
    }
    // A copy cut short by an exhausted pool keeps what it could make.
    const int64_t room = int64_t(m_nPageCount) * kPageSize;
    m_nOpCount = other.m_nOpCount < room ? other.m_nOpCount : int32_t(room);
    return *this;
}

// ---- the code dump ----

void ZuExprDumpOp(Zu_XString& out, const Zu_ExprOp& op, Zu_ExprDumpResolver resolver)
{
    const Zu_ExprOpInfo* info = ZuExprOpGetInfo(op.opcode);
    if (!info) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "UNKNOWN_OP(%d,%x) (op_val=", int(op.opcode),
                      unsigned(uint16_t(op.opcode)));
        out += buffer;
        AppendValue(out, op.op_val);
        AppendNumber(out, "), (op_pos=%d)", op.op_idx);
        AppendNumber(out, ", (op_pos=%d)", op.op_pos);
        return;
    }
    switch (info->dump) {
    case ZU_DUMP_FUNCTION: {
        Zu_ExprDumpFunction function = {nullptr, nullptr, nullptr};
        if (resolver && resolver(op, function)) {
            AppendNumber(out, "ZUEXPR_RV_FUNCTION (op_pos=%d) : ", op.op_pos);
            out += function.name ? function.name : "";
        } else {
            out += "ZUEXPR_RV_FUNCTION : null Function";
        }
        return;
    }
    case ZU_DUMP_RETURN:
        out += info->name;
        AppendNumber(out, "  (op_idx=%d)", op.op_idx);
        AppendNumber(out, ", (op_pos=%d)", op.op_pos);
        return;
    case ZU_DUMP_STRICT_V:
        out += info->name;
        out += " (op_val=";
        AppendValue(out, op.op_val);
        AppendNumber(out, "), (op_pos=%d)", op.op_idx);
        AppendNumber(out, ", (op_pos=%d)", op.op_pos);
        return;
    default:
        break;
    }
    out += info->name;
    const char* separator = " ";
    if (info->dump & ZU_DUMP_VAL) {
        out += separator;
        out += "(op_val=";
        AppendValue(out, op.op_val);
        out += ")";
        separator = ", ";
    }
    if (info->dump & ZU_DUMP_IDX) {
        out += separator;
        AppendNumber(out, "(op_idx=%d)", op.op_idx);
        separator = ", ";
    }
    if (info->dump & ZU_DUMP_POS) {
        out += separator;
        AppendNumber(out, "(op_pos=%d)", op.op_pos);
    }
}

void ZuExprDumpOps(Zu_XString& out, const char* moduleName, const Zu_ExprOpList& list, int level,
                   Zu_ExprDumpResolver resolver)
{
    if (level < 0)
        level = 0;
    if (level > kMaxDumpLevel)
        return;
    AppendIndent(out, level);
    out += "Dump Script : ";
    out += moduleName ? moduleName : "";
    out += "\n";
    const int32_t count = list.GetCount();
    for (int32_t i = 0; i < count; ++i) {
        const Zu_ExprOp* op = list.GetItem(i);
        if (!op)
            break;
        AppendIndent(out, level);
        AppendNumber(out, "%4d: ", i);
        ZuExprDumpOp(out, *op, resolver);
        out += "\n";
        if (op->opcode == ZUEXPR_RV_FUNCTION && resolver) {
            Zu_ExprDumpFunction function = {nullptr, nullptr, nullptr};
            if (resolver(*op, function) && function.body)
                ZuExprDumpOps(out, function.bodyName, *function.body, level + 1, resolver);
        }
    }
}
