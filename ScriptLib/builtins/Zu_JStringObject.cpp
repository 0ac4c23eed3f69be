// Zu_JStringObject: the String wrapper, its members over UTF-16 unit positions and the members
// that search, match, split and replace through a RegExp.
#include "ScriptLib/builtins/Zu_JStringObject.h"

#include <cmath>
#include <cstring>
#include <algorithm>
#include <limits>
#include <vector>

#include "ScriptLib/builtins/Zu_JArrayObject.h"
#include "ScriptLib/builtins/Zu_JCheckedMethod.h"
#include "ScriptLib/builtins/Zu_JRegExpObject.h"
#include "ScriptLib/builtins/Zu_JTextUnits.h"
#include "foundation/Zu_SharedBuffer.h"
#include "foundation/Zu_Status.h"
#include "foundation/Zu_StrUtil.h"
#include "foundation/Zu_Utf8.h"
#include "object/Zu_ObjectPtr.h"

static const char s_typeNameJStringObject[] = "JStringObject";

namespace {

constexpr int64_t kMaxText = Zu_SharedBuffer::kMaxCapacity;

bool HasArg(const Zu_Variant* args, int count, int index) { return args && count > index; }

int32_t IntArg(const Zu_Variant* args, int index) { return args[index].ToInt32(); }

Zu_Variant TextValue(const Zu_XString& text)
{
    Zu_Variant v;
    v.AssignString(text);
    return v;
}

Zu_XString IndexName(int i)
{
    Zu_XString name;
    name.Set(int32_t(i));
    return name;
}

// Element n of a new script array := value; a plain array (dense not null) takes it without
// the index's text.
void AddElement(Zu_Object* array, Zu_JArrayObject* dense, int n, const Zu_Variant& value)
{
    if (dense)
        dense->SetElement(n, value);
    else
        array->AddVariable(IndexName(n), value, 0);
}

// Bytes [from, to) of text (shared when that is the whole text). A text that cannot be made
// whole (out of memory) comes back shorter: callers that keep it check with Whole.
Zu_XString Bytes(const Zu_XString& text, int from, int to)
{
    if (to <= from)
        return Zu_XString();
    if (from == 0 && to == text.GetLength())
        return text;
    return Zu_XString(text.GetDataPtr() + from, to - from);
}

// True when a text the member made holds all the bytes it should. A member whose text comes up
// short (out of memory, or past the size limit) fails with ZU_E_NOTAVAILABLE instead.
bool Whole(const Zu_XString& text, int64_t bytes) { return text.GetLength() == bytes; }

// Appends part to out as += does (a part whose first byte is zero adds nothing); false when out
// could not take all of it.
bool Append(Zu_XString& out, const Zu_XString& part)
{
    const int n = part.IsEmpty() || part.GetDataPtr()[0] == 0 ? 0 : part.GetLength();
    const int64_t want = int64_t(out.GetLength()) + n;
    if (want > kMaxText)
        return false;
    out += part;
    return Whole(out, want);
}

// Appends bytes [from, to) of text to out as Append appends a part, without making the part;
// false when out could not take all of them.
bool AppendBytes(Zu_XString& out, const Zu_XString& text, int from, int to)
{
    if (to <= from)
        return true;
    const char* bytes = text.GetDataPtr() + from;
    if (bytes[0] == 0)
        return true;
    const int64_t want = int64_t(out.GetLength()) + (to - from);
    return want <= kMaxText && out.Insert(out.GetLength(), bytes, to - from) == want;
}

// result := units [start, start + count) of text, or ZU_E_NOTAVAILABLE when the part cannot be
// made.
int32_t AssignUnits(const Zu_XString& text, int start, int count, Zu_Variant& result)
{
    Zu_XString part;
    if (!ZuTextMidUnits(text, start, count, part))
        return ZU_E_NOTAVAILABLE;
    result.AssignString(part);
    return ZU_S_OK;
}

// The RegExp an argument holds, or null.
Zu_JRegExpObject* HeldRegExp(const Zu_Variant& arg)
{
    const Zu_Variant& v = arg.Deref();
    return v.GetType() == ZU_VT_OBJECT ? Zu_JRegExpObject::AsJRegExpObject(v.m_val.objVal) : nullptr;
}

// A RegExp lent to a String member: it runs under the member's run-base object with a fresh
// match state (and, for split and replace, the global flag on); run-base object and flag go
// back when the loan ends.
class RegExpLoan {
public:
    RegExpLoan(Zu_JRegExpObject* re, Zu_Object* runBase, bool forceGlobal)
        : m_keep(re), m_re(re), m_runBase(re->GetRunBaseObject()), m_global(re->GetGlobal()),
          m_forceGlobal(forceGlobal)
    {
        re->SetRunBaseObject(runBase);
        re->ResetMatchState();
        if (forceGlobal)
            re->SetGlobal(1);
    }
    ~RegExpLoan()
    {
        m_re->SetRunBaseObject(m_runBase);
        if (m_forceGlobal)
            m_re->SetGlobal(m_global);
    }
    RegExpLoan(const RegExpLoan&) = delete;
    RegExpLoan& operator=(const RegExpLoan&) = delete;

