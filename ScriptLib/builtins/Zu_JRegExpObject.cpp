// Zu_JRegExpObject: compile (flags, the \s rewrite, PCRE error mapping), exec and test, the match
// array and the RegExp constructor's statics.
#include "ScriptLib/builtins/Zu_JRegExpObject.h"

#include <cstring>
#include <vector>

#include "ScriptLib/builtins/Zu_JCheckedMethod.h"
#include "ScriptLib/builtins/Zu_JTextUnits.h"
#include "foundation/Zu_Status.h"
#include "foundation/Zu_StrUtil.h"

// Turns a script's pattern and flags into a compiled PCRE pattern and runs it over texts, keeping
// a position between searches so that a global pattern walks through its subject. Compile has to
// succeed before a search can run: it sorts out the flags, widens the blank escapes and resets the
// position. exec and test then share one path, ExecOrTest, which collects the constructors with
// PrepareSearch, finds a match with Search and passes one vector of byte offsets to MakeMatchArray
// and WriteStatics. Those two convert the positions they publish from bytes to text units.
static const char s_typeNameJRegExpObject[] = "JRegExpObject";

namespace {

// AddVariable flags of the statics a first match creates ("$0").
constexpr int kStaticFlags = ZU_ATTR_DONTENUM | ZU_ATTR_DONTDELETE | ZU_ATTR_READONLY;

// Groups matched without taking offsets from the pool.
constexpr int kStackPairs = 10;

// Used only to trim the two ends of a flags text; a blank between letters is not skipped and makes
// Compile reject the flags.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Removes the first occurrence of letter from flags; true when there was one.
bool TakeFlag(Zu_XString& flags, char letter)
{
    const int at = flags.Find(zu_wchar(letter));
    if (at < 0)
        return false;
    // Only one occurrence goes, so a repeated letter is left over: "gg" becomes "g", and Compile
    // rejects flags that are not empty once i, g and m have been taken.
    flags.Delete(at, 1);
    return true;
}

// The pattern as PCRE gets it: "\s" also covers \h and \v (PCRE's \s leaves out the no-break
// space and the other Unicode blanks). Outside a class "\s" becomes "[\s\h\v]" and "\S"
// "[^\s\h\v]"; inside a class "\s" becomes "\s\h\v" and "\S" stays (a class cannot nest a
// negated class). Other escapes are copied as their two bytes, so "\\s" is no rewrite.
Zu_XString RewritePattern(const Zu_XString& source)
{
    // For example, "a\s" comes out as "a[\s\h\v]" and "[\s,]" as "[\s\h\v,]". The loop only needs
    // to know whether it is inside a class, so it tracks where classes open and close and leaves
    // all other syntax for PCRE to judge.
    const char* p = source;
    const int n = source.GetLength();
    Zu_XString out;
    bool inClass = false;
    int classStart = -1;  // offset just past "[" or "[^": a "]" there is a literal
    for (int i = 0; i < n; ++i) {
        const char c = p[i];
        // A lone backslash at the very end has no partner byte; it fails this test and is copied
        // below like an ordinary character.
        if (c == '\\' && i + 1 < n) {
            const char e = p[i + 1];
            if (e == 's')
                out += inClass ? "\\s\\h\\v" : "[\\s\\h\\v]";
            else if (e == 'S' && !inClass)
                out += "[^\\s\\h\\v]";
            else {
                out += c;
                out += e;
            }
            // Steps over the escaped byte, so an escaped "[" or "]" never opens or closes a class
            // and the second backslash of a pair never starts a new escape.
            ++i;
            continue;
        }
        out += c;
        if (!inClass) {
            if (c == '[') {
                inClass = true;
                classStart = i + 1;
                // The "^" is copied here so that classStart can move past it: in "[^]a]" the "]"
                // at offset 2 is a literal and the one at offset 4 ends the class.
                if (i + 1 < n && p[i + 1] == '^') {
                    out += '^';
                    ++i;
                    classStart = i + 1;
                }
            }
            continue;
        }
        if (c == '[' && i + 1 < n && (p[i + 1] == ':' || p[i + 1] == '.' || p[i + 1] == '=')) {
            // A POSIX item such as "[:alpha:]": copied whole, its "]" does not end the class.
            const char kind = p[i + 1];
            int j = i + 2;
            while (j + 1 < n && !(p[j] == kind && p[j + 1] == ']'))
                ++j;
            // In "[[:alpha:]]" i is 1 and j stops at 8, so the 8 bytes ":alpha:]" are copied and i
            // becomes 9; the next round sees the "]" at 10, which ends the class. Without a
            // closing pair only the "[" has been copied, and the scan goes on with the byte after
            // it.
            if (j + 1 < n) {
                out += Zu_XString(p + i + 1, j + 2 - (i + 1));
                i = j + 1;
            }
            continue;
        }
        // Just past the opening a "]" is a member of the class, so "[]a]" is one class holding "]"
        // and "a". Ending it early would give a following \s the bracketed form inside a class.
        if (c == ']' && i != classStart)
            inClass = false;
    }
    return out;
}

// Text of bytes [start, end) of subject; empty for a group that took no part.
Zu_XString Piece(const Zu_XString& subject, int start, int end)
{
    // A group that took no part has start -1 and an empty one has end equal to start; both give an
    // empty text, so callers cannot tell them apart by the text alone.
    if (start < 0 || end <= start)
        return Zu_XString("", 0);
    // The whole subject is handed back as it is, without building a second text from its bytes.
    if (start == 0 && end == subject.GetLength())
        return subject;
    return Zu_XString(subject.GetDataPtr() + start, end - start);
}

Zu_Variant TextValue(const Zu_XString& text)
{
    Zu_Variant v;
    v.AssignString(text);
    return v;
}

Zu_Variant IntValue(int32_t n)
{
    Zu_Variant v;
    v.AssignInt32(n);
    return v;
}

// The member name of a static or element: "$" digit, or the decimal index.
Zu_XString IndexName(int i)
{
    Zu_XString name;
    name.Set(int32_t(i));
    return name;
}

// The object a global member holds, read with GetVariable; null when absent or no object.
Zu_Object* ReadGlobalObject(const Zu_Object* global, const char* name, Zu_ObjectPtr& out)
{
    Zu_Variant value;
    if (!global || global->GetVariable(Zu_XString(name), value, 0) != 0)
        return nullptr;
    // out keeps the object alive after the local value is gone; the raw pointer returned is good
    // only as long as the caller keeps out.
    out = value.Deref().ToObject();
    return out.GetPtr();
}

// A static written as the match describes; "$0" does not exist before the first match.
void WriteStatic(Zu_Object* ctor, const Zu_XString& name, const Zu_Variant& value)
{
    // Assignment is tried first, and the member is added only when that reports failure, so
    // kStaticFlags are given only when the static is created.
    if (ctor->SetVariable(name, value) != 0)
        ctor->AddVariable(name, value, kStaticFlags);
}

}  // namespace

