// Zu_JRegExpObject: the script regular expression: a PCRE pattern (through Zu_Regex) with the
// flags global, ignoreCase and multiline, its source text and the state that makes repeated
// global searches advance. exec and test record their match in the RegExp constructor's statics.
#pragma once

#include <cstdint>
#include <vector>

#include "ScriptLib/builtins/Zu_JObjectObject.h"
#include "foundation/Zu_Regex.h"
#include "foundation/Zu_XString.h"
#include "object/Zu_ObjectMap.h"
#include "object/Zu_ObjectPtr.h"
#include "platform/Zu_Platform.h"
#include "value/Zu_Variant.h"

// Compile and exec options shared by every pattern a script supplies (also the DOM's search by
// text value): UTF-8 mode is the helper's own, so only these bits are passed.
constexpr int ZU_JREGEXP_COMPILE_OPTIONS = ZU_REGEX_NEWLINE_ANY;
constexpr int ZU_JREGEXP_EXEC_OPTIONS = ZU_REGEX_NOTEMPTY | ZU_REGEX_NEWLINE_ANY;

// The status of a failed compile of a script's pattern, from Zu_Regex's error values:
// 0x8500011B (bad {} count), 0x85000118 (missing "]"), 0x85000119 (bad class), 0x85000117
// (missing ")"), 0x8500011A (any other error, malformed UTF-8 included).
ZU_API int32_t ZuRegExpCompileStatus(const Zu_Regex& regex);

// The byte offsets of one match: pair k is (start, end) of group k (0 the whole match), -1, -1
// for a group that took no part.
typedef std::vector<int, Zu_PoolAllocator<int>> Zu_JRegExpOffsets;

// What a search needs from the script world: the global object and its "RegExp" constructor
// (whose statics record the match) and, when a match array is made, its "Array" constructor.
struct Zu_JRegExpEnv {
    Zu_Object* global = nullptr;
    Zu_ObjectPtr regExpCtor;
    Zu_ObjectPtr arrayCtor;
};

// Invariants: the pattern is compiled or absent (never half made); capture count is that of the
// compiled pattern (-1 before the first compile). Last match start and next start are byte
// offsets into the last subject; the next start is used only while the last search matched.
class ZU_API Zu_JRegExpObject : public Zu_JObjectObject {
public:
    Zu_JRegExpObject() noexcept;
    ~Zu_JRegExpObject() override;
    Zu_JRegExpObject(const Zu_JRegExpObject&) = delete;
    Zu_JRegExpObject& operator=(const Zu_JRegExpObject&) = delete;

    static const char* _TypeName() noexcept;  // "JRegExpObject"
    static ZuTypeCode _TypeCode() noexcept;
    // The object itself when it is a RegExp object, else null.
    static Zu_JRegExpObject* AsJRegExpObject(const Zu_Object* object) noexcept;

    // A new RegExp with its prototype from global's "RegExp" member (none when that is missing)
    // and runBase as run-base object, compiled from pattern and flags (null: compile with one
    // argument). Returned with one reference for the caller; null when the compile fails (status
    // says why) or memory runs out (ZU_E_NOTAVAILABLE).
    static Zu_JRegExpObject* Create(const Zu_Object* global, Zu_Object* runBase,
                                    const Zu_XString& pattern, const Zu_XString* flags,
                                    int32_t& status);

    // The RegExp constructor called as a function (or through new): self's "RegExp" member is
    // the constructor (-1 without it). Two or more arguments compile pattern and flags; one
    // RegExp argument is returned itself; otherwise the text of one argument ("//" without
    // any) is compiled. A failed compile returns its status (result EMPTY with two arguments,
    // NULL otherwise).
    static int32_t method_RegExp(Zu_Object* self, const Zu_Variant* args, int count,
                                 Zu_Variant& result);

    // ---- identity and conversions ----
    const char* GetTypeName() const override;
    int IsInstanceOf(ZuTypeCode typeCode) const override;
    int IsInstanceOf(const char* typeName) const override;
    // "/" source "/" then "i", "g", "m" for the flags set, 1.
    int ConvToString(Zu_XString& out) const override;
    // Frees the pattern, then the script object's members and prototype link.
    void OnDestroy() override;

    ZU_DECLARE_OBJECT_MAP()

