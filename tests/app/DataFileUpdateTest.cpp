/*
 * Tests the update of reference data files from the sources named in an update list, run against a
 * local test web server. Each test writes the list, marks entries as checked in TOptionSet, builds
 * a TDataFileUpdate over the scripted UI, the options, the list, the loaded TReferenceData and the
 * activity log, and runs it. The outcome is read from the files in the data folder, from whether
 * the genre table was reloaded, from the messages shown, from the log lines and from the statuses
 * collected through OnViewChanged. A replaced file keeps its predecessor as a copy with a "~"
 * extension, and every refused download must leave the old file in place with no temporary file
 * beside it.
 */
#include "app/DataFileUpdate.h"
#include "net/TransferText.h"
#include "refdata/FlatFile.h"
#include "refdata/ReferenceData.h"
#include "settings/OptionSet.h"
#include "support/LogFile.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/ScriptedUiPort.h"
#include "testsupport/TempDir.h"
#include "testsupport/TestWebServer.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// The genre file every test starts from. AnIdenticalFileChangesNothing also serves it back
// unchanged.
const QByteArray OldGenres = "Rock\r\nPop\r\n";

// A genre list long enough to be taken for one, ending with "Ambient".
QByteArray GenreList() {
    // This holds 2 + 20 + 1 = 23 names, more than the 20 that a genre list must hold according to
    // the TooFewGenres case.
    QByteArray bytes = "# genres\r\nRock\r\nPop\r\n";
    for (int i = 1; i <= 20; ++i)
        bytes += "Genre " + QByteArray::number(i) + "\r\n";
    return bytes + "Ambient\r\n";
}
const QByteArray NewGenres = GenreList();
const QByteArray LoginPage = "<!DOCTYPE html>\n<html><head><title>Login</title></head>\n"
                             "<body><form>Room number <input name=room></form></body></html>\n";
// A failed run shows NotComplete followed by one "\nEntry: reason" line per failed entry.
const QString Success = "The update has been completed successfully. All files are up-to-date.";
const QString NotComplete = "The update has not been completed successfully. One or more files "
                            "may not be up-to-date.";

// A data folder with a genre file, an update list, a real server and the update over them.
class DataFileUpdateTest : public testing::Test {
protected:
    TempDir Dir;
    // The trailing separator lets the helpers below append file names directly.
    QString DataFolder = Dir.Path() + "/data/";
    TestWebServer Server{Dir.Path() + "/web"};
    ScriptedUiPort Ui;
    TOptionSet Options;
    TFlatFile UpdateList;
    TReferenceData Reference;
    TActivityLog Log{Dir.Path() + "/state/Quenlor.log"};
    // Update is kept as a member so that the OnPendingEvents callback in the cancel test can reach
    // it while Run is still going.
    std::unique_ptr<TDataFileUpdate> Update;
    QStringList Statuses; // every status the window showed, in order, without repeats

    void SetUp() override {
        // Without this variable only the default trust applies. The TLS test sets it for a single
        // run.
        qunsetenv("VARNHOLM_TEST_CA_FILE");
        ASSERT_TRUE(Server.Running());
        Dir.Write("data/MP3Genres.def", OldGenres);
        // The genre table is loaded before the update so that Reloaded can tell afterwards whether
        // the update read the table again.
        Reference.Load(DataFolder, DataFolder, Ui);
        // A reload of the table forgets this entry.
        Reference.GenresFile().AddVolatileData("Volatile", "", false);
    }

