/*
 * Exercises TFileFinder and the search the browse uses (PrepareMP3FileSearch, then
 * RunMP3FileSearch) on real trees in temporary folders. A finder is given start folders, a
 * pattern, a file type and recursion. Execute then fills FilesFound, which FilterFilesFoundDepth
 * can later thin by depth below BaseFolder. The tests pin down the order of results, which files
 * and folders are passed over, how start folders split at semicolons, and how the folder callback
 * and the handed-over-files callback watch the walk and can stop it. Paths are compared relative
 * to the temporary folder through Relative.
 */
#include "discovery/FileFinder.h"
#include "discovery/MP3FileSearch.h"
#include "settings/OptionSet.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/TempDir.h"

#include <QDir>
#include <QFile>
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;

namespace {

// The found paths relative to the temporary folder, to keep expectations readable.
QStringList Relative(const QStringList& paths, const TempDir& dir) {
    // Paths below the folder lose its prefix, so "<dir>/sub0/z.mp3" becomes "sub0/z.mp3". Any
    // other path, including "<dir>" itself, is kept whole.
    QStringList result;
    for (const QString& path : paths)
        result.append(path.startsWith(dir.Path() + u'/') ? path.mid(dir.Path().size() + 1) : path);
    return result;
}

// The link holds target exactly as given, so a relative target resolves from the link's own
// folder.
void Link(const QString& target, const QString& linkPath) {
    ASSERT_EQ(
        ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(linkPath).constData()),
        0);
}

// A library with names that sort differently with and without regard to case.
class LibraryTree : public testing::Test {
protected:
    // Every file holds "x". The tree mixes a UTF-8 name (é), hidden files and folders, a folder
    // named like an MP3 file, an upper-case extension and a text file that the pattern must not
    // match.
    void SetUp() override {
        for (const char* name :
             {"b.mp3", "A.mp3", "a.mp3", "_x.mp3", "c.MP3", "notes.txt", ".hidden.mp3",
              "\xC3\xA9.mp3", "sub0/z.mp3", "sub0/deep/w.mp3", "sub0/deep/more/v.mp3", "Sub1/y.mp3",
              "Sub1/.dot/q.mp3", ".Hidden/h.mp3", "folder.mp3/inner.mp3"})
            dir.Write(QString::fromUtf8(name), "x");
    }

    // Sets the whole search up on each call, so one test can run it with different types or
    // recursion. The default file type is the one the expected lists show to include hidden files.
    QStringList Find(TFileType fileType = MP3SearchFileType, bool recursive = true) {
        find.SetStartDir(dir.Path());
        find.SetFilePattern("*.mp3");
        find.SetFileType(fileType);
        find.SetRecursive(recursive);
        find.Execute();
        return Relative(find.FilesFound(), dir);
    }

    TempDir dir;
    TFileFinder find;
};

// Upper-cased, "_" (0x5F) sorts after the letters and "é" after both; "A" and "a" are equal
// without case and keep their exact order. A folder's files come before its subfolders' trees.
const QStringList AllWithHidden = {".hidden.mp3",
                                   "A.mp3",
                                   "a.mp3",
                                   "b.mp3",
                                   "c.MP3",
                                   "_x.mp3",
                                   QString::fromUtf8("\xC3\xA9.mp3"),
                                   "folder.mp3/inner.mp3",
                                   "sub0/z.mp3",
                                   "sub0/deep/w.mp3",
                                   "sub0/deep/more/v.mp3",
                                   "Sub1/y.mp3"};

TEST_F(LibraryTree, ListsOwnFilesThenEachSubfolderTreeInCaseInsensitiveOrder) {
    EXPECT_THAT(Find(), ElementsAreArray(AllWithHidden));
    EXPECT_FALSE(find.Stopped());
}

TEST_F(LibraryTree, ListsHiddenFilesOnlyWhenAskedAndNeverEntersHiddenFolders) {
    QStringList withoutHidden = AllWithHidden;
    // Only ".hidden.mp3" goes. .Hidden/h.mp3 and Sub1/.dot/q.mp3 are missing even from
    // AllWithHidden, since hidden folders are never walked.
    withoutHidden.removeFirst();
    EXPECT_THAT(Find(ftNormal), ElementsAreArray(withoutHidden));
}

