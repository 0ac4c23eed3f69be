// Zu_FileSys: files and directories over POSIX calls, errno mapped to Win32 numbers through one
// table, and the in-process share table that gives opens their Win32 sharing rules.
#include "platform/Zu_FileSys.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

// errno -> Win32 error number.
struct ErrnoRow {
    int err;
    int win32;
};
const ErrnoRow s_errnoRows[] = {
    {EPERM, 5},          // ERROR_ACCESS_DENIED
    {ENOENT, 2},         // ERROR_FILE_NOT_FOUND
    {EIO, 1117},         // ERROR_IO_DEVICE
    {ENXIO, 21},         // ERROR_NOT_READY
    {E2BIG, 87},         // ERROR_INVALID_PARAMETER
    {EBADF, 6},          // ERROR_INVALID_HANDLE
    {EAGAIN, 33},        // ERROR_LOCK_VIOLATION
    {ENOMEM, 8},         // ERROR_NOT_ENOUGH_MEMORY
    {EACCES, 5},         // ERROR_ACCESS_DENIED
    {EFAULT, 487},       // ERROR_INVALID_ADDRESS
    {EBUSY, 170},        // ERROR_BUSY
    {EEXIST, 183},       // ERROR_ALREADY_EXISTS
    {EXDEV, 17},         // ERROR_NOT_SAME_DEVICE
    {ENODEV, 15},        // ERROR_INVALID_DRIVE
    {ENOTDIR, 3},        // ERROR_PATH_NOT_FOUND
    {EISDIR, 5},         // ERROR_ACCESS_DENIED
    {EINVAL, 87},        // ERROR_INVALID_PARAMETER
    {ENFILE, 4},         // ERROR_TOO_MANY_OPEN_FILES
    {EMFILE, 4},         // ERROR_TOO_MANY_OPEN_FILES
    {ETXTBSY, 32},       // ERROR_SHARING_VIOLATION
    {EFBIG, 223},        // ERROR_FILE_TOO_LARGE
    {ENOSPC, 112},       // ERROR_DISK_FULL
    {ESPIPE, 132},       // ERROR_SEEK_ON_DEVICE
    {EROFS, 19},         // ERROR_WRITE_PROTECT
    {EMLINK, 1142},      // ERROR_TOO_MANY_LINKS
    {EPIPE, 109},        // ERROR_BROKEN_PIPE
    {ENAMETOOLONG, 206}, // ERROR_FILENAME_EXCED_RANGE
    {ENOTEMPTY, 145},    // ERROR_DIR_NOT_EMPTY
    {ELOOP, 1921},       // ERROR_CANT_RESOLVE_FILENAME
    {EOVERFLOW, 223},    // ERROR_FILE_TOO_LARGE
    {EDQUOT, 112},       // ERROR_DISK_FULL
};
// Result for an errno with no row in the table. ERANGE, which getcwd gives for a short buffer, is
// one such value.
constexpr int kGenFailure = 31;

// Per thread, so a failure on one thread cannot overwrite what another is about to read.
// Successful calls do not reset the pair, so it means something only right after a call has
// reported failure.
thread_local int t_lastError = 0;
thread_local int t_lastErrno = 0;

// Keeps both numbers in step. An err of 0 clears the pair, since 0 maps to 0. Callers that clean
// up before reporting must save errno first, because close or unlink may change it.
void SetError(int err)
{
    t_lastErrno = err;
    t_lastError = ZuOsErrorOfErrno(err);
}

// A sharing refusal has no errno of its own; EBUSY gives its text.
void SetSharingError()
{
    t_lastErrno = EBUSY;
    t_lastError = ZU_OS_ERROR_SHARING_VIOLATION;
}

void SetExistsError()
{
    t_lastErrno = EEXIST;
    t_lastError = ZU_OS_ERROR_ALREADY_EXISTS;
}


// ---- the share table: the access and share words of every file this process holds open ----

