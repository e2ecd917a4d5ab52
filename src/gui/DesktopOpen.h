#pragma once

class QUrl;
class UiPort;

// Opens a web address or a local file with the desktop's program for it. Where none can be
// started, a message says so and holds the address, so that it can be copied and opened by hand.
void OpenWithDesktop(UiPort& ui, const QUrl& url);
