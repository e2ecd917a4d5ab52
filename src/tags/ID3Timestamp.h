#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

// Dates of the recording time frame. They carry no time zone: they are held in UTC so that
// no local clock change can shift or reject them.

// 30 December 1899, 00:00: the date of a missing or unreadable recording time.
QDateTime ID3ZeroDate();

// How much of yyyy-MM-ddTHH:mm:ss a timestamp holds: a year alone, up to the month, and so on.
enum class TID3TimestampPrecision { Year = 1, Month, Day, Hour, Minute, Second };

// Reads yyyy-MM-ddTHH:mm:ss from the first 19 characters; parts that are missing keep their
// defaults (month and day 1, time 0), so "2004" is 1 January 2004. Text that gives no real
// date (year 0 included) gives the zero date. precision receives the parts that were read.
QDateTime ParseID3Timestamp(const QString& text, TID3TimestampPrecision* precision = nullptr);

// Without a precision: "yyyy-MM-dd" when the time of day is zero, else "yyyy-MM-ddTHH:mm:ss".
// With one, exactly its parts ("2004" for a year). Years beyond 9999 are written as 9999.
QString FormatID3Timestamp(const QDateTime& dateTime,
                           std::optional<TID3TimestampPrecision> precision = std::nullopt);
