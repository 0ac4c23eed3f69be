// Zu_FileSys: POSIX stand-ins for the file and directory services. Paths here are native
// ('/'-separated); the library's own path text is turned into them by ZuToNativePath.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "platform/Zu_Platform.h"

// Win32 error numbers the library's callers test for.
constexpr int ZU_OS_ERROR_FILE_NOT_FOUND = 2;
constexpr int ZU_OS_ERROR_PATH_NOT_FOUND = 3;
constexpr int ZU_OS_ERROR_ACCESS_DENIED = 5;
constexpr int ZU_OS_ERROR_INVALID_PARAMETER = 87;
constexpr int ZU_OS_ERROR_SHARING_VIOLATION = 32;
constexpr int ZU_OS_ERROR_FILE_EXISTS = 80;
constexpr int ZU_OS_ERROR_ALREADY_EXISTS = 183;

// Access, share and disposition words of an open, with their Win32 values.
constexpr uint32_t ZU_OS_GENERIC_READ = 0x80000000u;
constexpr uint32_t ZU_OS_GENERIC_WRITE = 0x40000000u;
constexpr uint32_t ZU_OS_SHARE_READ = 0x1u;
constexpr uint32_t ZU_OS_SHARE_WRITE = 0x2u;
constexpr uint32_t ZU_OS_CREATE_NEW = 1;
constexpr uint32_t ZU_OS_CREATE_ALWAYS = 2;
constexpr uint32_t ZU_OS_OPEN_EXISTING = 3;
constexpr uint32_t ZU_OS_OPEN_ALWAYS = 4;

extern "C" {

// The calling thread's last system error, left by the last failing call below: the Win32
// number (mapped from errno through one table; 0 none) and the errno behind it, whose text
// ZuSysErrorText gives.
ZU_API int ZuOsLastError(void);
ZU_API int ZuOsLastErrno(void);
// Records err (an errno value) as the thread's last system error, for failures found above the
// system calls.
ZU_API void ZuOsSetLastErrno(int err);
// The Win32 number of an errno value (ERROR_GEN_FAILURE, 31, for one the table lacks; 0 for 0).
ZU_API int ZuOsErrorOfErrno(int err);

// The current directory into buf (zero-terminated); its length, or 0 when it does not fit.
ZU_API size_t ZuOsGetCwd(char* buf, size_t size);

// ---- entries ----
// 0 missing (or not reachable), 1 a file or any other non-directory, 2 a directory.
ZU_API int ZuOsPathKind(const char* path);
// Makes the directory and every missing parent; 1 when it is a directory afterwards.
ZU_API int ZuOsMakeDirs(const char* path);
// Removes an empty directory; 1 or 0.
ZU_API int ZuOsRemoveDir(const char* path);
// Renames from to to; fails (error 183) when to exists. A file moved to another file system is
// copied and its source removed when copyAcross is non-zero. 1 or 0.
ZU_API int ZuOsRename(const char* from, const char* to, int copyAcross);
// Copies a file's bytes and permission bits over to (made or emptied); 1 or 0. A file is never
// copied onto itself.
ZU_API int ZuOsCopyFile(const char* from, const char* to);
// Removes a file (not a directory); 1 or 0.
ZU_API int ZuOsRemoveFile(const char* path);

// Calls fn for every entry of a directory but "." and "..", in the order the system gives
// them; fn returns 0 to go on. 1 after the last entry, 0 when the directory cannot be opened,
// -1 when reading it fails.
typedef int (*ZuOsDirEntryFn)(void* context, const char* name, int isDir);
ZU_API int ZuOsListDir(const char* path, ZuOsDirEntryFn fn, void* context);

// ---- open files ----
// Opens path by the Win32 access, share and disposition words; the descriptor, or -1. Sharing
// is enforced between the process's own open files: an open whose access another open file
// does not share, or that does not share the access another one holds, fails with error 32
// before anything is created or emptied. Directories are refused (error 5).
ZU_API int ZuOsOpenFile(const char* path, uint32_t access, uint32_t share, uint32_t disposition);
// 1 closed, 0 for a descriptor that was not open.
ZU_API int ZuOsCloseFile(int fd);
// Reads up to n bytes, retrying short reads until n bytes or the end; the count, or -1 when
// nothing could be read because of an error.
ZU_API int64_t ZuOsReadFile(int fd, void* buf, size_t n);
// Writes n bytes, retrying short writes; the count written, which is below n only after an
// error; -1 when an error came before any byte was written.
ZU_API int64_t ZuOsWriteFile(int fd, const void* data, size_t n);
// Moves the position (origin 0 start, 1 current, 2 end); the new position, or -1.
ZU_API int64_t ZuOsSeekFile(int fd, int64_t offset, int origin);
ZU_API int64_t ZuOsFileSize(int fd);
// Flushes written data to the device; 1 or 0.
ZU_API int ZuOsFlushFile(int fd);
// Milliseconds since 1970 UTC of creation (birth time, or the status-change time where the file
// system keeps none), last access and last write; 1 or 0.
ZU_API int ZuOsFileTimes(int fd, int64_t* creationMs, int64_t* accessMs, int64_t* writeMs);
// Size of the file a stream is open on; -1 for null or a failure.
ZU_API int64_t ZuOsStreamSize(FILE* stream);
}
