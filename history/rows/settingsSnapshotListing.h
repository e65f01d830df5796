#pragma once
// A recorded settings snapshot (an XML property list or JSON) as the rows of a two-column
// listing: one group per top-level dictionary or array under a caption, nested entries one
// level deeper, a blank row after each group, and the top-level plain values gathered in a
// last group "Others". The product's own group shows its sleep-action status bits as
// readable lines instead of its stored entries.
#include <QString>
#include <QVector>

struct settingsSnapshotRow {
    QString key;
    QString value;
    int level = 0;
    friend bool operator==(const settingsSnapshotRow&, const settingsSnapshotRow&) = default;
};

struct settingsSnapshotListing {
    QVector<settingsSnapshotRow> rows;
    // Empty when the text was read; else what went wrong, for the error dialog.
    QString errorMessage;
    QString errorExplanation;
};

// Never throws for bad text: a text that cannot be read gives no rows and an error.
settingsSnapshotListing listSettingsSnapshot(const QString& text);
