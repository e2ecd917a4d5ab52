/*
 * Binds a transfer window to an update check. The window's Running and CancelClicked hooks ask the
 * check, and the check's view and close callbacks drive the window.
 */
#include "gui/DownloadWindow.h"

#include "app/AppUpdateCheck.h"

DownloadWindow::DownloadWindow(TAppUpdateCheck& check, QWidget* parent)
    : TransferWindow(QStringLiteral("Download New Version"), false, parent), FCheck(check) {
    setObjectName(QStringLiteral("DownloadNewVersionWindow"));
    Running = [this] { return FCheck.Downloading(); };
    CancelClicked = [this] { FCheck.CancelButtonClick(); };
    FCheck.OnViewChanged = [this] { ShowView(FCheck.View()); };
    FCheck.OnClose = [this] { hide(); };
    ShowView(FCheck.View());
}

// These callbacks capture this. Clearing them keeps the check from calling into a destroyed
// window.
DownloadWindow::~DownloadWindow() {
    FCheck.OnViewChanged = nullptr;
    FCheck.OnClose = nullptr;
}

// The window is shown for as long as DownloadButtonClick runs and is hidden once it returns.
void DownloadWindow::Execute() {
    show();
    raise();
    FCheck.DownloadButtonClick();
    hide();
}
