/*
 * Runs the lock holder program as a child process and talks to it over its pipes. Held caches the
 * first line the child prints, Kill waits for that line before sending SIGKILL, and the destructor
 * closes the child's stdin so that it releases the lock and ends.
 */
#include "testsupport/LibraryHolder.h"

#include <csignal>

LibraryHolder::LibraryHolder(const QString& folder) {
    FProcess.start(QStringLiteral(LIBRARY_HOLDER_PATH), {folder});
}

LibraryHolder::~LibraryHolder() {
    FProcess.closeWriteChannel();
    FProcess.waitForFinished(30000);
}

bool LibraryHolder::Held() {
    while (FAnswer.isEmpty() && !FProcess.canReadLine() && FProcess.waitForReadyRead(30000)) {
    }
    if (FAnswer.isEmpty())
        FAnswer = FProcess.readLine().trimmed();
    return FAnswer == "held";
}

void LibraryHolder::Kill() {
    Held(); // the lock taken before the kill
    ::kill(pid_t(FProcess.processId()), SIGKILL);
    FProcess.waitForFinished(30000);
}