    Zu_JRegExpObject* operator->() const { return m_re; }
    int WasGlobal() const { return m_global; }

private:
    Zu_ObjectPtr m_keep;
    Zu_JRegExpObject* m_re;
    Zu_Object* m_runBase;
    int m_global;
    bool m_forceGlobal;
};

// A loop of searches over one text. It keeps its own position between searches and puts it back
// before each one, and it writes the statics for the latest match only when they may be looked
// at (before a replacement function runs, and when the loop ends).
class SearchLoop {
public:
    SearchLoop(Zu_JRegExpObject* re, const Zu_JRegExpEnv& env, const Zu_XString& text)
        : m_re(re), m_env(env), m_text(text), m_subject(text, text.GetLength())
    {
    }
    ~SearchLoop() { FlushStatics(); }
    SearchLoop(const SearchLoop&) = delete;
    SearchLoop& operator=(const SearchLoop&) = delete;

    // 1 match (Start, End and Group valid), 0 none, negative status.
    int32_t Next()
    {
        m_re->SetMatchState(m_lastStart, m_nextStart);
        const int32_t found = m_re->Search(m_subject, m_offsets);
        m_lastStart = m_re->GetLastMatchStart();
        m_nextStart = m_re->GetNextStart();
        if (found == 1)
            m_pending = true;
        return found;
    }
    void FlushStatics()
    {
        if (m_pending)
            m_re->WriteStatics(m_env, m_text, m_offsets);
        m_pending = false;
    }

    const Zu_JRegExpOffsets& Offsets() const { return m_offsets; }
    int Start() const { return m_offsets[0]; }
    int End() const { return m_offsets[1]; }
    int Groups() const { return int(m_offsets.size() / 2) - 1; }
    // Bytes [from, to) of the text that group i (0 the match) took; empty for a group that
    // took no part.
    void GroupRange(int i, int& from, int& to) const
    {
        from = m_offsets[size_t(2 * i)];
        to = m_offsets[size_t(2 * i + 1)];
        if (from < 0)
            from = to = 0;
    }
    // Group i as a STRING value; false when its text cannot be made whole.
    bool GroupValue(int i, Zu_Variant& value) const
    {
        int from, to;
        GroupRange(i, from, to);
        const Zu_XString text = Bytes(m_text, from, to);
        value.AssignString(to > from ? text : Zu_XString("", 0));
        return Whole(text, to - from);
    }

private:
    Zu_JRegExpObject* m_re;
    const Zu_JRegExpEnv& m_env;
    const Zu_XString& m_text;
    Zu_RegexSubject m_subject;
    Zu_JRegExpOffsets m_offsets;
    int32_t m_lastStart = -1;
    int32_t m_nextStart = 0;
    bool m_pending = false;
};

// The global object of a member's run-base object, or null.
Zu_Object* GlobalOf(Zu_Object* runBase) { return runBase ? runBase->GetGlobalObject() : nullptr; }

// re := the RegExp argument, or one compiled from the argument's text (no flags). -1 when a
// RegExp has to be made and the global has no "RegExp"; a compile failure gives its status.
int32_t RegExpFromArgument(const Zu_Variant& arg, Zu_Object* global, Zu_Object* runBase,
                           Zu_ObjectPtr& re)
{
    if (Zu_JRegExpObject* held = HeldRegExp(arg)) {
        re = held;
        return ZU_S_OK;
    }
    Zu_Variant ctor;
    if (global->GetVariable(Zu_XString("RegExp"), ctor, 0) != 0)
        return ZU_E_FAIL;
    int32_t status = ZU_S_OK;
    Zu_JRegExpObject* made =
        Zu_JRegExpObject::Create(global, runBase, arg.GetString(), nullptr, status);
    if (!made)
        return status;
    re = made;
    made->Release();  // re holds it now
    return ZU_S_OK;
}

// Every occurrence of part (not empty) in text replaced literally by with.
int32_t ReplaceLiteral(const Zu_XString& text, const Zu_XString& part, const Zu_XString& with,
                       Zu_XString& out)
{
    const int m = part.GetLength();
    int64_t size = text.GetLength();
    out = Zu_XString();
    int pos = 0;
    for (int hit = text.Find(part, 0); hit >= 0; hit = text.Find(part, pos)) {
        size += int64_t(with.GetLength()) - m;
        if (size > kMaxText || !AppendBytes(out, text, pos, hit) || !Append(out, with))
            return ZU_E_NOTAVAILABLE;
        pos = hit + m;
    }
    if (pos == 0) {
        out = text;
        return ZU_S_OK;
    }
    return AppendBytes(out, text, pos, text.GetLength()) ? ZU_S_OK : ZU_E_NOTAVAILABLE;
}

// Appends the replacement text of one match with its "$" forms expanded; false when out could
// not take all of it.
bool ExpandReplacement(const Zu_XString& with, const Zu_XString& text, const SearchLoop& loop,
                       Zu_XString& out)
{
    const char* p = with;
    const int n = with.GetLength();
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    int copied = 0;  // bytes of with before this are in out
    for (int i = 0; i < n; ++i) {
        if (p[i] != '$' || i + 1 >= n)
            continue;
        const char c = p[i + 1];
        const Zu_XString* source = &text;  // the insert: bytes [from, to) of source
        int from = 0;
        int to = 0;
        int used = 2;
        if (c == '$') {
            source = &with;
            from = i;
            to = i + 1;
        } else if (c == '&') {
            loop.GroupRange(0, from, to);
        } else if (c == '`') {
            to = loop.Start();
        } else if (c == '\'') {
            from = loop.End();
            to = text.GetLength();
        } else if (isDigit(c) && i + 2 < n && isDigit(p[i + 2])) {
            used = 3;  // "$" and two digits insert nothing
        } else if (c >= '1' && c <= '9' && c - '0' <= loop.Groups()) {
            loop.GroupRange(c - '0', from, to);
        } else {
            continue;  // "$0", "$" before anything else, a group the pattern lacks: kept
        }
        if (!AppendBytes(out, with, copied, i) || !AppendBytes(out, *source, from, to))
            return false;
        copied = i + used;
        i += used - 1;
    }
    return AppendBytes(out, with, copied, n);
}

// result := text with its ASCII letters mapped by one direction, other bytes unchanged; or
// ZU_E_NOTAVAILABLE when the mapped copy cannot be made.
int32_t MapAscii(const Zu_XString& text, bool upper, Zu_Variant& result)
{
    const int n = text.GetLength();
    const char* p = text;
    int first = 0;
    for (; first < n; ++first) {
        const char c = p[first];
        if (upper ? (c >= 'a' && c <= 'z') : (c >= 'A' && c <= 'Z'))
            break;
    }
    if (first == n) {
        result.AssignString(text);
        return ZU_S_OK;
    }
    Zu_XString out(text);
    char* q = out.GetBuffer();
    if (!q)
        return ZU_E_NOTAVAILABLE;
    for (int i = first; i < n; ++i) {
        const char c = q[i];
        if (upper && c >= 'a' && c <= 'z')
            q[i] = char(c - 'a' + 'A');
        else if (!upper && c >= 'A' && c <= 'Z')
            q[i] = char(c - 'A' + 'a');
    }
    result.AssignString(out);
    return ZU_S_OK;
}

}  // namespace

