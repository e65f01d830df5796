#pragma once
// The driver of the power-nap flag tool: reads the Smart Power Nap flag through the tool
// `Wakegate` in the application's executable folder, holds the value the user chooses and
// makes the command line that writes it, which the settings editor adds to its privileged
// script.
#include <QString>
#include <memory>

class Wakegate {
public:
    // Runs the tool's "get Enabled" and answers a driver holding the flag, or nullptr with
    // `error` saying why: a system before macOS 14, a missing or unrunnable tool, or the
    // tool's own output when it fails.
    static std::shared_ptr<Wakegate> loadSettings(QString& error);

    // The flag as chosen in the editor.
    bool enabled = false;
    // The flag as loaded.
    bool originallyEnabled() const { return originallyEnabled_; }
    bool needsSaving() const { return enabled != originallyEnabled_; }
    // The command line that sets the flag to `enabled`, or empty text when nothing changed.
    QString saveScript() const;

    // `path` written for a shell: every character that a shell would read as more than
    // itself is escaped with a backslash (a path with a line break is single-quoted).
    static QString shellPath(const QString& path);

private:
    // The tool in the application's executable folder.
    static QString toolPath();

    explicit Wakegate(bool loaded) : enabled(loaded), originallyEnabled_(loaded) {}

    bool originallyEnabled_ = false;
};
