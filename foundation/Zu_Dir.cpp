// Zu_Dir: directory services over the platform's file calls, the wildcard listings and the
// regular-expression name patterns.
#include "foundation/Zu_Dir.h"

#include <algorithm>
#include <cstring>

#include "foundation/Zu_Path.h"
#include "foundation/Zu_Regex.h"
#include "foundation/Zu_StrUtil.h"
#include "platform/Zu_FileSys.h"

namespace {

// Answers path queries and collects directory listings through the platform's file calls, and
// wraps compiled regular expressions behind untyped pointers. Paths go through ZuToNativePath
// before reaching the system. The listings rest on zu_getfilelist: it splits the search text, has
// CollectEntry filter each reported name into a ListState, and appends the result to the caller's
// array. GetList adds extension filtering and sorting; zu_findfilelist adds recursion and
// prefixes. A compiled pattern goes from FindPatternCompile through any number of IsMatchedPattern
// calls to FindPatternClose.
char FoldAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c + 32) : c;
}

// '*' any run, '?' one byte, everything else itself with ASCII case ignored.
bool WildcardMatch(const char* pattern, const char* name)
{
    // The latest '*' and the name position its run currently ends at. Remembering one star is
    // enough, since an earlier star never needs a longer run once a later one is reached.
    const char* starPattern = nullptr;
    const char* starName = nullptr;
    while (*name) {
        if (*pattern == '*') {
            starPattern = ++pattern;
            starName = name;
        } else if (*pattern == '?' || (*pattern && FoldAscii(*pattern) == FoldAscii(*name))) {
            ++pattern;
            ++name;
        } else if (starPattern) {
            // Lets the star take one more byte and retries what follows it. With "*.txt" and
            // "a.b.txt", the first '.' matches, 't' fails against 'b', and the scan resumes until
            // ".txt" fits the end.
            pattern = starPattern;
            name = ++starName;
        } else {
            return false;
        }
    }
    // The name is used up, so leftover stars match empty runs: "ab*" accepts "ab".
    while (*pattern == '*')
        ++pattern;
    return *pattern == 0;
}

// The system's rule for a pattern ending in ".*": names without a dot match it too.
bool PatternMatches(const char* pattern, const char* name)
{
    if (WildcardMatch(pattern, name))
        return true;
    size_t n = std::strlen(pattern);
    if (n >= 2 && pattern[n - 2] == '.' && pattern[n - 1] == '*' && !std::strchr(name, '.')) {
        // Drops the ".*" and matches the rest: "*.*" becomes "*", which accepts "README".
        Zu_XString stem(pattern, int(n - 2));
        return WildcardMatch(stem, name);
    }
    return false;
}

// Carries one listing's filter and results through the callback's untyped context. The pattern is
// borrowed, so its string must outlive the listing.
struct ListState {
    const char* pattern;
    int kind;
    Zu_XStrArray found;
    int matched = 0;
};

int CollectEntry(void* context, const char* name, int isDir)
{
    ListState& state = *static_cast<ListState*>(context);
    if (!PatternMatches(state.pattern, name))
        return 0;
    // Counted before the kind filter, so matched can exceed the number of names kept.
    ++state.matched;
    if ((isDir && state.kind != 2) || (!isDir && state.kind != 1))
        state.found.Add(Zu_XString(name));
    return 0;
}

// The two arrays must be different objects: the count is read again on each pass, so appending an
// array to itself would keep moving the end.
void AppendAll(Zu_XStrArray& list, const Zu_XStrArray& items)
{
    for (int32_t i = 0; i < items.GetCount(); ++i)
        list.Add(items.GetAt(i));
}

// Null and empty text give false, so JoinPath puts a '\' in front of the name when the directory
// is empty.
bool EndsWithSeparator(const char* s)
{
    size_t n = s ? std::strlen(s) : 0;
    return n > 0 && s[n - 1] == '\\';
}

// dir, with '\' unless it ends in one, and name.
Zu_XString JoinPath(const char* dir, const char* name)
{
    Zu_XString joined(dir);
    if (!EndsWithSeparator(dir))
        joined += '\\';
    joined += name;
    return joined;
}