// ---- construction and identity ----

Zu_JStringObject::Zu_JStringObject() noexcept {}

Zu_JStringObject::Zu_JStringObject(const Zu_XString& text) : m_text(text) {}

Zu_JStringObject::~Zu_JStringObject() = default;

const char* Zu_JStringObject::_TypeName() noexcept { return s_typeNameJStringObject; }

ZuTypeCode Zu_JStringObject::_TypeCode() noexcept
{
    return reinterpret_cast<ZuTypeCode>(s_typeNameJStringObject);
}

Zu_JStringObject* Zu_JStringObject::AsJStringObject(const Zu_Object* object) noexcept
{
    if (!object || !object->IsInstanceOf(_TypeCode()))
        return nullptr;
    return dynamic_cast<Zu_JStringObject*>(const_cast<Zu_Object*>(object));
}

Zu_JStringObject* Zu_JStringObject::Create(const Zu_Object* global, const Zu_XString& text)
{
    auto* s = new Zu_JStringObject(text);
    if (!s)
        return nullptr;
    s->AddRef();  // the caller's reference
    Zu_Variant ctor;
    if (global && global->GetVariable(Zu_XString("String"), ctor, 0) == 0)
        s->SetPrototypeFromConstructor(ctor.Deref().ToObject());
    return s;
}

const char* Zu_JStringObject::GetTypeName() const { return _TypeName(); }

int Zu_JStringObject::IsInstanceOf(ZuTypeCode typeCode) const
{
    return typeCode == _TypeCode() ? 1 : Zu_JObjectObject::IsInstanceOf(typeCode);
}

int Zu_JStringObject::IsInstanceOf(const char* typeName) const
{
    return zu_nullstrcmp(typeName, _TypeName()) == 0 ? 1 : Zu_JObjectObject::IsInstanceOf(typeName);
}

int Zu_JStringObject::ConvToValue(Zu_Variant& out) const
{
    out.AssignString(m_text);
    return 1;
}

int Zu_JStringObject::ConvToString(Zu_XString& out) const
{
    out = m_text;
    return 1;
}

// ---- positions ----

int32_t Zu_JStringObject::prop_length(Zu_Variant& out)
{
    out.AssignInt32(ZuTextUnitCount(m_text));
    return ZU_S_OK;
}

int32_t Zu_JStringObject::method_charAt(const Zu_Variant* args, int count, Zu_Variant& result)
{
    const int32_t index = HasArg(args, count, 0) ? IntArg(args, 0) : 0;
    if (ZuTextUnitCount(m_text) > index)
        return AssignUnits(m_text, index, 1, result);
    result.AssignString(Zu_XString());
    return ZU_S_OK;
}

