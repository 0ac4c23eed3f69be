// Zu_ParseUtil: the script tokeniser, whose token kinds are operation codes, and the compile
// state a module's compiler keeps in the same record while it compiles.
#pragma once

#include <cstdint>

#include "ScriptLib/compile/Zu_ExprOp.h"
#include "ScriptLib/compile/Zu_ExprOpList.h"
#include "foundation/Zu_Regex.h"
#include "foundation/Zu_XStrArrayBase.h"
#include "object/Zu_HashArray.h"
#include "object/Zu_TypedArray.h"
#include "platform/Zu_Platform.h"

// A plain record, made on the stack of whoever compiles or scans one text. The source and the
// target list are borrowed: both must outlive the record's use of them.
class ZU_API Zu_ParseUtil {
public:
    ZU_POOL_NEW_DELETE

    // One open compound statement of the statement compiler.
    struct StatementContext {
        ZU_POOL_NEW_DELETE

        int32_t kind = 0;             // the statement's token (ZUEXPR_OP_BRACE for a plain block)
        int32_t continueTarget = 0;   // operation index `continue` jumps to (loops)
        int32_t savedBlockCount = 0;  // block count when the statement began
        int32_t closedCount = 0;      // block names removed when it ended
        Zu_XStrArrayBase labels;      // labels written directly before it
        Zu_IntArrayBase breakJumps;   // indices of the jumps its `break`s emitted
        Zu_ExprOpList caseList;       // a switch's case table
        int32_t defaultTarget = 0;    // a switch's default body; 0 when none
    };

    Zu_ParseUtil();
    ~Zu_ParseUtil();
    Zu_ParseUtil(const Zu_ParseUtil&) = delete;
    Zu_ParseUtil& operator=(const Zu_ParseUtil&) = delete;

    // Starts reading length bytes of source (null or a negative length: no text) at position 0,
    // line 0, appending to list. keep 0 empties the list (its op count becomes 0, its pages
    // stay); otherwise new operations follow those already there. The text is checked as UTF-8
    // here, once: the tokeniser stops with ZU_E_INVALIDCHAR at the first malformed byte.
    void Attach(const char* source, int length, Zu_ExprOpList* list, int keep);

    // The kind of the token at the position: an operation code (positive), 0 at the end of the
    // text, or a failure (ZU_E_EXPECTSEMICOLON, ZU_E_INVALIDCHAR, ZU_E_UNTERMSTRING,
    // ZU_E_UNTERMCOMMENT, ZU_E_BADNUMBER). Blanks and comments before the token are passed (the
    // line counts their line feeds); the position is left at the token's first byte, and the
    // caller adds *tokenLength (bytes) to take it. On the end and on failure *tokenLength is 0;
    // a failure leaves the position at the offending token, or at the first malformed UTF-8
    // byte when the token or comment runs into it. A ZUEXPR_OP_NUMBER token sets the number kind
    // and value. tokenLength may be null.
    int NextToken(int* tokenLength);

    // Length of the word at text (ASCII letters, digits and "_"): the index of the first other
    // byte, or length when a zero byte or the end comes first; a length below 1 is returned as is.
    static int FindWordEnd(const char* text, int length);
    // Length of the quoted string at text, both quotes included, or -1 (no quote first, a line
    // end or zero byte inside, or no closing quote). A backslash passes the next byte (CR LF as
    // one).
    static int FindQuoteEnd(const char* text, int length);
    // Length of the regular-expression literal at text, its flags included, or -1 (no "/" first,
    // or a line feed before the closing "/"); an unclosed literal runs to the end of the range.
    static int FindRegExpEnd(const char* text, int length);

    // The name spelt by the length bytes of a name token at text: its backslash-u escapes
    // decoded (to UTF-8, a surrogate pair to its one character), the text as it stands when it
    // has none.
    static Zu_XString DecodeName(const char* text, int length);
    // name as this record (or the record whose compile it runs inside) first met that text:
    // the member names of one compiled text, its function bodies included, share one block per
    // spelling, so member lookups meet the stored name's own text. name itself when it cannot
    // be kept.
    Zu_XString ShareName(const Zu_XString& name);

