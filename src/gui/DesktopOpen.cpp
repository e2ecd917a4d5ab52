/*
 * Asks the desktop to open an address. Only when that fails does it show a warning with selectable
 * text that holds the address.
 */
#include "gui/DesktopOpen.h"

#include "support/UiPort.h"

#include <QDesktopServices>
#include <QUrl>

void OpenWithDesktop(UiPort& ui, const QUrl& url) {
    if (QDesktopServices::openUrl(url))
        return;
    // A local file is shown as a plain path rather than as a file URL, so that it can be pasted
    // where a path is expected.
    const QString address = url.isLocalFile() ? url.toLocalFile() : url.toString();
    ui.ShowMessage(UiPort::MessageKind::Warning,
                   QStringLiteral("No program could be started to open this address. Copy it "
                                  "from here to open it yourself:\r%1")
                       .arg(address));
}
