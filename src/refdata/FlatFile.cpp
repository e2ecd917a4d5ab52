/*
 * Loads a tab-separated file into an ordered table, answers lookups on it and writes it back.
 * FValues holds each entry's Value at the same position as in FEntries. AddLine and
 * AddVolatileData append to both, so an IndexOfValue result also indexes Entries. Each search
 * refills FSearchResults.
 */
#include "refdata/FlatFile.h"

#include "refdata/BreakApart.h"
#include "support/TextFile.h"

#include <QFileInfo>
#include <QRegularExpression>

void TFlatFile::Clear() {
    FEntries.clear();
    FValues.clear();
    FSearchResults.clear();
}

void TFlatFile::Initialize() {
    Clear();
    if (FFileName.isEmpty() || !QFileInfo::exists(FFileName))
        return;
    const QStringList lines = TextFile::SplitLines(TextFile::Read(FFileName));
    for (const QString& line : lines)
        AddLine(line);
}

void TFlatFile::AddLine(const QString& line) {
    // Only the very first character makes a comment: "  # note" is a value.
    if (line.isEmpty() || line.startsWith(u'#'))
        return;
    // Empty pieces are dropped, so "Rock\t\tx" gives the fields Rock and x, and a line of
    // separators only gives no fields.
    const QStringList fields = TBreakApart::Split(line, FSeparator);
    if (fields.isEmpty())
        return;
    // Fields after the second are ignored, and a line with one field gets empty ValueData.
    QString valueData = fields.value(1);
    const qsizetype comment = valueData.indexOf(u'#');
    // Only the second field is cut at "#": "Rock\tgenre #1" stores "genre " with its trailing
    // blank, while a "#" in the first field stays.
    if (comment >= 0)
        valueData.truncate(comment);
    FEntries.push_back({fields.first(), valueData});
    FValues.append(fields.first());
}

int TFlatFile::IndexOfValue(const QString& value) const {
    for (qsizetype i = 0; i < FValues.size(); ++i)
        if (FValues[i].compare(value, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

QString TFlatFile::GetValueData(const QString& AValue) const {
    for (const TFlatFileData& entry : FEntries)
        if (entry.Value == AValue)
            return entry.ValueData;
    return {};
}

QString TFlatFile::GetValue(const QString& AValueData) const {
    for (const TFlatFileData& entry : FEntries)
        if (entry.ValueData == AValueData)
            return entry.Value;
    // This pass runs only when no entry matches exactly, so an exact match later in the file beats
    // an earlier entry that merely contains the text.
    for (const TFlatFileData& entry : FEntries)
        if (entry.ValueData.contains(AValueData))
            return entry.Value;
    return {};
}

QString TFlatFile::GetValueByIndex(int index) const {
    return index >= 0 && index < Count() ? FEntries[index].Value : QString();
}

QString TFlatFile::GetValueDataByIndex(int index) const {
    return index >= 0 && index < Count() ? FEntries[index].ValueData : QString();
}

QString TFlatFile::GetValueDataWildcard(const QString& AValue) const {
    for (const TFlatFileData& entry : FEntries) {
        const QString& stored = entry.Value;
        // The wildcard counts only in the stored Value and stands for exactly one character:
        // stored "A*C" matches "ABC" but not "AC" or "ABCD".
        if (stored.size() != AValue.size())
            continue;
        bool agrees = true;
        for (qsizetype i = 0; agrees && i < stored.size(); ++i)
            agrees = stored[i] == FWildcard || stored[i] == AValue[i];
        if (agrees)
            return entry.ValueData;
    }
    return {};
}

int TFlatFile::Search(const QString& pattern, bool caseSensitive, Field matched) {
    FSearchResults.clear();
    if (pattern.isEmpty() || FEntries.empty())
        return 0;
    const QRegularExpression expression(pattern, caseSensitive
                                                     ? QRegularExpression::NoPatternOption
                                                     : QRegularExpression::CaseInsensitiveOption);
    if (!expression.isValid())
        return 0;
    for (const TFlatFileData& entry : FEntries) {
        const bool valueMatched = matched == Field::Value;
        // An unanchored pattern may match anywhere, so "ock" finds Rock. Each matching entry adds
        // its other field, duplicates included.
        if (expression.match(valueMatched ? entry.Value : entry.ValueData).hasMatch())
            FSearchResults.append(valueMatched ? entry.ValueData : entry.Value);
    }
    return static_cast<int>(FSearchResults.size());
}

int TFlatFile::SearchValue(const QString& AValue, bool caseSensitive) {
    return Search(AValue, caseSensitive, Field::Value);
}

int TFlatFile::SearchValueData(const QString& AValueData, bool caseSensitive) {
    return Search(AValueData, caseSensitive, Field::ValueData);
}

bool TFlatFile::AddVolatileData(const QString& AValue, const QString& AValueData,
                                bool allowOverride) {
    if (AValue.isEmpty())
        return false;
    for (TFlatFileData& entry : FEntries) {
        // Values are compared with case, unlike IndexOfValue, so "rock" beside "Rock" is appended
        // as a new entry. Only the first equal entry is overwritten.
        if (entry.Value == AValue) {
            if (!allowOverride)
                return false;
            entry.ValueData = AValueData;
            return true;
        }
    }
    FEntries.push_back({AValue, AValueData});
    FValues.append(AValue);
    return true;
}

bool TFlatFile::Persist() const {
    if (FFileName.isEmpty() || FEntries.empty())
        return false;
    QStringList lines;
    lines.reserve(static_cast<qsizetype>(FEntries.size()));
    for (const TFlatFileData& entry : FEntries)
        lines.append(entry.Value + FSeparator + entry.ValueData);
    return TextFile::WriteLines(FFileName, lines);
}
