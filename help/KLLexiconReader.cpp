/*
 * Opens a lexicon from a file, a byte block or an open random-access stream. The first two
 * factories funnel into createReaderWithBinaryStream, which reads the header and records byte
 * order, version, entry count, hash parameters, the table start and an optional slot count from
 * the meta JSON. Every read goes through readAt, which refuses any range past the stream's size,
 * so a short or damaged file yields false instead of a partial value. value() hashes the lowered
 * UTF-8 key, maps it to a slot, reads that slot's bucket offset and scans the bucket for a
 * case-insensitive key match. Lookup failures go to lastErrorMessage; only metaValue throws.
 */
#include "help/KLLexiconReader.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr qint64 kLexiconHeaderFixedBytes = 8;  // magic, version, meta length
// 4 + 8 + 8 bytes, so with an empty meta the table starts at 28.
constexpr qint64 kLexiconHeaderNumberBytes = 20; // entry count, hashMin, hashScale
// Part of the hash: changing the line length changes every hash and so every slot, and lookups in
// existing files would miss.
constexpr int kLexiconBase64LineLength = 76;

quint32 lexiconLittleEndian32(const char* bytes)
{
    return qFromLittleEndian<quint32>(bytes);
}

// Any other magic, including an unknown one, is read as little-endian; the magic is not checked
// further.
bool lexiconMagicIsBigEndian(const QByteArray& magic)
{
    return magic.compare(QByteArrayLiteral("lexk"), Qt::CaseInsensitive) == 0;
}

// Whether JSON text nests arrays and objects no deeper than a meta object needs; the
// JSON library writes values out recursively, and 65535 bytes of "[" would exhaust the
// stack on the information page.
constexpr int kLexiconMetaMaximumDepth = 64;
bool lexiconMetaDepthAllowed(const QByteArray& text)
{
    int depth = 0;
    bool inString = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Inside a string, a backslash skips the next character so an escaped quote does not end
        // the string, and brackets in strings are not counted.
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kLexiconMetaMaximumDepth)
                return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

}

KLLexiconReader::~KLLexiconReader()
{
    // Only readers from createReaderWithFile or createReaderWithMemoryBlock set the flag; a stream
    // given to createReaderWithBinaryStream is left open.
    if (theStream && closeStreamOnDestruction)
        theStream->close();
}

// Opening ---------------------------------------------------------------------------------

KLLexiconReader::Ref KLLexiconReader::createReaderWithFile(const QString& file, QString& error)
{
    error.clear();
    if (file.isEmpty()) {
        error = QStringLiteral("No file");
        return nullptr;
    }
    if (!QFileInfo::exists(file)) {
        error = QStringLiteral("File doesn't exist");
        return nullptr;
    }
    auto stream = std::make_shared<QFile>(file);
    // Cleared so that a value left over from an earlier call is not reported for this open; if
    // open fails without setting errno, EIO is reported.
    errno = 0;
    // A folder opens on this system; it is no more readable as a lexicon than a
    // locked file, so it gets the same answer.
    if (QFileInfo(file).isDir() || !stream->open(QIODevice::ReadOnly)) {
        const int number = QFileInfo(file).isDir() ? EISDIR : (errno != 0 ? errno : EIO);
        error = QStringLiteral("Unable to open the file, error code: ") + QString::number(number);
        return nullptr;
    }
    Ref reader = createReaderWithBinaryStream(stream, error);
    if (!reader)
        return nullptr;
    reader->closeStreamOnDestruction = true;
    reader->folderItemValue_ = QFileInfo(file).absoluteFilePath();
    return reader;
}

KLLexiconReader::Ref KLLexiconReader::createReaderWithMemoryBlock(const QByteArray& data, QString& error)
{
    error.clear();
    auto buffer = std::make_shared<QBuffer>();
    buffer->setData(data);
    buffer->open(QIODevice::ReadOnly);
    Ref reader = createReaderWithBinaryStream(buffer, error);
    if (!reader)
        return nullptr;
    reader->closeStreamOnDestruction = true;
    reader->memoryBlockValue = data;
    return reader;
}

