// Files that other taggers wrote: the list shows their values as those taggers' own reader
// (mutagen) reads them, and a fix changes only what its plan names, which mutagen then sees
// changed, while every other frame and the audio stay as they were.
#include "CliRunner.h"
#include "PlanLines.h"
#include "testsupport/CsvLine.h"
#include "testsupport/LameMp3.h"
#include "testsupport/Mp3Layout.h"
#include "testsupport/MutagenView.h"
#include "testsupport/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <algorithm>
#include <gtest/gtest.h>
#include <set>
#include <tuple>

namespace {

using Change = std::tuple<QString, QString, QString>; // field, old, new

struct Tagger {
    const char* Name;
    const char* Tool;    // the case is skipped when it is not installed
    const char* Version; // of the ID3v2 tag the tool writes
    // lame's own tag options; without them the file is encoded without a tag.
    QString LameTags;
    // Command lines run in turn on the file ({file}); {plain} is the same audio without a tag.
    QStringList Commands;
    std::set<Change> Planned; // the tag changes the fix makes
};

void PrintTo(const Tagger& tagger, std::ostream* os) {
    *os << tagger.Name;
}

// The same values in every file: a title, an artist (two in 2.4, where a tag can hold several),
// an album, a track with the album's count, a date, a numeric genre, the user's comment beside
// one with a description (another program's data), a user-defined text and a disc number.
// A genre number is read as its genre and written back by name.
const Tagger Taggers[] = {
    {"mid3v2_ID3v2_4",
     "mid3v2",
     "2.4",
     {},
     {"mid3v2 -a Ana -a Bob -t \"One Song\" -A First -T 3/12 -y 2004-05-06 -g 17 -c mine "
      "-c \"Note:other data:deu\" --TXXX Mood:calm --TPOS 1/2 {file}"},
     {{"TCON", "17", "Rock"}}},
    // mid3v2 writes only 2.4; mutagen itself turns the tag into 2.3 (TDRC into TYER and TDAT).
    {"mutagen_ID3v2_3",
     "mid3v2",
     "2.3",
     {},
     {"mid3v2 -a Ana -t \"One Song\" -A First -T 3/12 -y 2004-05-06 -g 17 -c mine "
      "-c \"Note:other data:deu\" --TXXX Mood:calm --TPOS 1/2 {file}",
      "/usr/bin/python3 -c \"import sys; from mutagen.id3 import ID3; tag = ID3(sys.argv[1]); "
      "tag.update_to_v23(); tag.save(v2_version=3)\" {file}"},
     {}},
    // eyeD3 writes the track as "03/12": the fix drops the leading zero and keeps the count.
    {"eyeD3_ID3v2_3",
     "eyeD3",
     "2.3",
     {},
     {"eyeD3 --no-config -Q --to-v2.3 -a Ana -t \"One Song\" -A First -n 3 -N 12 "
      "--recording-date 2004-05-06 -G 17 -c mine --add-comment \"other data:Note:deu\" "
      "--user-text-frame Mood:calm -d 1 -D 2 {file}"},
     {{"TRCK", "03/12", "3/12"}}},
    {"eyeD3_ID3v2_4",
     "eyeD3",
     "2.4",
     {},
     {"eyeD3 --no-config -Q --to-v2.4 -a Ana -t \"One Song\" -A First -n 3 -N 12 "
      "--recording-date 2004-05-06 -G 17 -c mine --add-comment \"other data:Note:deu\" "
      "--user-text-frame Mood:calm -d 1 -D 2 {file}"},
     {{"TRCK", "03/12", "3/12"}}},
    // lame adds frames of its own (TSSE, TLEN) and a comment described "ID3v1 Comment".
    {"lame_ID3v2_and_ID3v1",
     "lame",
     "2.3",
     "--add-id3v2 --tt \"One Song\" --ta Ana --tl First --ty 2004 --tn 3/12 --tg 17 --tc mine",
     {},
     {}},
    {"lame_ID3v2_only",
     "lame",
     "2.3",
     "--id3v2-only --tt \"One Song\" --ta Ana --tl First --ty 2004 --tn 3/12 --tg Rock --tc mine",
     {},
     {}},
    // ffmpeg keeps a comment as a user-defined text "comment" and adds its TSSE.
    {"ffmpeg_ID3v2_3",
     "ffmpeg",
     "2.3",
     {},
     {"ffmpeg -v error -y -i {plain} -c copy -id3v2_version 3 -metadata artist=Ana "
      "-metadata \"title=One Song\" -metadata album=First -metadata track=3/12 "
      "-metadata date=2004 -metadata genre=17 -metadata comment=mine -metadata disc=1/2 {file}"},
     {{"TCON", "17", "Rock"}}},
    {"ffmpeg_ID3v2_4",
     "ffmpeg",
     "2.4",
     {},
     {"ffmpeg -v error -y -i {plain} -c copy -id3v2_version 4 -metadata artist=Ana "
      "-metadata \"title=One Song\" -metadata album=First -metadata track=3/12 "
      "-metadata date=2004-05-06 -metadata genre=17 -metadata comment=mine "
      "-metadata disc=1/2 {file}"},
     {{"TCON", "17", "Rock"}}},
    // kid3 writes a 2.3 genre number as "(17)".
    {"kid3_ID3v2_3",
     "kid3-cli",
     "2.3",
     {},
     {"kid3-cli -c \"set artist Ana\" -c \"set title 'One Song'\" -c \"set album First\" "
      "-c \"set tracknumber 3/12\" -c \"set date 2004-05-06\" -c \"set genre 17\" "
      "-c \"set comment mine\" -c \"set discnumber 1/2\" {file}"},
     {{"TCON", "(17)", "Rock"}}},
    {"kid3_ID3v2_4",
     "kid3-cli",
     "2.4",
     {},
     {"kid3-cli -c \"config Tag.id3v2Version ID3v2_4_0\" -c \"set artist Ana\" "
      "-c \"set title 'One Song'\" -c \"set album First\" -c \"set tracknumber 3/12\" "
      "-c \"set date 2004-05-06\" -c \"set genre 17\" -c \"set comment mine\" "
      "-c \"set discnumber 1/2\" {file}"},
     {{"TCON", "17", "Rock"}}},
};

// The list's Artist to Comments cells as mutagen reads the file: the first of several artists,
// the track's number without the album's count, the year of the date, a numeric genre by its
// name, and the comment without a description.
QStringList AsMutagenReads(const MutagenView& tags) {
    QString comment;
    for (auto it = tags.Frames.cbegin(); it != tags.Frames.cend(); ++it)
        if (it.key().startsWith(QStringLiteral("COMM")) && it->Description.isEmpty()) {
            comment = it->Values.value(0);
            break;
        }
    const QString track = tags.First("TRCK").section(u'/', 0, 0);
    const QString date = tags.Frames.contains("TDRC") ? tags.First("TDRC") : tags.First("TYER");
    return {tags.First("TPE1"),
            tags.First("TIT2"),
            track.isEmpty() ? QString() : QString::number(track.toInt()),
            tags.First("TALB"),
            date.left(4),
            tags.First("TCON"),
            comment};
}

// What a fix's plan says it does to one file: its tag changes, and where the file goes.
struct PlannedFix {
    std::set<Change> Tags;
    QMap<QString, QString> NewValues; // by field
    QString Path;
};

PlannedFix ReadPlan(const QString& out, const QString& file) {
    PlannedFix fix{{}, {}, file};
    for (const PlanLine& line : ParsePlan(out)) {
        EXPECT_EQ(line.File, file);
        if (line.Change == "Tag") {
            fix.Tags.insert({line.Field, line.Old, line.New});
            fix.NewValues[line.Field] = line.New;
        } else if (line.Change == "Rename") {
            fix.Path = QFileInfo(file).path() + u'/' + line.New;
        } else {
            ADD_FAILURE() << line.Change.toStdString() << ": " << line.New.toStdString();
        }
    }
    return fix;
}

class OtherTaggers : public testing::TestWithParam<Tagger> {
protected:
    CliRunner Cli;
    TempDir Work;

