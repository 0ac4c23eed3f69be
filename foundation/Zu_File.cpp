// Zu_File: opening by flags or mode, reads and writes that report short counts, seeks, size and
// times over the platform's file calls, and the whole-file readers and writers.
#include "foundation/Zu_File.h"

#include <cerrno>
#include <climits>
#include <cstring>

#include "foundation/Zu_CodePage.h"
#include "foundation/Zu_Dir.h"
#include "foundation/Zu_Path.h"
#include "foundation/Zu_StrUtil.h"
#include "object/Zu_ErrorInfo.h"
#include "platform/Zu_FileSys.h"
#include "platform/Zu_Time.h"
#include "value/Zu_DateTime.h"

namespace {

// Wraps one platform file descriptor and builds the whole-file helpers on it. Open turns flags or
// a mode text into the system's access, share and disposition words, and keeps the access word so
// that Read and Write can refuse a file not opened for them. m_fd is negative while nothing is
// open, and the members test that before using it. The static whole-file readers and writers use a
// local Zu_File, whose destructor closes it on every return path, and the readers hand an error
// message back in the same object that otherwise receives the content.
constexpr int kReadWriteShare = int(ZU_OS_SHARE_READ | ZU_OS_SHARE_WRITE);

// UINT32_MAX stands for its own value and all larger ones: 5000000000 gives 4294967295. A negative
// size gives 0.
uint32_t Saturate32(int64_t n)
{
    return n < 0 ? 0 : n >= int64_t(UINT32_MAX) ? UINT32_MAX : uint32_t(n);
}

// "File: NAME, REASON" with the text of the thread's last system error.
Zu_XString OpenFailureText(const char* name)
{
    Zu_XString text;
    // The cast gives %s a plain char pointer, since a string object cannot go through variable
    // arguments; the temporary text lives until Format returns.
    text.Format("File: %s, %s", name, static_cast<const char*>(ZuSysErrorStr(ZuOsLastErrno())));
    return text;
}

void SetText(Zu_Buffer& data, const Zu_XString& text)
{
    data.Set(reinterpret_cast<const unsigned char*>(static_cast<const char*>(text)), text.GetLength());
}

}  // namespace

Zu_File::Zu_File(const char* name, int flags)
{
    Open(name, flags, 0);
}

Zu_File::~Zu_File()
{
    Close();
}

int Zu_File::Open(const char* name, int flags, int retry)
{
    if (m_fd >= 0)
        Close();  // the earlier descriptor would leak
    if (!name || !*name)
        return -1;
    // Tested on the caller's own flags; the implied ones added below never bring TRUNCATE and
    // APPEND together.
    if ((flags & ZU_FILE_TRUNCATE) && (flags & ZU_FILE_APPEND))
        return -1;
    if ((flags & ZU_FILE_TEXT) && (flags & ZU_FILE_BINARY))
        return -1;
    if ((flags & ZU_FILE_WRITE) && !(flags & ZU_FILE_APPEND))
        flags |= ZU_FILE_CREATE | ZU_FILE_TRUNCATE;
    if (flags & ZU_FILE_APPEND)
        flags |= ZU_FILE_CREATE | ZU_FILE_WRITE;

    Zu_XString path;
    if (ZuResolveFilePath(name, path) != 0)
        return -1;

    uint32_t access = 0;
    if (flags & ZU_FILE_READ)
        access |= ZU_OS_GENERIC_READ;
    if (flags & ZU_FILE_WRITE)
        access |= ZU_OS_GENERIC_WRITE;
    uint32_t share = (flags & ZU_FILE_WRITE) ? ZU_OS_SHARE_READ : uint32_t(kReadWriteShare);
    uint32_t disposition = ZU_OS_OPEN_EXISTING;
    // WRITE alone has gained CREATE and TRUNCATE by now and gives CREATE_ALWAYS, so old content
    // goes; APPEND gives OPEN_ALWAYS, so it stays.
    if (flags & ZU_FILE_CREATE) {
        if ((flags & ZU_FILE_TRUNCATE) && (flags & ZU_FILE_READ))
            disposition = ZU_OS_OPEN_ALWAYS;
        else if (flags & ZU_FILE_TRUNCATE)
            disposition = ZU_OS_CREATE_ALWAYS;
        else if (flags & ZU_FILE_APPEND)
            disposition = ZU_OS_OPEN_ALWAYS;
        else
            disposition = ZU_OS_CREATE_NEW;
    }
    m_access = access;
    m_share = share;
    m_disposition = disposition;

    int fd = ZuOsOpenFile(ZuToNativePath(path), access, share, disposition);
    if (fd < 0) {
        int error = ZuOsLastError();
        // The second attempt passes retry 0, so the recursion ends after one step.
        if (retry && (error == ZU_OS_ERROR_SHARING_VIOLATION || error == ZU_OS_ERROR_ACCESS_DENIED))
            return Open(name, flags & ~ZU_FILE_READ, 0) == 0 ? 0 : -2;
        return -1;
    }
    // Stored only after success: the access words above may belong to a failed open, but a
    // negative m_fd keeps Read and Write from relying on them.
    m_fd = fd;
    m_path = path;
    // The position is set once, here, so a later SeekPos also moves where the next Write goes.
    if (flags & ZU_FILE_APPEND)
        ZuOsSeekFile(m_fd, 0, ZU_SEEK_END);
    return 0;
}