TEST_F(LibraryTree, WithoutRecursionListsOnlyTheStartFolder) {
    // The first seven entries are the files directly in the start folder, so filtering them to
    // depth 0 removes none.
    EXPECT_THAT(Find(MP3SearchFileType, false), ElementsAreArray(AllWithHidden.mid(0, 7)));
    EXPECT_EQ(find.FilterFilesFoundDepth(0, 0), 0);
}

TEST_F(LibraryTree, TrailingSeparatorsGiveTheSameResult) {
    find.SetStartDir(dir.Path() + "//");
    // Both trailing slashes go, leaving one start folder equal to the plain path.
    EXPECT_THAT(find.StartDir(), ElementsAre(dir.Path()));
}

TEST_F(LibraryTree, SeveralPatternsWalkTheTreeOnceEach) {
    find.SetStartDir(dir.Path());
    find.SetFilePattern("*.txt;?.mp3");
    find.SetRecursive(false);
    find.Execute();
    // Results come pattern by pattern: notes.txt first, then the one-character names. "c.MP3"
    // matches despite its case, and "é" counts as one character though it is two bytes in UTF-8.
    // "_x" has two characters, so it is left out.
    EXPECT_THAT(Relative(find.FilesFound(), dir),
                ElementsAre("notes.txt", "A.mp3", "a.mp3", "b.mp3", "c.MP3",
                            QString::fromUtf8("\xC3\xA9.mp3")));
}

// removed is how many of the twelve paths of AllWithHidden FilterFilesFoundDepth should drop.
struct DepthCase {
    const char* name;
    int minDepth;
    int maxDepth;
    qsizetype removed;
    friend void PrintTo(const DepthCase& c, std::ostream* os) { *os << c.name; }
};

class DepthFilter : public LibraryTree, public testing::WithParamInterface<DepthCase> {};

TEST_P(DepthFilter, KeepsFilesBetweenTheDepthsBelowTheStartFolder) {
    Find();
    const DepthCase& c = GetParam();
    EXPECT_EQ(find.FilterFilesFoundDepth(c.minDepth, c.maxDepth), c.removed);
    QStringList expected;
    for (const QString& path : AllWithHidden) {
        const int depth = int(path.count(u'/'));
        if (depth >= c.minDepth && depth <= c.maxDepth)
            expected.append(path);
    }
    EXPECT_THAT(Relative(find.FilesFound(), dir), ElementsAreArray(expected));
}