    // The file as the case's tool writes it, from a tone encoded by lame.
    void WriteFile(const Tagger& tagger, const QString& file) {
        const QString plain = LameMp3::Encode(Work.File("plain.mp3"), {});
        if (tagger.LameTags.isEmpty())
            ASSERT_TRUE(QFile::copy(plain, file));
        else
            LameMp3::Encode(file, QProcess::splitCommand(tagger.LameTags));
        for (const QString& line : tagger.Commands) {
            QStringList command = QProcess::splitCommand(line);
            command.replaceInStrings(QStringLiteral("{plain}"), plain);
            command.replaceInStrings(QStringLiteral("{file}"), file);
            QProcess tool;
            // With the test's own per-user folders: kid3 keeps its settings there.
            tool.setProcessEnvironment(Cli.Environment());
            tool.start(command.first(), command.mid(1));
            ASSERT_TRUE(tool.waitForFinished(60000) && tool.exitStatus() == QProcess::NormalExit &&
                        tool.exitCode() == 0)
                << line.toStdString() << "\n"
                << tool.readAllStandardError().toStdString();
        }
    }
};

TEST_P(OtherTaggers, ListedAsTheirReaderReadsThemAndFixedOnlyWherePlanned) {
    const Tagger& tagger = GetParam();
    if (QStandardPaths::findExecutable(QString::fromLatin1(tagger.Tool)).isEmpty())
        GTEST_SKIP() << tagger.Tool << " is not installed";
    if (!MutagenAvailable())
        GTEST_SKIP() << "mutagen, the reader of the other taggers' files, is not installed";
    const QString folder = Work.File("music");
    const QString file = folder + QStringLiteral("/a.mp3");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_NO_FATAL_FAILURE(WriteFile(tagger, file));
    const MutagenView before = ReadWithMutagen(file);
    ASSERT_EQ(before.Version, tagger.Version);
    const Mp3Layout layoutBefore = Mp3Layout::OfFile(file);

    const CliRunner::Result list = Cli.Run({"list", folder});
    ASSERT_EQ(list.ExitCode, 0) << list.Err.toStdString();
    ASSERT_EQ(list.OutLines().size(), 2) << list.Out.toStdString();
    EXPECT_EQ(CsvFields(list.OutLines()[1]).mid(4, 7), AsMutagenReads(before));

    const CliRunner::Result plan = Cli.Run({"fix", "--dry-run", folder});
    ASSERT_EQ(plan.ExitCode, 3) << plan.Err.toStdString();
    const PlannedFix planned = ReadPlan(plan.Out, file);
    EXPECT_EQ(planned.Tags, tagger.Planned) << plan.Out.toStdString();

    const CliRunner::Result run = Cli.Run({"fix", folder});
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    EXPECT_EQ(QDir(folder).entryList({"*.mp3"}, QDir::Files),
              QStringList{QFileInfo(planned.Path).fileName()});
    const MutagenView after = ReadWithMutagen(planned.Path);
    EXPECT_EQ(after.Version, before.Version);
    QStringList fields = before.Frames.keys() + after.Frames.keys();
    fields.removeDuplicates();
    for (const QString& field : fields) {
        const MutagenView::Frame was = before.Frames.value(field);
        const MutagenView::Frame is = after.Frames.value(field);
        if (!planned.NewValues.contains(field)) {
            EXPECT_EQ(is.Exact, was.Exact) << field.toStdString() << " changed unplanned";
            continue;
        }
        // (A genre number written as its name reads the same to mutagen: the bytes tell.)
        EXPECT_NE(is.Exact, was.Exact) << field.toStdString() << ": a change that is none";
        // A text frame of one value reads back as planned (a frame the plan empties is gone).
        const QString value = planned.NewValues[field];
        if (field.startsWith(u'T') && field != "TXXX" && !field.contains(u' ') &&
            is.Values.size() <= 1) {
            EXPECT_EQ(is.Text, value.isEmpty() ? QString() : field + u'=' + value);
        }
    }
    const Mp3Layout layoutAfter = Mp3Layout::OfFile(planned.Path);
    EXPECT_TRUE(layoutAfter.Audio == layoutBefore.Audio) << "the audio changed";
    if (!std::any_of(planned.NewValues.keyBegin(), planned.NewValues.keyEnd(),
                     [](const QString& field) { return field.startsWith("ID3v1 "); })) {
        EXPECT_EQ(layoutAfter.ID3v1, layoutBefore.ID3v1);
    }
}

INSTANTIATE_TEST_SUITE_P(Written, OtherTaggers, testing::ValuesIn(Taggers),
                         [](const testing::TestParamInfo<Tagger>& info) {
                             return std::string(info.param.Name);
                         });

} // namespace
