// Zu_File: one open file (flags or a mode text, reads, writes, seeks, size, times) and the
// whole-file work of the library: files read into buffers or text in a code page, written with
// byte-order marks, copied, moved and deleted.
#pragma once

#include <cstdint>
#include <cstdio>

#include "foundation/Zu_Buffer.h"
#include "foundation/Zu_XString.h"
#include "platform/Zu_Platform.h"

class Zu_DateTime;

// Open flags.
constexpr int ZU_FILE_READ = 0x0001;
constexpr int ZU_FILE_WRITE = 0x0002;
constexpr int ZU_FILE_APPEND = 0x0010;    // at the end after opening; opened or created
constexpr int ZU_FILE_TRUNCATE = 0x0020;  // created anew
constexpr int ZU_FILE_TEXT = 0x0100;      // only checked against binary: nothing is translated
constexpr int ZU_FILE_BINARY = 0x0200;
constexpr int ZU_FILE_CREATE = 0x1000;    // created when missing

enum _Zu_Seek_Op { ZU_SEEK_BEGIN = 0, ZU_SEEK_CURRENT = 1, ZU_SEEK_END = 2 };
// Which time GetFileDateTime gives: creation and last access in UTC, anything else the last
// write in local time.
enum _Zu_GetFileDateTime { ZU_FILETIME_LASTWRITE = 0, ZU_FILETIME_CREATION = 1, ZU_FILETIME_LASTACCESS = 2 };

// Names are library paths (foundation/Zu_Path.h): relative ones are resolved against the current
// directory, '/' reads as '\', a "file://" prefix is dropped; web and FTP names are refused.
// Failures leave their reason as the thread's last system error (ZuOsLastError). Files opened
// for writing are shared for reading only, among the process's own open files.
class ZU_API Zu_File {
public:
    ZU_POOL_NEW_DELETE

    Zu_File() noexcept {}
    // Opens name with flags (no retry); IsOpen tells the outcome.
    Zu_File(const char* name, int flags);
    Zu_File(const Zu_File&) = delete;
    Zu_File& operator=(const Zu_File&) = delete;
    virtual ~Zu_File();

    // 0 opened; -1 failure; -2 when a sharing or access refusal made it try again without read
    // access (retry non-zero) and that failed too. A file already open is closed first.
    int Open(const char* name, int flags, int retry);
    // Mode of 1 to 3 letters from "rwatb+", the first not '+': r read, w create/empty for
    // writing, a append, + read and write, t text, b binary. -1 for a bad mode.
    int Open(const char* name, const char* mode);
    int IsOpen() const { return m_fd >= 0 ? 1 : 0; }
    // Non-zero when closed; 0 when not open.
    int Close();
    // Reads up to count bytes; the count read (below count only at the end of the file), also
    // stored in count. 0 for a count of 0; -1 (count -1) for a null buffer, a negative count, a
    // file not open for reading or a failed read.
    int Read(char* buffer, int& count);
    // Writes count bytes and flushes them; the count written (below count only when writing
    // failed on the way). 0 for a count of 0; -1 for null data, a negative count, a file not
    // open for writing or when nothing could be written.
    int Write(const char* data, int count);
    // 1 moved, 0 failure.
    int SeekPos(int offset, _Zu_Seek_Op origin);
    // The position; 0xFFFFFFFF on failure or beyond the 32-bit range.
    uint32_t TellPos();
    // Bytes (0xFFFFFFFF for a file of 4 GB and more); 0 when not open.
    uint32_t GetSize() const;
    // 1 with out set to the chosen time, or 0 (out unchanged).
    int GetFileDateTime(_Zu_GetFileDateTime which, Zu_DateTime& out) const;
    // The resolved full path of the open file.
    const Zu_XString& GetFilePath() const { return m_path; }

    // Non-zero on success. The copy overwrites an existing target; the move fails when the
    // target exists (a file on another file system is copied and then removed).
    static int CopyFileW(const char* source, const char* target);
    static int MoveFileW(const char* source, const char* target);
    // 0 for a null or empty name.
    static int Delete(const char* name);
    // Bytes of the named file ("file://" dropped; 0xFFFFFFFF from 4 GB); 0 when it cannot be
    // opened.
    static uint32_t GetFileSize(const char* name);
    // Size of the file a stream is open on (at most INT32_MAX); -1 for null or a failure.
    static int GetFileSize(FILE* stream);

    // The whole file: bytes read (below the size only when the file shrank meanwhile); 0 for an
    // empty file, data untouched; -1 with "File Not Exist: NAME" or "File: NAME, REASON" in data.
    static int ReadFile(const char* name, Zu_Buffer& data);
    // The same as text in codePage (0 the locale code page; 65001 the bytes as they are; 1200
    // UTF-16LE), a byte-order mark of that code page dropped; the message becomes the text.
    static int ReadFile(const char* name, Zu_XString& text, unsigned codePage);
    // Creates or empties the file and writes count bytes: the count written, or Open's failure.
    static int WriteFile(const char* name, const char* data, int count);
    // 65001 writes EF BB BF and the text, 1200 FF FE and the text in UTF-16LE, any other code
    // page the converted text without a mark. The bytes of text written (without the mark), or
    // Open's failure; -1 when the mark cannot be written or the text has no form in codePage.
    static int WriteFile(const char* name, const Zu_XString& text, unsigned codePage);
    // The version text of a Windows executable; this system has none: always empty.
    static Zu_XString GetWinFileVersion(const char* name);

private:
    int m_fd = -1;
    Zu_XString m_path;         // resolved full path while open
    uint32_t m_access = 0;     // the system words of the open
    uint32_t m_share = 0;
    uint32_t m_disposition = 0;
};
