/*
 * Shows the release notes of a newer version and lets the user download it, open its web page or
 * close the dialog. RunCheckForUpdates is the whole flow: it applies the options, runs the check,
 * shows this dialog and, if Download was chosen, runs the download window. ConnectToDesktop gives
 * the check its ways of opening a web page and of starting an installer by closing the main window
 * and quitting.
 */
#include "gui/UpdateNotificationWindow.h"

#include "app/AppUpdateCheck.h"
#include "app/Version.h"
#include "gui/DesktopOpen.h"
#include "gui/DownloadWindow.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

UpdateNotificationWindow::UpdateNotificationWindow(TAppUpdateCheck& check, QWidget* parent)
    : QDialog(parent), FNotes(new QPlainTextEdit(this)),
      FDownload(new QPushButton(QStringLiteral("Download"), this)),
      FOpenWebPage(new QPushButton(QStringLiteral("Open Web Page"), this)),
      FOK(new QPushButton(QStringLiteral("OK"), this)) {
    setObjectName(QStringLiteral("NewVersionAvailableWindow"));
    setWindowTitle(QStringLiteral("New Version Available"));
    FNotes->setReadOnly(true);
    FNotes->setLineWrapMode(QPlainTextEdit::NoWrap);
    FNotes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    FNotes->setMinimumSize(520, 300);
    FNotes->setPlainText(check.ReleaseNotes());
    // Download is available only when the check says it can be downloaded.
    FDownload->setEnabled(check.DownloadEnabled());
    FOK->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(FDownload);
    buttons->addWidget(FOpenWebPage);
    buttons->addStretch();
    buttons->addWidget(FOK);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FNotes);
    layout->addLayout(buttons);
    // A fixed border: the notes scroll inside it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // exec returns DownloadChosen here, unlike OK and Escape, which reject.
    connect(FDownload, &QPushButton::clicked, this, [this] { done(DownloadChosen); });
    connect(FOpenWebPage, &QPushButton::clicked, this,
            [&check] { check.OpenWebPageButtonClick(); });
    connect(FOK, &QPushButton::clicked, this, &QDialog::reject);
}

void ConnectToDesktop(TAppUpdateCheck& check, QWidget* mainWindow, UiPort& ui) {
    check.OpenWebPage = [&ui](const QString& page) { OpenWithDesktop(ui, QUrl(page)); };
    // The installer takes over once this program has shut down as Exit would; a running
    // operation that keeps the window open keeps the installer waiting in its folder.
    check.StartInstaller = [mainWindow](const QString& installer) {
        // If the main window refuses to close, for example during a running operation, the
        // installer is not started at all.
        if (!mainWindow->close())
            return;
        // Lets the close finish its pending events before the event loop is told to quit.
        QCoreApplication::processEvents();
        QCoreApplication::quit();
        QDesktopServices::openUrl(QUrl::fromLocalFile(installer));
    };
}

void RunCheckForUpdates(TAppUpdateCheck& check, const TOptionSet& options, QWidget* parent) {
    check.ApplyOptions(options);
    check.Version = VersionText();
    // Execute(false) returning false ends the flow.
    if (!check.Execute(false))
        return;
    int choice = 0;
    {
        // The scope destroys the notification before the download window opens.
        UpdateNotificationWindow notification(check, parent);
        choice = notification.exec();
    }
    if (choice != UpdateNotificationWindow::DownloadChosen)
        return;
    DownloadWindow download(check, parent);
    download.Execute();
}
