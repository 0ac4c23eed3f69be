// Zu_Path: a path split into drive, directory, file name and extension, with the full path kept
// in step; NormalizePath; and the two steps that take a library path to the system.
#pragma once

#include "foundation/Zu_XString.h"
#include "platform/Zu_Platform.h"

// Path text follows the library's rules: '\' separates (a '/' is read as one), "X:" names a
// drive. Drive letters mean nothing on this system: the text members keep them as text, and
// the file calls take a name with one as an ordinary relative name.
class ZU_API Zu_Path {
public:
    ZU_POOL_NEW_DELETE

    Zu_Path() noexcept {}
    explicit Zu_Path(const char* path) { Set(path); }

    void Clear();
    // Clears, then splits path: the drive before the first ':', the directory before the last
    // '\', the name before the last '.' of what follows, the extension after it. A rest without
    // '\' is all directory.
    void Set(const char* path);
    // The setters change nothing for a null or empty argument; each rebuilds the full path.
    void SetDrive(const char* drive);
    // Drive and directory from path (all of the rest after the drive is the directory).
    void SetPath(const char* path);
    // The name, and the extension when name has a '.'.
    void SetFileName(const char* name);
    void SetFileExt(const char* ext);
    // The full path without file name and extension.
    Zu_XString GetPurePath() const;

    const Zu_XString& GetDrive() const { return m_drive; }
    const Zu_XString& GetDir() const { return m_dir; }
    const Zu_XString& GetFileName() const { return m_fileName; }
    const Zu_XString& GetFileExt() const { return m_fileExt; }
    const Zu_XString& GetFullPath() const { return m_fullPath; }

    // Separators become one '\' each; "." segments go; ".." removes the segment before it (a
    // ".." with nothing before it is dropped, and never climbs above a leading '\').
    static Zu_XString NormalizePath(const Zu_XString& path);

protected:
    void SetFullPath();

private:
    // Name before the last '.' of file, extension after it (the extension stays without one).
    void SplitFileName(const char* file, int n);

    Zu_XString m_drive;     // without its colon
    Zu_XString m_dir;       // without a trailing separator; keeps a leading '\'
    Zu_XString m_fileName;  // without the extension
    Zu_XString m_fileExt;   // without the dot
    Zu_XString m_fullPath;
};

// The system's form of a library path: every '\' becomes '/'. Nothing else changes: a relative
// path stays relative to the current directory.
ZU_API Zu_XString ZuToNativePath(const char* path);

// Resolves a file name for opening: 1 for an "http://" or "https://" name, 2 for "ftp://"
// (case ignored), -1 for null or another "://" name that is not "file://"; otherwise 0 with the
// full library path in path: a "file://" prefix removed, a name not starting with '\' or '/'
// put behind the current directory, '/' turned into '\' and "\.\" into "\".
ZU_API int ZuResolveFilePath(const char* name, Zu_XString& path);
