/*
 * Lets the command line list, read, change and reset the stored options through the program's
 * settings store. A name is looked up case-insensitively among the single options, then the two
 * folder settings, then the check lists. A check list can be named as a whole or as one item,
 * written List[Item]. The list and get verbs read the options as the state reads them from the
 * store. The set verb checks a value against the option's type and range before anything is
 * written. It writes a check-list item, and reset writes everything, inside one batch. A wrong
 * verb, name or value is a usage error that also prints the command's usage and description.
 */
#include "cli/OptionsCommand.h"

#include "cli/CliSession.h"

#include <QCommandLineParser>

#include "settings/IntegerText.h"
#include "settings/OptionPersistence.h"
#include "settings/SettingsStore.h"
#include "settings/StoreNames.h"
#include "support/PlatformFolders.h"
#include "support/UiPort.h"

#include <optional>

namespace {

// What a name given on the command line refers to.
struct TOptionName {
    // A name found by FindOption has exactly one of Single, List and Folder set. An empty Folder
    // means the name is not a folder setting.
    const TOptionDescriptor* Single = nullptr;
    const TCheckListDescriptor* List = nullptr;
    std::optional<QString> Item; // for List: one item, or the whole list
    QString Folder;              // DefFilesPath or AdvancedLibraryFilesPath
};

bool Same(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Single options are searched first, then the folders, then the check lists, and the first match
// wins.
std::optional<TOptionName> FindOption(const QString& name) {
    TOptionName found;
    for (const TOptionDescriptor& d : OptionDescriptors())
        if (Same(name, QString::fromLatin1(d.Name))) {
            found.Single = &d;
            return found;
        }
    for (const QString& folder : {StoreNames::DefFilesPath, StoreNames::AdvancedLibraryFilesPath})
        if (Same(name, folder)) {
            found.Folder = folder;
            return found;
        }
    // An item is recognised only when the name holds a "[" and ends with "]". For example,
    // Genres[Rock] (12 characters, "[" at index 6) gives list Genres and item mid(7, 12-6-2) =
    // Rock. "Genres[]" gives an empty item. "Genres[Rock" is taken whole as a list name and
    // matches nothing.
    const qsizetype open = name.indexOf(u'[');
    const bool hasItem = open >= 0 && name.endsWith(u']');
    const QString listName = hasItem ? name.left(open) : name;
    for (const TCheckListDescriptor& d : CheckListDescriptors())
        if (Same(listName, d.Name)) {
            found.List = &d;
            if (hasItem)
                found.Item = name.mid(open + 1, name.size() - open - 2);
            return found;
        }
    return std::nullopt;
}

// The text is trimmed and lowercased, so " ON " and TRUE are both accepted. Anything else, an
// empty text included, is no Boolean.
std::optional<bool> ParseBoolean(const QString& text) {
    const QString t = text.trimmed().toLower();
    if (t == u"1" || t == u"true" || t == u"on")
        return true;
    if (t == u"0" || t == u"false" || t == u"off")
        return false;
    return std::nullopt;
}

QString BooleanText(bool value) {
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

// d.Member is a variant holding a pointer to a bool, int or QString member. The visit reads that
// member from options and writes a bool as 1 or 0, an int in decimal, and a text as it is stored.
QString ValueText(const TOptionSet& options, const TOptionDescriptor& d) {
    return std::visit(
        [&](auto member) -> QString {
            const auto& value = options.*member;
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, bool>)
                return BooleanText(value);
            else if constexpr (std::is_same_v<T, int>)
                return QString::number(value);
            else
                return value;
        },
        d.Member);
}

// When the store holds no DefFilesPath, the platform data folder is shown instead. A missing
// AdvancedLibraryFilesPath is shown as an empty text.
QString FolderSetting(const TSettingsStore& store, const QString& name) {
    const QString fallback =
        name == StoreNames::DefFilesPath ? PlatformFolders::DataFolder() : QString();
    return store.GetValueDefault(name, fallback).toString();
}

// One NAME[ITEM]=1|0 line per item, in the list's order. This is the same form that get and set
// accept as a name.
QStringList CheckListLines(const TOptionSet& options, const TCheckListDescriptor& list) {
    QStringList lines;
    for (const TCheckListItem& item : options.*list.Member)
        lines.append(
            QStringLiteral("%1[%2]=%3").arg(list.Name, item.Text, BooleanText(item.Checked)));
    return lines;
}

} // namespace

void TOptionsCommand::Print(const QString& line) {
    std::fputs(line.toUtf8().constData(), FOut);
    std::fputc('\n', FOut);
}

TOptionsCommand::TOptionsCommand(TCliSession& session, std::FILE* out, std::FILE* err)
    : TCliCommand(session,
                  {QStringLiteral("options"),
                   {QStringLiteral("list"), QStringLiteral("get NAME"),
                    QStringLiteral("set NAME VALUE"), QStringLiteral("reset")},
                   QStringLiteral("show or change the stored options"),
                   QStringLiteral("NAME is an option name, DefFilesPath, AdvancedLibraryFilesPath"
                                  " or a check list item\nsuch as Genres[Rock]; Booleans are 1 "
                                  "or 0 (also true/false, on/off).\n"),
                   {}},
                  out, err) {}

// Returns the four verbs when nothing has been typed yet. The option names are returned only after
// a lone get or set, and after anything else the result is empty. Check lists are offered by their
// names only, not item by item.
QStringList TOptionsCommand::ArgumentWords(const QStringList& positional) const {
    if (positional.isEmpty())
        return {"list", "get", "set", "reset"};
    if (positional.size() > 1 || (positional[0] != u"get" && positional[0] != u"set"))
        return {};
    QStringList names;
    for (const TOptionDescriptor& d : OptionDescriptors())
        names.append(QString::fromLatin1(d.Name));
    names << StoreNames::DefFilesPath << StoreNames::AdvancedLibraryFilesPath;
    for (const TCheckListDescriptor& d : CheckListDescriptors())
        names.append(d.Name);
    return names;
}

// Ui() does not start the session, so a usage error reported here still writes nothing. The
// description follows the usage because it explains the accepted NAME forms.
ExitCode TOptionsCommand::UsageError(const QString& message) {
    FSession.Ui().ShowMessage(UiPort::MessageKind::Error, message);
    std::fputs((Usage() + Syntax().Description).toUtf8().constData(), FErr);
    return ExitCode::Usage;
}

ExitCode TOptionsCommand::Run(const QCommandLineParser& parser) {
    const QStringList args = parser.positionalArguments();
    // value(0) is empty when there are no arguments. Each verb then needs its exact argument
    // count: "options get" with no name falls through to "Wrong use".
    const QString verb = args.value(0);
    if (verb == u"list" && args.size() == 1)
        return List();
    if (verb == u"get" && args.size() == 2)
        return Get(args[1]);
    if (verb == u"set" && args.size() == 3)
        return Set(args[1], args[2]);
    if (verb == u"reset" && args.size() == 1)
        return Reset();
    if (verb.isEmpty())
        return UsageError(QStringLiteral("The options command needs list, get, set or reset."));
    return UsageError(QStringLiteral("Wrong use of \"options %1\".").arg(verb));
}

ExitCode TOptionsCommand::List() {
    // The lines come out in a fixed order: the single options, then every check list's items, then
    // the two folder settings.
    TSettingsStore& store = FSession.State().Store();
    const TOptionSet options = FSession.State().ReadOptionsFromStore();
    for (const TOptionDescriptor& d : OptionDescriptors())
        Print(QString::fromLatin1(d.Name) + u'=' + ValueText(options, d));
    for (const TCheckListDescriptor& list : CheckListDescriptors())
        for (const QString& line : CheckListLines(options, list))
            Print(line);
    for (const QString& folder : {StoreNames::DefFilesPath, StoreNames::AdvancedLibraryFilesPath})
        Print(folder + u'=' + FolderSetting(store, folder));
    return ExitCode::Success;
}

ExitCode TOptionsCommand::Get(const QString& name) {
    const std::optional<TOptionName> option = FindOption(name);
    if (!option)
        return UsageError(QStringLiteral("Unknown option \"%1\".").arg(name));
    TSettingsStore& store = FSession.State().Store();
    // A folder name is answered straight from the store, without reading the options.
    if (!option->Folder.isEmpty()) {
        Print(FolderSetting(store, option->Folder));
        return ExitCode::Success;
    }
    const TOptionSet options = FSession.State().ReadOptionsFromStore();
    if (option->Single) {
        Print(ValueText(options, *option->Single));
        return ExitCode::Success;
    }
    // A list name without [ITEM] prints every item's line, just as the list verb does.
    if (!option->Item) {
        for (const QString& line : CheckListLines(options, *option->List))
            Print(line);
        return ExitCode::Success;
    }
    // The item is matched case-insensitively. An item the list lacks is a plain failure with exit
    // 1, not a usage error, because the list name itself was valid.
    for (const TCheckListItem& item : options.*option->List->Member)
        if (Same(item.Text, *option->Item)) {
            Print(BooleanText(item.Checked));
            return ExitCode::Success;
        }
    FSession.Ui().ShowMessage(
        UiPort::MessageKind::Error,
        QStringLiteral("%1 has no item \"%2\".").arg(option->List->Name, *option->Item));
    return ExitCode::Failure;
}

ExitCode TOptionsCommand::Set(const QString& name, const QString& value) {
    const std::optional<TOptionName> option = FindOption(name);
    if (!option)
        return UsageError(QStringLiteral("Unknown option \"%1\".").arg(name));
    // Rejected values go through UsageError, so they exit with Usage and print the usage as well.
    const auto invalid = [&](const QString& optionName, const QString& expected) {
        return UsageError(QStringLiteral("\"%1\" is not a valid value for %2: %3.")
                              .arg(value, optionName, expected));
    };
    const QString booleanExpected = QStringLiteral("use 1 or 0 (or true/false, on/off)");

    // The value is checked before the program starts up, so that a wrong one writes nothing.
    bool stored = false;
    if (!option->Folder.isEmpty()) {
        // A folder setting is stored as given, with no check on the text.
        stored = FSession.State().Store().SetValue(option->Folder, value);
    } else if (option->Single) {
        const TOptionDescriptor& d = *option->Single;
        const QString optionName = QString::fromLatin1(d.Name);
        // Only the member named by d is filled in below; every other member keeps its default
        // value.
        TOptionSet options;
        if (auto member = std::get_if<bool TOptionSet::*>(&d.Member)) {
            const std::optional<bool> b = ParseBoolean(value);
            if (!b)
                return invalid(optionName, booleanExpected);
            options.** member = *b;
        } else if (auto member = std::get_if<int TOptionSet::*>(&d.Member)) {
            // The text must first parse as a 32-bit integer and then fall within the descriptor's
            // bounds. With bounds of 1 and 10, both "0" and "x" are rejected with "use a whole
            // number from 1 to 10".
            const std::optional<qint32> n = ParseInt32(value);
            if (!n || *n < d.Minimum || *n > d.Maximum)
                return invalid(optionName, QStringLiteral("use a whole number from %1 to %2")
                                               .arg(d.Minimum)
                                               .arg(d.Maximum));
            options.** member = *n;
        } else {
            // The remaining alternative is the QString member. std::get would throw if the variant
            // held any other type.
            auto text = std::get<QString TOptionSet::*>(d.Member);
            // The port is a string in the store, but only ever one of digits.
            if (text == &TOptionSet::ProxyPort &&
                !std::all_of(value.begin(), value.end(),
                             [](QChar c) { return c >= u'0' && c <= u'9'; }))
                return invalid(optionName, QStringLiteral("use decimal digits"));
            options.*text = value;
        }
        stored = WriteOption(FSession.State().Store(), d, options);
    } else {
        // A whole check list cannot be set at once, only a single item of it.
        if (!option->Item)
            return UsageError(QStringLiteral("%1 is a check list: set one item as %1[ITEM] 1|0.")
                                  .arg(option->List->Name));
        const std::optional<bool> checked = ParseBoolean(value);
        if (!checked)
            return invalid(name, booleanExpected);
        TSettingsStore& store = FSession.State().Store();
        // The list is read, changed and stored inside one batch. Commit's result decides whether
        // the change counts as stored.
        TSettingsStore::TBatch batch(store);
        TCheckList list = FSession.State().ReadOptionsFromStore().*option->List->Member;
        auto it = std::find_if(list.begin(), list.end(), [&](const TCheckListItem& item) {
            return Same(item.Text, *option->Item);
        });
        // An unknown item is added rather than rejected: "set Genres[Polka] 1" appends Polka as
        // checked.
        if (it != list.end())
            it->Checked = *checked;
        else
            list.append({*option->Item, *checked});
        // Sorted after the change, so an appended item moves to its place in the order.
        SortCheckList(list);
        store.SetCheckListBox(option->List->Name, list);
        stored = batch.Commit();
    }
    // Every kind of name reaches this check. A store that fails is reported with its last error
    // text and gives exit 1.
    if (!stored) {
        FSession.Ui().ShowMessage(UiPort::MessageKind::Error,
                                  QStringLiteral("The settings could not be saved: %1.")
                                      .arg(FSession.State().Store().LastError()));
        return ExitCode::Failure;
    }
    return ExitCode::Success;
}

// Deletes the options key, every check list's key and both folder values, all within one batch. A
// failed commit is reported with the store's last error and exits with 1.
ExitCode TOptionsCommand::Reset() {
    TSettingsStore& store = FSession.State().Store();
    TSettingsStore::TBatch batch(store);
    store.DeleteKey(StoreNames::OptionsKey);
    for (const TCheckListDescriptor& list : CheckListDescriptors())
        store.DeleteKey(list.Name);
    // The folder settings can be set here, so they are reset here too.
    store.DeleteValue(StoreNames::DefFilesPath);
    store.DeleteValue(StoreNames::AdvancedLibraryFilesPath);
    if (!batch.Commit()) {
        FSession.Ui().ShowMessage(
            UiPort::MessageKind::Error,
            QStringLiteral("The settings could not be reset: %1.").arg(store.LastError()));
        return ExitCode::Failure;
    }
    return ExitCode::Success;
}
