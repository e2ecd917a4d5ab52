#pragma once

#include "support/UiPort.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// The window that shows an outside tool's report and offers to fix what it found: the report
// in a fixed font with its tab-separated columns lined up, the error count, "Delete backup
// files", Fix and Close (the default button: Enter never changes a file).
class OutputWindow : public QDialog {
    Q_OBJECT
public:
    explicit OutputWindow(QWidget* parent);

    // Shows the report modally; true for Fix. The check box's state goes back into output.
    bool Show(TToolOutput& output);

    QPlainTextEdit* Report() const { return FText; }
    QLabel* ErrorCountLabel() const { return FErrorCount; }
    QCheckBox* DeleteBackupFilesBox() const { return FDeleteBackupFiles; }
    QPushButton* FixButton() const { return FFix; }
    QPushButton* CloseButton() const { return FClose; }

private:
    // Sized for a report of that width, as far as the screen allows.
    void FitTo(qreal reportWidth);

    QPlainTextEdit* FText;
    QLabel* FErrorCount;
    QCheckBox* FDeleteBackupFiles;
    QPushButton* FFix = nullptr;
    QPushButton* FClose = nullptr;
};