int32_t ZuRegExpCompileStatus(const Zu_Regex& regex)
{
    // Meant for a compile that has failed: any code not listed, zero included, gives the general
    // syntax status, so this never returns success.
    switch (regex.GetErrorCode()) {
    case 4:
    case 5:
        return ZU_E_REGEXPREPEAT;
    case 6:
        return ZU_E_REGEXPBRACKET;
    case 7:
    case 8:
        return ZU_E_REGEXPCLASS;
    case 14:
    case 18:
    case 39:
        return ZU_E_REGEXPPAREN;
    case 85:  // the compile found too little of the thread's stack left
        return ZU_E_STACKFULL;
    default:
        return ZU_E_REGEXPSYNTAX;
    }
}

int32_t ZuNewScriptArray(const Zu_JRegExpEnv& env, Zu_ObjectPtr& out)
{
    // Cleared first, so that each failure below leaves the caller with a null pointer and not an
    // earlier array.
    out.Release();
    if (!env.global || !env.arrayCtor)
        return ZU_E_NOTAVAILABLE;
    Zu_Variant made;
    // The array comes from calling the global's own "Array" member without arguments;
    // env.arrayCtor is only tested for presence. A result that is no script object counts as not
    // available.
    if (env.global->CallMethod(Zu_XString("Array"), nullptr, 0, made) != 0)
        return ZU_E_NOTAVAILABLE;
    Zu_JObjectObject* array = Zu_JObjectObject::AsJObjectObject(made.Deref().ToObject());
    if (!array)
        return ZU_E_NOTAVAILABLE;
    out = array;
    return ZU_S_OK;
}