// Each case's name becomes its test name, just as PrintTo makes it the printed form of its
// parameter.
INSTANTIATE_TEST_SUITE_P(Depths, DepthFilter,
                         testing::Values(DepthCase{"OnlyStartFolder", 0, 0, 5},
                                         DepthCase{"OneLevel", 0, 1, 2},
                                         DepthCase{"BelowStartFolder", 1, 2, 8},
                                         DepthCase{"Everything", 0, 8, 0},
                                         DepthCase{"NothingFits", 3, 2, 12}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LibraryTree, SearchAsTheBrowseDoesAppliesTheDepthOptionOnlyWhenSet) {
    TOptionSet options;
    options.MaxSearchDepth = 1;
    options.LimitSearchDepth = false;
    // With LimitSearchDepth off, MaxSearchDepth 1 is ignored and everything is found. Once it is
    // on, the next run of the same prepared finder keeps only paths with at most one '/', ten in
    // all.
    PrepareMP3FileSearch(find, dir.Path() + u'/', options);
    EXPECT_THAT(Relative(RunMP3FileSearch(find, options), dir), ElementsAreArray(AllWithHidden));
    options.LimitSearchDepth = true;
    QStringList upToOneLevel;
    for (const QString& path : AllWithHidden)
        if (path.count(u'/') <= 1)
            upToOneLevel.append(path);
    EXPECT_THAT(Relative(RunMP3FileSearch(find, options), dir), ElementsAreArray(upToOneLevel));
    // Without recursion only the start folder's seven files remain, even though the depth limit is
    // still on.
    options.Recursive = false;
    PrepareMP3FileSearch(find, dir.Path(), options);
    EXPECT_THAT(Relative(RunMP3FileSearch(find, options), dir),
                ElementsAreArray(AllWithHidden.mid(0, 7)));
}

TEST_F(LibraryTree, CallbackSeesEachFolderAndCanStopTheSearch) {
    QStringList seen;
    // The callback gets each folder before that folder's files are counted, along with the total
    // found so far: the start folder comes with 0, and folder.mp3 with the start folder's 7.
    // Returning false at sub0/deep stops the walk, so the result ends at sub0/z.mp3, the ninth
    // path. The start folder stays a full path in seen, since Relative only strips paths below it.
    find.SetOnFolder([&](const QString& folder, qsizetype found) {
        seen.append(Relative({folder}, dir).first() + u':' + QString::number(found));
        return !folder.endsWith("/deep");
    });
    EXPECT_THAT(Find(), ElementsAreArray(AllWithHidden.mid(0, 9)));
    EXPECT_TRUE(find.Stopped());
    EXPECT_THAT(seen, ElementsAre(dir.Path() + ":0", "folder.mp3:7", "sub0:8", "sub0/deep:9"));
}

// The files handed over while the walk goes on are exactly the result, in its order, whatever
// the depth option; a stop keeps the result to what was handed over.
TEST_F(LibraryTree, FilesHandedOverDuringTheWalkAreTheResult) {
    // StopAtCall is the callback call that returns false. calls counts from 1, so 0 never stops.
    // Each case is compared with a fresh finder run without a callback, and a stopped run's result
    // must be a prefix of that full result.
    const struct {
        const char* Name;
        bool Recursive;
        bool LimitDepth;
        int MaxDepth;
        int StopAtCall; // 0: never
    } cases[] = {
        {"everything", true, false, 0, 0},      {"depth 0", true, true, 0, 0},
        {"depth 1", true, true, 1, 0},          {"negative depth", true, true, -1, 0},
        {"not recursive", false, true, 1, 0},   {"stopped at the third folder", true, false, 0, 3},
        {"stopped at once", true, false, 0, 1},
    };
    for (const auto& c : cases) {
        TOptionSet options;
        options.Recursive = c.Recursive;
        options.LimitSearchDepth = c.LimitDepth;
        options.MaxSearchDepth = c.MaxDepth;
        TFileFinder search;
        PrepareMP3FileSearch(search, dir.Path(), options);
        QStringList handed;
        int calls = 0;
        const QStringList result = RunMP3FileSearch(search, options, [&](const QStringList& files) {
            handed += files;
            return ++calls != c.StopAtCall;
        });
        EXPECT_EQ(handed, result) << c.Name;
        EXPECT_EQ(search.Stopped(), c.StopAtCall > 0) << c.Name;
        TFileFinder plain;
        PrepareMP3FileSearch(plain, dir.Path(), options);
        const QStringList whole = RunMP3FileSearch(plain, options);
        if (c.StopAtCall == 0)
            EXPECT_EQ(result, whole) << c.Name;
        else
            EXPECT_EQ(result, whole.mid(0, result.size())) << c.Name;
    }
}

TEST(FileFinder, StartDirSplitsAtSemicolonsAndDropsWhatIsNoFolder) {
    TempDir dir;
    dir.Write("p/1.mp3", "x");
    dir.Write("q/2.mp3", "x");
    dir.Write("p;q/3.mp3", "x");
    dir.Write("file.mp3", "x");
    TFileFinder find;
    find.SetFilePattern("*.mp3");
    // The folder "p;q" is taken as "<dir>/p" and the relative "q", which is no folder here.
    find.SetStartDir(dir.File("p;q"));
    EXPECT_THAT(find.StartDir(), ElementsAre(dir.File("p")));
    // Two absolute folders, "<dir>/p" and "<dir>/q", are both kept.
    find.SetStartDir(dir.File("p;") + dir.File("q"));
    EXPECT_THAT(find.StartDir(), ElementsAre(dir.File("p"), dir.File("q")));
    find.Execute();
    EXPECT_THAT(Relative(find.FilesFound(), dir), ElementsAre("p/1.mp3", "q/2.mp3"));
    // Both lie one level below the folder they share.
    EXPECT_EQ(find.BaseFolder(), dir.Path() + u'/');
    // Depth counts from BaseFolder, so both files lie at depth 1: keeping 1..1 removes none, and
    // keeping 0..0 afterwards removes both.
    EXPECT_EQ(find.FilterFilesFoundDepth(1, 1), 0);
    EXPECT_EQ(find.FilterFilesFoundDepth(0, 0), 2);

    // A folder that does not exist, a plain file and the empty piece between ";;" are all dropped.
    find.SetStartDir(dir.File("none") + u';' + dir.File("file.mp3") + ";;" + dir.File("p"));
    EXPECT_THAT(find.StartDir(), ElementsAre(dir.File("p")));

    // A browse takes its folder whole, whatever its name holds.
    PrepareMP3FileSearch(find, dir.File("p;q"), TOptionSet());
    EXPECT_THAT(Relative(RunMP3FileSearch(find, TOptionSet()), dir), ElementsAre("p;q/3.mp3"));
}

TEST(FileFinder, SameStartFolderTwiceCountsDepthFromThatFolder) {
    TempDir dir;
    dir.Write("p/1.mp3", "x");
    dir.Write("p/sub/2.mp3", "x");
    TFileFinder find;
    find.SetFilePattern("*.mp3");
    // The same folder given twice is walked twice, giving four paths. Depth counts from p itself,
    // so 0..0 drops the two copies of sub/2.mp3 and keeps both copies of 1.mp3.
    find.SetStartDir(dir.File("p") + u';' + dir.File("p"));
    find.Execute();
    EXPECT_EQ(find.FilesFound().size(), 4);
    EXPECT_EQ(find.FilterFilesFoundDepth(0, 0), 2);
    EXPECT_THAT(Relative(find.FilesFound(), dir), ElementsAre("p/1.mp3", "p/1.mp3"));
}

TEST(FileFinder, WithoutStartFolderFindsNothingAndFiltersNothing) {
    TFileFinder find;
    // The only start folder does not exist, so none is kept; the finder then finds nothing,
    // filters nothing and has an empty BaseFolder.
    find.SetStartDir("/no/such/folder");
    EXPECT_THAT(find.StartDir(), IsEmpty());
    find.Execute();
    EXPECT_THAT(find.FilesFound(), IsEmpty());
    EXPECT_EQ(find.FilterFilesFoundDepth(0, 0), 0);
    EXPECT_EQ(find.BaseFolder(), QString());
}

TEST(FileFinder, RootFolderKeepsItsSeparator) {
    TFileFinder find;
    // Unlike trailing separators after other folders, the lone '/' of the root stays, and the root
    // is its own BaseFolder.
    find.SetStartDir("/");
    EXPECT_THAT(find.StartDir(), ElementsAre("/"));
    EXPECT_EQ(find.BaseFolder(), "/");
}

TEST(FileFinder, FollowsLinksOnceEndsLoopsAndSkipsWhatIsNoFile) {
    TempDir dir;
    dir.Write("a/x.mp3", "x");
    dir.Write("z/real.mp3", "x");
    // The links lead up to the start folder, to a itself, to the temporary folder, from b to a, to
    // a real file, and two of them to nothing; a named pipe ends in .mp3. Of the start folder's
    // own entries only linked.mp3 is listed, since the broken link and the pipe are no files. The
    // links inside a lead to folders already on the walk and add nothing.
    Link("..", dir.File("a/back"));
    Link(".", dir.File("a/self"));
    Link(dir.Path(), dir.File("a/root"));
    Link("a", dir.File("b"));
    Link("z/real.mp3", dir.File("linked.mp3"));
    Link("nowhere.mp3", dir.File("gone.mp3"));
    Link("nowhere", dir.File("gone"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.File("pipe.mp3")).constData(), 0600), 0);

    TFileFinder find;
    find.SetFilePattern("*.mp3");
    find.SetStartDir(dir.Path());
    find.Execute();
    // "b" leads to "a", walked already; "gone" leads nowhere.
    EXPECT_THAT(Relative(find.FilesFound(), dir),
                ElementsAre("linked.mp3", "a/x.mp3", "z/real.mp3"));

    // A link that sorts before the folder it leads to is where that tree is listed.
    Link("z", dir.File("y"));
    // Executing again replaces the result instead of adding to it. y now sorts before z, so z's
    // file appears once, under y.
    find.Execute();
    EXPECT_THAT(Relative(find.FilesFound(), dir),
                ElementsAre("linked.mp3", "a/x.mp3", "y/real.mp3"));
}