int32_t Zu_JStringObject::method_charCodeAt(const Zu_Variant* args, int count, Zu_Variant& result)
{
    const int32_t index = HasArg(args, count, 0) ? IntArg(args, 0) : 0;
    // One walk: a negative index gives code 0, one at or past the end NaN.
    const int at = index < 0 ? -1 : ZuTextUnitToByte(m_text, index);
    if (index < 0)
        result.AssignInt32(0);
    else if (at < 0 || at >= m_text.GetLength())
        result.AssignDouble(std::numeric_limits<double>::quiet_NaN());
    else
        result.AssignInt32(int32_t(ZuXChar2WChar(m_text.GetDataPtr() + at)));
    return ZU_S_OK;
}

int32_t Zu_JStringObject::method_indexOf(const Zu_Variant* args, int count, Zu_Variant& result)
{
    if (!HasArg(args, count, 0)) {
        result.AssignInt32(-1);
        return ZU_S_OK;
    }
    const int len = ZuTextUnitCount(m_text);
    int32_t start = HasArg(args, count, 1) ? IntArg(args, 1) : 0;
    if (start < 0)
        start = 0;
    if (start > len)
        start = len;
    const Zu_XString part = args[0].GetString();
    // A start has a position only inside the text (start 0 always has one).
    const int from = start == 0 ? 0 : (start < len ? ZuTextUnitToByte(m_text, start) : -1);
    const int hit = from < 0 || m_text.IsNull() ? -1 : m_text.Find(part, from);
    result.AssignInt32(hit < 0 ? -1 : ZuTextByteToUnit(m_text, hit));
    return ZU_S_OK;
}

int32_t Zu_JStringObject::method_lastIndexOf(const Zu_Variant* args, int count, Zu_Variant& result)
{
    if (!HasArg(args, count, 0)) {
        result.AssignInt32(-1);
        return ZU_S_OK;
    }
    const int len = ZuTextUnitCount(m_text);
    int32_t pos = len - 1;
    if (HasArg(args, count, 1)) {
        pos = IntArg(args, 1);
        if (pos < 0 || pos > len)
            pos = len - 1;
    }
    const Zu_XString part = args[0].GetString();
    // Occurrences starting below the byte of unit pos + 1 (the whole text when that is the end).
    const int64_t end = int64_t(pos) + 1;
    int below = m_text.GetLength();
    if (end < len)
        below = ZuTextUnitToByte(m_text, int(end));
    const int hit = m_text.GetLength() == 0 ? -1 : m_text.ReverseFind(part, below);
    result.AssignInt32(hit < 0 ? -1 : ZuTextByteToUnit(m_text, hit));
    return ZU_S_OK;
}

int32_t Zu_JStringObject::method_slice(const Zu_Variant* args, int count, Zu_Variant& result)
{
    if (!HasArg(args, count, 0)) {
        result.AssignString(Zu_XString());
        return ZU_S_OK;
    }
    const int len = ZuTextUnitCount(m_text);
    int64_t start = IntArg(args, 0);
    int64_t end = HasArg(args, count, 1) ? IntArg(args, 1) : len;
    if (start < 0)
        start = std::max<int64_t>(start + len, 0);
    if (end < 0)
        end = std::max<int64_t>(end + len, 0);
    if (start <= end && start <= len)
        return AssignUnits(m_text, int(start), int(std::min<int64_t>(end - start, len)), result);
    result.AssignString(Zu_XString());
    return ZU_S_OK;
}

int32_t Zu_JStringObject::method_substr(const Zu_Variant* args, int count, Zu_Variant& result)
{
    if (!HasArg(args, count, 0)) {
        result.AssignString(Zu_XString());
        return ZU_S_OK;
    }
    const int32_t start = IntArg(args, 0);
    if (!HasArg(args, count, 1)) {
        const int64_t n = int64_t(ZuTextUnitCount(m_text)) - start;
        // A negative start reads as 0 and so takes the whole text.
        return AssignUnits(m_text, start, n > 0 ? (start < 0 ? -1 : int(n)) : 0, result);
    }
    const int32_t n = IntArg(args, 1);
    return AssignUnits(m_text, start, n > 0 ? n : 0, result);
}

int32_t Zu_JStringObject::method_substring(const Zu_Variant* args, int count, Zu_Variant& result)
{
    // A missing or undefined bound is the text's start or end; both are clamped to the text.
    const int32_t len = ZuTextUnitCount(m_text);
    auto bound = [&](int index, int32_t missing) {
        if (!HasArg(args, count, index) || args[index].Deref().GetType() == ZU_VT_EMPTY)
            return missing;
        return std::clamp<int32_t>(IntArg(args, index), 0, len);
    };
    int32_t start = bound(0, 0);
    int32_t end = bound(1, len);
    if (start > end)
        std::swap(start, end);
    return AssignUnits(m_text, start, end - start, result);
}