// ---- construction and identity ----

Zu_JRegExpObject::Zu_JRegExpObject() noexcept
    : m_global(0),
      m_ignoreCase(0),
      m_multiline(0),
      m_lastMatchStart(-1),
      m_nextStart(0),
      m_captureCount(-1)
{
}

Zu_JRegExpObject::~Zu_JRegExpObject() { m_regex.Free(); }

const char* Zu_JRegExpObject::_TypeName() noexcept { return s_typeNameJRegExpObject; }

ZuTypeCode Zu_JRegExpObject::_TypeCode() noexcept
{
    // The address of the name array serves as the type code, so codes are compared as pointers and
    // the characters do not matter; the overload taking a name compares the text instead.
    return reinterpret_cast<ZuTypeCode>(s_typeNameJRegExpObject);
}

Zu_JRegExpObject* Zu_JRegExpObject::AsJRegExpObject(const Zu_Object* object) noexcept
{
    // The null test has to come first, since the type question is put to the object itself.
    if (!object || !object->IsInstanceOf(_TypeCode()))
        return nullptr;
    return dynamic_cast<Zu_JRegExpObject*>(const_cast<Zu_Object*>(object));
}

Zu_JRegExpObject* Zu_JRegExpObject::Create(const Zu_Object* global, Zu_Object* runBase,
                                           const Zu_XString& pattern, const Zu_XString* flags,
                                           int32_t& status)
{
    auto* re = new Zu_JRegExpObject();
    if (!re) {
        status = ZU_E_NOTAVAILABLE;
        return nullptr;
    }
    // Holds the object while it is being set up, so that the return after a failed compile lets it
    // go without a separate cleanup.
    Zu_ObjectPtr keep(re);
    Zu_ObjectPtr ctor;
    re->SetPrototypeFromConstructor(ReadGlobalObject(global, "RegExp", ctor));
    re->SetRunBaseObject(runBase);
    status = re->Compile(pattern, flags);
    if (status != 0)
        return nullptr;
    // Taken before keep goes out of scope; without it the object would be released on return and
    // the caller would get a dangling pointer.
    re->AddRef();  // the caller's reference
    return re;
}

int32_t Zu_JRegExpObject::method_RegExp(Zu_Object* self, const Zu_Variant* args, int count,
                                        Zu_Variant& result)
{
    if (!args || count < 0)
        count = 0;
    // This has to precede the test for a single argument: a RegExp passed with undefined flags
    // then counts as one argument and is returned itself.
    if (count >= 2 && args[1].Deref().GetType() == ZU_VT_EMPTY)
        count = 1;  // undefined flags: as if none were given
    Zu_ObjectPtr ctor;
    if (!ReadGlobalObject(self, "RegExp", ctor))
        return ZU_E_FAIL;
    if (count == 1) {
        const Zu_Variant& a0 = args[0].Deref();
        // The same object comes back, not a copy, so both references share one match position and
        // one set of flags.
        if (a0.GetType() == ZU_VT_OBJECT && AsJRegExpObject(a0.m_val.objVal)) {
            result.SetObject(a0.m_val.objVal, 0);
            return ZU_S_OK;
        }
    }
    auto* re = new Zu_JRegExpObject();
    if (!re)
        return ZU_E_NOTAVAILABLE;
    Zu_ObjectPtr keep(re);
    re->SetPrototypeFromConstructor(ctor.GetPtr());
    int32_t status;
    if (count >= 2) {
        const Zu_XString flags = args[1].GetString();
        status = re->Compile(args[0].GetString(), &flags);
        if (status != 0) {
            result.Reset();
            return status;
        }
    } else {
        status = re->Compile(count == 1 ? args[0].GetString() : Zu_XString("//"), nullptr);
        if (status != 0) {
            result.AssignNull();
            return status;
        }
    }
    result.SetObject(re, 0);
    return ZU_S_OK;
}