TEST(FileFinder, SkipsAFolderRemovedDuringTheSearch) {
    TempDir dir;
    dir.Write("a/1.mp3", "x");
    dir.Write("b/2.mp3", "x");
    dir.Write("b/deeper/3.mp3", "x");
    dir.Write("c/4.mp3", "x");
    TFileFinder find;
    find.SetFilePattern("*.mp3");
    find.SetStartDir(dir.Path());
    // The callback for a removes b before the walk reaches it, and the walk must pass over b and
    // its subfolder without stopping.
    find.SetOnFolder([&](const QString& folder, qsizetype) {
        if (folder.endsWith("/a"))
            QDir(dir.File("b")).removeRecursively();
        return true;
    });
    find.Execute();
    EXPECT_THAT(Relative(find.FilesFound(), dir), ElementsAre("a/1.mp3", "c/4.mp3"));
    EXPECT_FALSE(find.Stopped());
}

TEST(FileFinder, SkipsAFolderWithoutPermission) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not stop root; the removed-folder test covers skipping";
    TempDir dir;
    dir.Write("a/1.mp3", "x");
    dir.Write("locked/2.mp3", "x");
    dir.Write("z/3.mp3", "x");
    const QByteArray locked = QFile::encodeName(dir.File("locked"));
    // Mode 0 shuts out everyone but root. The mode is restored right after the search so the
    // temporary folder can be removed.
    ASSERT_EQ(::chmod(locked.constData(), 0), 0);
    TFileFinder find;
    find.SetFilePattern("*.mp3");
    find.SetStartDir(dir.Path());
    find.Execute();
    ::chmod(locked.constData(), 0700);
    EXPECT_THAT(Relative(find.FilesFound(), dir), ElementsAre("a/1.mp3", "z/3.mp3"));
}

