// Tests of Zu_File: modes and flags, reads and writes with their counts, sharing between the
// process's open files, times, and the whole-file readers and writers in code pages.
#include "foundation/Zu_File.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/Zu_TempDirTestUtil.h"
#include "platform/Zu_FileSys.h"
#include "value/Zu_DateTime.h"

namespace {

// A null data pointer becomes "", since std::string must not be built from null. Taking the length
// from GetLength() keeps embedded zero bytes in the comparison.
std::string Str(const Zu_XString& s) { return std::string(s.GetDataPtr() ? s.GetDataPtr() : "", size_t(s.GetLength())); }

// Built from pointer and length, so zero bytes inside the data do not cut the result short.
std::string Bytes(const Zu_Buffer& b)
{
    return std::string(reinterpret_cast<const char*>(b.GetBytes()), size_t(b.GetLength()));
}

class Zu_FileTest : public Zu_TempDirTest {};

TEST_F(Zu_FileTest, BadModesAndNamesAreRefused)
{
    WriteBytes("f", "x");
    // These cover empty and null text, a plus in first place, unknown letters, a mode with none of
    // r, w or a, and modes that ask for both w and a.
    const char* badModes[] = {"", "x", "+r", "rwab", "tb", "wa", "r+x", nullptr};
    for (const char* mode : badModes) {
        Zu_File file;
        EXPECT_EQ(-1, file.Open(Path("f").c_str(), mode)) << (mode ? mode : "(null)");
        EXPECT_EQ(0, file.IsOpen());
    }
    const char* badNames[] = {"", nullptr, "http://host/f", "ftp://host/f", "mailto://x"};
    for (const char* name : badNames) {
        Zu_File file;
        EXPECT_EQ(-1, file.Open(name, "r")) << (name ? name : "(null)");
    }
    Zu_File file;
    // Appending and truncating contradict each other, so the flag form refuses the pair just as
    // the text form refuses "wa".
    EXPECT_EQ(-1, file.Open(Path("f").c_str(), ZU_FILE_WRITE | ZU_FILE_APPEND | ZU_FILE_TRUNCATE, 0));
    EXPECT_EQ(-1, file.Open(Path("missing").c_str(), "r"));
    // The error number is read right after the failed open, before another file call can replace
    // it.
    EXPECT_EQ(ZU_OS_ERROR_FILE_NOT_FOUND, ZuOsLastError());
    EXPECT_EQ(-1, file.Open(m_dir.c_str(), "r"));  // a directory is no file
    // Closing an object that holds no file returns 0, while closing an open file gives a nonzero
    // result.
    EXPECT_EQ(0, file.Close());
}

struct ModeCase {
    const char* mode;
    const char* before;  // null: the file does not exist
    const char* write;
    const char* after;
};

// Each parameter gets its own fixture object, so a file "f" made by one case is not carried into
// the next through the fixture.
class Zu_FileModes : public Zu_FileTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(Zu_FileModes, OpenCreateEmptyOrAppend)
{
    const ModeCase& c = GetParam();
    // With a null "before" nothing is written, so the open itself has to create the file.
    if (c.before)
        WriteBytes("f", c.before);
    Zu_File file;
    ASSERT_EQ(0, file.Open(Path("f").c_str(), c.mode)) << c.mode;
    EXPECT_EQ(int(std::strlen(c.write)), file.Write(c.write, int(std::strlen(c.write)))) << c.mode;
    file.Close();
    // The content is compared after Close. For "r+" on "old-text", writing three bytes at position
    // 0 gives "NEW-text", which shows that the old content was neither emptied nor appended to.
    EXPECT_EQ(c.after, ReadBytes("f")) << c.mode;
}

// Unlike fopen, where "r+" needs an existing file, this "r+" creates a missing one. "rw" gives the
// same result as "r+" on an existing file.
INSTANTIATE_TEST_SUITE_P(Zu_File, Zu_FileModes, ::testing::Values(
    ModeCase{"a", "old", "+new", "old+new"},
    ModeCase{"a+", "old", "+new", "old+new"},
    ModeCase{"w", "old", "new", "new"},
    ModeCase{"wb", nullptr, "new", "new"},
    ModeCase{"r+", nullptr, "made", "made"},  // created, not emptied
    ModeCase{"r+", "old-text", "NEW", "NEW-text"},
    ModeCase{"rw", "old-text", "NEW", "NEW-text"}));

TEST_F(Zu_FileTest, ReadsWritesAndSeeksReportTheirCounts)
{
    WriteBytes("f", "0123456789");
    Zu_File file(Path("f").c_str(), ZU_FILE_READ | ZU_FILE_WRITE | ZU_FILE_CREATE);
    ASSERT_EQ(1, file.IsOpen());
    EXPECT_EQ(10u, file.GetSize());
    char buf[32] = {};
    // The count goes both ways: it holds the request on entry and the bytes actually read on
    // return, or -1 on failure. It must therefore be set again before each call.
    int count = 4;
    EXPECT_EQ(4, file.Read(buf, count));
    EXPECT_EQ(4, count);
    EXPECT_EQ("0123", std::string(buf, 4));
    EXPECT_EQ(4u, file.TellPos());
    count = 32;  // more than is left: the short count, not the request
    EXPECT_EQ(6, file.Read(buf, count));
    EXPECT_EQ(6, count);
    count = 0;
    EXPECT_EQ(0, file.Read(buf, count));
    count = 5;
    EXPECT_EQ(-1, file.Read(nullptr, count));
    EXPECT_EQ(-1, count);
    count = -3;
    EXPECT_EQ(-1, file.Read(buf, count));

    // Two back from the end of 10 bytes is position 8, so "abc" replaces "89" and adds one byte,
    // making the size 11.
    EXPECT_EQ(1, file.SeekPos(-2, ZU_SEEK_END));
    EXPECT_EQ(3, file.Write("abc", 3));
    EXPECT_EQ(11u, file.GetSize());
    EXPECT_EQ(1, file.SeekPos(1, ZU_SEEK_BEGIN));
    // Position 1 plus 2 is 3, which TellPos confirms.
    EXPECT_EQ(1, file.SeekPos(2, ZU_SEEK_CURRENT));
    EXPECT_EQ(3u, file.TellPos());
    // A seek to before the start of the file is refused with 0, where a successful seek returns 1.
    EXPECT_EQ(0, file.SeekPos(-100, ZU_SEEK_BEGIN));
    EXPECT_EQ(0, file.Write("x", 0));
    EXPECT_EQ(-1, file.Write(nullptr, 1));
    EXPECT_EQ(-1, file.Write("x", -1));
    EXPECT_NE(0, file.Close());
    EXPECT_EQ("01234567abc", ReadBytes("f"));
    // Once closed, the object reports size 0 and position 0xFFFFFFFF. The size alone cannot tell a
    // closed file from an empty one.
    EXPECT_EQ(0u, file.GetSize());
    EXPECT_EQ(0xFFFFFFFFu, file.TellPos());

    Zu_File reader(Path("f").c_str(), ZU_FILE_READ);
    EXPECT_EQ(-1, reader.Write("x", 1));  // not open for writing
    Zu_File writer(Path("g").c_str(), ZU_FILE_WRITE);
    count = 1;
    EXPECT_EQ(-1, writer.Read(buf, count));  // not open for reading
}

TEST_F(Zu_FileTest, RelativeNamesResolveAgainstTheCurrentDirectory)
{
    // The current directory belongs to the whole process, so it is saved here and put back before
    // the results are asserted. An ASSERT returns at once and would otherwise leave later tests in
    // the temporary directory.
    char kept[4096];
    ASSERT_NE(nullptr, getcwd(kept, sizeof kept));
    ASSERT_EQ(0, chdir(m_dir.c_str()));
    char here[4096];
    // The directory is asked for again after chdir because getcwd resolves symbolic links, so its
    // text can differ from m_dir.
    ASSERT_NE(nullptr, getcwd(here, sizeof here));
    MakeDirs("x");
    Zu_File file;
    int st = file.Open("x/./y.txt", "w");
    std::string path = Str(file.GetFilePath());
    file.Close();
    ASSERT_EQ(0, chdir(kept));
    ASSERT_EQ(0, st);
    // The stored path is absolute, has the "./" step removed and uses backslashes, so the expected
    // text is converted to match.
    std::string expected = std::string(here) + "/x/y.txt";
    for (char& c : expected) {
        if (c == '/')
            c = '\\';
    }
    EXPECT_EQ(expected, path);
    EXPECT_TRUE(std::filesystem::exists(Path("x/y.txt")));
}

TEST_F(Zu_FileTest, WritersShareForReadingOnlyAndAFailedOpenEmptiesNothing)
{
    WriteBytes("f", "keep me");
    Zu_File first, second;
    ASSERT_EQ(0, first.Open(Path("f").c_str(), "a"));
    // While the first object has the file open for writing, a second writer is refused. The "w"
    // must not have emptied the file by then, which the content check below proves.
    EXPECT_EQ(-1, second.Open(Path("f").c_str(), "w"));
    EXPECT_EQ(ZU_OS_ERROR_SHARING_VIOLATION, ZuOsLastError());
    // The last argument asks for a second attempt with less access. The result -2 means that this
    // attempt failed as well, where a plain failure gives -1.
    EXPECT_EQ(-2, second.Open(Path("f").c_str(), ZU_FILE_READ | ZU_FILE_WRITE, 1));  // retry fails too
    EXPECT_EQ("keep me", ReadBytes("f"));
    Zu_File reader;
    // A reader may open the file while a writer still holds it.
    EXPECT_EQ(0, reader.Open(Path("f").c_str(), "r"));
    reader.Close();
    // Reopening an open object releases its earlier descriptor instead of colliding with it.
    EXPECT_EQ(0, first.Open(Path("f").c_str(), "w"));
    EXPECT_EQ(0, second.Open(Path("g").c_str(), "w"));
    first.Close();
    // This works only because first.Close() ended the claim on "f"; second also gives up "g" by
    // being opened again.
    EXPECT_EQ(0, second.Open(Path("f").c_str(), "a"));
}

TEST_F(Zu_FileTest, ARetryWithoutReadAccessOpensAWriteOnlyFile)
{
    WriteBytes("wo", "x");
    // Mode 0200 leaves the owner write permission only, so an open that asks for reading must
    // fail.
    ASSERT_EQ(0, chmod(Path("wo").c_str(), 0200));
    // A privileged user can read the file in spite of its mode. The probe finds that out and skips
    // the test, since the first open below would then succeed.
    int probe = open(Path("wo").c_str(), O_RDONLY);
    if (probe >= 0) {  // permissions do not bind this user
        close(probe);
        GTEST_SKIP() << "read permission is not enforced";
    }
    Zu_File file;
    EXPECT_EQ(-1, file.Open(Path("wo").c_str(), ZU_FILE_READ | ZU_FILE_APPEND, 0));
    EXPECT_EQ(ZU_OS_ERROR_ACCESS_DENIED, ZuOsLastError());
    // The same flags succeed once the retry is allowed, because the second attempt gives up
    // reading and keeps appending.
    EXPECT_EQ(0, file.Open(Path("wo").c_str(), ZU_FILE_READ | ZU_FILE_APPEND, 1));
    EXPECT_EQ(1, file.Write("y", 1));
}

TEST_F(Zu_FileTest, TimesOfTheFile)
{
    WriteBytes("f", "x");
    // 2010-05-04 08:20:30 UTC; the zone two hours east makes it 10:20:30 local.
    struct timespec times[2] = {{1272961230, 0}, {1272961230, 0}};
    ASSERT_EQ(0, utimensat(AT_FDCWD, Path("f").c_str(), times, 0));
    const char* oldTz = std::getenv("TZ");
    // The old value is copied before setenv, which may invalidate the pointer that getenv
    // returned.
    std::string keptTz = oldTz ? oldTz : "";
    // POSIX zone texts count hours west of Greenwich as positive, so "UTC-2" lies two hours east.
    setenv("TZ", "UTC-2", 1);
    Zu_File file(Path("f").c_str(), ZU_FILE_READ);
    Zu_DateTime written, accessed, created;
    // The results are only collected here. They are asserted after TZ has been restored, since a
    // failing ASSERT would leave the changed zone to later tests.
    int gotWrite = file.GetFileDateTime(ZU_FILETIME_LASTWRITE, written);
    int gotAccess = file.GetFileDateTime(ZU_FILETIME_LASTACCESS, accessed);
    int gotCreation = file.GetFileDateTime(ZU_FILETIME_CREATION, created);
    if (oldTz)
        setenv("TZ", keptTz.c_str(), 1);
    else
        unsetenv("TZ");
    ASSERT_EQ(1, gotWrite);
    EXPECT_EQ(2010, written.GetYear());
    // Months count from 0, so 4 is May, while days count from 1.
    EXPECT_EQ(4, written.GetMonth());
    EXPECT_EQ(4, written.GetDay());
    EXPECT_EQ(10, written.GetHour());
    EXPECT_EQ(20, written.GetMinute());
    EXPECT_EQ(30, written.GetSecond());
    ASSERT_EQ(1, gotAccess);
    // Both times were set to the same instant, yet the write time reads 10 and the access time 8:
    // the write time is converted to local time and the access time is not.
    EXPECT_EQ(8, accessed.GetHour());  // left in UTC
    EXPECT_EQ(1, gotCreation);

    Zu_File closed;
    // The preset date shows that a failed call leaves the caller's object as it was.
    Zu_DateTime untouched(2001, 0, 1);
    EXPECT_EQ(0, closed.GetFileDateTime(ZU_FILETIME_LASTWRITE, untouched));
    EXPECT_EQ(2001, untouched.GetYear());
}

// The text is UTF-8, and the byte length is given apart because the expected bytes may contain
// zeros. The result is what WriteFile returns, which leaves out the mark: "abc" in code page 1200
// fills 8 bytes but returns 6.
struct WriteCase {
    unsigned codePage;
    const char* text;
    const char* bytes;
    int bytesLen;
    int result;
};

class Zu_FileWriteText : public Zu_FileTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(Zu_FileWriteText, WritesTheMarkAndTheTextAndReadsThemBack)
{
    const WriteCase& c = GetParam();
    EXPECT_EQ(c.result, Zu_File::WriteFile(Path("t").c_str(), Zu_XString(c.text), c.codePage));
    EXPECT_EQ(std::string(c.bytes, size_t(c.bytesLen)), ReadBytes("t")) << c.codePage;
    Zu_XString back;
    // ReadFile counts the mark, unlike WriteFile: "abc" in code page 65001 is written as 3 and
    // read back as 6.
    EXPECT_EQ(c.bytesLen, Zu_File::ReadFile(Path("t").c_str(), back, c.codePage));
    EXPECT_EQ(c.text, Str(back)) << c.codePage;  // the mark is not part of the text
}

// The mark and the text are separate literals because a hex escape takes in every hex digit after
// it, so "\xBFabc" would be read as one character. In code page 1252 the two UTF-8 bytes C3 A9
// become the single byte E9.
INSTANTIATE_TEST_SUITE_P(Zu_File, Zu_FileWriteText, ::testing::Values(
    WriteCase{65001, "abc", "\xEF\xBB\xBF" "abc", 6, 3},
    WriteCase{1200, "abc", "\xFF\xFE" "a\0b\0c\0", 8, 6},
    WriteCase{1252, "abc", "abc", 3, 3},
    WriteCase{1252, "caf\xC3\xA9", "caf\xE9", 4, 4},
    WriteCase{65001, "", "\xEF\xBB\xBF", 3, 0}));

TEST_F(Zu_FileTest, ReadFileReportsMissingEmptyAndUnreadableFiles)
{
    Zu_Buffer data(reinterpret_cast<const unsigned char*>("old"), 3);
    std::string missing = Path("missing.txt");
    EXPECT_EQ(-1, Zu_File::ReadFile(missing.c_str(), data));
    // On failure the message replaces the data in the caller's buffer, so only the result tells
    // content from error text.
    EXPECT_EQ("File Not Exist: " + missing, Bytes(data));

    WriteBytes("empty", "");
    data.Set(reinterpret_cast<const unsigned char*>("old"), 3);
    EXPECT_EQ(0, Zu_File::ReadFile(Path("empty").c_str(), data));
    // An empty file returns 0 and leaves the buffer alone, so the earlier content is still there.
    EXPECT_EQ("old", Bytes(data));

    EXPECT_EQ(-1, Zu_File::ReadFile(m_dir.c_str(), data));  // a directory: a failure, not empty
    // Searching backwards from position 0 can match only at the start. Only the prefix is
    // compared, leaving the rest of the message open.
    EXPECT_EQ(0u, Bytes(data).rfind("File: " + m_dir + ", ", 0));

    WriteBytes("bin", std::string("a\0b\xFF", 4));
    EXPECT_EQ(4, Zu_File::ReadFile(("file://" + Path("bin")).c_str(), data));
    EXPECT_EQ(std::string("a\0b\xFF", 4), Bytes(data));

    Zu_XString text;
    EXPECT_EQ(-1, Zu_File::ReadFile(missing.c_str(), text, 65001));
    EXPECT_EQ("File Not Exist: " + missing, Str(text));
    // Only the mark of the code page asked for is dropped.
    WriteBytes("u8", "\xEF\xBB\xBFx");
    // The UTF-8 mark does not belong to code page 1200. The result counts all 4 bytes, the three
    // of the mark and the "x".
    EXPECT_EQ(4, Zu_File::ReadFile(Path("u8").c_str(), text, 1200));
    WriteBytes("plain", "plain");
    EXPECT_EQ(5, Zu_File::ReadFile(Path("plain").c_str(), text, 65001));
    EXPECT_EQ("plain", Str(text));
}

TEST_F(Zu_FileTest, WholeFileWriteOfBytes)
{
    EXPECT_EQ(5, Zu_File::WriteFile(Path("b").c_str(), "12345", 5));
    EXPECT_EQ("12345", ReadBytes("b"));
    // A missing directory is not created on the way; the write fails.
    EXPECT_EQ(-1, Zu_File::WriteFile(Path("nodir/b").c_str(), "1", 1));
    EXPECT_EQ(-1, Zu_File::WriteFile("", "1", 1));
}

TEST_F(Zu_FileTest, CopyMoveDeleteAndSizes)
{
    WriteBytes("a", "alpha");
    WriteBytes("b", "beta!!");
    EXPECT_NE(0, Zu_File::CopyFileW(Path("a").c_str(), Path("b").c_str()));  // overwrites
    EXPECT_EQ("alpha", ReadBytes("b"));
    // A copy onto itself must fail before the target is emptied, or the source would be lost.
    EXPECT_EQ(0, Zu_File::CopyFileW(Path("a").c_str(), Path("a").c_str()));  // not onto itself
    EXPECT_EQ("alpha", ReadBytes("a"));
    EXPECT_EQ(0, Zu_File::CopyFileW(Path("missing").c_str(), Path("c").c_str()));

    // A move refuses an existing target, whereas the copy above replaces one.
    EXPECT_EQ(0, Zu_File::MoveFileW(Path("a").c_str(), Path("b").c_str()));  // target exists
    EXPECT_NE(0, Zu_File::MoveFileW(Path("a").c_str(), LibPath("c").c_str()));
    EXPECT_FALSE(std::filesystem::exists(Path("a")));
    EXPECT_EQ("alpha", ReadBytes("c"));

    EXPECT_EQ(5u, Zu_File::GetFileSize(("FILE://" + Path("c")).c_str()));
    // A missing file gives 0, the same as an empty one, so this result cannot show whether a file
    // exists.
    EXPECT_EQ(0u, Zu_File::GetFileSize(Path("missing").c_str()));
    FILE* stream = std::fopen(Path("c").c_str(), "rb");
    ASSERT_NE(nullptr, stream);
    EXPECT_EQ(5, Zu_File::GetFileSize(stream));
    std::fclose(stream);
    // The cast selects the FILE* overload, since a bare nullptr would fit the file name overload
    // too.
    EXPECT_EQ(-1, Zu_File::GetFileSize(static_cast<FILE*>(nullptr)));

    EXPECT_NE(0, Zu_File::Delete(Path("c").c_str()));
    EXPECT_EQ(0, Zu_File::Delete(Path("c").c_str()));
    EXPECT_EQ(0, Zu_File::Delete(""));
    EXPECT_EQ(0, Zu_File::Delete(m_dir.c_str()));
    EXPECT_EQ("", Str(Zu_File::GetWinFileVersion(Path("b").c_str())));
}

TEST(Zu_FileSys, ErrnoMapsToTheSystemErrorNumbers)
{
    // The results are Windows error numbers, for example 2 for a file not found and 5 for access
    // denied. An errno without an entry becomes 31, the general failure.
    EXPECT_EQ(0, ZuOsErrorOfErrno(0));
    EXPECT_EQ(2, ZuOsErrorOfErrno(ENOENT));
    EXPECT_EQ(3, ZuOsErrorOfErrno(ENOTDIR));
    EXPECT_EQ(5, ZuOsErrorOfErrno(EACCES));
    EXPECT_EQ(183, ZuOsErrorOfErrno(EEXIST));
    EXPECT_EQ(145, ZuOsErrorOfErrno(ENOTEMPTY));
    EXPECT_EQ(31, ZuOsErrorOfErrno(EHOSTDOWN));  // not in the table
}

}  // namespace
