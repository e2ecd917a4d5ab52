/*
 * Splits a printed plan into CRLF lines, checks the header row, and parses each later row as five
 * CSV fields into a PlanLine.
 */
#include "PlanLines.h"

#include "testsupport/CsvLine.h"
#include "testsupport/QtPrinters.h"

#include <QStringList>
#include <gtest/gtest.h>

QList<PlanLine> ParsePlan(const QString& out) {
    QList<PlanLine> lines;
    const QStringList text = out.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    EXPECT_EQ(text.value(0), "\"File\",\"Change\",\"Field\",\"Old\",\"New\"");
    for (qsizetype i = 1; i < text.size(); ++i) {
        const QStringList f = CsvFields(text[i]);
        EXPECT_EQ(f.size(), 5) << text[i].toStdString();
        // value() gives an empty string for a missing field, so a short row still yields a line
        // after its failed check.
        lines.append({f.value(0), f.value(1), f.value(2), f.value(3), f.value(4)});
    }
    return lines;
}
