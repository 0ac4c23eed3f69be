// Zu_Dir: directory services (exists, make, remove, move, listings with wildcard and extension
// filters), the listing functions and the name-pattern helpers. Names are library paths
// (foundation/Zu_Path.h), taken to the system by ZuToNativePath.
#pragma once

#include "foundation/Zu_XString.h"
#include "object/Zu_TypedArray.h"
#include "platform/Zu_Platform.h"

// Results are 1 or 0 unless said otherwise. A failing call leaves its reason as the thread's last
// system error (ZuOsLastError).
class ZU_API Zu_Dir {
public:
    // A trailing '\' and a "file://" prefix (case ignored) are dropped first; 0 for null or "".
    static int IsExist(const char* path);
    // The path as it stands names a directory.
    static int IsDir(const char* path);
    // Makes the directory and its missing parents: 1 when it is a directory afterwards.
    static int MakeDir(const char* path);
    // Removes an empty directory.
    static int DelDir(const char* path);
    // Renames a directory (or file) on its file system; 0 when the target exists.
    static int MoveDir(const char* source, const char* target);
    // 1 when the path starts with '/' or '\', or (without "::") contains ":/" or ":\".
    static int IsAbsolutePath(const char* path);
    // The root of the system drive. This system has no drives: always the empty text.
    static Zu_XString& GetSystemRootDir();
    // zu_getfilelist(dir, list, pattern, 3).
    static int GetFileList(const char* dir, Zu_XStrArray& list, const char* pattern);
    // Every entry of dir; without extensions (null) list becomes that listing, unsorted. With
    // extensions ("txt;xml", lower-cased first) the names ending in "." and one of them are
    // appended to list (once per extension matched) and the whole list is sorted by bytes.
    // The count of list, or a negative failure.
    static int GetList(const char* dir, Zu_XStrArray& list, const char* extensions);
};

// Appends the bare names of dir's entries that match the wildcard pattern ('*', '?', case
// ignored; a trailing ".*" also matches names without a dot): kind 1 directories only, 2 files
// only, anything else both, in the system's order. The count of list afterwards (0 when it was
// never made); 0 and list unchanged when nothing matches or dir cannot be read; -1 (list
// unchanged) when reading fails.
ZU_API int zu_getfilelist(const char* dir, Zu_XStrArray& list, const char* pattern, int kind);
// The matching files of dir, named prefix + '\' + name (bare without a prefix); with recursive
// the subdirectories too, each under its own prefix. The count of list, or a negative failure;
// without recursion the count the step for dir gave.
ZU_API int zu_findfilelist(const char* dir, Zu_XStrArray& list, const char* pattern, int recursive,
                           const char* prefix);

extern "C" {
// A name pattern: a regular expression (case ignored unless caseSensitive), or null.
ZU_API void* FindPatternCompile(const char* pattern, int caseSensitive);
// 1 when the pattern matches somewhere in text (an empty match does not count); 0 otherwise,
// for a null pattern or text, or when the match gives up at its limits.
ZU_API int IsMatchedPattern(const void* compiled, const char* text);
ZU_API void FindPatternClose(void* compiled);
}