// ---- texts ----

int32_t Zu_JStringObject::method_concat(const Zu_Variant* args, int count, Zu_Variant& result)
{
    if (!HasArg(args, count, 0)) {
        result.Reset();
        return ZU_S_OK;
    }
    Zu_XString text(m_text);
    int64_t size = text.GetLength();
    for (int i = 0; i < count; ++i) {
        const Zu_XString part = args[i].GetString();
        size += part.GetLength();
        if (size > kMaxText || !Append(text, part))
            return ZU_E_NOTAVAILABLE;  // the text stays as it was
    }
    m_text = text;
    result.SetObject(this, 0);
    return ZU_S_OK;
}

int32_t Zu_JStringObject::method_localeCompare(const Zu_Variant* args, int count,
                                               Zu_Variant& result)
{
    if (!HasArg(args, count, 0)) {
        result.AssignBoolean(m_text.IsEmpty() ? 1 : 0);
        return ZU_S_OK;
    }
    const Zu_XString other = args[0].GetString();
    const int c = zu_nullstrcmp(m_text, other);
    result.AssignInt32(c < 0 ? -1 : (c > 0 ? 1 : 0));
    return ZU_S_OK;
}

int32_t Zu_JStringObject::method_toLowerCase(const Zu_Variant*, int, Zu_Variant& result)
{
    return MapAscii(m_text, false, result);
}

int32_t Zu_JStringObject::method_toUpperCase(const Zu_Variant*, int, Zu_Variant& result)
{
    return MapAscii(m_text, true, result);
}

int32_t Zu_JStringObject::Pad(const Zu_Variant* args, int count, Zu_Variant& result, bool left)
{
    if (!HasArg(args, count, 1))
        return ZU_E_ARGREQUIRED;
    const int32_t n = IntArg(args, 0);
    const Zu_XString pad = args[1].GetString();
    const int64_t k = int64_t(n) - ZuTextUnitCount(m_text);
    if (pad.IsEmpty() || k < 1) {
        result.AssignString(m_text);
        return ZU_S_OK;
    }
    // k copies of pad's first character.
    const int charBytes = std::min(ZuGetXCharLen(pad), pad.GetLength());
    if (k * charBytes + m_text.GetLength() > kMaxText)
        return ZU_E_NOTAVAILABLE;
    Zu_XString padding;
    char* p = padding.AllocDataBuffer(int(k * charBytes));
    if (!p)
        return ZU_E_NOTAVAILABLE;
    for (int64_t i = 0; i < k; ++i)
        std::memcpy(p + i * charBytes, pad.GetDataPtr(), size_t(charBytes));
    const Zu_XString padded = left ? padding + m_text : m_text + padding;
    if (!Whole(padded, k * charBytes + m_text.GetLength()))
        return ZU_E_NOTAVAILABLE;
    result.AssignString(padded);
    return ZU_S_OK;
}

int32_t Zu_JStringObject::method_padLeft(const Zu_Variant* args, int count, Zu_Variant& result)
{
    return Pad(args, count, result, true);
}

int32_t Zu_JStringObject::method_padRight(const Zu_Variant* args, int count, Zu_Variant& result)
{
    return Pad(args, count, result, false);
}

// side: 0 both ends, 1 the start, 2 the end.
int32_t Zu_JStringObject::TrimBy(const Zu_Variant* args, int count, Zu_Variant& result, int side)
{
    // A private copy, so that trimming it needs no block of its own that could be refused.
    Zu_XString text(m_text.GetDataPtr(), m_text.GetLength());
    if (!Whole(text, m_text.GetLength()))
        return ZU_E_NOTAVAILABLE;
    if (args && count > 0) {
        const Zu_XString set = args[0].GetString();
        if (side == 0)
            text.Trim(static_cast<const char*>(set));
        else if (side == 1)
            text.TrimLeft(static_cast<const char*>(set));
        else
            text.TrimRight(static_cast<const char*>(set));
    } else if (side == 0) {
        text.Trim();
    } else if (side == 1) {
        text.TrimLeft();
    } else {
        text.TrimRight();
    }
    result.AssignString(text);
    return ZU_S_OK;
}

int32_t Zu_JStringObject::method_trim(const Zu_Variant* args, int count, Zu_Variant& result)
{
    return TrimBy(args, count, result, 0);
}

int32_t Zu_JStringObject::method_trimLeft(const Zu_Variant* args, int count, Zu_Variant& result)
{
    return TrimBy(args, count, result, 1);
}

int32_t Zu_JStringObject::method_trimRight(const Zu_Variant* args, int count, Zu_Variant& result)
{
    return TrimBy(args, count, result, 2);
}

int32_t Zu_JStringObject::static_fromCharCode(Zu_Object*, const Zu_Variant* args, int count,
                                              Zu_Variant& result)
{
    Zu_XString text;
    for (int i = 0; args && i < count; ++i) {
        const zu_wchar code = zu_wchar(args[i].ToInt32() & 0xFFFF);
        if (code == 0)
            break;
        const int before = text.GetLength();
        text += code;
        if (text.GetLength() == before)
            return ZU_E_NOTAVAILABLE;
    }
    result.AssignString(text);
    return ZU_S_OK;
}