KLLexiconReader::Ref KLLexiconReader::createReaderWithBinaryStream(std::shared_ptr<QIODevice> stream, QString& error)
{
    error.clear();
    // Sequential devices are refused because every read seeks to an absolute position.
    if (!stream || !stream->isOpen() || !stream->isReadable() || stream->isSequential()) {
        error = QStringLiteral("The lexicon data cannot be read: it is not an open stream with random access.");
        return nullptr;
    }
    Ref reader(new KLLexiconReader);
    reader->theStream = std::move(stream);
    const qint64 start = reader->theStream->pos();
    // Any short read in the header gives this one message, naming the stream's total size.
    const auto truncated = [&error, &reader] {
        error = QStringLiteral("The lexicon data is damaged: it ends inside its header (") +
                QString::number(reader->theStream->size()) + QStringLiteral(" bytes).");
        return nullptr;
    };

    QByteArray magic;
    if (!reader->readAt(start, 4, magic))
        return truncated();
    reader->mlittleEndian = !lexiconMagicIsBigEndian(magic);
    quint64 version = 0;
    if (!reader->readUInt(start + 4, 2, version))
        return truncated();
    reader->mformatVersionCurrent = static_cast<qint64>(version);
    // Versions up to kFormatVersionCurrent (1) are accepted; nothing below it is refused.
    if (version > kFormatVersionCurrent) {
        error = QStringLiteral("The data is using a newer format (") + QString::number(version) +
                QStringLiteral(") that what the KLLexiconReader understands (") +
                QString::number(kFormatVersionCurrent) + QStringLiteral(").");
        return nullptr;
    }
    quint64 metaLength = 0;
    if (!reader->readUInt(start + 6, 2, metaLength))
        return truncated();
    // The numbers follow the meta text. With start 0 and L = 10, the entry count is at 18, hashMin
    // at 22, hashScale at 30 and the table at 38.
    const qint64 numbers = start + kLexiconHeaderFixedBytes + static_cast<qint64>(metaLength);
    quint64 entries = 0;
    if (!reader->readUInt(numbers, 4, entries) || !reader->readDouble(numbers + 4, reader->hashMin_) ||
        !reader->readDouble(numbers + 12, reader->hashScale_))
        return truncated();
    reader->entryCount_ = static_cast<quint32>(entries);
    reader->indiciesStart_ = static_cast<quint64>(numbers + kLexiconHeaderNumberBytes);

    // The table's size, when our writer recorded it; a meta text that is not JSON is the
    // diagnostic page's business, not a reason to refuse the index.
    const QByteArray metaText = reader->metaBytes();
    // Overly nested text is not parsed. Invalid JSON parses, with exceptions off, to a discarded
    // value that is no object, so slotCount_ stays empty and slots are bounded only by the data's
    // length.
    const Meta meta = lexiconMetaDepthAllowed(metaText) ? Meta::parse(metaText.toStdString(), nullptr, false) : Meta();
    if (meta.is_object()) {
        const auto found = meta.find(kSlotCountName);
        // Unsigned and non-negative signed integers are both taken; a negative, fractional or
        // non-numeric slotCount is ignored.
        if (found != meta.end() && found->is_number_unsigned())
            reader->slotCount_ = found->get<quint64>();
        else if (found != meta.end() && found->is_number_integer() && found->get<qint64>() >= 0)
            reader->slotCount_ = static_cast<quint64>(found->get<qint64>());
    }
    return reader;
}

// Reading ---------------------------------------------------------------------------------

bool KLLexiconReader::readAt(qint64 position, qint64 length, QByteArray& out) const
{
    const qint64 size = theStream->size();
    // Written as length > size - position so that position + length is never formed and cannot
    // overflow; e.g. size 100, position 96, length 8 fails because 8 > 4.
    if (position < 0 || length < 0 || position > size || length > size - position)
        return false;
    if (!theStream->seek(position))
        return false;
    out = theStream->read(length);
    // A device may return fewer bytes than asked, and that counts as failure.
    return out.size() == length;
}

bool KLLexiconReader::readUInt(qint64 position, int bytes, quint64& out) const
{
    QByteArray data;
    if (!readAt(position, bytes, data))
        return false;
    out = 0;
    for (int i = 0; i < bytes; ++i) {
        // Little-endian takes the last byte as most significant: bytes 01 02 read as 0x0201
        // little-endian and 0x0102 big-endian.
        const int index = mlittleEndian ? bytes - 1 - i : i;
        out = (out << 8) | static_cast<unsigned char>(data[index]);
    }
    return true;
}

bool KLLexiconReader::readDouble(qint64 position, double& out) const
{
    quint64 bits = 0;
    if (!readUInt(position, 8, bits))
        return false;
    // The file's byte order is already undone, so the 8 bytes are taken as the double's bit
    // pattern on this machine.
    std::memcpy(&out, &bits, sizeof out);
    return true;
}

QByteArray KLLexiconReader::metaBytes() const
{
    quint64 length = 0;
    QByteArray meta;
    // An unreadable length or text gives empty, which metaValue treats as no meta.
    if (!readUInt(6, 2, length) || !readAt(8, static_cast<qint64>(length), meta))
        return {};
    return meta;
}

std::optional<KLLexiconReader::Meta> KLLexiconReader::metaValue()
{
    const QByteArray text = metaBytes();
    if (text.isEmpty())
        return std::nullopt;
    if (!lexiconMetaDepthAllowed(text))
        throw JSONException("The lexicon's meta text nests deeper than 64 levels.");
    // With exceptions off, bad JSON yields a discarded value, which the next check turns into a
    // JSONException.
    Meta meta = Meta::parse(text.toStdString(), nullptr, false);
    if (meta.is_discarded())
        throw JSONException("The lexicon's meta text is not valid JSON.");
    if (!meta.is_object())
        throw JSONException("The lexicon's meta text is not a JSON object.");
    return meta;
}

