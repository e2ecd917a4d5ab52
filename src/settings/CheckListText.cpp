/*
 * Converts a check list to and from the editor's text; Parse uses the list from before the edit to
 * tell an unchecked old item from a new one.
 */
#include "settings/CheckListText.h"

#include <QSet>
#include <QStringList>

namespace CheckListText {

QString Format(const TCheckList& list) {
    QString text;
    for (const TCheckListItem& item : list) {
        if (item.Checked)
            text += CheckMark;
        text += item.Text;
        text += u'\n';
    }
    return text;
}

TCheckList Parse(const QString& text, const TCheckList& before) {
    QString normalized = text;
    // CRLF is replaced before a lone CR, so each Windows line ending gives one break.
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    QSet<QString> known;
    for (const TCheckListItem& item : before)
        known.insert(item.Text);
    TCheckList list;
    for (const QString& line : normalized.split(u'\n')) {
        const bool marked = line.startsWith(CheckMark);
        const QString itemText = marked ? line.mid(1) : line;
        if (itemText.trimmed().isEmpty())
            continue;
        // With before {Pop}, "√Rock\nPop\nJazz" gives Rock and Jazz checked and Pop unchecked.
        list.append({itemText, marked || !known.contains(itemText)});
    }
    SortCheckList(list);
    return list;
}

} // namespace CheckListText