struct OpenEntry {
    // Device and inode together identify the file, so two opens through different paths, hard
    // links or symbolic links still meet in the share check.
    dev_t dev;
    ino_t ino;
    // Key by which ZuOsCloseFile finds the entry. It is unique in the table only while entries are
    // removed before their descriptor is closed.
    int fd;
    uint32_t access;
    uint32_t share;
};

// Held for each search or change of ShareTable(). The check and the insertion in ZuOsOpenFile
// happen under one hold, so two conflicting opens cannot both pass.
std::mutex s_shareLock;
std::vector<OpenEntry>& ShareTable()
{
    static std::vector<OpenEntry> table;  // left to the process's end: closes may come late
    return table;
}

// The share bit that covers an access word's read or write part.
uint32_t NeededShare(uint32_t access)
{
    uint32_t need = 0;
    if (access & ZU_OS_GENERIC_READ)
        need |= ZU_OS_SHARE_READ;
    if (access & ZU_OS_GENERIC_WRITE)
        need |= ZU_OS_SHARE_WRITE;
    return need;
}

// The test runs both ways: the held open must share what the new one wants, and the new one must
// share what the held one has. With a file held for reading and sharing only reads, a new open for
// writing needs ZU_OS_SHARE_WRITE (2); 2 & ~1 is 2, not 0, so it is refused even if it shares
// everything itself.
bool SharesWith(const OpenEntry& held, uint32_t access, uint32_t share)
{
    return (NeededShare(access) & ~held.share) == 0 && (NeededShare(held.access) & ~share) == 0;
}

// Loops because read may return less than asked for. True with got below n means the end was
// reached. On false, errno is still that of the failed read and got counts the bytes already in
// buf.
bool ReadAll(int fd, char* buf, size_t n, size_t& got)
{
    got = 0;
    while (got < n) {
        ssize_t r = ::read(fd, buf + got, n - got);
        if (r < 0) {
            // A signal arrived before any data was read; nothing was lost, so the same read is
            // tried again.
            if (errno == EINTR)
                continue;
            return false;
        }
        if (r == 0)
            break;
        got += size_t(r);
    }
    return true;
}

// Copies in blocks of 65536 bytes. A file of 70000 bytes takes one full block and one of 4464, and
// the short block ends the loop without another read. A file of exactly 65536 bytes needs a second
// pass, which gets 0.
bool CopyBytes(int in, int out)
{
    char buf[65536];
    for (;;) {
        size_t got = 0;
        if (!ReadAll(in, buf, sizeof buf, got))
            return false;
        if (got == 0)
            return true;
        if (ZuOsWriteFile(out, buf, got) != int64_t(got))
            return false;
        if (got < sizeof buf)
            return true;
    }
}

}  // namespace

int ZuOsLastError(void) { return t_lastError; }

int ZuOsLastErrno(void) { return t_lastErrno; }

void ZuOsSetLastErrno(int err) { SetError(err); }

// A linear search where the first matching row wins. Several errno values may share one Win32
// number, so the mapping cannot be reversed; that is why the errno is kept beside it.
int ZuOsErrorOfErrno(int err)
{
    if (err == 0)
        return 0;
    for (const ErrnoRow& row : s_errnoRows) {
        if (row.err == err)
            return row.win32;
    }
    return kGenFailure;
}

// A null or zero-sized buffer returns 0 without touching the last error; a failing getcwd records
// one and leaves an empty string in buf.
size_t ZuOsGetCwd(char* buf, size_t size)
{
    if (!buf || size == 0)
        return 0;
    if (!::getcwd(buf, size)) {
        SetError(errno);
        buf[0] = 0;
        return 0;
    }
    return std::strlen(buf);
}

// stat follows symbolic links, so a link to a directory gives 2 and a dangling link gives 0 with
// ENOENT recorded.
int ZuOsPathKind(const char* path)
{
    struct stat st;
    if (!path || ::stat(path, &st) != 0) {
        SetError(path ? errno : EINVAL);
        return 0;
    }
    return S_ISDIR(st.st_mode) ? 2 : 1;
}

