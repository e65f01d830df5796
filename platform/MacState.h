#pragma once
// The simulated Mac's state, kept in one JSON document (state.json in the state folder).
// Sections hold the Mac's own key names so that services can hand them on unchanged.
#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace platform {

class MacState {
public:
    static constexpr int kFormatVersion = 1;

    // A portable Mac on macOS 14 with Apple silicon and a battery. `nowUtc` (the Mac's
    // clock) dates the assertions held at that moment.
    static MacState defaultProfile(const QDateTime& nowUtc);

    // Reads a state document; nullopt with a message when the text is not a complete state.
    static std::optional<MacState> fromJson(const QByteArray& json, QString* error);
    QByteArray toJson() const;

    // The folder's state; a folder without state.json gets the default profile, saved.
    // A state.json that cannot be read is an error and stays as it is.
    static std::optional<MacState> loadOrCreate(const QString& root, QString* error);
    // Writes state.json atomically.
    bool save(const QString& root, QString* error) const;
    // Loads, changes and saves the state while holding the folder's lock, so that the
    // tools and the program never lose each other's changes. `change` returns false to
    // abandon the change with its own message.
    static bool update(const QString& root, const std::function<bool(MacState&, QString*)>& change,
                       QString* error);

    const QJsonObject& document() const { return document_; }
    // A value by its path of keys, e.g. {"registry", "IOPMrootDomain", "Wake Reason"};
    // undefined when any step is missing.
    QJsonValue value(const QStringList& path) const;
    // Sets a value, creating the objects on the way.
    void setValue(const QStringList& path, const QJsonValue& value);
    void remove(const QStringList& path);

    // Milliseconds the Mac's clock runs ahead of the real one. A state whose offset is
    // further than this either way is refused, so the clock never leaves the dates
    // that the program and Qt can count.
    static constexpr qint64 kMaxClockOffsetMilliseconds = 36525LL * 86400 * 1000;  // 100 years
    qint64 clockOffsetMilliseconds() const;
    void setClockOffsetMilliseconds(qint64 offset);
    // Moves the clock on; false, with a message and nothing changed, when the offset
    // would leave the range above.
    bool canAdvanceClock(qint64 milliseconds, QString* error) const;
    bool advanceClock(qint64 milliseconds, QString* error);
    QDateTime now() const;

    // The providing power source, "AC Power" or "Battery Power" ("AC Power" without a battery).
    QString powerSourceState() const;
    void setPowerSourceState(const QString& state);

    bool hasBattery() const;
    // The charge in percent as the first power source reports it; nullopt without one.
    std::optional<int> batteryPercent() const;
    // Sets the charge in every place the Mac reports it: the power source and the smart
    // battery's percentage and raw milliampere-hours.
    void setBatteryPercent(int percent);
    // Makes the Mac a desktop: no power source, no smart battery, no battery profile.
    void removeBattery();

    // The power-management preferences of a Mac with or without a battery as shipped.
    static QJsonObject defaultPmPreferences(bool withBattery);

private:
    explicit MacState(QJsonObject document) : document_(std::move(document)) {}
    QJsonObject document_;
};

}
