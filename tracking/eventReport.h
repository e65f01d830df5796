#pragma once
// One sleep or dark wake of the history as a self-contained report: the facts the
// calendar shows, the captured power log, the assertions and the settings of the sleep.
// Reports are saved as binary property-list documents ("sleepEvent") and read back.
#include <QString>

#include <memory>

class shChartGroup;
class nocturoDatabase;

class eventReport {
public:
    eventReport() = default;
    virtual ~eventReport() = default;

    // Label, tab, value per line, joined with line feeds.
    QString header;
    QString subtitle;
    QString title;
    // The record's `events` row; also the report's identity.
    qint64 rowID = 0;
    QString rawLogInfo;
    QString pmAssertions;
    QString sleepSettings;
    double reportVersion = 0;

    // Writes all eight keys in the binary property-list format; false with the reason
    // in `errorText` otherwise.
    virtual bool exportToFile(const QString& file, QString& errorText);

    // Reads a chart group (a sleep or a dark wake) and its rows; neither is changed.
    // Database failures other than the configuration lookup propagate.
    static std::shared_ptr<eventReport> createReportFromChartGroup(shChartGroup& group, nocturoDatabase& database);
    // Nil, with the reason in `errorText`, when the file holds no property-list dictionary.
    static std::shared_ptr<eventReport> openFromFile(const QString& file, QString& errorText);
};