int Zu_File::Open(const char* name, const char* mode)
{
    size_t n = mode ? std::strlen(mode) : 0;
    if (n < 1 || n > 3 || !std::strchr("rwatb", mode[0]))
        return -1;
    int flags = 0;
    for (size_t i = 0; i < n; ++i) {
        switch (mode[i]) {
        case 'r': flags |= ZU_FILE_READ; break;
        case 'w': flags |= ZU_FILE_CREATE | ZU_FILE_TRUNCATE | ZU_FILE_WRITE; break;
        case 'a': flags |= ZU_FILE_CREATE | ZU_FILE_APPEND | ZU_FILE_WRITE; break;
        case '+': flags |= ZU_FILE_READ | ZU_FILE_WRITE; break;
        case 't': flags |= ZU_FILE_TEXT; break;
        case 'b': flags |= ZU_FILE_BINARY; break;
        default: return -1;
        }
    }
    // Contradictory letters are left to the flag checks: "wa" sets both TRUNCATE and APPEND and is
    // refused there.
    return Open(name, flags, 0);
}

int Zu_File::Close()
{
    if (m_fd < 0)
        return 0;
    // The descriptor is given up even when closing fails, so a second Close or the destructor does
    // not close the same number again.
    int closed = ZuOsCloseFile(m_fd);
    m_fd = -1;
    m_path.Empty();
    return closed;
}

int Zu_File::Read(char* buffer, int& count)
{
    if (count == 0)
        return 0;
    if (!buffer || count < 0 || m_fd < 0 || !(m_access & ZU_OS_GENERIC_READ)) {
        count = -1;
        return -1;
    }
    int64_t got = ZuOsReadFile(m_fd, buffer, size_t(count));
    count = int(got);
    return count;
}

int Zu_File::Write(const char* data, int count)
{
    if (count == 0)
        return 0;
    if (!data || count < 0 || m_fd < 0 || !(m_access & ZU_OS_GENERIC_WRITE))
        return -1;
    int64_t written = ZuOsWriteFile(m_fd, data, size_t(count));
    if (written > 0)
        ZuOsFlushFile(m_fd);
    return int(written);
}

int Zu_File::SeekPos(int offset, _Zu_Seek_Op origin)
{
    if (m_fd < 0)
        return 0;
    // The enum goes to the platform call as a plain number, so its values must keep matching that
    // call's origins.
    return ZuOsSeekFile(m_fd, offset, int(origin)) >= 0 ? 1 : 0;
}

uint32_t Zu_File::TellPos()
{
    int64_t pos = m_fd >= 0 ? ZuOsSeekFile(m_fd, 0, ZU_SEEK_CURRENT) : -1;
    return pos < 0 || pos >= int64_t(UINT32_MAX) ? UINT32_MAX : uint32_t(pos);
}

uint32_t Zu_File::GetSize() const
{
    return m_fd >= 0 ? Saturate32(ZuOsFileSize(m_fd)) : 0;
}

int Zu_File::GetFileDateTime(_Zu_GetFileDateTime which, Zu_DateTime& out) const
{
    int64_t creation = 0, access = 0, write = 0;
    if (m_fd < 0 || !ZuOsFileTimes(m_fd, &creation, &access, &write))
        return 0;
    // The offset is asked for at the write time itself, since daylight saving can make it differ
    // from today's.
    int64_t ms = which == ZU_FILETIME_CREATION ? creation
               : which == ZU_FILETIME_LASTACCESS ? access
                                                 : write + ZuTimeLocalOffsetMs(write);
    out.SetDateTime(double(ms), 1);
    return 1;
}

int Zu_File::CopyFileW(const char* source, const char* target)
{
    if (!source || !*source || !target || !*target)
        return 0;
    return ZuOsCopyFile(ZuToNativePath(source), ZuToNativePath(target));
}

