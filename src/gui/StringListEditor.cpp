/*
 * Provides a reusable modal editor for a list kept as plain text, one entry per line, with a
 * legend saying which check mark marks a checked line. The constructor builds the widgets once,
 * and Edit puts in a title and text, runs the dialog and returns the edited text only when OK is
 * pressed.
 */
#include "gui/StringListEditor.h"

#include "settings/CheckListText.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

// The legend text takes the check mark character from CheckListText, so it always names the mark
// that parser uses.
StringListEditor::StringListEditor(QWidget* parent)
    : QDialog(parent), FText(new QPlainTextEdit),
      FLegend(new QLabel(QStringLiteral("A line that starts with %1 is a checked entry; take the "
                                        "%1 away to uncheck it. New lines come in checked, blank "
                                        "lines are left out.")
                             .arg(CheckListText::CheckMark))) {
    setObjectName(QStringLiteral("StringListEditor"));
    FLegend->setObjectName(QStringLiteral("CheckMarkLegend"));
    FLegend->setWordWrap(true);
    FText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // No wrapping, so each visual line is exactly one list entry.
    FText->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FLegend);
    layout->addWidget(FText);
    layout->addWidget(buttons);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    resize(360, 420);
}

// Each call replaces any text left from the previous call, so one instance can be reused.
std::optional<QString> StringListEditor::Edit(const QString& title, const QString& text) {
    setWindowTitle(title);
    FText->setPlainText(text);
    FText->setFocus();
    // Cancel, Escape or closing the window all end without Accepted and return nothing.
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    return FText->toPlainText();
}