// ---- regular-expression members ----

int32_t Zu_JStringObject::method_search(const Zu_Variant* args, int count, Zu_Variant& result)
{
    Zu_Object* runBase = GetRunBaseObject();
    Zu_Object* global = GlobalOf(runBase);
    if (!HasArg(args, count, 0) || !global)
        return ZU_E_FAIL;
    Zu_ObjectPtr held;
    int32_t status = RegExpFromArgument(args[0], global, runBase, held);
    if (status != 0) {
        if (status != ZU_E_FAIL)
            result.AssignInt32(-1);
        return status;
    }
    const Zu_XString text(m_text);
    RegExpLoan re(static_cast<Zu_JRegExpObject*>(held.GetPtr()), runBase, false);
    Zu_JRegExpEnv env;
    status = re->PrepareSearch(true, env);
    result.AssignInt32(-1);
    if (status != 0)
        return status;
    SearchLoop loop(re.operator->(), env, text);
    status = loop.Next();
    if (status < 0)
        return status;
    if (status == 1)
        result.AssignInt32(ZuTextByteToUnit(text, loop.Start()));
    return ZU_S_OK;
}

int32_t Zu_JStringObject::method_match(const Zu_Variant* args, int count, Zu_Variant& result)
{
    Zu_Object* runBase = GetRunBaseObject();
    Zu_Object* global = GlobalOf(runBase);
    if (!HasArg(args, count, 0) || !global)
        return ZU_E_FAIL;
    Zu_ObjectPtr held;
    int32_t status = RegExpFromArgument(args[0], global, runBase, held);
    if (status != 0) {
        if (status != ZU_E_FAIL)
            result.Reset();
        return status;
    }
    const Zu_XString text(m_text);
    RegExpLoan re(static_cast<Zu_JRegExpObject*>(held.GetPtr()), runBase, false);
    Zu_JRegExpObject* regExp = re.operator->();
    Zu_JRegExpEnv env;
    status = regExp->PrepareSearch(true, env);
    if (status != 0)
        return status;
    SearchLoop loop(regExp, env, text);

    if (!regExp->GetGlobal()) {
        status = loop.Next();
        if (status < 0)
            return status;
        if (status == 0) {
            result.AssignNull();
            return ZU_S_OK;
        }
        return regExp->MakeMatchArray(env, text, loop.Offsets(), result);
    }

    // Global: an array of every match, with index, input and lastIndex of the last.
    Zu_ObjectPtr array;
    status = ZuNewScriptArray(env, array);
    if (status != 0)
        return status;
    int n = 0;
    int32_t index = 0;
    int32_t lastIndex = 0;
    Zu_JArrayObject* const dense = dynamic_cast<Zu_JArrayObject*>(array.GetPtr());
    while ((status = loop.Next()) == 1) {
        Zu_Variant matched;
        if (!loop.GroupValue(0, matched)) {
            result.Reset();
            return ZU_E_NOTAVAILABLE;
        }
        AddElement(array.GetPtr(), dense, n++, matched);
        index = ZuTextByteToUnit(text, loop.Start());
        lastIndex = ZuTextByteToUnit(text, loop.End());
    }
    if (status < 0) {
        result.Reset();
        return status;
    }
    if (n == 0) {
        result.AssignNull();
        return ZU_S_OK;
    }
    Zu_Variant v;
    v.AssignInt32(index);
    array->AddVariable(Zu_XString("index"), v, ZU_ATTR_DONTENUM);
    array->AddVariable(Zu_XString("input"), TextValue(text), ZU_ATTR_DONTENUM);
    v.AssignInt32(lastIndex);
    array->AddVariable(Zu_XString("lastIndex"), v, ZU_ATTR_DONTENUM);
    result.SetObject(array.GetPtr(), 0);
    return ZU_S_OK;
}