// Works on a private copy, cutting it with a zero at each separator. For "a//b" it makes "a" at
// the first slash, skips the second, then makes "a//b" at the end. Parents made before a failure
// are left in place.
int ZuOsMakeDirs(const char* path)
{
    if (!path || !*path) {
        SetError(EINVAL);
        return 0;
    }
    size_t len = std::strlen(path);
    std::vector<char> scratch(path, path + len + 1);
    // Starts at 1 so that the leading '/' of an absolute path is never cut down to an empty
    // string.
    char* p = scratch.data();
    // Each prefix ending before a '/' in turn, then the whole path.
    for (size_t i = 1; i <= len; ++i) {
        if (i < len && p[i] != '/')
            continue;
        if (i < len && p[i - 1] == '/')
            continue;  // a run of separators
        char kept = p[i];
        p[i] = 0;
        // EEXIST is passed over because it is the normal case for parents. It does not say whether
        // the entry is a directory, so the kind of the whole path is checked after the loop.
        if (::mkdir(p, 0777) != 0 && errno != EEXIST) {
            SetError(errno);
            return 0;
        }
        p[i] = kept;
    }
    if (ZuOsPathKind(path) != 2) {
        SetExistsError();  // a file stands where the directory should be
        return 0;
    }
    return 1;
}

int ZuOsRemoveDir(const char* path)
{
    if (!path || ::rmdir(path) != 0) {
        SetError(path ? errno : EINVAL);
        return 0;
    }
    return 1;
}

int ZuOsRename(const char* from, const char* to, int copyAcross)
{
    if (!from || !to) {
        SetError(EINVAL);
        return 0;
    }
    // The kernel checks for the target and renames in one step, so a file that appears at the last
    // moment is not overwritten; it gives EEXIST, which maps to 183.
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
        return 1;
    // Saved at once, since the lstat and ZuOsPathKind calls below may change errno.
    int err = errno;
    if (err == EINVAL || err == ENOSYS) {
        // A file system without the no-replace rename: the check and the rename are two steps.
        struct stat st;
        // lstat rather than stat, so that a dangling symbolic link at the target also counts as
        // existing.
        if (::lstat(to, &st) == 0) {
            SetExistsError();
            return 0;
        }
        if (::rename(from, to) == 0)
            return 1;
        err = errno;
    }
    // Only non-directories are copied across file systems. A directory, or a call without
    // copyAcross, falls through and reports EXDEV as error 17.
    if (err == EXDEV && copyAcross && ZuOsPathKind(from) == 1) {
        struct stat st;
        if (::lstat(to, &st) == 0) {
            SetExistsError();
            return 0;
        }
        if (ZuOsCopyFile(from, to)) {
            if (::unlink(from) == 0)
                return 1;
            // Taken before the copy is removed again, so that the caller learns why the source
            // could not be deleted.
            err = errno;
            ::unlink(to);
        } else {
            // ZuOsCopyFile has already recorded the cause; going on to SetError(err) would replace
            // it with EXDEV.
            return 0;
        }
    }
    SetError(err);
    return 0;
}

int ZuOsCopyFile(const char* from, const char* to)
{
    if (!from || !to) {
        SetError(EINVAL);
        return 0;
    }
    int in = ::open(from, O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        SetError(errno);
        return 0;
    }
    struct stat inStat;
    // Opening a directory read-only succeeds on Linux, so directories have to be turned away here,
    // before the target is touched.
    if (::fstat(in, &inStat) != 0 || S_ISDIR(inStat.st_mode)) {
        SetError(S_ISDIR(inStat.st_mode) ? EISDIR : errno);
        ::close(in);
        return 0;
    }
    struct stat outStat;
    // Comparing device and inode also catches a target that is a hard link or a symbolic link to
    // the source. This must come before the open with O_TRUNC. A missing target fails the stat and
    // goes on.
    if (::stat(to, &outStat) == 0 && outStat.st_dev == inStat.st_dev &&
        outStat.st_ino == inStat.st_ino) {
        SetSharingError();  // emptying the target would empty the source
        ::close(in);
        return 0;
    }
    int out = ::open(to, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, inStat.st_mode & 07777);
    if (out < 0) {
        SetError(errno);
        ::close(in);
        return 0;
    }
    bool ok = CopyBytes(in, out);
    int err = errno;
    ::close(in);
    // close can be the first call to report a delayed write error, so its result counts. It stands
    // first in the condition so that out is closed even when the copy failed, and an earlier error
    // is kept over the one from close.
    if (::close(out) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        SetError(err);
        return 0;
    }
    return 1;
}

