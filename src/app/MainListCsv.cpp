/*
 * Writes the column captions as the first line, then each row's cells in list order, each line
 * converted to UTF-8 and stopped at the first write that fails.
 */
#include "app/MainListCsv.h"

#include "app/MainList.h"
#include "export/CsvFormat.h"

int WriteMainListCsv(const TMainList& list, const TCsvLineSink& sink,
                     const std::function<bool()>& beforeRow) {
    QStringList fields;
    for (const TMainListColumnInfo& column : MainListColumns)
        fields.append(QString::fromLatin1(column.Caption));
    if (!sink(CsvFormat::Line(fields).toUtf8()))
        return -1;
    int written = 0;
    for (; written < list.Count(); ++written) {
        // Rows already written stay written, so the count returned is also the index of the first
        // row left out.
        if (beforeRow && !beforeRow())
            break;
        const auto& cells = list.Row(written).Cells;
        if (!sink(CsvFormat::Line(QStringList(cells.begin(), cells.end())).toUtf8()))
            return -1;
    }
    return written;
}