int32_t Zu_JStringObject::method_split(const Zu_Variant* args, int count, Zu_Variant& result)
{
    Zu_Object* runBase = GetRunBaseObject();
    Zu_Object* global = GlobalOf(runBase);
    if (!global)
        return ZU_E_FAIL;
    Zu_JRegExpEnv env;
    env.global = global;
    Zu_Variant arrayCtor;
    if (global->GetVariable(Zu_XString("Array"), arrayCtor, 0) != 0)
        return ZU_E_FAIL;
    env.arrayCtor = arrayCtor.Deref().ToObject();
    Zu_ObjectPtr array;
    if (ZuNewScriptArray(env, array) != 0)
        return ZU_E_FAIL;
    const Zu_XString text(m_text);
    if (!HasArg(args, count, 0)) {
        array->AddVariable(IndexName(0), TextValue(text), 0);
        result.SetObject(array.GetPtr(), 0);
        return ZU_S_OK;
    }
    const int32_t limit = HasArg(args, count, 1) ? IntArg(args, 1) : -1;
    int n = 0;
    auto roomFor = [&]() { return limit < 0 || n < limit; };
    bool whole = true;  // every part made in full
    Zu_JArrayObject* const dense = dynamic_cast<Zu_JArrayObject*>(array.GetPtr());
    auto add = [&](int from, int to) {
        const Zu_XString part = Bytes(text, from, to);
        whole = whole && Whole(part, std::max(to - from, 0));
        AddElement(array.GetPtr(), dense, n++, TextValue(part));
    };
    auto finish = [&]() {
        if (!whole)
            return ZU_E_NOTAVAILABLE;
        result.SetObject(array.GetPtr(), 0);
        return ZU_S_OK;
    };

    if (Zu_JRegExpObject* held = HeldRegExp(args[0])) {
        RegExpLoan re(held, runBase, true);
        int32_t status = re->PrepareSearch(true, env);
        if (status != 0)
            return status;
        SearchLoop loop(held, env, text);
        int prevEnd = 0;
        for (;;) {
            if (!roomFor())
                break;
            status = loop.Next();
            if (status < 0)
                return status;
            if (status == 0) {
                add(prevEnd, text.GetLength());
                break;
            }
            add(prevEnd, loop.Start());
            prevEnd = loop.End();
        }
        return finish();
    }

    const Zu_XString separator = args[0].GetString();
    if (separator.IsEmpty()) {
        add(0, 0);
        return finish();
    }
    int pos = 0;
    while (roomFor()) {
        const int hit = text.Find(separator, pos);
        if (hit < 0)
            break;
        add(pos, hit);
        pos = hit + separator.GetLength();
    }
    if (roomFor())
        add(pos, text.GetLength());
    return finish();
}

int32_t Zu_JStringObject::method_replace(const Zu_Variant* args, int count, Zu_Variant& result)
{
    Zu_Object* runBase = GetRunBaseObject();
    if (!HasArg(args, count, 1) || !runBase)
        return ZU_E_FAIL;
    const Zu_XString text(m_text);
    Zu_JRegExpObject* held = HeldRegExp(args[0]);
    if (!held) {
        const Zu_XString part = args[0].GetString();
        if (part.IsEmpty()) {
            result.AssignString(text);
            return ZU_S_OK;
        }
        Zu_XString out;
        const int32_t status = ReplaceLiteral(text, part, args[1].GetString(), out);
        if (status == 0)
            result.AssignString(out);
        return status;
    }

    RegExpLoan re(held, runBase, true);
    Zu_JRegExpEnv env;
    int32_t status = re->PrepareSearch(true, env);
    if (status != 0) {
        result.Reset();
        return status;
    }
    const Zu_Variant& with = args[1].Deref();
    Zu_JFunctionObject* function =
        with.GetType() == ZU_VT_OBJECT ? Zu_JFunctionObject::AsJFunctionObject(with.m_val.objVal)
                                       : nullptr;
    Zu_ObjectPtr keepFunction(function);
    const Zu_XString withText = function ? Zu_XString() : with.GetString();

    SearchLoop loop(held, env, text);
    Zu_XString out;
    int pos = 0;  // bytes of text before this are in out
    for (int n = 0;; ++n) {
        if (!re.WasGlobal() && n == 1)
            break;
        status = loop.Next();
        if (status < 0) {
            result.Reset();
            return status;
        }
        if (status == 0)
            break;
        if (!AppendBytes(out, text, pos, loop.Start())) {
            result.Reset();
            return ZU_E_NOTAVAILABLE;
        }
        bool appended = true;
        if (function) {
            // The function sees the statics of this match.
            loop.FlushStatics();
            const int groups = loop.Groups();
            std::vector<Zu_Variant, Zu_PoolAllocator<Zu_Variant>> callArgs(size_t(groups) + 1);
            for (int i = 0; i <= groups; ++i) {
                if (!loop.GroupValue(i, callArgs[size_t(i)])) {
                    result.Reset();
                    return ZU_E_NOTAVAILABLE;
                }
            }
            Zu_Variant v;
            v.AssignInt32(ZuTextByteToUnit(text, loop.Start()));
            callArgs.push_back(v);
            callArgs.push_back(TextValue(text));
            Zu_Variant r;
            const int32_t callStatus = function->CallMethod(runBase, runBase, nullptr,
                                                            callArgs.data(), int(callArgs.size()), r);
            // A failing call ends the replace with its status (a script's throw, or a run
            // that found no stack left), as a failure anywhere else in the script does.
            if (callStatus != 0 && callStatus != 16) {
                result.Reset();
                return callStatus;
            }
            if (r.Deref().GetType() != ZU_VT_EMPTY)
                appended = Append(out, r.GetString());
        } else {
            appended = ExpandReplacement(withText, text, loop, out);
        }
        pos = loop.End();
        if (loop.End() == loop.Start() && pos < text.GetLength())
            pos += std::min(ZuGetXCharLen(text.GetDataPtr() + pos), text.GetLength() - pos);
        if (!appended || int64_t(out.GetLength()) + text.GetLength() - pos > kMaxText) {
            result.Reset();
            return ZU_E_NOTAVAILABLE;
        }
    }
    if (!AppendBytes(out, text, pos, text.GetLength())) {
        result.Reset();
        return ZU_E_NOTAVAILABLE;
    }
    result.AssignString(out);
    return ZU_S_OK;
}