    // Bytes before the first malformed UTF-8 sequence (the whole length when there is none):
    // the range to give FindRegExpEnd and FindQuoteEnd at the position.
    int32_t GetValidLength() const { return m_nValidLength; }

    // The value of the last ZUEXPR_OP_NUMBER token: INT32 for kind 1, DOUBLE for kind 2.
    void GetNumberValue(Zu_Variant& out) const;

    // ---- statement contexts, innermost last; the record owns them ----
    // A new innermost context of that kind (every other field zero or empty); null when the pool
    // is exhausted.
    StatementContext* PushContext(int32_t kind);
    // Removes and frees the innermost context (nothing when none is open).
    void PopContext();
    int32_t GetContextCount() const { return m_contexts.GetCount(); }
    // Context i (0 outermost), or null outside [0, count).
    StatementContext* GetContext(int32_t i) const
    {
        return static_cast<StatementContext*>(m_contexts.GetAt(i));
    }
    StatementContext* TopContext() const { return GetContext(GetContextCount() - 1); }

    // ---- the text and the tokeniser's position ----
    const char* m_pSource;  // not owned
    int32_t m_nLength;      // bytes of text
    int32_t m_nPos;         // byte offset of the next token (-1 until attached)
    int32_t m_nLine;        // line feeds passed so far (-1 until attached)

    // ---- compile state (the compiler's fields) ----
    int32_t m_nLastToken;   // the token that ended the latest expression
    int32_t m_nNumberKind;  // 1 integer, 2 double: set with every ZUEXPR_OP_NUMBER token
    union {
        int32_t intVal;     // kind 1
        double dblVal;      // kind 2
    } m_numberValue;
    Zu_ExprOpList* m_pList;        // target list; not owned
    Zu_XStrArrayBase m_blockNames; // open block-scoped names, oldest first (index = block slot)
    int32_t m_nEvalFlag;           // 1 while an eval text compiles
    int32_t m_nUsesEval;
    int32_t m_nUsesArguments;
    int32_t m_nSuperState;         // -2 after construction: super not allowed
    int32_t m_nPendingLabelPos;    // -1 after construction
    Zu_XStrArrayBase m_pendingLabels;
    int32_t m_nMarkedLine;         // -1 after construction
    int32_t m_nTakenLine = -1;     // line of the last token the compiler took (same-line tests)
    int32_t m_nCompletion = 0;     // 1: expression statements keep their completion value

private:
    // Length of the name the identifier pattern matches at pos, 0 when none.
    int IdentifierAt(int32_t pos) const;
    // True when the escapes of the name of length bytes at pos spell a name the identifier
    // pattern takes without escapes (no zero, no lone surrogate, no other character).
    bool EscapedNameIsValid(int32_t pos, int length) const;
    // Reads the number at the position (a digit, or "." and a digit); its code or a failure.
    int ReadNumber(int* tokenLength);
    // Stops at the first malformed byte (or the end): the status for reaching m_nValidLength.
    int EndOfValidText();

    Zu_Regex m_identifier;         // compiled once per record
    Zu_RegexSubject m_subject;     // the well-formed prefix of the text, checked once
    int32_t m_nValidLength;        // bytes before the first malformed UTF-8 sequence
    Zu_PVOIDArrayBase m_contexts;  // StatementContext*, owned
    Zu_XStrHashArrayBase m_names;  // the texts ShareName gives
    // The table ShareName uses: m_names, or that of the record whose compile this one runs
    // inside (a function body's), so the bodies of one text share their member names too.
    Zu_XStrHashArrayBase* m_pNames;
    Zu_XStrHashArrayBase* m_pOuterNames;  // the thread's table before this record's
};
