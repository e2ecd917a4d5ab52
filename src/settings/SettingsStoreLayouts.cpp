// The four layouts the store keeps user-interface state in: window placement, column widths,
// check lists and menus of recent entries.
#include "settings/IntegerText.h"
#include "settings/SettingsStore.h"

namespace {

// Joins and splits the pieces of every list-like value, so a stored value reads as "10, 20, 30".
const QString PieceSeparator = QStringLiteral(", ");

// Minimized has no text and yields an empty piece; GetFormInfo then matches neither state and
// leaves the form's state as it was.
QString FormStateText(TFormState state) {
    switch (state) {
    case TFormState::Maximized:
        return QStringLiteral("wsMaximized");
    case TFormState::Normal:
        return QStringLiteral("wsNormal");
    case TFormState::Minimized:
        break;
    }
    return QString();
}

} // namespace

// Stores five pieces in the fixed order height, left, top, width, state, which GetFormInfo reads
// back by position: height 400, left 10, top 20, width 600, maximized gives "400, 10, 20, 600,
// wsMaximized".
bool TSettingsStore::SetFormInfo(const QString& AValue, const TFormPlacement& AForm) {
    const QStringList pieces = {QString::number(AForm.Height), QString::number(AForm.Left),
                                QString::number(AForm.Top), QString::number(AForm.Width),
                                FormStateText(AForm.State)};
    return SetValue(AValue, pieces.join(PieceSeparator));
}

void TSettingsStore::GetFormInfo(const QString& AValue, TFormPlacement& AForm, bool CenterDefault,
                                 const QSize& screenSize) const {
    const TStoreValue* value = FindValue(AValue);
    const QString* text = value ? std::get_if<QString>(value) : nullptr;
    // No value or an empty text counts as a first run: with CenterDefault the form's own size
    // centres it, so width 600 on a screen 1920 wide gives left 660.
    if (!value || (text && text->isEmpty())) {
        if (CenterDefault) {
            AForm.Left = (screenSize.width() - AForm.Width) / 2;
            AForm.Top = (screenSize.height() - AForm.Height) / 2;
        }
        return;
    }
    if (!text) // a value of another kind is no placement
        return;
    const QStringList pieces = text->split(PieceSeparator, Qt::KeepEmptyParts);
    // Anything but exactly five pieces leaves AForm untouched.
    if (pieces.size() != 5)
        return;
    // All four numbers are parsed before any is assigned, so a bad piece never applies half a
    // placement.
    std::optional<qint32> numbers[4];
    for (int i = 0; i < 4; ++i)
        if (!(numbers[i] = ParseInt32(pieces[i])))
            return;
    AForm.Height = *numbers[0];
    AForm.Left = *numbers[1];
    AForm.Top = *numbers[2];
    AForm.Width = *numbers[3];
    // An unknown or empty state text keeps the state AForm came with.
    if (pieces[4] == FormStateText(TFormState::Maximized))
        AForm.State = TFormState::Maximized;
    else if (pieces[4] == FormStateText(TFormState::Normal))
        AForm.State = TFormState::Normal;
}

bool TSettingsStore::SetListViewInfo(const QString& AValue, const QList<int>& AColumnWidths) {
    QStringList pieces;
    for (int width : AColumnWidths)
        pieces.append(QString::number(width));
    return SetValue(AValue, pieces.join(PieceSeparator));
}

// Overwrites widths by position only: extra stored pieces are ignored and columns past the stored
// ones keep their widths, so AColumnWidths must already hold one entry per column.
void TSettingsStore::GetListViewInfo(const QString& AValue, QList<int>& AColumnWidths) const {
    const TStoreValue* value = FindValue(AValue);
    const QString* text = value ? std::get_if<QString>(value) : nullptr;
    if (!text || text->isEmpty())
        return;
    const QStringList pieces = text->split(PieceSeparator, Qt::KeepEmptyParts);
    for (qsizetype i = 0; i < pieces.size() && i < AColumnWidths.size(); ++i) {
        // A negative width is no width; the column keeps the one it has.
        const std::optional<qint32> width = ParseInt32(pieces[i]);
        if (width && *width >= 0)
            AColumnWidths[i] = *width;
    }
}