// Compares exact bytes. For "a.txt" and "txt" the dot is looked for at index 5 - 3 - 1 = 1; the
// length test keeps that index from going negative.
bool EndsWithExtension(const Zu_XString& name, const Zu_XString& ext)
{
    int n = name.GetLength(), e = ext.GetLength();
    if (n < e + 1)
        return false;
    const char* s = name;
    return s[n - e - 1] == '.' && std::memcmp(s + n - e, static_cast<const char*>(ext), size_t(e)) == 0;
}

}  // namespace

int Zu_Dir::IsExist(const char* path)
{
    if (!path || !*path)
        return 0;
    Zu_XString text(path);
    int n = text.GetLength();
    if (n > 0 && text.GetAt(n - 1) == '\\')
        text.Delete(n - 1, 1);
    if (zu_nullstrnicmp(text, "file://", 7) == 0)
        text.Delete(0, 7);
    if (text.IsEmpty())
        return 0;
    return ZuOsPathKind(ZuToNativePath(text)) != 0 ? 1 : 0;
}

int Zu_Dir::IsDir(const char* path)
{
    if (!path || !*path)
        return 0;
    return ZuOsPathKind(ZuToNativePath(path)) == 2 ? 1 : 0;
}

int Zu_Dir::MakeDir(const char* path)
{
    if (!path || !*path)
        return 0;
    return ZuOsMakeDirs(ZuToNativePath(path));
}

int Zu_Dir::DelDir(const char* path)
{
    if (!path || !*path)
        return 0;
    return ZuOsRemoveDir(ZuToNativePath(path));
}

int Zu_Dir::MoveDir(const char* source, const char* target)
{
    if (!source || !*source || !target || !*target)
        return 0;
    return ZuOsRename(ZuToNativePath(source), ZuToNativePath(target), 0);
}

int Zu_Dir::IsAbsolutePath(const char* path)
{
    if (!path)
        return 0;
    // A leading separator decides before the "::" test, so "\a::b" is absolute while "a::b:/c" is
    // not.
    if (path[0] == '/' || path[0] == '\\')
        return 1;
    if (std::strstr(path, "::"))
        return 0;
    return std::strstr(path, ":/") || std::strstr(path, ":\\") ? 1 : 0;
}

// Hands out the shared null string itself, not a copy, so callers must treat it as read-only.
Zu_XString& Zu_Dir::GetSystemRootDir()
{
    return Zu_XString::_ZuNullString;
}

int Zu_Dir::GetFileList(const char* dir, Zu_XStrArray& list, const char* pattern)
{
    return zu_getfilelist(dir, list, pattern, 3);
}

int Zu_Dir::GetList(const char* dir, Zu_XStrArray& list, const char* extensions)
{
    Zu_XStrArray all;
    // "*.*" takes in names without a dot too, by the rule in PatternMatches.
    int st = zu_getfilelist(dir, all, "*.*", 3);
    if (st < 0)
        return st;
    if (!extensions) {
        list = all;
        return list.GetCount();
    }
    Zu_XString lower(extensions);
    for (int i = 0; i < lower.GetLength(); ++i)
        lower.SetAt(i, FoldAscii(lower.GetAt(i)));
    Zu_XStrArray exts;
    exts.Parse(lower, -1, ";", '/', 1, 1, 1, 1, 0);
    for (int32_t e = 0; e < exts.GetCount(); ++e) {
        for (int32_t i = 0; i < all.GetCount(); ++i) {
            if (EndsWithExtension(all.GetAt(i), exts.GetAt(e)))
                list.Add(all.GetAt(i));
        }
    }
    Zu_XStrArrayObject* object = list.GetObj();
    if (!object)
        return list.GetCount();
    Zu_XStrArrayBase& body = object->GetBody();
    // The names were added extension by extension; sorting the elements in place merges those
    // groups into one order.
    if (body.GetCount() > 1) {
        Zu_XString* first = body.GetAtPtr(0);
        std::sort(first, first + body.GetCount(), [](const Zu_XString& a, const Zu_XString& b) {
            return zu_nullstrcmp(a, b) < 0;
        });
    }
    return body.GetCount();
}

