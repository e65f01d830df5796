#pragma once
// The user defaults of one domain: keys with property-list values, kept as one
// XML property list per domain and read as the system's defaults are read (an
// absent Boolean is false, an absent integer 0, an absent text empty).
//
// Values are QVariants of these types: bool, qint64, double, QString, QByteArray
// (data), QDateTime (date, UTC, whole seconds), QVariantList and QVariantMap
// whose members are of the same types. The setters accept other integer and
// real types, QStringList and QVariantHash, and store them as those types.
//
// Every change is written to the file at once, atomically, so a crash loses
// nothing that was set. A file that cannot be read or parsed is reported in the
// log, reads as empty, and is kept beside the original as "<file>.corrupt" before
// the next write replaces it. Main thread only.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace fw {

class UserDefaults {
public:
    enum class Access { ReadWrite, ReadOnly };

    // The application's domain; its folder is named after the same identifier.
    static QString applicationDomain() { return QStringLiteral("com.kelvane.nocturo"); }
    // <config folder>/com.kelvane.nocturo, where every domain of the program lives:
    // the generic config folder with a child named after the bundle identifier,
    // like the program's other folders, and so independent of the application
    // and organisation names a process gives Qt.
    static QString folder();
    // <folder>/<domain>.plist. A domain must be a plain name (no "/", not "." or
    // ".."); anything else raises std::invalid_argument.
    static QString fileForDomain(const QString& domain);

    // A domain of the program, read from its file now.
    explicit UserDefaults(const QString& domain = applicationDomain());
    // A domain kept in a file of its own choosing, such as a system suite served
    // by the simulated Mac. Read-only defaults refuse every change.
    UserDefaults(const QString& domain, const QString& filePath, Access access);
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    // The application's domain, shared by the whole program, made at first use.
    static UserDefaults& standardUserDefaults();

    QString domain() const { return domain_; }
    QString filePath() const { return path_; }
    bool isReadOnly() const { return readOnly_; }

    // An invalid QVariant when the key is absent.
    QVariant objectForKey(const QString& key) const;
    // A number is true when not 0; a text when, after blanks, a sign and leading
    // zeros, it starts with Y, y, T, t or a digit 1-9 ("YES", "true", "1").
    bool boolForKey(const QString& key) const;
    // A real is truncated; a text gives its leading whole number ("12abc" is 12).
    qint64 integerForKey(const QString& key) const;
    double doubleForKey(const QString& key) const;
    // A text, or a number written out ("5", "1.5"; a Boolean "1" or "0"); a null
    // QString when absent or of another type.
    QString stringForKey(const QString& key) const;
    // Values of another type read as absent: a null QByteArray, an empty list or map.
    QByteArray dataForKey(const QString& key) const;
    QVariantList arrayForKey(const QString& key) const;
    QVariantMap dictionaryForKey(const QString& key) const;

    // Each returns whether the domain's file now holds the change. The value
    // comes first, the key second, as in setBool:forKey:.
    bool setBool(bool value, const QString& key);
    bool setInteger(qint64 value, const QString& key);
    bool setDouble(double value, const QString& key);
    bool setString(const QString& value, const QString& key);
    // An invalid QVariant removes the key; a value that is no property-list type
    // (or holds one) is refused and logged, and the key keeps its old value.
    bool setObject(const QVariant& value, const QString& key);
    bool removeObjectForKey(const QString& key);

    QVariantMap dictionaryRepresentation() const { return values_; }

    // Forgets every key of the domain and deletes its file.
    bool removePersistentDomain();

    // Writes a change whose write failed earlier, and reads the file again when
    // something else changed it since. False while a write is still failing.
    bool synchronize();

private:
    struct Stamp {
        bool exists = false;
        qint64 size = 0;
        QDateTime modified;
        bool operator==(const Stamp&) const = default;
    };

    void load(bool keepValuesOnFailure);
    bool store(const QString& key, const QVariant& value);
    bool write();
    bool keepUnreadableFile();
    Stamp currentStamp() const;

    QString domain_;
    QString path_;
    bool readOnly_ = false;
    QVariantMap values_;
    // The file on disk could not be read: keep it before writing over it.
    bool keepBeforeWrite_ = false;
    bool writePending_ = false;
    Stamp stamp_;
};

}
