#pragma once
// The window that tells the user of an exception nothing handled, with the report, and
// offers to mail it ("Send Report"), to go on ("Cancel") or to end the program at once
// ("Quit Now"). Each button deletes the report file; several windows can be open.
#include "fw/ui/ImageWell.h"
#include "fw/ui/PushButton.h"
#include "fw/ui/Window.h"

#include <QString>

#include <exception>
#include <functional>

class QTextEdit;

class KIVExceptionReporter : public fw::Window {
    Q_OBJECT

public:
    static inline const QString kSendReport = QStringLiteral("Send Report");
    static inline const QString kCancel = QStringLiteral("Cancel");
    static inline const QString kQuitNow = QStringLiteral("Quit Now");

    KIVExceptionReporter();

    // Writes the report file, then fills and shows a new reporter window, which it
    // answers.
    static KIVExceptionReporter* reportException(const std::exception_ptr& error, const QString& publisherName,
                                                 const QString& supportAddress, const QString& reference);

    // Whether the Option key (Alt) is down; tests replace it.
    static inline std::function<bool()> optionKeyDown;
    // Ends the process at once; tests replace it.
    static inline std::function<void(int status)> exitProcess;

    QString errorReport;
    QString emailAddress;
    QString currentReportFile;

    fw::ImageWell& cautionIcon() { return *cautionIcon_; }
    QTextEdit& explanation() { return *explanation_; }
    fw::PushButton& actionButton() { return *actionButton_; }
    fw::PushButton& cancelButton() { return *cancelButton_; }
    fw::PushButton& quitButton() { return *quitButton_; }
    fw::ImageWell& appIcon1() { return *appIcon1_; }

    // The mail's body for a report: the Error ID (the report's MD5) and the report.
    static QString mailBody(const QString& report);

    bool KeyDown(const QString& key) override;

private:
    void CreateControls();
    void cautionIcon_Open();
    void appIcon1_Open();
    void actionButton_Action();
    void cancelButton_Action();
    void quitButton_Action();
    // Deletes the report file, when there is one, and logs it for the button.
    void removeReportFile(const QString& button);
    void fill(const QString& title, const QString& report, const QString& versionLine);

    fw::ImageWell* cautionIcon_ = nullptr;
    QTextEdit* explanation_ = nullptr;
    fw::PushButton* actionButton_ = nullptr;
    fw::PushButton* cancelButton_ = nullptr;
    fw::PushButton* quitButton_ = nullptr;
    fw::ImageWell* appIcon1_ = nullptr;
};
