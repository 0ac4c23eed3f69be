// Zu_Path: splitting and rebuilding path text, NormalizePath, and the resolution of file names.
#include "foundation/Zu_Path.h"

#include <cstring>
#include <vector>

#include "platform/Zu_FileSys.h"

namespace {

// Looks at exactly n bytes from the end, so s needs no terminator and n = 0 gives -1.
int LastIndexOf(const char* s, int n, char c)
{
    for (int i = n - 1; i >= 0; --i) {
        if (s[i] == c)
            return i;
    }
    return -1;
}

// Folds only s, so prefix must be given in lower case. An s shorter than prefix fails at its
// terminator and is not read further.
bool StartsNoCase(const char* s, const char* prefix)
{
    for (; *prefix; ++s, ++prefix) {
        char a = *s, b = *prefix;
        if (a >= 'A' && a <= 'Z')
            a = char(a + 32);
        if (a != b)
            return false;
    }
    return true;
}

}  // namespace

void Zu_Path::Clear()
{
    m_drive.Empty();
    m_dir.Empty();
    m_fileName.Empty();
    m_fileExt.Empty();
    m_fullPath.Empty();
}

// "C:\a\b.txt" gives drive "C", directory "\a", name "b" and extension "txt". A null or empty path
// leaves the object cleared.
void Zu_Path::Set(const char* path)
{
    Clear();
    if (!path || !*path)
        return;
    const char* rest = path;
    const char* colon = std::strchr(path, ':');
    if (colon) {
        m_drive.Set(path, int(colon - path));
        rest = colon + 1;
    }
    int n = int(std::strlen(rest));
    int slash = LastIndexOf(rest, n, '\\');
    if (slash < 0) {
        m_dir.Set(rest, n);
    } else {
        m_dir.Set(rest, slash);
        SplitFileName(rest + slash + 1, n - slash - 1);
    }
    SetFullPath();
}

// The last dot decides: "a.tar.gz" becomes name "a.tar" and extension "gz".
void Zu_Path::SplitFileName(const char* file, int n)
{
    int dot = LastIndexOf(file, n, '.');
    if (dot < 0) {
        // m_fileExt keeps its value here, so SetFileName("c") on "b.txt" yields "c.txt".
        m_fileName.Set(file, n);
    } else {
        m_fileName.Set(file, dot);
        m_fileExt.Set(file + dot + 1, n - dot - 1);
    }
}

void Zu_Path::SetDrive(const char* drive)
{
    if (!drive || !*drive)
        return;
    // Stored as given; GetPurePath adds the colon, so the caller passes "C" and not "C:".
    m_drive.Set(drive);
    SetFullPath();
}

// File name and extension survive. A path without a colon also removes the drive set before.
void Zu_Path::SetPath(const char* path)
{
    if (!path || !*path)
        return;
    const char* colon = std::strchr(path, ':');
    if (colon) {
        m_drive.Set(path, int(colon - path));
        m_dir.Set(colon + 1);
    } else {
        m_drive.Empty();
        m_dir.Set(path);
    }
    SetFullPath();
}

void Zu_Path::SetFileName(const char* name)
{
    if (!name || !*name)
        return;
    SplitFileName(name, int(std::strlen(name)));
    SetFullPath();
}

void Zu_Path::SetFileExt(const char* ext)
{
    if (!ext || !*ext)
        return;
    m_fileExt.Set(ext);
    SetFullPath();
}

Zu_XString Zu_Path::GetPurePath() const
{
    Zu_XString path;
    if (!m_drive.IsEmpty()) {
        path += m_drive;
        path += ':';
        // A drive is always followed by a separator: "C" with directory "rel" reads "C:\rel", and
        // with an empty directory "C:\".
        if (m_dir.GetAt(0) != '\\')
            path += '\\';
    }
    if (!m_dir.IsEmpty())
        path += m_dir;
    return path;
}

