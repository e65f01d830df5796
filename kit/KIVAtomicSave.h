#pragma once
// Saves that a reader never sees half-written and that leave the old file untouched
// when they fail: the new file is written into a fresh folder beside the destination,
// on its volume, and renamed into place. The program's JSON files are saved this way.
//
// Each operation reports an expected failure by its result and writes the reason into
// `errorText` (only on failure).
#include <QFileInfo>
#include <QJsonValue>
#include <QString>
#include <optional>

namespace KIV {

// A new folder for one save of `destination` (nothing: the Desktop stands in), on the
// same volume; with `create` false its path is reserved but not made.
std::optional<QFileInfo> atomicSaveLocation(const std::optional<QFileInfo>& destination, bool create,
                                            QString& errorText);

// Puts withItem in place of the destination in one step (the destination may not exist
// yet), keeping the destination's permissions, and removes withItem's folder when asked.
bool atomicSaveReplace(const QFileInfo& destination, const QFileInfo& withItem, QString& errorText,
                       bool deleteTemporaryFolder);

// Writes the JSON object or array as UTF-8 text, compact or indented.
bool writeToFile(const QJsonValue& json, const QFileInfo& file, QString& errorText, bool compact);

// The JSON object or array in the file.
std::optional<QJsonValue> OpenAsJSONItem(const std::optional<QFileInfo>& file, QString& errorText);

}