bool TSettingsStore::ImportListViewInfo(const QString& ASubKey, const QString& AValue,
                                        bool DeleteSubKey) {
    // Reading the old subkey, deleting it and writing the new value happen inside one batch, whose
    // Commit result is the answer; a missing subkey has nothing to import and answers true.
    TBatch batch(*this);
    if (!KeyExists(ASubKey))
        return true;
    const QString old =
        GetValueDefault(ASubKey + QStringLiteral("\\Columns\\Sizes"), QString()).toString();
    if (DeleteSubKey)
        DeleteKey(ASubKey);
    // The old value separates widths by bare commas; rejoining turns "80,120" into "80, 120", the
    // form GetListViewInfo splits. A missing Sizes value gives an empty value.
    SetValue(AValue, old.split(u',', Qt::KeepEmptyParts).join(PieceSeparator));
    return batch.Commit();
}

bool TSettingsStore::SetCheckListBox(const QString& ASubKey, const TCheckList& AList) {
    // The key is replaced as a whole, so items no longer in AList leave no stale values; each item
    // is stored as the integer 1 or 0.
    return ReplaceKey(ASubKey, [&](TStoreKey& key) {
        // Value names are the item texts themselves, backslashes and all.
        for (const TCheckListItem& item : AList)
            key.SetValue(item.Text, qint32(item.Checked ? 1 : 0));
    });
}

void TSettingsStore::GetCheckListBox(const QString& ASubKey, TCheckList& AList,
                                     bool CheckAllFirstTime) const {
    const TStoreKey* key = FindKey(SplitPath(ASubKey));
    // With no key yet the list keeps its items, all checked when CheckAllFirstTime asks for it.
    if (!key) {
        if (CheckAllFirstTime)
            for (TCheckListItem& item : AList)
                item.Checked = true;
        return;
    }
    // Once the key exists the list is rebuilt from its values in the key's order, whatever AList
    // held; a value that is not an integer counts as unchecked.
    AList.clear();
    for (const auto& [name, value] : key->Values) {
        const auto* number = std::get_if<qint32>(&value);
        AList.append({name, number && *number != 0});
    }
}

bool TSettingsStore::SetMenu(const QString& ASubKey, const QStringList& AMenu) {
    // Replacing the whole key drops entries past the new count: {"a","b"} gives Count 2, Item0
    // "a", Item1 "b".
    return ReplaceKey(ASubKey, [&](TStoreKey& key) {
        key.SetValue(QStringLiteral("Count"), qint32(AMenu.size()));
        for (qsizetype i = 0; i < AMenu.size(); ++i)
            key.SetValue(QStringLiteral("Item") + QString::number(i), AMenu[i]);
    });
}

void TSettingsStore::GetMenu(const QString& ASubKey, QStringList& AMenu) const {
    const TStoreKey* key = FindKey(SplitPath(ASubKey));
    // With no key the menu keeps what it holds.
    if (!key)
        return;
    AMenu.clear();
    const auto* count = [&]() -> const qint32* {
        const TStoreValue* v = key->FindValue(QStringLiteral("Count"));
        return v ? std::get_if<qint32>(v) : nullptr;
    }();
    // A missing or non-integer Count gives an empty menu, and a stored count is clamped to
    // 0..MaxMenuEntries, so a negative or huge number cannot drive the loop.
    const int n = count ? qBound(0, int(*count), MaxMenuEntries) : 0;
    for (int i = 0; i < n; ++i) {
        const TStoreValue* item = key->FindValue(QStringLiteral("Item") + QString::number(i));
        const auto* caption = item ? std::get_if<QString>(item) : nullptr;
        // A missing or non-text item becomes an empty entry, keeping later ones in place: Count 3
        // with no Item1 gives "a", "", "c".
        AMenu.append(caption ? *caption : QString());
    }
}