int ZuOsRemoveFile(const char* path)
{
    if (!path || ::unlink(path) != 0) {
        SetError(path ? errno : EINVAL);
        return 0;
    }
    return 1;
}

int ZuOsListDir(const char* path, ZuOsDirEntryFn fn, void* context)
{
    DIR* dir = path ? ::opendir(path) : nullptr;
    if (!dir) {
        SetError(path ? errno : EINVAL);
        return 0;
    }
    int result = 1;
    for (;;) {
        // readdir returns null both at the end and on an error, and only errno tells them apart.
        // It is cleared on each pass because fstatat or fn may have left a value in it.
        errno = 0;
        struct dirent* entry = ::readdir(dir);
        if (!entry) {
            if (errno != 0) {
                SetError(errno);
                result = -1;
            }
            break;
        }
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        bool isDir = entry->d_type == DT_DIR;
        // Some file systems give no type, and a link's own type says nothing of its target.
        // fstatat follows the link; if it fails, as for a dangling link, the entry is reported as
        // a non-directory.
        if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
            struct stat st;
            isDir = ::fstatat(::dirfd(dir), name, &st, 0) == 0 && S_ISDIR(st.st_mode);
        }
        // Stopping early still returns 1. The name lives in the directory stream's storage, so fn
        // must copy it to keep it after returning.
        if (fn && fn(context, name, isDir ? 1 : 0) != 0)
            break;
    }
    ::closedir(dir);
    return result;
}

int ZuOsOpenFile(const char* path, uint32_t access, uint32_t share, uint32_t disposition)
{
    if (!path || !*path) {
        SetError(ENOENT);
        return -1;
    }
    int flags = O_CLOEXEC;
    bool reading = (access & ZU_OS_GENERIC_READ) != 0;
    bool writing = (access & ZU_OS_GENERIC_WRITE) != 0;
    flags |= writing ? (reading ? O_RDWR : O_WRONLY) : O_RDONLY;
    switch (disposition) {
    case ZU_OS_CREATE_NEW:
        flags |= O_CREAT | O_EXCL;
        break;
    case ZU_OS_CREATE_ALWAYS:  // emptied only once the share check has passed
    case ZU_OS_OPEN_ALWAYS:
        flags |= O_CREAT;
        break;
    case ZU_OS_OPEN_EXISTING:
        break;
    default:
        SetError(EINVAL);
        return -1;
    }
    // No access at all only looks at the file: a descriptor that reads nothing, granted without
    // read permission, as the system's own query-only open is.
    if (!reading && !writing && disposition == ZU_OS_OPEN_EXISTING)
        flags = O_PATH | O_CLOEXEC;
    // The file is opened before the share check because its device and inode are known only from
    // the open descriptor. O_TRUNC is left out for that reason.
    int fd = ::open(path, flags, 0666);
    if (fd < 0) {
        SetError(errno);
        return -1;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        SetError(S_ISDIR(st.st_mode) ? EISDIR : errno);
        ::close(fd);
        return -1;
    }
    {
        std::lock_guard<std::mutex> hold(s_shareLock);
        std::vector<OpenEntry>& table = ShareTable();
        for (const OpenEntry& held : table) {
            if (held.dev == st.st_dev && held.ino == st.st_ino && !SharesWith(held, access, share)) {
                ::close(fd);
                SetSharingError();
                return -1;
            }
        }
        // Entered before the lock is released, so the file is already claimed when it is emptied
        // below.
        table.push_back(OpenEntry{st.st_dev, st.st_ino, fd, access, share});
    }
    if (disposition == ZU_OS_CREATE_ALWAYS && st.st_size != 0 && ::ftruncate(fd, 0) != 0) {
        int err = errno;
        // Goes through ZuOsCloseFile rather than close, because the descriptor is in the share
        // table by now.
        ZuOsCloseFile(fd);
        SetError(err);
        return -1;
    }
    return fd;
}