const char* Zu_JRegExpObject::GetTypeName() const { return _TypeName(); }

int Zu_JRegExpObject::IsInstanceOf(ZuTypeCode typeCode) const
{
    return typeCode == _TypeCode() ? 1 : Zu_JObjectObject::IsInstanceOf(typeCode);
}

int Zu_JRegExpObject::IsInstanceOf(const char* typeName) const
{
    return zu_nullstrcmp(typeName, _TypeName()) == 0 ? 1 : Zu_JObjectObject::IsInstanceOf(typeName);
}

int Zu_JRegExpObject::ConvToString(Zu_XString& out) const
{
    // Set replaces whatever out held, and the source goes in as it was given. The flag order is
    // fixed, so a pattern "ab" compiled with "gi" reads "/ab/ig".
    out.Set("/", 1);
    out += m_source;
    out += '/';
    if (m_ignoreCase)
        out += 'i';
    if (m_global)
        out += 'g';
    if (m_multiline)
        out += 'm';
    return 1;
}

void Zu_JRegExpObject::OnDestroy()
{
    // The destructor frees the pattern as well, so Free has to accept a pattern that is already
    // gone; Compile relies on this too when nothing was compiled before.
    m_regex.Free();
    Zu_JObjectObject::OnDestroy();
}

// ---- compile ----

int32_t Zu_JRegExpObject::Parse(const Zu_XString& literal)
{
    const char* p = literal;
    const int n = literal.GetLength();
    if (n < 2 || p[0] != '/')
        return ZU_E_REGEXPSYNTAX;
    int last = n - 1;
    // Searching from the end lets the pattern contain slashes: in "/a/b/gi" last stops at 4, which
    // gives the pattern "a/b" (3 bytes) and the flags "gi" (2 bytes). With only the opening slash
    // it stops at 0 and the literal is refused; "//" gives an empty pattern.
    while (last > 0 && p[last] != '/')
        --last;
    if (last < 1)
        return ZU_E_REGEXPSYNTAX;
    Zu_XString pattern(p + 1, last - 1);
    Zu_XString flags(p + last + 1, n - last - 1);
    return Compile(pattern, &flags);
}