    // Writes the update list, checks every entry and runs the update.
    bool Run(const QStringList& lines) {
        // List lines are joined with CRLF. Each line is an entry name, a tab and a source,
        // optionally followed by "|" and the local file name.
        UpdateList.SetFileName(Dir.Write("Quenlor.def", lines.join("\r\n").toUtf8()));
        UpdateList.Initialize();
        // Every entry in the list is marked as checked, so every entry is fetched.
        Options.UpdateDataFiles.clear();
        for (const QString& name : UpdateList.Values())
            Options.UpdateDataFiles.append({name, true});
        Update = std::make_unique<TDataFileUpdate>(Ui, Options, UpdateList, Reference, Log);
        // A one-second window keeps the stall and drip cases short; their reasons say "for 1
        // second".
        Update->Limits.RateWindowSeconds = 1;
        // Only changes of status are collected, so a status that is reported several times appears
        // once.
        Update->OnViewChanged = [this] {
            if (Statuses.isEmpty() || Statuses.last() != Update->View().Status)
                Statuses.append(Update->View().Status);
        };
        return Update->Run();
    }
    QByteArray Local(const QString& name) const { return Dir.Read("data/" + name); }
    bool Reloaded() { return !Reference.GenresFile().ContainsValue("Volatile"); }
    QStringList DataFolderFiles() const {
        // Hidden files are included so that a leftover temporary file whose name starts with a dot
        // still shows up.
        return QDir(DataFolder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    QStringList LogLines() const {
        return QString::fromUtf8(Dir.Read("state/Quenlor.log")).split("\r\n", Qt::SkipEmptyParts);
    }
};

// The activity log's line for an entry that could not be updated.
QString NotUpdated(const QString& entry, const QString& source, const QString& reason) {
    // Builds the log line the update writes for each entry it could not update.
    return "Data file not updated // Entry=" + entry + " // Source=" + source + " // " + reason;
}

struct FetchCase {
    const char* Name;
    // Path is requested on the server, and the entry's source is that address.
    const char* Path; // on the server; the entry's source is its address
    QByteArray Served;
    const char* Reason; // why the entry was not updated; empty when the file is replaced
    const char* Status; // shown during the fetch; empty for none to check
};
void PrintTo(const FetchCase& c, std::ostream* os) {
    *os << c.Name;
}

class OneEntry : public DataFileUpdateTest, public testing::WithParamInterface<FetchCase> {};

TEST_P(OneEntry, ReplacesOnlyWithAGoodFreshFileAndSaysWhyNot) {
    const FetchCase& c = GetParam();
    Server.Serve("MP3Genres.def", c.Served);
    const QString source = Server.Url(c.Path);
    // An empty Reason marks a case where the file must be replaced.
    const bool replaced = !*c.Reason;
    const bool complete = Run({"Genres\t" + source + "|MP3Genres.def"});
    EXPECT_EQ(complete, replaced);
    EXPECT_EQ(Local("MP3Genres.def"), replaced ? c.Served : OldGenres);
    // The "~" copy exists only after a replacement, and it holds the old contents.
    EXPECT_EQ(QFileInfo::exists(DataFolder + "MP3Genres.~def"), replaced);
    EXPECT_EQ(Reloaded(), replaced);
    if (replaced) {
        // Only the new list contains "Ambient", so this proves the reloaded table is the new one.
        EXPECT_TRUE(Reference.IsGenreName("Ambient"));
        EXPECT_EQ(Local("MP3Genres.~def"), OldGenres);
        EXPECT_EQ(Ui.Texts(ScriptedUiPort::Kind::Information), QStringList{Success});
        // A success writes no log line.
        EXPECT_EQ(LogLines(), QStringList());
    } else {
        EXPECT_EQ(Ui.Texts(ScriptedUiPort::Kind::Error),
                  QStringList{NotComplete + "\nGenres: " + c.Reason});
        EXPECT_EQ(LogLines(), QStringList{NotUpdated("Genres", source, c.Reason)});
    }
    if (*c.Status) {
        EXPECT_TRUE(Statuses.contains(c.Status)) << Statuses.join(" | ").toStdString();
    }
    QStringList expectedFiles = {"MP3Genres.def"};
    if (replaced)
        expectedFiles.append("MP3Genres.~def");
    EXPECT_EQ(DataFolderFiles(), expectedFiles) << "no temporary file may stay behind";
    EXPECT_EQ(Ui.CurrentCursor, UiPort::Cursor::Normal);
}

// The expected text uses the same size formatter as the update, so it follows MaxDataFileSize if
// that changes.
const std::string TooLarge =
    "The file is too large: more than " +
    TransferText::SizeText(TDataFileUpdate::MaxDataFileSize).toStdString() + ".";

// Up to five redirections are followed and six are refused. "/headonly" gives a size but answers
// the download with 404. An empty file gives a different message depending on whether a length was
// sent. The oversized body is served without a length, so the limit must hold while the data
// arrives.
INSTANTIATE_TEST_SUITE_P(
    Table, OneEntry,
    testing::Values(
        FetchCase{"Fresh", "/files/MP3Genres.def", NewGenres, "", "Downloading file"},
        FetchCase{"FiveRedirections", "/redirect/5/MP3Genres.def", NewGenres, "", ""},
        FetchCase{"NoContentLength", "/nolength/MP3Genres.def", NewGenres, "", ""},
        FetchCase{"SizedButNotFound", "/headonly/MP3Genres.def", NewGenres,
                  "The server answered 404 Not Found.", "Failed: 404 Not Found"},
        FetchCase{"NotFound", "/status/404", NewGenres, "The server answered 404 Not Found.", ""},
        FetchCase{"ServerError", "/status/500", NewGenres,
                  "The server answered 500 Internal Server Error.", ""},
        FetchCase{"SixRedirections", "/redirect/6/MP3Genres.def", NewGenres,
                  "The server redirected more than 5 times.", ""},
        FetchCase{"RedirectionLoop", "/loop", NewGenres, "The server redirected more than 5 times.",
                  ""},
        FetchCase{"Stalled", "/stall", NewGenres, "The server sent nothing for 1 second.", ""},
        // A drip of two bytes a second is ended by the minimum rate, not after the last byte.
        FetchCase{"Drip", "/drip/MP3Genres.def", NewGenres,
                  "The server sent less than 1 KB/sec for 1 second.",
                  "Failed: The server sent less than 1 KB/sec for 1 second."},
        FetchCase{"EmptyWithLength", "/files/MP3Genres.def", "", "The file is empty.", ""},
        FetchCase{"EmptyWithoutLength", "/nolength/MP3Genres.def", "",
                  "The received file is empty.", "Failed: The received file is empty."},
        FetchCase{"Binary", "/files/MP3Genres.def", QByteArray("Rock\0\x01\x02", 7),
                  "The received file is not text: it holds binary data.", ""},
        // A captive portal answers the genre list with its login page and a success status.
        FetchCase{"LoginPage", "/html/MP3Genres.def", LoginPage,
                  "The received file is a web page (HTML), not a data file.",
                  "Failed: The received file is a web page (HTML), not a data file."},
        FetchCase{"TooFewGenres", "/files/MP3Genres.def", "Rock\r\nPop\r\nAmbient\r\n",
                  "The received file holds 3 genre names; a genre list holds at least 20.", ""},
        FetchCase{"OnlyComments", "/files/MP3Genres.def", "# nothing\r\n",
                  "The received file holds no entry.", ""},
        FetchCase{"TooLarge", "/nolength/MP3Genres.def",
                  QByteArray(TDataFileUpdate::MaxDataFileSize + 1, 'a'), TooLarge.c_str(), ""}),
    [](const auto& info) { return std::string(info.param.Name); });

// Another port counts as another server. The empty request log of the second server shows that the
// redirection was never followed.
TEST_F(DataFileUpdateTest, ARedirectionToAnotherPortIsRefused) {
    TempDir otherFolder;
    TestWebServer other(otherFolder.Path());
    ASSERT_TRUE(other.Running());
    other.Serve("MP3Genres.def", NewGenres);
    const QString target = other.Url("/files/MP3Genres.def");
    EXPECT_FALSE(Run({"Genres\t" + Server.Url("/goto/" + QString::number(other.Port()) +
                                              "/MP3Genres.def|MP3Genres.def")}));
    EXPECT_EQ(Ui.Texts(ScriptedUiPort::Kind::Error),
              QStringList{NotComplete + "\nGenres: The server redirected to another server (" +
                          target + "); only redirections within the same server are followed."});
    EXPECT_EQ(Local("MP3Genres.def"), OldGenres);
    EXPECT_TRUE(other.Requests().isEmpty());
}

// Identical contents still count as a success, but the file keeps its modification time and gets
// no backup, and the table is not reloaded.
TEST_F(DataFileUpdateTest, AnIdenticalFileChangesNothing) {
    Server.Serve("MP3Genres.def", OldGenres);
    const QDateTime before = QFileInfo(DataFolder + "MP3Genres.def").lastModified();
    EXPECT_TRUE(Run({"Genres\t" + Server.Url("/files/MP3Genres.def") + "|MP3Genres.def"}));
    EXPECT_EQ(QFileInfo(DataFolder + "MP3Genres.def").lastModified(), before);
    EXPECT_EQ(DataFolderFiles(), QStringList{"MP3Genres.def"});
    EXPECT_FALSE(Reloaded());
    EXPECT_EQ(Ui.Texts(ScriptedUiPort::Kind::Information), QStringList{Success});
}

// Without a Content-Length, the size of an existing local file is used as the estimate. A new
// entry has no local file, so its maximum is UnknownSize, and the file is still written under the
// source's own name.
TEST_F(DataFileUpdateTest, WithoutContentLengthTheSizeIsEstimated) {
    Server.Serve("MP3Genres.def", NewGenres);
    Server.Serve("New.def", NewGenres);
    Run({"Genres\t" + Server.Url("/nolength/MP3Genres.def")});
    EXPECT_EQ(Update->View().OverallMaximum, OldGenres.size()) << "the local file's size";
    Run({"New\t" + Server.Url("/nolength/New.def")});
    EXPECT_EQ(Update->View().OverallMaximum, TDataFileUpdate::UnknownSize);
    EXPECT_EQ(Local("New.def"), NewGenres);
}

// The invalid source is reported on its own first and again in the summary. The entries after each
// failure are still fetched and loaded.
TEST_F(DataFileUpdateTest, FailuresAreListedInOrderAndTheRestIsFetched) {
    Server.Serve("MP3Genres.def", NewGenres);
    Server.Serve("MP3ArtistExceptions.def", "AC/DC\r\n");
    const bool complete = Run({
        "Broken\t" + Server.Url("/status/500"),
        "Artists\t" + Server.Url("/files/MP3ArtistExceptions.def") + "|MP3ArtistExceptions.def",
        "Query\thttps://example.org/get?file=x.def",
        "Genres\t" + Server.Url("/files/MP3Genres.def") + "|MP3Genres.def",
    });
    EXPECT_FALSE(complete);
    const QString invalid = "\"https://example.org/get?file=x.def\" is an invalid source.";
    EXPECT_EQ(Ui.Texts(ScriptedUiPort::Kind::Error),
              (QStringList{invalid, NotComplete +
                                        "\nBroken: The server answered 500 Internal Server Error."
                                        "\nQuery: " +
                                        invalid}));
    EXPECT_EQ(LogLines(),
              (QStringList{NotUpdated("Broken", Server.Url("/status/500"),
                                      "The server answered 500 Internal Server Error."),
                           NotUpdated("Query", "https://example.org/get?file=x.def", invalid)}));
    EXPECT_EQ(Local("MP3ArtistExceptions.def"), "AC/DC\r\n");
    EXPECT_TRUE(Reference.IsArtistException("ac/dc"));
    EXPECT_TRUE(Reference.IsGenreName("Ambient"));
}

// The first list has only a commented line. The second has an active entry, but it is left
// unchecked. Both must end in a warning, send no request and write no log line.
TEST_F(DataFileUpdateTest, NothingSetUpForUpdatingIsNotASuccess) {
    // As shipped: the update list has no active entry, so nothing can be checked; then an
    // entry that is not checked.
    for (const QByteArray& list :
         {QByteArray("# Genres\thttp://127.0.0.1:1/MP3Genres.def\r\n"),
          "Genres\t" + Server.Url("/files/MP3Genres.def").toUtf8() + "\r\n"}) {
        Ui.Messages.clear();
        UpdateList.SetFileName(Dir.Write("Quenlor.def", list));
        UpdateList.Initialize();
        Options.UpdateDataFiles.clear();
        for (const QString& name : UpdateList.Values())
            Options.UpdateDataFiles.append({name, false});
        TDataFileUpdate update(Ui, Options, UpdateList, Reference, Log);
        EXPECT_FALSE(update.HasCheckedEntries());
        EXPECT_FALSE(update.Run());
        EXPECT_EQ(Ui.Texts(ScriptedUiPort::Kind::Warning),
                  QStringList{"No data file is set up for updating. The files to update are "
                              "checked on the Options page \"Update Data Files\", which lists the "
                              "entries of the update list " +
                              Dir.Path() + "/Quenlor.def."});
        EXPECT_TRUE(Ui.Texts(ScriptedUiPort::Kind::Information).isEmpty()) << "not a success";
        EXPECT_EQ(update.View().Status, "-") << "nothing is downloaded";
        EXPECT_FALSE(update.View().CancelEnabled);
    }
    EXPECT_TRUE(Server.Requests().isEmpty());
    EXPECT_EQ(Local("MP3Genres.def"), OldGenres);
    EXPECT_EQ(LogLines(), QStringList());
}

// An entry that is checked in the options but absent from the list has an empty source. That gives
// the "\"\" is an invalid source." message first and then its own reason in the summary.
TEST_F(DataFileUpdateTest, AnEntryMissingFromTheUpdateListFails) {
    UpdateList.SetFileName(Dir.Write("Quenlor.def", "Genres\thttp://127.0.0.1:1/g.def\r\n"));
    UpdateList.Initialize();
    Options.UpdateDataFiles = {{"Genres", false}, {"Missing", true}};
    TDataFileUpdate update(Ui, Options, UpdateList, Reference, Log);
    EXPECT_FALSE(update.Run());
    EXPECT_EQ(Ui.Texts(ScriptedUiPort::Kind::Error),
              (QStringList{"\"\" is an invalid source.",
                           NotComplete + "\nMissing: The update list gives no source for it."}));
}

TEST_F(DataFileUpdateTest, FileSourcesAreCopied) {
    const QString share = Dir.Write("share/MP3Genres.def", NewGenres);
    Dir.Write("share/MP3ArtistExceptions.def", "AC/DC\r\n");
    EXPECT_TRUE(Run({"Genres\t" + share + "|MP3Genres.def",
                     "Artists\tfile://" + Dir.Path() + "/share/MP3ArtistExceptions.def",
                     "Missing\t" + Dir.Path() + "/share/none.def"}) == false);
    EXPECT_EQ(Local("MP3Genres.def"), NewGenres);
    EXPECT_EQ(Local("MP3ArtistExceptions.def"), "AC/DC\r\n");
    EXPECT_EQ(Ui.Texts(ScriptedUiPort::Kind::Error),
              QStringList{NotComplete + "\nMissing: The file " + Dir.Path() +
                          "/share/none.def cannot be read."});
}

// Each click asks a question. The first answer, No, lets the transfer go on; the second, Yes,
// cancels it. asked stops the clicks after two, and OnClose must fire exactly once.
TEST_F(DataFileUpdateTest, CancelInTheMiddleKeepsTheOldFile) {
    // A body of about 40 KB served from "/slow" gives the callback time to click while the
    // transfer is running.
    Server.Serve("MP3Genres.def", QByteArray(40 * 1024, 'x') + "\r\n");
    Ui.Answers.enqueue(false); // the first question is declined: the transfer goes on
    Ui.Answers.enqueue(true);
    int asked = 0;
    int closed = 0;
    Ui.OnPendingEvents = [&] {
        if (Update && Update->View().FilePosition > 0 && Update->View().CancelEnabled &&
            asked < 2) {
            ++asked;
            Update->CancelButtonClick();
        }
    };
    UpdateList.SetFileName(
        Dir.Write("Quenlor.def",
                  ("Genres\t" + Server.Url("/slow/MP3Genres.def") + "|MP3Genres.def").toUtf8()));
    UpdateList.Initialize();
    Options.UpdateDataFiles = {{"Genres", true}};
    Update = std::make_unique<TDataFileUpdate>(Ui, Options, UpdateList, Reference, Log);
    Update->OnClose = [&] { ++closed; };
    EXPECT_FALSE(Update->Run());
    EXPECT_TRUE(Update->Cancelled());
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(Ui.Texts(ScriptedUiPort::Kind::Question),
              (QStringList{"Do you want to cancel the download?",
                           "Do you want to cancel the download?"}));
    EXPECT_EQ(Ui.Texts(ScriptedUiPort::Kind::Error), QStringList{"The update was not completed."});
    EXPECT_TRUE(Ui.Texts(ScriptedUiPort::Kind::Information).isEmpty()) << "no summary";
    EXPECT_FALSE(Update->View().Transfer.endsWith("(100%)")) << "the transfer stopped at once";
    EXPECT_EQ(Local("MP3Genres.def"), OldGenres);
    EXPECT_EQ(DataFolderFiles(), QStringList{"MP3Genres.def"});
    EXPECT_FALSE(Reloaded());
}

// The invalid host name is never looked up: the test server acts as the proxy. Each request it
// logs carries the full original address in its second tab-separated field.
TEST_F(DataFileUpdateTest, RequestsGoThroughTheProxyOfTheOptions) {
    Server.Serve("MP3Genres.def", NewGenres);
    Options.UseProxyServer = true;
    Options.ProxyAddress = "127.0.0.1";
    Options.ProxyPort = QString::number(Server.Port());
    EXPECT_TRUE(Run({"Genres\thttp://data.varnholm.invalid/files/MP3Genres.def|MP3Genres.def"}));
    EXPECT_EQ(Local("MP3Genres.def"), NewGenres);
    EXPECT_TRUE(Statuses.contains(
        "Downloading file using proxy server (127.0.0.1:" + QString::number(Server.Port()) + ")"));
    for (const QString& request : Server.Requests())
        EXPECT_TRUE(request.section('\t', 1).startsWith("http://data.varnholm.invalid/"));
}

class DataFileUpdateTls : public DataFileUpdateTest {
protected:
    // A TLS server with its own certificate authority, which is not trusted until the test points
    // the environment variable at its file.
    TestWebServer Secure{Dir.Path() + "/secure", TestWebServer::Kind::Tls};
};

TEST_F(DataFileUpdateTls, OnlyATrustedServerReplacesAFile) {
    ASSERT_TRUE(Secure.Running());
    Secure.Serve("MP3Genres.def", NewGenres);
    const QString line = "Genres\t" + Secure.Url("/files/MP3Genres.def") + "|MP3Genres.def";
    EXPECT_FALSE(Run({line}));
    EXPECT_EQ(Local("MP3Genres.def"), OldGenres);
    EXPECT_EQ(DataFolderFiles(), QStringList{"MP3Genres.def"});
    const QStringList errors = Ui.Texts(ScriptedUiPort::Kind::Error);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(
        errors[0].startsWith(NotComplete + "\nGenres: The server's certificate is not trusted: "))
        << errors[0].toStdString();
    // The variable is unset straight after the run so that no later test inherits the trust; SetUp
    // unsets it as well.
    qputenv("VARNHOLM_TEST_CA_FILE", Secure.CAFile().toLocal8Bit());
    EXPECT_TRUE(Run({line}));
    qunsetenv("VARNHOLM_TEST_CA_FILE");
    EXPECT_EQ(Local("MP3Genres.def"), NewGenres);
}

} // namespace