QString KLLexiconReader::value(const QString& key)
{
    const qint64 slot = slotFor(makeHash(keyBytesForHash(key)), hashMin_, hashScale_);
    const QString quotedKey = u'"' + key + u'"';
    const auto noIndex = [&] {
        lastErrorMessage_ = quotedKey + QStringLiteral(" was not found; no matching index ") + QString::number(slot);
        return QString();
    };
    const auto noEntry = [&] {
        lastErrorMessage_ = quotedKey + QStringLiteral(" was not found in the lexicon: no matching entry");
        return QString();
    };
    // An empty key has nothing to hash; a slot beyond the table is no slot.
    if (key.isEmpty())
        return noEntry();
    // With a recorded slotCount of 1000, slot 1000 or beyond answers not found without reading;
    // without one, readAt's bound on the data's length limits the read.
    if (slotCount_ && static_cast<quint64>(slot) >= *slotCount_)
        return noIndex();
    // Bounds slot so that indiciesStart_ + 4 * slot cannot overflow qint64 before readAt sees it.
    const qint64 maximumSlot = (std::numeric_limits<qint64>::max() - static_cast<qint64>(indiciesStart_)) / 4;
    if (slot > maximumSlot)
        return noIndex();
    quint64 bucket = 0;
    // An offset of 0 marks an empty slot; any other value is an absolute offset into the data.
    if (!readUInt(static_cast<qint64>(indiciesStart_) + 4 * slot, 4, bucket) || bucket == 0)
        return noIndex();

    quint64 count = 0;
    qint64 position = static_cast<qint64>(bucket);
    if (!readUInt(position, 2, count))
        return noEntry();
    position += 2;
    // Each entry's lengths are read before its bytes, so a length running past the data ends the
    // scan as not found.
    for (quint64 i = 0; i < count; ++i) {
        quint64 keyLength = 0;
        QByteArray storedKey;
        quint64 valueLength = 0;
        if (!readUInt(position, 1, keyLength) || !readAt(position + 1, static_cast<qint64>(keyLength), storedKey))
            return noEntry();
        position += 1 + static_cast<qint64>(keyLength);
        if (!readUInt(position, 4, valueLength))
            return noEntry();
        position += 4;
        // Keys are compared after UTF-8 decoding without regard to case, so a stored "Word"
        // answers "word"; the first match in the bucket wins.
        if (QString::fromUtf8(storedKey).compare(key, Qt::CaseInsensitive) == 0) {
            QByteArray stored;
            if (!readAt(position, static_cast<qint64>(valueLength), stored))
                return noEntry();
            return QString::fromUtf8(stored);
        }
        // A non-matching entry's value is skipped, not read.
        position += static_cast<qint64>(valueLength);
    }
    return noEntry();
}

// The hash ---------------------------------------------------------------------------------

QByteArray KLLexiconReader::base64Lines(const QByteArray& data)
{
    const QByteArray plain = data.toBase64();
    QByteArray lines;
    // There is at most one line feed per 76 characters, so this reserve covers the result; 152
    // characters need one feed.
    lines.reserve(plain.size() + plain.size() / kLexiconBase64LineLength);
    for (qsizetype at = 0; at < plain.size(); at += kLexiconBase64LineLength) {
        if (at > 0)
            lines += '\n';
        lines += plain.mid(at, kLexiconBase64LineLength);
    }
    return lines;
}

double KLLexiconReader::makeHash(const QByteArray& data)
{
    // Applying Base64 twice means any non-empty data gives at least 8 characters: one byte becomes
    // 4 characters, whose Base64 is 8. Empty data stays empty and gives infinity below.
    QByteArray block = base64Lines(base64Lines(data));
    // Each pass halves the block by adding adjacent 32-bit little-endian words, wrapping on
    // overflow. A 12-byte block folds once to 6 bytes: the first 4 hold the sum, the last 2 stay
    // zero, and the loop stops at 6.
    while (block.size() >= 8) {
        QByteArray folded(block.size() / 2, '\0');
        for (qsizetype group = 0; group + 8 <= block.size(); group += 8) {
            const quint32 sum = lexiconLittleEndian32(block.constData() + group) +
                                lexiconLittleEndian32(block.constData() + group + 4);
            qToLittleEndian<quint32>(sum, folded.data() + group / 2);
        }
        block = folded;
    }
    if (block.size() < 4)
        return std::numeric_limits<double>::infinity();
    const quint32 v = lexiconLittleEndian32(block.constData());
    // A v of 0 gives the logarithm -infinity, whose absolute value is infinity; an infinite hash
    // makes slotFor's product non-finite, so it lands in slot 0.
    return std::abs(std::log(static_cast<double>(v)));
}

QByteArray KLLexiconReader::keyBytesForHash(const QString& key)
{
    // Lower-casing before hashing puts every letter-case form of a key in the same bucket, where
    // value's case-insensitive comparison can find it.
    return key.toLower().toUtf8();
}

qint64 KLLexiconReader::slotFor(double hash, double hashMin, double hashScale)
{
    // For hash 3.5, hashMin 1.0 and hashScale 10, the product is 25, giving slot 25; 25.9 also
    // gives 25.
    const double product = (hash - hashMin) * hashScale;
    // 2^63 is the first double beyond the 64-bit range.
    if (!std::isfinite(product) || product < 0 || product >= 9223372036854775808.0)
        return 0;
    return static_cast<qint64>(product);
}