int Zu_File::MoveFileW(const char* source, const char* target)
{
    if (!source || !*source || !target || !*target)
        return 0;
    return ZuOsRename(ZuToNativePath(source), ZuToNativePath(target), 1);
}

int Zu_File::Delete(const char* name)
{
    if (!name || !*name)
        return 0;
    return ZuOsRemoveFile(ZuToNativePath(name));
}

uint32_t Zu_File::GetFileSize(const char* name)
{
    if (!name || !*name)
        return 0;
    if (zu_nullstrnicmp(name, "file://", 7) == 0)
        name += 7;
    int fd = ZuOsOpenFile(ZuToNativePath(name), ZU_OS_GENERIC_READ, uint32_t(kReadWriteShare),
                          ZU_OS_OPEN_EXISTING);
    if (fd < 0)
        return 0;
    uint32_t size = Saturate32(ZuOsFileSize(fd));
    ZuOsCloseFile(fd);
    return size;
}

int Zu_File::GetFileSize(FILE* stream)
{
    int64_t size = ZuOsStreamSize(stream);
    return size < 0 ? -1 : size > INT32_MAX ? INT32_MAX : int(size);
}

int Zu_File::ReadFile(const char* name, Zu_Buffer& data)
{
    if (!Zu_Dir::IsExist(name)) {
        Zu_XString text;
        text.Format("File Not Exist: %s", name ? name : "");
        SetText(data, text);
        return -1;
    }
    Zu_File file;
    if (file.Open(name, "rb") != 0) {
        SetText(data, OpenFailureText(name));
        return -1;
    }
    // Asked directly, because GetSize cuts off at 32 bits and turns a failure into 0, which would
    // look like an empty file.
    int64_t size = ZuOsFileSize(file.m_fd);
    if (size == 0)
        return 0;
    if (size < 0 || size > Zu_SharedBuffer::kMaxCapacity) {
        // An oversized file is no failed system call, so the reason for the message is set by
        // hand; a negative size keeps the error already recorded.
        if (size > 0)
            ZuOsSetLastErrno(EFBIG);
        SetText(data, OpenFailureText(name));
        return -1;
    }
    // Filled apart from data, so a failed read leaves no partial content there.
    Zu_Buffer bytes;
    char* out = bytes.AllocDataBuffer(int(size));
    int count = int(size);
    if (!out || file.Read(out, count) < 0) {
        SetText(data, OpenFailureText(name));
        return -1;
    }
    if (count == 0)
        return 0;  // emptied since its size was read
    if (count < int(size))
        bytes.GetBuffer(count, -1);  // the file shrank: only what was read
    data = bytes;
    return count;
}

int Zu_File::ReadFile(const char* name, Zu_XString& text, unsigned codePage)
{
    Zu_Buffer data;
    int result = ReadFile(name, data);
    if (result < 0) {
        text = data.ToString(65001);
        return result;
    }
    if (result == 0)
        return 0;
    if (codePage == 0)
        codePage = ZuGetLocaleCP();
    // Dropped only when the mark fits the requested page; a UTF-16LE file read as 65001 keeps its
    // mark.
    if ((codePage == 65001 || codePage == 1200) && data.CheckBOM() == codePage)
        data.SetBOM(0);
    text = data.ToString(codePage);
    return result;
}

int Zu_File::WriteFile(const char* name, const char* data, int count)
{
    Zu_File file;
    int st = file.Open(name, "wb");
    if (st != 0)
        return st;
    return file.Write(data, count);
}

int Zu_File::WriteFile(const char* name, const Zu_XString& text, unsigned codePage)
{
    Zu_File file;
    int st = file.Open(name, "wb");
    if (st != 0)
        return st;
    Zu_Buffer bytes;
    if (codePage == 65001 || codePage == 1200) {
        bytes.SetBOM(codePage);
        // The mark goes out in a write of its own so that the final result counts only the text's
        // bytes.
        if (file.Write(reinterpret_cast<const char*>(bytes.GetBytes()), bytes.GetLength()) !=
            bytes.GetLength())
            return -1;
        bytes.Empty();
    }
    bytes.AppendStr(text, codePage);
    // Only a non-empty text that converts to nothing is an error; by now the file has already been
    // created or emptied.
    if (bytes.IsEmpty() && !text.IsEmpty())
        return -1;  // the code page has no form for the text
    return file.Write(reinterpret_cast<const char*>(bytes.GetBytes()), bytes.GetLength());
}

Zu_XString Zu_File::GetWinFileVersion(const char*)
{
    return Zu_XString();
}