// The entry goes before the descriptor is closed. Once closed, the number may be given to another
// thread's open, and a late search by fd could then erase that thread's entry. Descriptors not in
// the table are closed all the same.
int ZuOsCloseFile(int fd)
{
    {
        std::lock_guard<std::mutex> hold(s_shareLock);
        std::vector<OpenEntry>& table = ShareTable();
        for (size_t i = 0; i < table.size(); ++i) {
            if (table[i].fd == fd) {
                table.erase(table.begin() + long(i));
                break;
            }
        }
    }
    if (fd < 0 || ::close(fd) != 0) {
        SetError(fd < 0 ? EBADF : errno);
        return 0;
    }
    return 1;
}

// An error after some bytes returns the count, not -1, but is still recorded. A read of 100 that
// fails after 40 returns 40, the same as a file ending there.
int64_t ZuOsReadFile(int fd, void* buf, size_t n)
{
    size_t got = 0;
    if (!ReadAll(fd, static_cast<char*>(buf), n, got)) {
        SetError(errno);
        if (got == 0)
            return -1;
    }
    return int64_t(got);
}

int64_t ZuOsWriteFile(int fd, const void* data, size_t n)
{
    const char* p = static_cast<const char*>(data);
    size_t done = 0;
    while (done < n) {
        ssize_t w = ::write(fd, p + done, n - done);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            SetError(errno);
            return done == 0 ? -1 : int64_t(done);
        }
        if (w == 0) {
            SetError(ENOSPC);
            return done == 0 ? -1 : int64_t(done);
        }
        done += size_t(w);
    }
    return int64_t(done);
}

int64_t ZuOsSeekFile(int fd, int64_t offset, int origin)
{
    // Any other origin becomes -1, which none of the SEEK constants uses, and is refused as
    // EINVAL.
    int whence = origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : -1;
    if (whence < 0) {
        SetError(EINVAL);
        return -1;
    }
    off_t pos = ::lseek(fd, off_t(offset), whence);
    if (pos < 0) {
        SetError(errno);
        return -1;
    }
    return int64_t(pos);
}

int64_t ZuOsFileSize(int fd)
{
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        SetError(errno);
        return -1;
    }
    return int64_t(st.st_size);
}

int ZuOsFlushFile(int fd)
{
    // EINVAL means the descriptor is of a kind that cannot be synchronised, such as a pipe, and
    // EROFS that its file system is read-only; both count as flushed.
    if (::fdatasync(fd) != 0 && errno != EINVAL && errno != EROFS) {
        SetError(errno);
        return 0;
    }
    return 1;
}

int ZuOsFileTimes(int fd, int64_t* creationMs, int64_t* accessMs, int64_t* writeMs)
{
    struct statx sx;
    // The empty path with AT_EMPTY_PATH makes statx describe fd itself.
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) {
        SetError(errno);
        return 0;
    }
    // Times before 1970 come out right because tv_nsec counts forward from tv_sec: -1 s and
    // 500000000 ns give -1000 + 500 = -500.
    auto ms = [](const struct statx_timestamp& t) {
        return int64_t(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
    };
    if (creationMs)
        *creationMs = (sx.stx_mask & STATX_BTIME) ? ms(sx.stx_btime) : ms(sx.stx_ctime);
    if (accessMs)
        *accessMs = ms(sx.stx_atime);
    if (writeMs)
        *writeMs = ms(sx.stx_mtime);
    return 1;
}

// Bytes still in the stream's own buffer are not counted, as the size comes from the descriptor. A
// null stream gives -1 without recording an error.
int64_t ZuOsStreamSize(FILE* stream)
{
    if (!stream)
        return -1;
    int fd = ::fileno(stream);
    if (fd < 0) {
        SetError(errno);
        return -1;
    }
    return ZuOsFileSize(fd);
}