int32_t Zu_JRegExpObject::Compile(const Zu_XString& pattern, const Zu_XString* flagsArg)
{
    m_source = pattern;
    Zu_XString flags;
    if (flagsArg) {
        // A working copy, because TakeFlag deletes each letter it recognizes and the caller's text
        // must stay whole. " gi " is trimmed to "gi", then loses "i" and "g" and ends empty, which
        // is what marks the flags as valid.
        flags = *flagsArg;
        const char* f = flags;
        int from = 0;
        int to = flags.GetLength();
        while (from < to && IsBlank(f[from]))
            ++from;
        while (to > from && IsBlank(f[to - 1]))
            --to;
        flags = Zu_XString(f + from, to - from);
    }
    int options = ZU_JREGEXP_COMPILE_OPTIONS;
    m_ignoreCase = TakeFlag(flags, 'i') ? 1 : 0;
    if (m_ignoreCase)
        options |= ZU_REGEX_CASELESS;
    // Unlike the other two, this flag sets no PCRE option; it decides where Search starts and
    // whether the match array gets a lastIndex member.
    m_global = TakeFlag(flags, 'g') ? 1 : 0;
    m_multiline = TakeFlag(flags, 'm') ? 1 : 0;
    if (m_multiline)
        options |= ZU_REGEX_MULTILINE;
    if (flags.GetLength() > 0)
        return ZU_E_REGEXPSYNTAX;  // the previous pattern stays in force

    // From here on the old pattern is given up, which is why the flag check stands above. The
    // offsets belonged to searches with that pattern; a last match start of -1 makes the next
    // Search begin at 0 whatever the next start holds.
    m_regex.Free();
    m_lastMatchStart = -1;
    m_nextStart = -1;
    m_captureCount = -1;
    // Only PCRE sees the rewritten text. m_source keeps the script's own, so the source property
    // and the text form show what was passed in.
    Zu_XString rewritten = RewritePattern(m_source);
    if (m_regex.Compile(rewritten, options) != 0) {
        m_regex.Free();
        return ZuRegExpCompileStatus(m_regex);
    }
    // Search sizes its offset vector from this count, so it must be the count of the pattern now
    // compiled.
    m_captureCount = m_regex.GetCaptureCount();
    return ZU_S_OK;
}

int32_t Zu_JRegExpObject::CopyCompiled(const Zu_JRegExpObject& compiled)
{
    m_source = compiled.m_source;
    m_global = compiled.m_global;
    m_ignoreCase = compiled.m_ignoreCase;
    m_multiline = compiled.m_multiline;
    // Only the pattern is taken over, not the other object's position: a copy of a RegExp in the
    // middle of a global walk starts from the beginning. The capture count stays -1 until the
    // pattern has been copied.
    m_lastMatchStart = -1;
    m_nextStart = -1;
    m_captureCount = -1;
    if (m_regex.CopyFrom(compiled.m_regex) != 0)
        return ZU_E_NOTAVAILABLE;
    m_captureCount = compiled.m_captureCount;
    return ZU_S_OK;
}

// ---- searching ----

int32_t Zu_JRegExpObject::PrepareSearch(bool withArray, Zu_JRegExpEnv& env) const
{
    Zu_Object* runBase = GetRunBaseObject();
    env.global = runBase ? runBase->GetGlobalObject() : nullptr;
    // The RegExp constructor is required even for a plain test, since a match found by test is
    // recorded in its statics as well.
    if (!IsCompiled() || !env.global || !ReadGlobalObject(env.global, "RegExp", env.regExpCtor))
        return ZU_E_NOTAVAILABLE;
    // Without withArray env.arrayCtor stays null, and ZuNewScriptArray refuses such an env; a
    // caller that will build an array has to ask for it here.
    if (withArray && !ReadGlobalObject(env.global, "Array", env.arrayCtor))
        return ZU_E_NOTAVAILABLE;
    return ZU_S_OK;
}