int zu_getfilelist(const char* dir, Zu_XStrArray& list, const char* pattern, int kind)
{
    // The search text is dir\pattern; its last separator splits it into a directory to read and
    // a name pattern, as the system's search does.
    Zu_XString search = JoinPath(dir, pattern ? pattern : "");
    const char* text = search;
    int cut = search.GetLength() - 1;
    while (cut >= 0 && text[cut] != '\\' && text[cut] != '/')
        --cut;
    // A pattern may carry directories: "\data" with "sub\*.txt" reads "\data\sub" for "*.txt".
    // When the only separator is at index 0, the left part would be empty, so the root is named
    // explicitly.
    Zu_XString dirPart = cut > 0 ? search.Left(cut) : Zu_XString("\\");
    Zu_XString namePattern = search.Mid(cut + 1);
    if (namePattern.IsEmpty())
        return 0;
    // Names gather in the state's own array first, so a listing that fails partway leaves the
    // caller's list untouched.
    ListState state{namePattern, kind, Zu_XStrArray()};
    int st = ZuOsListDir(ZuToNativePath(dirPart), CollectEntry, &state);
    if (st < 0)
        return -1;
    // Tests matches of either kind: if only files match a directories-only request, nothing is
    // appended but the list's existing count is returned instead of 0.
    if (st == 0 || state.matched == 0)
        return 0;
    AppendAll(list, state.found);
    return list.GetCount();
}

int zu_findfilelist(const char* dir, Zu_XStrArray& list, const char* pattern, int recursive,
                    const char* prefix)
{
    int st;
    if (prefix && *prefix) {
        // Bare names go to a temporary array because each needs the prefix before joining list.
        // The count here therefore covers this directory alone, whereas the other branch returns
        // the count of the whole list.
        Zu_XStrArray files;
        st = zu_getfilelist(dir, files, pattern, 2);
        if (st > 0) {
            for (int32_t i = 0; i < files.GetCount(); ++i)
                list.Add(JoinPath(prefix, files.GetAt(i)));
        }
    } else {
        st = zu_getfilelist(dir, list, pattern, 2);
    }
    // Zero does not stop the descent, since subdirectories may hold matches when this directory
    // has none.
    if (!recursive || st < 0)
        return st;
    Zu_XStrArray subdirs;
    int dirs = zu_getfilelist(dir, subdirs, "*", 1);
    if (dirs < 0)
        return dirs;
    for (int32_t i = 0; i < subdirs.GetCount(); ++i) {
        const Zu_XString& sub = subdirs.GetAt(i);
        Zu_XString subPrefix = prefix && *prefix ? JoinPath(prefix, sub) : sub;
        // The result is ignored, so a subdirectory that fails does not end the walk. Prefixes
        // build up by level: "a", then "a\b", giving names such as "a\b\x.txt".
        zu_findfilelist(JoinPath(dir, sub), list, pattern, recursive, subPrefix);
    }
    return list.GetCount();
}

// The caller owns the result and must release it with FindPatternClose, which restores the type so
// that the destructor runs.
void* FindPatternCompile(const char* pattern, int caseSensitive)
{
    if (!pattern)
        return nullptr;
    Zu_Regex* regex = new Zu_Regex();
    if (!regex)
        return nullptr;
    if (regex->Compile(pattern, caseSensitive ? 0 : ZU_REGEX_CASELESS) != 0) {
        delete regex;
        return nullptr;
    }
    return regex;
}

int IsMatchedPattern(const void* compiled, const char* text)
{
    if (!compiled || !text)
        return 0;
    const Zu_Regex* regex = static_cast<const Zu_Regex*>(compiled);
    // Any result other than 1 counts as no match. Because empty matches are excluded, "x*" does
    // not match "abc".
    return regex->Exec(text, -1, 0, ZU_REGEX_NOTEMPTY | ZU_REGEX_NEWLINE_ANY, nullptr, 0) == 1 ? 1 : 0;
}

void FindPatternClose(void* compiled)
{
    delete static_cast<Zu_Regex*>(compiled);
}
