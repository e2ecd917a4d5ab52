/*
 * Runs a list's find over its rows. NewSearch resets the start positions and replaces the dialog
 * state. Search then scans forward from FFindStartPos, selects the first matching row and moves
 * the start past it, or shows a message when nothing (more) is found. FFindOldStartPos stays -1
 * until a search in the current sequence has had a hit; that decides which message a miss shows.
 * The callbacks let the window react to hits, focus and dialog changes.
 */
#include "app/ListFind.h"

#include "app/AccentFolding.h"
#include "support/UiPort.h"

QString NormaliseFindText(const QString& text, TFindOptions options) {
    QString normal = options.testFlag(foIgnoreAccentedChars) ? FoldAccents(text) : text;
    if (!options.testFlag(foCaseSensitive))
        normal = normal.toLower();
    return normal;
}

void TListFind::Find() {
    NewSearch(QString(), true);
}

void TListFind::FindText(const QString& AString) {
    NewSearch(AString, false);
    FindNext();
}

void TListFind::FindNext() {
    // After Find() the dialog text is empty, so F3 does nothing until the dialog's find button
    // sets a text.
    if (FFindDialog && !FFindDialog->Text.isEmpty())
        Search();
}

void TListFind::FindRefresh() {
    // SelectedRow answers -1 when nothing is selected, which becomes row 0. FFindOldStartPos is
    // left alone, so a later miss still says "No more instances" if there was an earlier hit.
    FFindStartPos = std::max(FRows.SelectedRow(), 0);
}

void TListFind::FindDialogFind(const QString& text) {
    if (!FFindDialog)
        return;
    FFindDialog->Text = text;
    FindNext();
}

void TListFind::FindDialogClosed() {
    if (FFindDialog && FFindDialog->Visible) {
        FFindDialog->Visible = false;
        DialogChanged();
    }
}

void TListFind::NewSearch(const QString& text, bool visible) {
    FFindStartPos = 0;
    FFindOldStartPos = -1;
    FFindDialog = TFindDialog{text, visible};
    DialogChanged();
}

void TListFind::Search() {
    const QString findText = FFindDialog->Text;
    const QString normalised = NormaliseFindText(findText, FFindOptions);
    int hit = -1;
    // There is no wraparound. With a start of 5 in 10 rows, only rows 5 to 9 are checked.
    for (int i = std::max(FFindStartPos, 0); i < FRows.RowCount() && hit < 0; ++i)
        if (RowMatches(i, findText, normalised))
            hit = i;
    FindDialogClosed();

    const QString caption = QStringLiteral("Search Results");
    if (hit >= 0) {
        FRows.SelectOnly(hit);
        if (OnFindHit)
            OnFindHit(hit);
        // The next F3 starts after the hit: a hit on row 3 makes the next search begin at row 4.
        FFindStartPos = hit + 1;
        FFindOldStartPos = hit + 1;
    } else if (FFindOldStartPos < 0) {
        FFindStartPos = 0;
        FFindOldStartPos = -1;
        FUi.ShowMessage(UiPort::MessageKind::Information,
                        QStringLiteral("Search string \"%1\" not found.").arg(findText), caption);
    } else {
        // Both positions stay, so F3 keeps saying so until a click or a new find moves the start.
        FUi.ShowMessage(UiPort::MessageKind::Information,
                        QStringLiteral("No more instances of \"%1\" found.").arg(findText),
                        caption);
    }
    if (OnFocusList)
        OnFocusList();
}

bool TListFind::RowMatches(int row, const QString& findText, const QString& normalised) const {
    if (OnCustomFind) {
        bool res = false;
        bool handled = false;
        OnCustomFind(row, findText, res, handled);
        if (handled)
            return res;
    }
    // Each cell is normalised with the same options as the find text. A substring in any column
    // matches.
    for (int column = 0; column < FRows.ColumnCount(); ++column)
        if (NormaliseFindText(FRows.CellText(row, column), FFindOptions).contains(normalised))
            return true;
    return false;
}

void TListFind::DialogChanged() {
    if (OnFindDialogChanged)
        OnFindDialogChanged();
}