int32_t Zu_JRegExpObject::Search(const Zu_RegexSubject& subject, Zu_JRegExpOffsets& offsets)
{
    // With the global flag and "a" over "aa", the searches start at 0, 1 and 2. The third finds
    // nothing and resets the state, so a fourth starts at 0 again. Without the flag every search
    // starts at 0.
    int start = m_global && m_lastMatchStart >= 0 ? m_nextStart : 0;
    m_lastMatchStart = start;
    const char* text = subject.GetText();
    const int length = subject.GetLength();
    // A lastIndex written inside a character moves on to the next character.
    while (start > 0 && start < length && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
        ++start;
    const int pairs = m_captureCount + 1;
    // Two groups need 3 pairs, 6 numbers. The -1 filling makes a group for which the matcher
    // writes nothing read as one that took no part.
    offsets.assign(size_t(2 * pairs), -1);
    int32_t rc = m_regex.Exec(subject, start, ZU_JREGEXP_EXEC_OPTIONS, offsets.data(), pairs);
    if (rc == 1) {
        m_lastMatchStart = offsets[0];
        // An empty match at 3 sets the next start to 4, otherwise a loop would search from the
        // same place for ever. If 4 lies inside a character, the boundary step above corrects it
        // on the next call.
        m_nextStart = offsets[1] + (offsets[1] == offsets[0] ? 1 : 0);
        return 1;
    }
    // Done for a failure as well as for no match, so a later search never continues from the
    // position of an abandoned one.
    m_lastMatchStart = -1;
    m_nextStart = 0;
    // No match, a start outside the text or a malformed subject: no match. A matcher that gave
    // up has no answer, which is not the same as finding nothing.
    if (rc == ZU_REGEX_E_LIMIT || rc == ZU_REGEX_E_MEMORY || rc == ZU_REGEX_E_INTERNAL)
        return ZU_E_NOTAVAILABLE;
    return 0;
}

void Zu_JRegExpObject::WriteStatics(const Zu_JRegExpEnv& env, const Zu_XString& subject,
                                    const Zu_JRegExpOffsets& offsets) const
{
    Zu_Object* ctor = env.regExpCtor.GetPtr();
    if (!ctor || offsets.size() < 2)
        return;
    const int start = offsets[0];
    const int end = offsets[1];
    const int groups = int(offsets.size() / 2) - 1;
    const Zu_XString match = Piece(subject, start, end);
    // lastParen is the group with the highest number, not the last one that matched: "(a)|(b)"
    // over "a" gives an empty text, since group 2 took no part. A pattern without groups gives the
    // whole match.
    const int lastGroup = groups > 0 ? groups : 0;
    // Offsets are bytes, while scripts count UTF-16 units: in "é1" a match of "1" starts at byte 2
    // but has index 1.
    WriteStatic(ctor, Zu_XString("index"), IntValue(ZuTextByteToUnit(subject, start)));
    WriteStatic(ctor, Zu_XString("input"), TextValue(subject));
    WriteStatic(ctor, Zu_XString("lastIndex"), IntValue(ZuTextByteToUnit(subject, end)));
    WriteStatic(ctor, Zu_XString("lastMatch"), TextValue(match));
    WriteStatic(ctor, Zu_XString("lastParen"),
                TextValue(Piece(subject, offsets[size_t(2 * lastGroup)],
                                offsets[size_t(2 * lastGroup + 1)])));
    WriteStatic(ctor, Zu_XString("leftContext"), TextValue(Piece(subject, 0, start)));
    WriteStatic(ctor, Zu_XString("rightContext"),
                TextValue(Piece(subject, end, subject.GetLength())));
    // Ten names at most, "$0" to "$9"; a higher group appears only in the match array, or in
    // lastParen when it is the last one.
    for (int i = 0; i <= groups && i < 10; ++i) {
        Zu_XString name("$");
        name += IndexName(i);
        WriteStatic(ctor, name,
                    TextValue(Piece(subject, offsets[size_t(2 * i)], offsets[size_t(2 * i + 1)])));
    }
}

int32_t Zu_JRegExpObject::MakeMatchArray(const Zu_JRegExpEnv& env, const Zu_XString& subject,
                                         const Zu_JRegExpOffsets& offsets, Zu_Variant& out) const
{
    Zu_ObjectPtr array;
    if (ZuNewScriptArray(env, array) != 0 || offsets.size() < 2)
        return ZU_E_NOTAVAILABLE;
    const int groups = int(offsets.size() / 2) - 1;
    // Every group's text, made in full before anything is added (out of memory: a failure, never
    // a shorter text).
    std::vector<Zu_XString, Zu_PoolAllocator<Zu_XString>> pieces(size_t(groups) + 1);
    for (int i = 0; i <= groups; ++i) {
        const int start = offsets[size_t(2 * i)];
        const int end = offsets[size_t(2 * i + 1)];
        pieces[size_t(i)] = Piece(subject, start, end);
        // A piece shorter than its range means the text could not be made. Groups that are empty
        // or took no part have no length to check.
        if (start >= 0 && end > start && pieces[size_t(i)].GetLength() != end - start)
            return ZU_E_NOTAVAILABLE;
    }
    array->AddVariable(IndexName(0), TextValue(pieces[0]), 0);
    array->AddVariable(Zu_XString("index"), IntValue(ZuTextByteToUnit(subject, offsets[0])),
                       ZU_ATTR_DONTENUM);
    array->AddVariable(Zu_XString("input"), TextValue(subject), ZU_ATTR_DONTENUM);
    if (m_global)
        array->AddVariable(Zu_XString("lastIndex"),
                           IntValue(ZuTextByteToUnit(subject, offsets[1])), ZU_ATTR_DONTENUM);
    for (int i = 0; i <= groups; ++i)
        array->AddVariable(IndexName(i), TextValue(pieces[size_t(i)]), 0);
    // out is written only here, so a failure above leaves it as the caller passed it.
    out.SetObject(array.GetPtr(), 0);
    return ZU_S_OK;
}

int32_t Zu_JRegExpObject::ExecOrTest(const Zu_Variant* args, int count, Zu_Variant& result,
                                     bool makeArray)
{
    if (!args || count < 1)
        return ZU_E_SYNTAX;
    Zu_JRegExpEnv env;
    int32_t status = PrepareSearch(makeArray, env);
    if (status != 0)
        return status;
    // One text serves the search, the array and the statics; the byte offsets are meaningful only
    // against exactly these bytes.
    const Zu_XString subject = args[0].GetString();
    Zu_RegexSubject checked(subject, subject.GetLength());
    Zu_JRegExpOffsets offsets;
    const int32_t found = Search(checked, offsets);
    // The matcher gave up: its status goes back with result and the statics unchanged, so a script
    // is not told that there was no match.
    if (found < 0)
        return found;
    // The statics are left alone here and go on describing the last successful match.
    if (found == 0) {
        if (makeArray)
            result.AssignNull();
        else
            result.AssignBoolean(0);
        return ZU_S_OK;
    }
    // The array is built before the statics are written, so a failure to build it leaves them
    // describing the earlier match. The search position has already moved on by then.
    if (makeArray) {
        Zu_Variant array;
        status = MakeMatchArray(env, subject, offsets, array);
        if (status != 0)
            return status;
        WriteStatics(env, subject, offsets);
        result.Set(array);
    } else {
        WriteStatics(env, subject, offsets);
        result.AssignBoolean(1);
    }
    return ZU_S_OK;
}

// ---- script members ----

int32_t Zu_JRegExpObject::prop_global(Zu_Variant& out)
{
    out.AssignBoolean(m_global);
    return ZU_S_OK;
}

int32_t Zu_JRegExpObject::prop_ignoreCase(Zu_Variant& out)
{
    out.AssignBoolean(m_ignoreCase);
    return ZU_S_OK;
}

int32_t Zu_JRegExpObject::prop_multiline(Zu_Variant& out)
{
    out.AssignBoolean(m_multiline);
    return ZU_S_OK;
}

int32_t Zu_JRegExpObject::prop_source(Zu_Variant& out)
{
    out.AssignString(m_source);
    return ZU_S_OK;
}

int32_t Zu_JRegExpObject::prop_lastIndex(Zu_Variant& out)
{
    out.AssignInt32(m_nextStart);
    return ZU_S_OK;
}

int32_t Zu_JRegExpObject::prop_setLastIndex(const Zu_Variant& value)
{
    // Search looks at this value only with the global flag on and after a search that matched.
    // Written while the last match start is -1, it has no effect on where the next search begins.
    m_nextStart = value.ToInt32();
    return ZU_S_OK;
}

int32_t Zu_JRegExpObject::method_compile(const Zu_Variant* args, int count, Zu_Variant& result)
{
    if (!args || count < 1)
        return ZU_E_SYNTAX;
    const Zu_XString pattern = args[0].GetString();
    // Undefined flags count as missing, as in the constructor; taken as text they would be parsed
    // for flag letters.
    const bool hasFlags = count >= 2 && args[1].Deref().GetType() != ZU_VT_EMPTY;
    Zu_XString flags;
    if (hasFlags)
        flags = args[1].GetString();
    const int32_t status = Compile(pattern, hasFlags ? &flags : nullptr);
    if (status != 0) {
        // Tells the two kinds of failure apart: after a bad flag letter an earlier pattern is
        // still compiled and result is left alone, while after a pattern error nothing is compiled
        // and result is emptied.
        if (!IsCompiled())
            result.Reset();
        return status;
    }
    // The object returns itself, so a script can chain a call such as exec onto compile.
    result.SetObject(this, 0);
    return ZU_S_OK;
}

int32_t Zu_JRegExpObject::method_exec(const Zu_Variant* args, int count, Zu_Variant& result)
{
    // Goes through the same search as test and so moves the same position: with the global flag,
    // mixed calls of exec and test continue from one another.
    return ExecOrTest(args, count, result, true);
}

int32_t Zu_JRegExpObject::method_test(const Zu_Variant* args, int count, Zu_Variant& result)
{
    return ExecOrTest(args, count, result, false);
}

// ---- member maps ----

using Self = Zu_JRegExpObject;  // keeps each row on one line
// Common to all rows below. lastIndex is the one row without the read-only flag and the one with a
// setter; the two have to be changed together.
constexpr int32_t kPropFlags = ZU_PROP_DONTENUM | ZU_PROP_NOSAVE_20;

static const _MAP_OBJPROP_INFO s_propRows[] = {
    ZU_PROP_ROW("global",     102, kPropFlags | ZU_PROP_READONLY, &Self::prop_global,     nullptr),
    ZU_PROP_ROW("ignoreCase", 103, kPropFlags | ZU_PROP_READONLY, &Self::prop_ignoreCase, nullptr),
    ZU_PROP_ROW("multiline",  104, kPropFlags | ZU_PROP_READONLY, &Self::prop_multiline,  nullptr),
    ZU_PROP_ROW("source",     106, kPropFlags | ZU_PROP_READONLY, &Self::prop_source,     nullptr),
    ZU_PROP_ROW("lastIndex",  107, kPropFlags,                    &Self::prop_lastIndex,  &Self::prop_setLastIndex),
    ZU_MAP_END
};

// toString, valueOf and toLocaleString are the shared handler: the value is the text form.
static const _MAP_OBJMETHOD_INFO s_methodRows[] = {
    ZU_CHECKED_METHOD_ROW("compile",        1001, 2, &Self::method_compile,             "compile(strPattern, [strFlags])"),
    ZU_CHECKED_METHOD_ROW("exec",           1002, 1, &Self::method_exec,                "exec(strString)"),
    ZU_CHECKED_METHOD_ROW("test",           1003, 1, &Self::method_test,                "test(strString)"),
    ZU_CHECKED_METHOD_ROW("toLocaleString", 1004, 1, &Zu_JObjectObject::method_toString, "toLocaleString([locale])"),
    ZU_CHECKED_METHOD_ROW("toString",       1005, 1, &Zu_JObjectObject::method_toString, "toString([radix])"),
    ZU_CHECKED_METHOD_ROW("valueOf",        1006, 1, &Zu_JObjectObject::method_toString, "valueOf()"),
    ZU_MAP_END
};

ZU_IMPLEMENT_PROP_MAP(Zu_JRegExpObject, Zu_Object, s_propRows)
ZU_IMPLEMENT_METHOD_MAP(Zu_JRegExpObject, Zu_Object, s_methodRows)