TEST(FileFinder, ListsNewlinesInNamesAndSkipsNamesThatAreNotText) {
    TempDir dir;
    // The names are made from raw bytes through open, so they reach the file system exactly; 0xFF
    // and 0xFE never occur in UTF-8.
    const QByteArray root = QFile::encodeName(dir.Path()) + '/';
    const auto create = [&](const QByteArray& name) {
        const int fd = ::open((root + name).constData(), O_CREAT | O_WRONLY, 0600);
        ASSERT_GE(fd, 0);
        ::close(fd);
    };
    create("new\nline.mp3");
    create("bad\xFF.mp3");
    create("ok.mp3");
    ASSERT_EQ(::mkdir((root + "dir\xFE").constData(), 0700), 0);
    create("dir\xFE/inside.mp3");

    TFileFinder find;
    find.SetFilePattern("*.mp3");
    find.SetStartDir(dir.Path());
    find.Execute();
    // The newline stays in the name, and the listed path names the real file. The invalid file
    // name and the invalid folder name are both recorded in SkippedNames, each beginning with its
    // readable part, and nothing inside that folder is listed.
    EXPECT_THAT(Relative(find.FilesFound(), dir), ElementsAre("new\nline.mp3", "ok.mp3"));
    EXPECT_TRUE(QFile::exists(find.FilesFound().first()));
    ASSERT_EQ(find.SkippedNames().size(), 2);
    EXPECT_TRUE(find.SkippedNames()[0].startsWith(dir.File("bad")))
        << find.SkippedNames()[0].toStdString();
    EXPECT_TRUE(find.SkippedNames()[1].startsWith(dir.File("dir")))
        << find.SkippedNames()[1].toStdString();

    // QTemporaryDir cannot name these to remove them.
    ::unlink((root + "bad\xFF.mp3").constData());
    ::unlink((root + "dir\xFE/inside.mp3").constData());
    ::rmdir((root + "dir\xFE").constData());
}

} // namespace