void Zu_Path::SetFullPath()
{
    m_fullPath = GetPurePath();
    if (!m_fileName.IsEmpty()) {
        int n = m_fullPath.GetLength();
        // The pure path may already end in '\', as with a bare drive or a directory SetPath stored
        // with one; the test keeps it from doubling.
        if (n == 0 || m_fullPath.GetAt(n - 1) != '\\')
            m_fullPath += '\\';
        m_fullPath += m_fileName;
    }
    if (!m_fileExt.IsEmpty()) {
        m_fullPath += '.';
        m_fullPath += m_fileExt;
    }
}

Zu_XString Zu_Path::NormalizePath(const Zu_XString& path)
{
    const char* in = path;
    int n = path.GetLength();
    std::vector<char> out;
    // Each input byte adds at most one byte to out, so it never has to grow.
    out.reserve(size_t(n) + 1);
    bool rooted = false;
    bool skipSeparator = false;  // after a ".." that emptied a relative path
    auto isSep = [](char c) { return c == '/' || c == '\\'; };
    // Takes off the separator before a dot segment but keeps the lone '\' of a rooted path.
    auto dropTrailingSep = [&]() {
        if (!out.empty() && out.back() == '\\' && !(rooted && out.size() == 1))
            out.pop_back();
    };
    for (int i = 0; i < n; ++i) {
        char c = in[i];
        if (isSep(c)) {
            // In "a\..\b" the ".." empties out; taking the next '\' as a leading one would turn
            // the relative result "b" into "\b".
            if (skipSeparator) {
                skipSeparator = false;
                continue;
            }
            if (out.empty())
                rooted = true;
            else if (out.back() == '\\')
                continue;
            out.push_back('\\');
            continue;
        }
        skipSeparator = false;
        // Only a dot right after a separator can start a dot segment, so the one in "a.b" is
        // copied.
        if (c == '.' && i > 0 && isSep(in[i - 1])) {
            char next = i + 1 < n ? in[i + 1] : 0;
            if (isSep(next)) {  // "./"
                dropTrailingSep();
                continue;
            }
            if (next == '.') {  // ".."
                dropTrailingSep();
                size_t cut = out.size();
                // Finds the start of the last segment: "a\b" gives cut 2 and shrinks to "a", while
                // "\a" gives cut 1 and keeps its root.
                while (cut > 0 && out[cut - 1] != '\\')
                    --cut;
                if (cut == 0) {
                    out.clear();
                    skipSeparator = true;
                } else if (rooted && cut == 1) {
                    out.resize(1);  // never above the root
                } else {
                    out.resize(cut - 1);
                }
                // Steps over the second dot; the separator after it goes through the loop as
                // usual.
                ++i;
                continue;
            }
        }
        out.push_back(c);
    }
    return Zu_XString(out.data(), int(out.size()));
}

Zu_XString ZuToNativePath(const char* path)
{
    Zu_XString native(path);
    native.Replace(zu_wchar('\\'), zu_wchar('/'));
    return native;
}

// path is assigned only when the result is 0.
int ZuResolveFilePath(const char* name, Zu_XString& path)
{
    if (!name)
        return -1;
    if (StartsNoCase(name, "http://") || StartsNoCase(name, "https://"))
        return 1;
    if (StartsNoCase(name, "ftp://"))
        return 2;
    bool absolute = false;
    if (StartsNoCase(name, "file://")) {
        name += 7;
        absolute = true;
    } else if (std::strstr(name, "://")) {
        return -1;
    }
    Zu_XString full;
    bool rooted = name[0] == '\\' || name[0] == '/';
    if (absolute && !rooted) {
        full += '\\';
    } else if (!absolute && !rooted) {
        char cwd[4096];
        size_t len = ZuOsGetCwd(cwd, sizeof cwd);
        if (len == 0)
            return -1;
        full.Set(cwd, int(len));
        // A current directory of "/" already ends in a separator and gets no second one.
        if (cwd[len - 1] != '\\' && cwd[len - 1] != '/')
            full += '\\';
    }
    full += name;
    full.Replace(zu_wchar('/'), zu_wchar('\\'));
    // Neighbouring matches share a '\', so one pass can leave some: "a\.\.\b" may first become
    // "a\.\b". Each replacement shortens the text, so the loop ends. ".." segments stay.
    while (full.Replace("\\.\\", "\\") > 0) {
    }
    path = full;
    return 0;
}
