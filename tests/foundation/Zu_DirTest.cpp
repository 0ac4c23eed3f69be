// Tests of the directory services, the wildcard and extension listings and the name patterns,
// over a scratch directory.
#include "foundation/Zu_Dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/Zu_TempDirTestUtil.h"
#include "platform/Zu_FileSys.h"

namespace {

using Names = std::vector<std::string>;

// Sorts by default because the order in which a directory is read is not defined. Pass false to
// check the order the list itself has. The sort is by byte, so "B.TXT" comes before "a.txt".
Names NamesOf(const Zu_XStrArray& list, bool sorted = true)
{
    Names names;
    for (int32_t i = 0; i < list.GetCount(); ++i)
        names.emplace_back(static_cast<const char*>(list.GetAt(i)));
    if (sorted)
        std::sort(names.begin(), names.end());
    return names;
}

class Zu_DirTest : public Zu_TempDirTest {
protected:
    // a.txt, b.xml, B.TXT, txt, noext, sub/c.txt, sub/deep/d.txt, empty/
    void MakeTree()
    {
        WriteBytes("a.txt", "a");
        WriteBytes("b.xml", "b");
        WriteBytes("B.TXT", "B");
        WriteBytes("txt", "t");
        WriteBytes("noext", "n");
        // No call creates "sub" or "sub/deep" first, so the tree relies on WriteBytes making
        // missing parent directories.
        WriteBytes("sub/c.txt", "c");
        WriteBytes("sub/deep/d.txt", "d");
        MakeDirs("empty");
    }
};

TEST_F(Zu_DirTest, ExistenceAndDirectoryTests)
{
    MakeTree();
    EXPECT_EQ(1, Zu_Dir::IsExist(LibPath("sub\\").c_str()));  // trailing '\' dropped
    EXPECT_EQ(1, Zu_Dir::IsExist(("file://" + Path("a.txt")).c_str()));
    EXPECT_EQ(1, Zu_Dir::IsExist(("FILE://" + LibPath("sub")).c_str()));
    EXPECT_EQ(0, Zu_Dir::IsExist(Path("missing").c_str()));
    EXPECT_EQ(0, Zu_Dir::IsExist(""));
    EXPECT_EQ(0, Zu_Dir::IsExist(nullptr));
    EXPECT_EQ(1, Zu_Dir::IsDir(LibPath("sub").c_str()));
    EXPECT_EQ(0, Zu_Dir::IsDir(Path("a.txt").c_str()));
    EXPECT_EQ(0, Zu_Dir::IsDir(("file://" + Path("sub")).c_str()));  // no prefix removal
    EXPECT_EQ("", std::string(Zu_Dir::GetSystemRootDir()));
}

TEST_F(Zu_DirTest, MakeRemoveAndMoveDirectories)
{
    WriteBytes("file", "x");
    // Every missing level of the path is created in one call.
    EXPECT_EQ(1, Zu_Dir::MakeDir(LibPath("n1\\n2\\n3").c_str()));
    EXPECT_TRUE(std::filesystem::is_directory(Path("n1/n2/n3")));
    EXPECT_EQ(1, Zu_Dir::MakeDir(LibPath("n1\\n2").c_str()));  // already there
    EXPECT_EQ(0, Zu_Dir::MakeDir(Path("file").c_str()));       // a file stands there
    // A parent that is a plain file makes the creation fail, just as a file at the path itself
    // does.
    EXPECT_EQ(0, Zu_Dir::MakeDir(Path("file/below").c_str()));
    EXPECT_EQ(0, Zu_Dir::MakeDir(""));

    EXPECT_EQ(0, Zu_Dir::DelDir(Path("n1").c_str()));  // not empty
    // The error code is read straight after the failed removal, before another call can replace
    // it.
    EXPECT_EQ(145, ZuOsLastError());
    // Only the innermost directory goes. n1/n2 stays, because the moves below need a directory
    // with something in it.
    EXPECT_EQ(1, Zu_Dir::DelDir(Path("n1/n2/n3").c_str()));
    EXPECT_FALSE(std::filesystem::exists(Path("n1/n2/n3")));

    MakeDirs("target");
    // An existing target is refused even though it is empty, and the source must be left in place.
    EXPECT_EQ(0, Zu_Dir::MoveDir(Path("n1").c_str(), Path("target").c_str()));  // target exists
    EXPECT_EQ(ZU_OS_ERROR_ALREADY_EXISTS, ZuOsLastError());
    EXPECT_TRUE(std::filesystem::is_directory(Path("n1/n2")));
    EXPECT_EQ(1, Zu_Dir::MoveDir(LibPath("n1").c_str(), LibPath("moved").c_str()));
    EXPECT_TRUE(std::filesystem::is_directory(Path("moved/n2")));
    EXPECT_FALSE(std::filesystem::exists(Path("n1")));
}

// As the cases show, kind 1 lists directories, 2 files and 3 both. The names are written in byte
// order because the test compares them with a sorted copy.
struct ListCase {
    const char* pattern;
    int kind;
    Names names;
};

class Zu_DirList : public Zu_DirTest, public ::testing::WithParamInterface<ListCase> {};

TEST_P(Zu_DirList, ListsMatchingEntriesOfTheKind)
{
    MakeTree();
    const ListCase& c = GetParam();
    Zu_XStrArray list;
    int count = zu_getfilelist(m_dir.c_str(), list, c.pattern, c.kind);
    // The list starts empty here, so the returned count is also the number of matches.
    EXPECT_EQ(int(c.names.size()), count) << c.pattern;
    EXPECT_EQ(c.names, NamesOf(list)) << c.pattern;
}

// "*.txt" leaves out the entry "txt" because the dot in the pattern must be matched, whereas "*.*"
// is a special case.
INSTANTIATE_TEST_SUITE_P(Zu_Dir, Zu_DirList, ::testing::Values(
    ListCase{"*", 1, {"empty", "sub"}},                   // directories only, no "." or ".."
    ListCase{"*.txt", 2, {"B.TXT", "a.txt"}},            // case ignored
    ListCase{"*.*", 2, {"B.TXT", "a.txt", "b.xml", "noext", "txt"}},  // "*.*" takes names without a dot
    ListCase{"?.xml", 3, {"b.xml"}},
    ListCase{"s*", 3, {"sub"}},
    ListCase{"a.txt", 3, {"a.txt"}},
    ListCase{"", 3, {}}));                               // an empty pattern finds nothing

TEST_F(Zu_DirTest, ListingKeepsEarlierNamesAndLeavesTheListOnFailure)
{
    MakeTree();
    Zu_XStrArray list;
    list.Add(Zu_XString("kept"));
    // A missing directory and a pattern without matches both return 0, not the one name already
    // held, and leave that name alone.
    EXPECT_EQ(0, zu_getfilelist(Path("missing").c_str(), list, "*", 3));
    EXPECT_EQ(0, zu_getfilelist(m_dir.c_str(), list, "*.none", 3));
    EXPECT_EQ(Names{"kept"}, NamesOf(list));
    // The count includes what the list held before; a pattern may carry a subdirectory.
    EXPECT_EQ(2, zu_getfilelist(LibPath("").c_str(), list, "sub\\*.txt", 2));
    EXPECT_EQ((Names{"c.txt", "kept"}), NamesOf(list));
    Zu_XStrArray fresh;
    EXPECT_EQ(0, Zu_Dir::GetFileList(Path("empty").c_str(), fresh, "*"));
    EXPECT_EQ(0, fresh.GetCount());
}

TEST_F(Zu_DirTest, GetListFiltersByExtensionAndSorts)
{
    MakeTree();
    Zu_XStrArray list;
    list.Add(Zu_XString("zz.old"));
    // The result 3 is the size of the whole list: two matches and "zz.old" from before.
    EXPECT_EQ(3, Zu_Dir::GetList(m_dir.c_str(), list, "TXT;xml"));
    // Byte order; "B.TXT" misses the lower-cased filter and "txt" has no dot before it.
    EXPECT_EQ((Names{"a.txt", "b.xml", "zz.old"}), NamesOf(list, false));

    Zu_XStrArray all;
    // Without a filter every entry of the top level is taken, directories too: five files, "sub"
    // and "empty" make seven.
    EXPECT_EQ(7, Zu_Dir::GetList(m_dir.c_str(), all, nullptr));
    EXPECT_EQ(0, Zu_Dir::GetList(Path("missing").c_str(), all, nullptr));
}

TEST_F(Zu_DirTest, FindFileListWalksSubdirectoriesUnderPrefixes)
{
    MakeTree();
    Zu_XStrArray flat;
    // With the fourth argument 1 the search goes down into subdirectories, and each name carries
    // its path relative to the start, joined with '\'.
    EXPECT_EQ(4, zu_findfilelist(m_dir.c_str(), flat, "*.txt", 1, ""));
    EXPECT_EQ((Names{"B.TXT", "a.txt", "sub\\c.txt", "sub\\deep\\d.txt"}), NamesOf(flat));

    Zu_XStrArray prefixed;
    prefixed.Add(Zu_XString("x"));
    // Without subdirectories the result counts only this call's matches, 2, although the list then
    // holds 3 names.
    EXPECT_EQ(2, zu_findfilelist(m_dir.c_str(), prefixed, "*.txt", 0, "p\\"));  // this directory's matches
    EXPECT_EQ((Names{"p\\B.TXT", "p\\a.txt", "x"}), NamesOf(prefixed));
    // With subdirectories the result is the size of the whole list: 3 held and 2 found make 5. The
    // prefix "q" is given the '\' it lacks, while "p\" above was used as it stood.
    EXPECT_EQ(5, zu_findfilelist(LibPath("sub").c_str(), prefixed, "*.txt", 1, "q"));
    EXPECT_EQ((Names{"p\\B.TXT", "p\\a.txt", "q\\c.txt", "q\\deep\\d.txt", "x"}), NamesOf(prefixed));
}

TEST(Zu_DirPattern, CompilesAndMatchesNamePatterns)
{
    // The second argument selects case: 0 ignores it and 1 respects it, which is why "Report"
    // matches only the first pattern.
    void* caseless = FindPatternCompile("^re.*\\.log$", 0);
    void* exact = FindPatternCompile("^re", 1);
    ASSERT_NE(nullptr, caseless);
    ASSERT_NE(nullptr, exact);
    EXPECT_EQ(1, IsMatchedPattern(caseless, "Report.LOG"));
    EXPECT_EQ(0, IsMatchedPattern(caseless, "report.txt"));
    EXPECT_EQ(0, IsMatchedPattern(exact, "Report"));
    EXPECT_EQ(1, IsMatchedPattern(exact, "report"));
    EXPECT_EQ(0, IsMatchedPattern(exact, "\xff"));  // not UTF-8: no match, no crash
    EXPECT_EQ(0, IsMatchedPattern(nullptr, "x"));
    // An expression that does not compile gives null, and the matching and closing functions both
    // accept null.
    EXPECT_EQ(nullptr, FindPatternCompile("(", 0));
    FindPatternClose(caseless);
    FindPatternClose(exact);
    FindPatternClose(nullptr);
}

}  // namespace
