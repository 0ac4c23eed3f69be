// Zu_ExprOpList: the flat operation list of one compiled unit, kept in pages of 256 records
// that never move, and the text dump of such a list.
#pragma once

#include <cstdint>

#include "ScriptLib/compile/Zu_ExprOp.h"
#include "foundation/Zu_XString.h"
#include "object/Zu_TypedArray.h"
#include "platform/Zu_Platform.h"

class ZU_API Zu_ExprOpList {
public:
    ZU_POOL_NEW_DELETE

    static constexpr int kPageShift = 8;
    static constexpr int kPageSize = 1 << kPageShift;  // records per page

    Zu_ExprOpList() noexcept : m_nPageCount(0), m_nOpCount(0) {}
    Zu_ExprOpList(const Zu_ExprOpList& other);
    ~Zu_ExprOpList() { Clear(); }
    // Clears this list, then copies other page by page (all 256 records of each page); records
    // share other's texts and objects. Assigning a list to itself changes nothing.
    Zu_ExprOpList& operator=(const Zu_ExprOpList& other);

    // Appends one record and returns it: a copy of op when op is given (and is not that record
    // already), else the default record (an earlier compile's leftover is cleared first).
    // Null only when the pool cannot give a page or the count would pass the int32 range.
    Zu_ExprOp* PushBack(const Zu_ExprOp* op = nullptr);
    Zu_ExprOp* PushBack(const Zu_ExprOp& op) { return PushBack(&op); }
    // Record i, making the pages up to it (default records); the op count stays. A negative i
    // means the last operation (null when the list is empty); null when no page can be made.
    Zu_ExprOp* GetSafeItem(int32_t i);
    // Record i of a page already made, or null when i is negative or beyond the pages. Records
    // at or beyond the op count are not part of the list.
    Zu_ExprOp* GetItem(int32_t i) const
    {
        if (uint32_t(i) < uint32_t(kPageSize) && m_pFirstPage) [[likely]]
            return m_pFirstPage + i;
        if (i < 0 || (i >> kPageShift) >= m_nPageCount)
            return nullptr;
        return static_cast<Zu_ExprOp*>(m_pages.GetAt(i >> kPageShift)) + (i & (kPageSize - 1));
    }
    // The last operation, or null for an empty list.
    Zu_ExprOp* Last() const { return m_nOpCount > 0 ? GetItem(m_nOpCount - 1) : nullptr; }
    // Frees every page (objects held by records first get OnDestroy and lose their parent),
    // releases the page array and empties the list.
    void Clear();

    int32_t GetCount() const { return m_nOpCount; }
    int32_t GetPageCount() const { return m_nPageCount; }
    // Cuts the op count to n (0 .. count); the pages and their records stay, and a later
    // PushBack() without a record starts each reused record from its default state. The new
    // count, or -1 (unchanged) for n outside that range.
    int32_t SetCount(int32_t n);

private:
    // Makes pages until page index `page` exists; false when the pool is exhausted.
    bool MakePages(int32_t page);

    Zu_PVOIDArray m_pages;  // page pointers; the array object is made with the first page
    Zu_ExprOp* m_pFirstPage = nullptr;  // page 0 once made, read without the page array
    int32_t m_nPageCount;
    int32_t m_nOpCount;
};

// What the code dump needs of the function object in a ZUEXPR_RV_FUNCTION record's op_val.
struct Zu_ExprDumpFunction {
    const char* name;           // the function's name
    const char* bodyName;       // the name of its body module
    const Zu_ExprOpList* body;  // the body's operations; null: no body is dumped
};
// Fills info for op (a ZUEXPR_RV_FUNCTION record; op_pos 3 names the second body module) and
// returns true, or false when op_val holds no function object. Given by the module layer, which
// knows the function objects.
typedef bool (*Zu_ExprDumpResolver)(const Zu_ExprOp& op, Zu_ExprDumpFunction& info);

// Appends the dump of list to out: the line "Dump Script : <name>", then one line per operation,
// indented by four blanks times (level + 1). Function bodies are dumped one level deeper through
// resolver; without a resolver every ZUEXPR_RV_FUNCTION reads as "null Function".
ZU_API void ZuExprDumpOps(Zu_XString& out, const char* moduleName, const Zu_ExprOpList& list,
                          int level, Zu_ExprDumpResolver resolver);
// The text of one operation without indent or line end ("ZUEXPR_OP_ADD (op_val=2), ...");
// a ZUEXPR_RV_FUNCTION record writes its first line only.
ZU_API void ZuExprDumpOp(Zu_XString& out, const Zu_ExprOp& op, Zu_ExprDumpResolver resolver);
