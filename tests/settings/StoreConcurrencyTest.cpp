// Two running instances writing the store at the same time, as real processes.
#include "settings/SettingsStore.h"
#include "testsupport/TempDir.h"

#include <QProcess>
#include <gtest/gtest.h>
#include <memory>

namespace {

struct WriterCase {
    const char* Name;
    const char* FirstMode;
    const char* SecondMode;
};
void PrintTo(const WriterCase& c, std::ostream* os) {
    *os << c.Name;
}

class TwoProcesses : public testing::TestWithParam<WriterCase> {};

TEST_P(TwoProcesses, BothWritersValuesSurvive) {
    const WriterCase& c = GetParam();
    TempDir dir;
    const QString file = dir.File("Tessaly/Varnholm/settings.json");
    const QString go = dir.File("go");
    constexpr int Count = 150;
    const QStringList prefixes{"A", "B"};
    const char* modes[] = {c.FirstMode, c.SecondMode};
    std::vector<std::unique_ptr<QProcess>> writers;
    for (int i = 0; i < 2; ++i) {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::ForwardedChannels);
        // The writer gets the store file, its prefix, the count, the go file and its mode; it
        // polls for the go file, so starting both processes before creating it makes their writes
        // overlap.
        p->start(QStringLiteral(STORE_WRITER_PATH),
                 {file, prefixes[i], QString::number(Count), go, QString::fromLatin1(modes[i])});
        ASSERT_TRUE(p->waitForStarted());
        writers.push_back(std::move(p));
    }
    dir.Write("go", "");
    for (auto& p : writers) {
        // Each writer must exit normally with code 0, which it does only when every one of its
        // writes reported success; each gets up to five minutes.
        ASSERT_TRUE(p->waitForFinished(300000));
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p->exitCode(), 0);
    }
    TSettingsStore store(file);
    int missing = 0;
    // Reopening the file, every key from Race\A0 to Race\B149 must hold its own number; a lost key
    // reads as the default -1 and counts as missing.
    for (const QString& prefix : prefixes)
        for (int i = 0; i < Count; ++i)
            if (store.GetValueDefault("Race\\" + prefix + QString::number(i), -1).toInt() != i)
                ++missing;
    EXPECT_EQ(missing, 0);
    // Race\Last, written by both writers, must end up holding one writer's prefix.
    EXPECT_TRUE(prefixes.contains(store.GetValueDefault("Race\\Last", {}).toString()));
}

INSTANTIATE_TEST_SUITE_P(Table, TwoProcesses,
                         testing::Values(WriterCase{"SingleWrites", "single", "single"},
                                         WriterCase{"BatchAgainstSingleWrites", "batch", "single"}),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
