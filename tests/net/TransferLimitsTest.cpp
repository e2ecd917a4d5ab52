/*
 * Tests TTransferWatch, which is fed samples of elapsed milliseconds and total bytes received so
 * far through Check, and answers each sample with a verdict. It also tests Reason, which turns a
 * verdict into a sentence naming the limit that was broken, in KB or bytes and in seconds.
 */
#include "net/TransferLimits.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

using TVerdict = TTransferWatch::TVerdict;

struct Sample {
    // Milliseconds since the transfer started; Received is the running total, not the bytes since
    // the last sample.
    qint64 Ms;
    qint64 Received;
};

struct WatchCase {
    const char* Name;
    std::vector<Sample> Samples;
    TVerdict Last; // the verdict on the last sample; every earlier one is GoOn
};
void PrintTo(const WatchCase& c, std::ostream* os) {
    *os << c.Name;
}

class TransferWatch : public testing::TestWithParam<WatchCase> {};

// A minimum of 1 KB/sec over 2-second windows, at most 10 seconds in all.
TEST_P(TransferWatch, EndsOnlyWhatBreaksALimit) {
    const WatchCase& c = GetParam();
    TTransferWatch watch(TTransferLimits{1024, 2, 10});
    // Stops one short of the last sample, which is judged against Last below.
    for (size_t i = 0; i + 1 < c.Samples.size(); ++i)
        ASSERT_EQ(watch.Check(c.Samples[i].Ms, c.Samples[i].Received), TVerdict::GoOn) << i;
    EXPECT_EQ(watch.Check(c.Samples.back().Ms, c.Samples.back().Received), c.Last);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TransferWatch,
    testing::Values(
        WatchCase{"NothingWithinAWindowIsNotYetJudged", {{0, 0}, {1999, 0}}, TVerdict::GoOn},
        WatchCase{"NothingForAWindow", {{0, 0}, {2000, 0}}, TVerdict::Silent},
        WatchCase{"ADripForAWindow", {{500, 2}, {1500, 4}, {2000, 6}}, TVerdict::TooSlow},
        WatchCase{"JustEnough", {{1000, 1024}, {2000, 2048}}, TVerdict::GoOn},
        // Each window is measured on its own: a fast start does not pay for a later drip.
        WatchCase{
            "FastThenADrip", {{2000, 100000}, {3000, 100002}, {4000, 100004}}, TVerdict::TooSlow},
        WatchCase{"FastThenNothing", {{2000, 100000}, {4000, 100000}}, TVerdict::Silent},
        WatchCase{"FastForManyWindows",
                  {{2000, 5000}, {4000, 10000}, {6000, 15000}, {8000, 20000}},
                  TVerdict::GoOn},
        WatchCase{
            "FastButTooLong", {{2000, 5000}, {4000, 10000}, {10000, 30000}}, TVerdict::TooLong}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(TransferWatch, ReasonsNameTheLimit) {
    const TTransferWatch watch(TTransferLimits{1024, 30, 600});
    EXPECT_EQ(watch.Reason(TVerdict::GoOn), "");
    EXPECT_EQ(watch.Reason(TVerdict::Silent), "The server sent nothing for 30 seconds.");
    EXPECT_EQ(watch.Reason(TVerdict::TooSlow),
              "The server sent less than 1 KB/sec for 30 seconds.");
    EXPECT_EQ(watch.Reason(TVerdict::TooLong), "The transfer did not end within 600 seconds.");
    // Rates below 1024 are named in bytes, and a 1-second limit reads "second" rather than
    // "seconds".
    EXPECT_EQ(TTransferWatch(TTransferLimits{100, 1, 1}).Reason(TVerdict::TooSlow),
              "The server sent less than 100 bytes/sec for 1 second.");
}

} // namespace