    // ---- compile ----
    // A literal "/" pattern "/" flags (the last "/" ends the pattern): compile's status;
    // ZU_E_REGEXPSYNTAX when the text does not start with "/" or has no second "/".
    int32_t Parse(const Zu_XString& literal);
    // compile(pattern[, flags]): flags null means one argument. 0 on success; on a bad flag
    // letter ZU_E_REGEXPSYNTAX with the old pattern kept; a pattern error frees the pattern.
    int32_t Compile(const Zu_XString& pattern, const Zu_XString* flags);
    // Takes compiled's pattern, source and flags, as a compile of its source and flags would:
    // 0, or ZU_E_NOTAVAILABLE when compiled has no pattern or the copy finds no memory (this
    // object then has none either).
    int32_t CopyCompiled(const Zu_JRegExpObject& compiled);

    // ---- state ----
    bool IsCompiled() const noexcept { return m_regex.IsCompiled(); }
    int GetGlobal() const noexcept { return m_global; }
    void SetGlobal(int global) noexcept { m_global = global ? 1 : 0; }
    int GetIgnoreCase() const noexcept { return m_ignoreCase; }
    int GetMultiline() const noexcept { return m_multiline; }
    const Zu_XString& GetSource() const noexcept { return m_source; }
    int GetCaptureCount() const noexcept { return m_captureCount; }
    int32_t GetLastMatchStart() const noexcept { return m_lastMatchStart; }
    int32_t GetNextStart() const noexcept { return m_nextStart; }
    // Last match start -1, next start 0: the next search starts at the beginning.
    void ResetMatchState() noexcept
    {
        m_lastMatchStart = -1;
        m_nextStart = 0;
    }
    // Puts back a state taken before: a loop over one text drives its own position this way, so
    // script code run between its searches (a replacement function) cannot move it.
    void SetMatchState(int32_t lastMatchStart, int32_t nextStart) noexcept
    {
        m_lastMatchStart = lastMatchStart;
        m_nextStart = nextStart;
    }

    // ---- searching (exec and test, and the String members that borrow the object) ----
    // env := what a search needs; ZU_E_NOTAVAILABLE without a compiled pattern, run-base object,
    // global object, "RegExp" member or (withArray) "Array" member.
    int32_t PrepareSearch(bool withArray, Zu_JRegExpEnv& env) const;
    // One search of subject (checked once by the caller) from the state's start; updates the
    // state. 1 with offsets filled (capture count + 1 pairs), 0 no match, ZU_E_NOTAVAILABLE
    // when the matcher gave up (step or recursion limit, no memory).
    int32_t Search(const Zu_RegexSubject& subject, Zu_JRegExpOffsets& offsets);
    // The statics of the RegExp constructor after a match of subject.
    void WriteStatics(const Zu_JRegExpEnv& env, const Zu_XString& subject,
                      const Zu_JRegExpOffsets& offsets) const;
    // The match array of a match of subject: elements 0..capture count and the members index,
    // input and (global) lastIndex. ZU_E_NOTAVAILABLE when no array can be made.
    int32_t MakeMatchArray(const Zu_JRegExpEnv& env, const Zu_XString& subject,
                           const Zu_JRegExpOffsets& offsets, Zu_Variant& out) const;

    // ---- script members ----
    int32_t prop_global(Zu_Variant& out);
    int32_t prop_ignoreCase(Zu_Variant& out);
    int32_t prop_multiline(Zu_Variant& out);
    int32_t prop_source(Zu_Variant& out);
    int32_t prop_lastIndex(Zu_Variant& out);
    int32_t prop_setLastIndex(const Zu_Variant& value);
    int32_t method_compile(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_exec(const Zu_Variant* args, int count, Zu_Variant& result);
    int32_t method_test(const Zu_Variant* args, int count, Zu_Variant& result);

private:
    int32_t ExecOrTest(const Zu_Variant* args, int count, Zu_Variant& result, bool makeArray);

    Zu_Regex m_regex;
    int m_global;
    int m_ignoreCase;
    int m_multiline;
    Zu_XString m_source;
    int32_t m_lastMatchStart;
    int32_t m_nextStart;
    int m_captureCount;
};

// A new empty script array (the global "Array" handler's, prototype from env's constructor).
// ZU_E_NOTAVAILABLE when the global has no Array.
ZU_API int32_t ZuNewScriptArray(const Zu_JRegExpEnv& env, Zu_ObjectPtr& out);