// ---- member maps ----

using Self = Zu_JStringObject;  // keeps each row on one line
using Base = Zu_JObjectObject;

static const _MAP_OBJPROP_INFO s_propRows[] = {
    ZU_PROP_ROW("length", 102, ZU_PROP_READONLY | ZU_PROP_DONTENUM | ZU_PROP_NOSAVE_20, &Self::prop_length, nullptr),
    ZU_MAP_END
};

static const _MAP_OBJMETHOD_INFO s_methodRows[] = {
    ZU_CHECKED_METHOD_ROW("charAt",         1001, 1, &Self::method_charAt,         "charAt(nIndex)"),
    ZU_CHECKED_METHOD_ROW("charCodeAt",     1002, 1, &Self::method_charCodeAt,     "charCodeAt(nIndex)"),
    ZU_CHECKED_METHOD_ROW("concat",         1003, 1, &Self::method_concat,         "concat([strN[, strN]*])"),
    ZU_CHECKED_METHOD_ROW("indexOf",        1004, 1, &Self::method_indexOf,        "indexOf(strSubString[, nStartIndex])"),
    ZU_CHECKED_METHOD_ROW("lastIndexOf",    1005, 1, &Self::method_lastIndexOf,    "lastIndexOf(strSubstring[, nStartindex])"),
    ZU_CHECKED_METHOD_ROW("localeCompare",  1006, 1, &Self::method_localeCompare,  "localeCompare(strExp)"),
    ZU_CHECKED_METHOD_ROW("match",          1007, 1, &Self::method_match,          "match(objRgExp)"),
    ZU_CHECKED_METHOD_ROW("replace",        1008, 2, &Self::method_replace,        "replace(varRgExp, strReplaceText)"),
    ZU_CHECKED_METHOD_ROW("search",         1009, 1, &Self::method_search,         "search(ObjRgExp)"),
    ZU_CHECKED_METHOD_ROW("slice",          1010, 2, &Self::method_slice,          "slice(nStart, [nEnd])"),
    ZU_CHECKED_METHOD_ROW("split",          1011, 2, &Self::method_split,          "split([varSeparator[, nLimit]])"),
    ZU_CHECKED_METHOD_ROW("substr",         1012, 2, &Self::method_substr,         "substr(nStart [, nLength])"),
    ZU_CHECKED_METHOD_ROW("substring",      1013, 2, &Self::method_substring,      "substring(nStart, nEnd)\nsubstring(nStart, nEnd)"),
    ZU_CHECKED_METHOD_ROW("toLocaleString", 1014, 0, &Base::method_toString,       "toLocaleString([locale])"),
    ZU_CHECKED_METHOD_ROW("toLowerCase",    1015, 0, &Self::method_toLowerCase,    "toLowerCase()"),
    ZU_CHECKED_METHOD_ROW("toString",       1016, 1, &Base::method_toString,       "toString([nRadix])"),
    ZU_CHECKED_METHOD_ROW("toUpperCase",    1017, 0, &Self::method_toUpperCase,    "toUpperCase()"),
    ZU_CHECKED_METHOD_ROW("valueOf",        1018, 0, &Base::method_toString,       "valueOf()"),
    ZU_CHECKED_METHOD_ROW("padLeft",        1020, 2, &Self::method_padLeft,        "padLeft(len, strPadChar)"),
    ZU_CHECKED_METHOD_ROW("padRight",       1021, 2, &Self::method_padRight,       "padRight(len, strPadChar)"),
    ZU_CHECKED_METHOD_ROW("trim",           1022, 0, &Self::method_trim,           "trim([strTarget])"),
    ZU_CHECKED_METHOD_ROW("trimLeft",       1023, 0, &Self::method_trimLeft,       "trimLeft([strTarget])"),
    ZU_CHECKED_METHOD_ROW("trimRight",      1024, 0, &Self::method_trimRight,      "trimRight([strTarget])"),
    ZU_MAP_END
};

static const _MAP_OBJSTATIC_INFO s_fromCharCodeRow = {
    ZU_MAP_KIND_STATIC, "fromCharCode", &Zu_JStringObject::static_fromCharCode, 1,
    "fromCharCode([code1[, ...[, codeN]]])"};

ZU_IMPLEMENT_PROP_MAP(Zu_JStringObject, Zu_Object, s_propRows)
ZU_IMPLEMENT_METHOD_MAP(Zu_JStringObject, Zu_Object, s_methodRows)

const _MAP_OBJSTATIC_INFO* Zu_JStringObject::GetFromCharCodeRow() noexcept
{
    return &s_fromCharCodeRow;
}
