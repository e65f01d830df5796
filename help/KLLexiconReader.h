#pragma once
// The reader of the help search index ("KLHelpViewer.klex"), a read-only file that maps
// words to texts. Opening reads only the header; each lookup hashes the key, reads one
// entry of the offsets table and scans one bucket.
//
// Layout (numbers big-endian when the file starts with "lexk" in any letter case, else
// little-endian; no padding; L is the meta length):
//   0     4  magic
//   4     2  version (0 or 1)
//   6     2  L
//   8     L  meta: UTF-8 JSON object
//   8+L   4  entry count
//   12+L  8  hashMin (double)
//   20+L  8  hashScale (double)
//   28+L  4 per slot: absolute offset of the slot's bucket, 0 for an empty slot
// A bucket: 2-byte entry count, then per entry a 1-byte key length, the key, a 4-byte
// value length and the value.
//
// The format itself records neither the data's length nor the table's size, and index
// files come from outside the program: every read here is held to the data's length,
// and a slot is held to the "slotCount" that our index writer puts into the meta object.
// A damaged file is refused at opening or answers "not found"; nothing reads past its end.
#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>

class KLLexiconReader {
public:
    // The meta object, in the order the file lists its names.
    using Meta = nlohmann::ordered_json;
    using Ref = std::shared_ptr<KLLexiconReader>;

    // Raised by metaValue for a meta text that is not a JSON object.
    class JSONException : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    static constexpr int kFormatVersionCurrent = 1;
    // The meta name under which the index writer records the size of the offsets table.
    static inline const char* const kSlotCountName = "slotCount";

    // Every factory empties error first; on failure it returns none and says why there.
    // An empty path means no file.
    static Ref createReaderWithFile(const QString& file, QString& error);
    static Ref createReaderWithMemoryBlock(const QByteArray& data, QString& error);
    // The stream's data begins at position 0, where it is positioned; it must allow
    // random access. It stays the caller's to close.
    static Ref createReaderWithBinaryStream(std::shared_ptr<QIODevice> stream, QString& error);

    virtual ~KLLexiconReader();
    KLLexiconReader(const KLLexiconReader&) = delete;
    KLLexiconReader& operator=(const KLLexiconReader&) = delete;

    // The value stored for key, or empty when there is none (lastErrorMessage then says
    // why). The key is matched without regard to letter case.
    QString value(const QString& key);
    // The header's meta object; none when the meta text is empty.
    std::optional<Meta> metaValue();

    // The hash of data's bytes: the absolute natural logarithm of a 32-bit number folded
    // out of the data's double Base64 form (infinity for no data).
    static double makeHash(const QByteArray& data);
    // The form of a key that is hashed: lower-cased, in UTF-8. Writer and reader share it.
    static QByteArray keyBytesForHash(const QString& key);
    // The slot for a hash: (hash - hashMin) * hashScale with the fraction dropped; a
    // negative or non-finite product, or one beyond 64 bits, gives 0.
    static qint64 slotFor(double hash, double hashMin, double hashScale);
    // The Base64 form the hash uses: lines of 76 characters separated by a line feed,
    // none after the last line.
    static QByteArray base64Lines(const QByteArray& data);

    bool littleEndian() const { return mlittleEndian; }
    qint64 dataFormatVersion() const { return mformatVersionCurrent; }
    quint32 entryCount() const { return entryCount_; }
    double hashMin() const { return hashMin_; }
    double hashScale() const { return hashScale_; }
    quint64 indiciesStart() const { return indiciesStart_; }
    // The file the reader was made from; empty for the other factories.
    const QString& folderItemValue() const { return folderItemValue_; }
    const QString& lastErrorMessage() const { return lastErrorMessage_; }
    // The offsets table's size from the meta object, when the index writer recorded one.
    std::optional<quint64> slotCount() const { return slotCount_; }

private:
    KLLexiconReader() = default;

    bool readAt(qint64 position, qint64 length, QByteArray& out) const;
    bool readUInt(qint64 position, int bytes, quint64& out) const;
    bool readDouble(qint64 position, double& out) const;
    QByteArray metaBytes() const;

    double hashMin_ = 0;
    double hashScale_ = 0;
    quint32 entryCount_ = 0;
    std::shared_ptr<QIODevice> theStream;
    bool mlittleEndian = true;
    qint64 mformatVersionCurrent = 0;
    QByteArray memoryBlockValue;
    QString folderItemValue_;
    bool closeStreamOnDestruction = false;
    QString lastErrorMessage_;
    quint64 indiciesStart_ = 0;
    std::optional<quint64> slotCount_;
};
