// The library lock: two runs whose libraries overlap never hold them together, whether they
// run in two processes or race; the lock goes with a killed process; runs of one session nest.
#include "fixing/LibraryLock.h"

#include "testsupport/LibraryHolder.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/ScriptedUiPort.h"
#include "testsupport/TempDir.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <memory>

namespace {

using Kind = ScriptedUiPort::Kind;

TEST(CommonFolder, IsTheDeepestFolderThatHoldsEveryOneGiven) {
    const struct {
        QStringList Folders;
        QString Common;
    } cases[] = {
        {{}, {}},
        {{"/music/a"}, "/music/a"},
        {{"/music/a/", "/music/a"}, "/music/a"},
        {{"/music/a", "/music/b"}, "/music"},
        {{"/music/a", "/music/a/cd1", "/music/a/cd2"}, "/music/a"},
        // A shared start of the names is not a shared folder.
        {{"/music/ab", "/music/a"}, "/music"},
        {{"/music/a/x", "/music/b/x"}, "/music"},
        {{"/music", "/films"}, "/"},
        {{"/music/a/../b", "/music/b/c"}, "/music/b"},
        {{"/", "/music"}, "/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CommonFolder(c.Folders), c.Common) << c.Folders.join(" ").toStdString();
    // A relative folder (a row of a file given by a bare name) lies in the working folder.
    EXPECT_EQ(CommonFolder({"", "sub"}), QDir::currentPath());
}

// A library in a temporary folder: music/a, music/ab, music/b and link, a symbolic link to music.
class LibraryLock : public testing::Test {
protected:
    void SetUp() override {
        for (const char* folder : {"music/a/cd1", "music/ab", "music/b"})
            ASSERT_TRUE(QDir().mkpath(dir.File(folder)));
        ASSERT_TRUE(QFile::link(dir.File("music"), dir.File("link")));
    }
    QString Folder(const QString& name) const { return dir.File(name); }

    TempDir dir;
};

struct Overlap {
    const char* Name;
    const char* Held;
    const char* Tried;
    bool Refused;
    friend void PrintTo(const Overlap& o, std::ostream* os) { *os << o.Name; }
};

class LibraryOverlap : public LibraryLock, public testing::WithParamInterface<Overlap> {};

// Whichever of the two runs comes first, the second is refused exactly when the libraries
// overlap; the other process is a real one.
TEST_P(LibraryOverlap, RefusesTheSecondRunExactlyWhenTheLibrariesOverlap) {
    const Overlap& o = GetParam();
    {
        LibraryHolder other(Folder(o.Held));
        ASSERT_TRUE(other.Held());
        const TLibraryLock lock(Folder(o.Tried));
        EXPECT_EQ(lock.Held(), !o.Refused);
    }
    const TLibraryLock lock(Folder(o.Tried));
    ASSERT_TRUE(lock.Held());
    LibraryHolder other(Folder(o.Held));
    EXPECT_EQ(other.Held(), !o.Refused);
}

INSTANTIATE_TEST_SUITE_P(
    Folders, LibraryOverlap,
    testing::Values(Overlap{"TheSameFolder", "music", "music", true},
                    Overlap{"AFolderInside", "music", "music/a/cd1", true},
                    Overlap{"AFolderAround", "music/a/cd1", "music", true},
                    Overlap{"Siblings", "music/a", "music/b", false},
                    Overlap{"SiblingsWhoseNamesShareTheirStart", "music/a", "music/ab", false},
                    Overlap{"TheSameFolderThroughALink", "link", "music", true},
                    Overlap{"AFolderInsideThroughALink", "music", "link/a", true},
                    Overlap{"SiblingsThroughALink", "link/a", "music/b", false}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(LibraryLock, GoesWithAKilledProcess) {
    LibraryHolder other(Folder("music"));
    ASSERT_TRUE(other.Held());
    EXPECT_FALSE(TLibraryLock(Folder("music/a")).Held());
    other.Kill();
    EXPECT_TRUE(TLibraryLock(Folder("music/a")).Held());
    EXPECT_TRUE(TLibraryLock(Folder("music")).Held());
}

// Two runs that start at once on overlapping libraries: never both, and never neither.
TEST_F(LibraryLock, OfTwoRunsRacingExactlyOneHoldsTheLibrary) {
    for (int round = 0; round < 20; ++round) {
        const bool outerFirst = round % 2 == 0;
        LibraryHolder first(Folder(outerFirst ? "music" : "music/a"));
        LibraryHolder second(Folder(outerFirst ? "music/a" : "music"));
        EXPECT_NE(first.Held(), second.Held()) << round;
    }
}

// One process's locks refuse each other as two processes' do: the runs of a session nest
// their claims instead.
TEST_F(LibraryLock, RefusesItsOwnProcessToo) {
    const TLibraryLock lock(Folder("music"));
    ASSERT_TRUE(lock.Held());
    EXPECT_FALSE(TLibraryLock(Folder("music")).Held());
    EXPECT_FALSE(TLibraryLock(Folder("music/a")).Held());
}

TEST_F(LibraryLock, AClaimInsideAnotherOfTheSessionServesUnderItOrWidensIt) {
    ScriptedUiPort ui;
    TLibraryClaims claims;
    {
        const TLibraryClaim outer(claims, Folder("music/a"), ui);
        ASSERT_FALSE(outer.Refused());
        {
            const TLibraryClaim inside(claims, Folder("music/a/cd1"), ui);
            EXPECT_FALSE(inside.Refused());
            const TLibraryClaim nothing(claims, QString(), ui);
            EXPECT_FALSE(nothing.Refused());
        }
        // The inner claims' end left the outer library held.
        EXPECT_FALSE(LibraryHolder(Folder("music/a")).Held());
        EXPECT_TRUE(LibraryHolder(Folder("music/b")).Held());
        {
            const TLibraryClaim wider(claims, Folder("music/b"), ui);
            EXPECT_FALSE(wider.Refused());
            EXPECT_FALSE(LibraryHolder(Folder("music/ab")).Held());
        }
        // Widened for the rest of the outer run.
        EXPECT_FALSE(LibraryHolder(Folder("music/ab")).Held());
    }
    EXPECT_TRUE(LibraryHolder(Folder("music")).Held());
    EXPECT_TRUE(ui.Messages.isEmpty());
}

TEST_F(LibraryLock, ARefusedClaimShowsOneErrorAndHoldsNothing) {
    ScriptedUiPort ui;
    TLibraryClaims claims;
    auto other = std::make_unique<LibraryHolder>(Folder("music/a"));
    ASSERT_TRUE(other->Held());
    const TLibraryClaim claim(claims, Folder("music"), ui);
    EXPECT_TRUE(claim.Refused());
    EXPECT_EQ(ui.Texts(Kind::Error), QStringList{"Another run is changing this library"});
    EXPECT_EQ(ui.Messages.size(), 1);
    other.reset();
    // None of the locks the refused claim took on its way stays behind.
    EXPECT_TRUE(LibraryHolder(Folder("music")).Held());
}

} // namespace
