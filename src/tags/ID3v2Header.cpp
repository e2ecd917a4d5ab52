/*
 * Reads and writes the 10-byte ID3v2 tag header and the version 2.3 and 2.4 extended headers, and
 * converts the synchsafe and big-endian integers and the unsynchronisation these use. The parsers
 * take raw byte views and return nothing when the bytes are too few or do not fit the layout.
 * ParseID3v2ExtendedHeader picks Parse23 or Parse24 by version. Both take their length from
 * ID3v2ExtendedHeaderSize and set sizeRead even when they return nothing. ID3Crc32 uses a table
 * that is built at compile time.
 */
#include "tags/ID3v2Header.h"

#include <array>

TID3Version ID3VersionFromMajorByte(quint8 major) {
    switch (major) {
    case 2:
        return ive2_2;
    case 3:
        return ive2_3;
    case 4:
        return ive2_4;
    default:
        // Major bytes 0 and 1 map to iveLowerThan2_2, and 5 to 255 map to iveHigherThan2_4; for
        // example, major byte 7 gives iveHigherThan2_4.
        return major >= 5 ? iveHigherThan2_4 : iveLowerThan2_2;
    }
}

quint8 ID3MajorByteOf(TID3Version version) {
    switch (version) {
    case ive2_2:
        return 2;
    case ive2_3:
        return 3;
    default:
        // Every version other than 2.2 and 2.3 is written as major byte 4, including
        // iveLowerThan2_2 and iveHigherThan2_4.
        return 4;
    }
}

std::optional<TID3v2Header> ParseID3v2Header(QByteArrayView bytes) {
    // Only the "ID3" marker is checked; the version and size bytes are taken as they come, and
    // bytes past the tenth are ignored.
    if (bytes.size() < ID3v2HeaderSize || !bytes.startsWith("ID3"))
        return std::nullopt;
    TID3v2Header header;
    header.MajorVersion = quint8(bytes[3]);
    header.Revision = quint8(bytes[4]);
    header.Flags = quint8(bytes[5]);
    // Example: size bytes 00 00 02 01 decode to 2*128+1 = 257.
    header.Size = DecodeSynchsafe(bytes.sliced(6, 4));
    return header;
}

QByteArray BuildID3v2Header(TID3Version version, quint8 flags, quint32 size) {
    QByteArray header("ID3", 3);
    header.append(char(ID3MajorByteOf(version)));
    // The revision byte is always written as 0.
    header.append('\0');
    header.append(char(flags));
    header.append(EncodeSynchsafe(size));
    return header;
}

quint32 DecodeSynchsafe(QByteArrayView bytes) {
    quint32 value = 0;
    for (const char c : bytes)
        value = (value << 7) | (quint8(c) & 0x7F);
    return value;
}

QByteArray EncodeSynchsafe(quint32 value, int byteCount) {
    QByteArray bytes(byteCount, '\0');
    // The buffer is filled from the last byte, so the most significant group comes first; 257
    // becomes 00 00 02 01. With four bytes only the low 28 bits of value are kept.
    for (int i = byteCount - 1; i >= 0; --i) {
        bytes[i] = char(value & 0x7F);
        value >>= 7;
    }
    return bytes;
}

quint32 DecodeBigEndian(QByteArrayView bytes) {
    quint32 value = 0;
    for (const char c : bytes)
        value = (value << 8) | quint8(c);
    return value;
}

QByteArray EncodeBigEndian(quint32 value, int byteCount) {
    QByteArray bytes(byteCount, '\0');
    for (int i = byteCount - 1; i >= 0; --i) {
        bytes[i] = char(value & 0xFF);
        value >>= 8;
    }
    return bytes;
}

QByteArray RemoveUnsynchronisation(QByteArrayView bytes) {
    QByteArray out;
    // The output can only shrink, so it is sized to the input and truncated to the bytes written.
    out.resize(bytes.size());
    char* dest = out.data();
    bool afterFF = false;
    for (const char c : bytes) {
        // The dropped zero clears afterFF, so FF 00 00 becomes FF 00 and only one zero goes.
        if (afterFF && c == '\0') {
            afterFF = false;
            continue;
        }
        *dest++ = c;
        afterFF = quint8(c) == 0xFF;
    }
    out.truncate(dest - out.data());
    return out;
}

QByteArray ApplyUnsynchronisation(QByteArrayView bytes) {
    QByteArray out;
    // One extra byte per 64 plus 16 is only a guess; append grows the buffer if more is needed.
    out.reserve(bytes.size() + bytes.size() / 64 + 16);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        out.append(bytes[i]);
        if (quint8(bytes[i]) == 0xFF && i + 1 < bytes.size()) {
            const quint8 next = quint8(bytes[i + 1]);
            // The mask tests for a byte of 0x20 or more: FF E0 becomes FF 00 E0, while FF 10 stays
            // as it is. A 0xFF in last place gets no zero.
            if (next == 0 || (next & 0xE0) != 0)
                out.append('\0');
        }
    }
    return out;
}

