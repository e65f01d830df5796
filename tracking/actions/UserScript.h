#pragma once
// One of the user's sleep or wake scripts. It runs as the user, by its path as the program
// (no shell ever reads the path), and without waiting: the outcome arrives later on the
// main thread, so a script that runs long never holds up the program.
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace tracking {

class UserScript {
public:
    // Why the file at `path` must not run, or std::nullopt when it may. A script must be an
    // absolute path to an existing regular file that the user can execute, owned by the user
    // or by root, and not writable by every user (anyone could otherwise put their own
    // commands into the user's session).
    static std::optional<QString> refusal(const QString& path);

    // Starts the script at `path` when refusal() has nothing against it and calls `done`
    // with true when it ran and exited with 0, false otherwise. A refused script reports
    // false before start() returns. `done` is skipped when `owner` has expired by then; the
    // script itself runs on to its end.
    static void start(const QString& path, std::weak_ptr<void> owner, std::function<void(bool ran)> done);
};

}
