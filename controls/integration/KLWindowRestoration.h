#pragma once
// Remembers which windows were open, where they stood and what they showed, in
// "KLWindowRestoration.json" in the application's support folder, and reopens them at
// the next launch. The file is a JSON object whose members "0", "1", ... hold one entry
// per window, frontmost first; a JSON array of the same entries is read as well.
//
// The application drives it: Deactivate calls AutoSave, the quit confirmation calls
// storeOpenWindows, the Open event constructs one restoration object (its constructor
// reopens the windows), and every document window asks restoreWindowData before it is
// shown. Main thread only.
#include <QFileInfo>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QRect>
#include <QString>
#include <functional>
#include <optional>

namespace fw {
class Window;
}

class KLWindowRestoration {
public:
    enum class statusValue : qint64 { idle = 0, restoring = 1, reopened = 2 };

    // The handler of windowByClassIdentifier: a new (hidden) window of the class the
    // identifier names, or null.
    using WindowFactory = std::function<fw::Window*(const QString& classIdentifier)>;

    // A screen's whole area and the part of it windows may use, in screen coordinates.
    struct ScreenArea {
        QRect geometry;
        QRect available;
    };

    static inline const QString kFileName = QStringLiteral("KLWindowRestoration.json");

    // Reopens the windows of the file. Windows of a class are made by the factory (the
    // subclass's handler of windowByClassIdentifier; none makes none), documents go to
    // the application's OpenDocument.
    explicit KLWindowRestoration(WindowFactory windowByClassIdentifier = {});
    virtual ~KLWindowRestoration() = default;

    // Set each time the constructor reopened a window (a document handed on counts).
    bool restored = false;

    // Whether this object handles the named event.
    bool IsEventImplemented(const QString& eventName) const;

    // Progress of the launch-time reopening, for the application's New Document and for
    // whoever must not record files opened while it runs.
    static inline statusValue status = statusValue::idle;

    // Rewrites the file with the windows that take part; a failure is shown to the user.
    static void AutoSave();
    // At quit: keeps the windows (AutoSave, then terminate) when the system keeps windows
    // across a quit, else deletes the file.
    static void storeOpenWindows();
    // Applies the pending entry of the file (nothing: the file the window represents) to
    // a document window: its frame and contents. True when there was one and the window
    // did not refuse it; each entry is applied once.
    static bool restoreWindowData(fw::Window& window, const std::optional<QFileInfo>& file);
    // Places the window on the screen that held it, kept inside that screen's available
    // area. A text that is not four numbers leaves the window where it is.
    static void setBounds(fw::Window& window, const QString& dimensions);

    // "terminate:" after the windows were stored at quit. The application's quit goes on
    // by itself after its quit confirmation, so this asks nothing more of it.
    static void terminate() {}

    // The restoration file in the support folder (made when missing), or nil with the
    // reason in errorText.
    static std::optional<QFileInfo> windowDataFile(QString& errorText);

    // The windows in the order they are stored: the most recently active first, then the
    // others in the order they were made. Tests may replace it.
    static QList<fw::Window*> windowList();
    static void setWindowListForTesting(std::function<QList<fw::Window*>()> list);
    // The screens, the main screen first. Tests may replace them.
    static QList<ScreenArea> screens();
    static void setScreensForTesting(std::function<QList<ScreenArea>()> screens);
    // Whether the Option key (Alt here) is down at launch. Tests may replace it.
    static void setOptionKeyForTesting(std::function<bool()> down);
    // Forgets the pending entries and sets the status back to idle.
    static void resetForTesting();

    // The "dimensions" text of a frame: "left top width height".
    static QString dimensionsText(const QRect& frame);
    // The URL path under which a file's entry is kept.
    static QString urlPathOf(const QFileInfo& file);

protected:
    // Asks the subclass's handler for a window of the class; null when there is none.
    fw::Window* windowByClassIdentifier(const QString& classIdentifier);

private:
    void reopen();
    void reopenEntry(const QJsonObject& entry);

    WindowFactory windowByClassIdentifier_;
    static inline std::optional<QMap<QString, QJsonObject>> storedWindowData;
};