namespace {

constexpr std::array<quint32, 256> MakeCrcTable() {
    std::array<quint32, 256> table{};
    for (quint32 n = 0; n < 256; ++n) {
        quint32 c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}
constexpr std::array<quint32, 256> CrcTable = MakeCrcTable();

namespace Ext24 {
// Bits of the first 2.4 extended flag byte; their data follows in this order.
constexpr quint8 Update = 0x40;
constexpr quint8 Crc = 0x20;
constexpr quint8 Restrictions = 0x10;
} // namespace Ext24
constexpr quint16 Ext23Crc = 0x8000;

std::optional<TID3v2ExtendedHeader> Parse23(QByteArrayView body, qsizetype& sizeRead) {
    if (body.size() < 4) {
        sizeRead = body.size();
        return std::nullopt;
    }
    // The size counts the bytes behind itself: 6, or 10 with a CRC.
    const quint64 total = *ID3v2ExtendedHeaderSize(body, ive2_3);
    sizeRead = qsizetype(qMin<quint64>(total, quint64(body.size())));
    // A 2.3 size field under 6 gives a total under 10 and is rejected, as is a header that runs
    // past the bytes given.
    if (total < 10 || total > quint64(body.size()))
        return std::nullopt;
    TID3v2ExtendedHeader header;
    // The CRC counts only when the size leaves room for its four bytes: size field 10 gives a
    // total of 14.
    header.HasCRC = (DecodeBigEndian(body.sliced(4, 2)) & Ext23Crc) && total >= 14;
    return header;
}

std::optional<TID3v2ExtendedHeader> Parse24(QByteArrayView body, qsizetype& sizeRead) {
    if (body.size() < 6) {
        sizeRead = body.size();
        return std::nullopt;
    }
    const quint64 total = *ID3v2ExtendedHeaderSize(body, ive2_4);
    sizeRead = qsizetype(qMin<quint64>(total, quint64(body.size())));
    if (total < 6 || total > quint64(body.size()))
        return std::nullopt;
    const QByteArrayView ext = body.first(qsizetype(total));
    const int flagBytes = quint8(ext[4]);
    // flagBytes counts the flag bytes; only the first one is read, and the rest are skipped by
    // starting pos behind them.
    if (flagBytes < 1 || 5 + flagBytes > ext.size())
        return std::nullopt;
    const quint8 flags = quint8(ext[5]);
    qsizetype pos = 5 + flagBytes;
    // Each set flag carries a length byte and that many data bytes, in flag order.
    auto flagData = [&](quint8 flag) -> std::optional<QByteArrayView> {
        if (!(flags & flag))
            return std::nullopt;
        // A set flag with no room left for its length byte still counts as present, with empty
        // data.
        if (pos >= ext.size())
            return QByteArrayView();
        const int length = quint8(ext[pos]);
        const qsizetype start = pos + 1;
        // A length that runs past the header is cut to the bytes that remain.
        const qsizetype available = qMin<qsizetype>(length, ext.size() - start);
        pos = start + available;
        return ext.sliced(start, available);
    };
    TID3v2ExtendedHeader header;
    // The calls must keep flag order, because each one advances pos past its own data.
    header.TagIsUpdate = flagData(Ext24::Update).has_value();
    header.HasCRC = flagData(Ext24::Crc).has_value();
    if (const auto restrictions = flagData(Ext24::Restrictions);
        restrictions && !restrictions->isEmpty())
        header.Restrictions = quint8(restrictions->front());
    return header;
}

} // namespace

quint32 ID3Crc32(QByteArrayView bytes, quint32 previous) {
    // Undoing the final inversion of previous lets calls be chained: the CRC of a then b equals
    // ID3Crc32(b, ID3Crc32(a)).
    quint32 c = previous ^ 0xFFFFFFFFu;
    for (const char b : bytes)
        c = CrcTable[(c ^ quint8(b)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

std::optional<quint64> ID3v2ExtendedHeaderSize(QByteArrayView body, TID3Version version) {
    if (body.size() < 4)
        return std::nullopt;
    // Version 2.4 counts the whole extended header, 2.3 the bytes behind the size.
    return version == ive2_4 ? quint64(DecodeSynchsafe(body.first(4)))
                             : 4ull + DecodeBigEndian(body.first(4));
}

std::optional<TID3v2ExtendedHeader>
ParseID3v2ExtendedHeader(QByteArrayView body, TID3Version version, qsizetype& sizeRead) {
    // Every version but 2.4, also 2.2 and unknown ones, takes the 2.3 layout.
    return version == ive2_4 ? Parse24(body, sizeRead) : Parse23(body, sizeRead);
}

QByteArray BuildID3v2ExtendedHeader(const TID3v2ExtendedHeader& header, TID3Version version,
                                    quint32 padding, quint32 crc) {
    QByteArray bytes;
    if (version == ive2_4) {
        quint8 flags = 0;
        QByteArray data;
        if (header.TagIsUpdate) {
            flags |= Ext24::Update;
            // The update flag has a zero length byte and no data.
            data.append('\0');
        }
        if (header.HasCRC) {
            flags |= Ext24::Crc;
            data.append('\x05');
            // 35 bits in five synchsafe bytes.
            QByteArray crcBytes(5, '\0');
            quint64 value = crc;
            for (int i = 4; i >= 0; --i) {
                crcBytes[i] = char(value & 0x7F);
                value >>= 7;
            }
            data.append(crcBytes);
        }
        if (header.Restrictions) {
            flags |= Ext24::Restrictions;
            data.append('\x01');
            data.append(char(*header.Restrictions));
        }
        // The size counts the whole header: 4 size bytes, the flag count, one flag byte and the
        // data; with CRC only, that is 6+6 = 12.
        bytes = EncodeSynchsafe(quint32(6 + data.size()));
        bytes.append('\x01');
        bytes.append(char(flags));
        bytes.append(data);
    } else {
        // The 2.3 size leaves out its own 4 bytes: 6 for flags and padding size, 10 with a CRC.
        bytes = EncodeBigEndian(header.HasCRC ? 10 : 6, 4);
        bytes.append(EncodeBigEndian(header.HasCRC ? Ext23Crc : 0, 2));
        bytes.append(EncodeBigEndian(padding, 4));
        if (header.HasCRC)
            bytes.append(EncodeBigEndian(crc, 4));
    }
    return bytes;
}
