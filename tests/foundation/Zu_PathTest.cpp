// Tests of path text: Zu_Path's split and rebuild, NormalizePath, the absolute-path test and the
// resolution of file names for opening.
#include "foundation/Zu_Path.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "foundation/Zu_Dir.h"

namespace {

// Checks the handling of path text: splitting into drive, directory, name and extension,
// rebuilding the full path, folding "." and ".." segments, and deciding what kind of name is to be
// opened. Results use '\' as separator even here, and ZuToNativePath turns them into '/' form. The
// tables pair an input with its exact result. Only the relative name in the resolve test depends
// on the environment, namely on the current directory.
std::string Str(const Zu_XString& s) { return std::string(static_cast<const char*>(s)); }

struct SplitCase {
    const char* path;
    const char* drive;
    const char* dir;
    const char* name;
    const char* ext;
    const char* full;
};

class PathSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(PathSplit, GivesPartsAndFullPath)
{
    const SplitCase& c = GetParam();
    Zu_Path path(c.path);
    EXPECT_EQ(c.drive, Str(path.GetDrive())) << c.path;
    EXPECT_EQ(c.dir, Str(path.GetDir())) << c.path;
    EXPECT_EQ(c.name, Str(path.GetFileName())) << c.path;
    EXPECT_EQ(c.ext, Str(path.GetFileExt())) << c.path;
    EXPECT_EQ(c.full, Str(path.GetFullPath())) << c.path;
}

// The drive is stored without its colon, and only the last dot starts the extension. The full path
// is rebuilt from the parts, so it can differ from the input: "dir\name." loses its dot, and
// "D:rel\x.y" gains a '\' after the colon.
INSTANTIATE_TEST_SUITE_P(Zu_Path, PathSplit, ::testing::Values(
    SplitCase{"C:\\dir\\file.txt", "C", "\\dir", "file", "txt", "C:\\dir\\file.txt"},
    SplitCase{"file.txt", "", "file.txt", "", "", "file.txt"},  // no '\': all directory
    SplitCase{"C:\\file", "C", "", "file", "", "C:\\file"},
    SplitCase{"\\a\\b.tar.gz", "", "\\a", "b.tar", "gz", "\\a\\b.tar.gz"},
    SplitCase{"dir\\name.", "", "dir", "name", "", "dir\\name"},
    SplitCase{"D:rel\\x.y", "D", "rel", "x", "y", "D:\\rel\\x.y"},
    SplitCase{"", "", "", "", "", ""}));

TEST(Zu_Path, SettersRebuildTheFullPath)
{
    Zu_Path path("C:\\file");
    path.SetFileExt("log");
    EXPECT_EQ("C:\\file.log", Str(path.GetFullPath()));
    // A name containing a dot replaces the extension too: "log" gives way to "txt".
    path.SetFileName("report.txt");
    EXPECT_EQ("C:\\report.txt", Str(path.GetFullPath()));
    path.SetFileName("plain");  // no dot: the extension stays
    EXPECT_EQ("C:\\plain.txt", Str(path.GetFullPath()));
    // Replaces drive and directory together, while the name and extension set earlier stay.
    path.SetPath("E:\\data\\sub");
    EXPECT_EQ("E:\\data\\sub\\plain.txt", Str(path.GetFullPath()));
    EXPECT_EQ("E:\\data\\sub", Str(path.GetPurePath()));
    path.SetDrive(nullptr);  // null and empty arguments change nothing
    path.SetFileExt("");
    EXPECT_EQ("E:\\data\\sub\\plain.txt", Str(path.GetFullPath()));
    path.Clear();
    EXPECT_EQ("", Str(path.GetFullPath()));
}

struct NormalizeCase {
    const char* path;
    const char* normal;
};

class PathNormalize : public ::testing::TestWithParam<NormalizeCase> {};

TEST_P(PathNormalize, FoldsSegmentsAndSeparators)
{
    const NormalizeCase& c = GetParam();
    EXPECT_EQ(c.normal, Str(Zu_Path::NormalizePath(Zu_XString(c.path)))) << c.path;
}

// In "a/./b//c/../d" the "." and the empty segment vanish and ".." removes the "c" before it,
// which leaves a, b and d. Only a segment that is exactly "." is dropped, so ".hidden" survives.
INSTANTIATE_TEST_SUITE_P(Zu_Path, PathNormalize, ::testing::Values(
    NormalizeCase{"a/./b//c/../d", "a\\b\\d"},
    NormalizeCase{"\\x\\y", "\\x\\y"},        // no system drive to put in front here
    NormalizeCase{"a\\b\\..", "a"},
    NormalizeCase{"a/../b", "b"},             // nothing before the "..": not made absolute
    NormalizeCase{"\\a\\..\\..\\b", "\\b"},   // never above the root
    NormalizeCase{"/../etc", "\\etc"},
    NormalizeCase{"../x", "..\\x"},           // a leading ".." is ordinary text
    NormalizeCase{"a/.hidden/b", "a\\.hidden\\b"},
    NormalizeCase{"", ""}));

struct AbsoluteCase {
    const char* path;
    int absolute;
};

class PathAbsolute : public ::testing::TestWithParam<AbsoluteCase> {};

TEST_P(PathAbsolute, FollowsTheTextRule)
{
    // The result is compared with exactly 1 or 0, so another nonzero value would fail. Streaming
    // the null path is allowed because googletest prints it as "(null)".
    EXPECT_EQ(GetParam().absolute, Zu_Dir::IsAbsolutePath(GetParam().path)) << GetParam().path;
}

// A drive counts only with a separator right after its colon, so "C:a" is relative. A ":\" further
// along, as in "a::b:\", does not help.
INSTANTIATE_TEST_SUITE_P(Zu_Dir, PathAbsolute, ::testing::Values(
    AbsoluteCase{"\\a", 1}, AbsoluteCase{"/a", 1}, AbsoluteCase{"C:\\a", 1}, AbsoluteCase{"C:/a", 1},
    AbsoluteCase{"a", 0}, AbsoluteCase{"./a", 0}, AbsoluteCase{"C:a", 0}, AbsoluteCase{"a::b:\\", 0},
    AbsoluteCase{nullptr, 0}));

TEST(Zu_Path, ResolveFilePathSortsOutSchemesAndMakesFullPaths)
{
    // The starting text shows that out is left alone whenever the result is not 0.
    Zu_XString out("unchanged");
    // The result sorts the name: 1 for http and https, 2 for ftp, 0 for a file and -1 for an
    // unknown scheme or null. The case of the scheme does not matter.
    EXPECT_EQ(1, ZuResolveFilePath("http://host/x", out));
    EXPECT_EQ(1, ZuResolveFilePath("HTTPS://host/x", out));
    EXPECT_EQ(2, ZuResolveFilePath("Ftp://host/x", out));
    EXPECT_EQ(-1, ZuResolveFilePath("mailto://x", out));
    EXPECT_EQ(-1, ZuResolveFilePath(nullptr, out));
    EXPECT_EQ("unchanged", Str(out));

    // ASSERT is used because out holds a path only when the result is 0. The scheme and its two
    // slashes go, and the third slash remains as the root.
    ASSERT_EQ(0, ZuResolveFilePath("FILE:///tmp/a/./b", out));
    EXPECT_EQ("\\tmp\\a\\b", Str(out));
    // A rooted name is not joined to the current directory.
    ASSERT_EQ(0, ZuResolveFilePath("/dir/x", out));
    EXPECT_EQ("\\dir\\x", Str(out));

    char cwd[4096];
    ASSERT_NE(nullptr, getcwd(cwd, sizeof cwd));
    std::string expected = cwd;
    // getcwd gives '/' separators, while the resolved path uses '\', so the expected text is
    // turned first.
    for (char& c : expected) {
        if (c == '/')
            c = '\\';
    }
    ASSERT_EQ(0, ZuResolveFilePath("a/./b", out));
    EXPECT_EQ(expected + "\\a\\b", Str(out));
}

TEST(Zu_Path, NativePathTurnsSeparators)
{
    // Both kinds of separator may be mixed in the input, and both end up as '/'.
    EXPECT_EQ("/tmp/a/b.txt", Str(ZuToNativePath("\\tmp\\a/b.txt")));
    EXPECT_EQ("", Str(ZuToNativePath(nullptr)));
}

}  // namespace
