/*
 * Finds the desktop's applications by reading the .desktop entries of the application data folders
 * into a cached catalogue. It matches a running process, read from /proc, to an entry by
 * executable path or command name. The catalogue is read again when the folder list, PATH or any
 * folder's modification time changes, or when it was read too soon after a change. Lookups by ID,
 * by name and by process all walk it through forEachApplication. execProgram extracts the program
 * from an Exec value, and iconFile resolves an icon name to a file in the hicolor or pixmaps
 * folders.
 */
#include "platform/DesktopApplications.h"

#include "fw/Text.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>
#include <QTextStream>

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <functional>
#include <memory>
#include <mutex>

namespace platform {

namespace {

// A string value with the desktop entry's escapes undone.
QString unescapedValue(const QString& value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        // A lone backslash at the end is kept as it is.
        if (c != u'\\' || i + 1 == value.size()) {
            out += c;
            continue;
        }
        const QChar next = value[++i];
        if (next == u's')
            out += u' ';
        else if (next == u'n')
            out += u'\n';
        else if (next == u't')
            out += u'\t';
        else if (next == u'r')
            out += u'\r';
        else if (next == u'\\')
            out += u'\\';
        else
            out += QStringLiteral("\\") + next;
    }
    return out;
}

// The program as found and, when that is a link, where it leads; a bare name not on PATH
// stays as written, so that its file name can still match a command name.
QStringList resolvedProgram(const QString& program)
{
    if (program.isEmpty())
        return {};
    // A name with a slash is used as written, and a bare name is searched on PATH.
    const QString found = program.contains(u'/') ? program : QStandardPaths::findExecutable(program);
    if (found.isEmpty())
        return {program};
    // Resolves links: "foo" found as /usr/bin/foo, linking to /opt/foo/foo, yields both paths, so
    // either can match a process's executable. A missing file gives an empty canonical path, and
    // then only the found path is kept.
    const QString target = QFileInfo(found).canonicalFilePath();
    if (target.isEmpty() || target == found)
        return {found};
    return {found, target};
}

// Reads the keys of the [Desktop Entry] group; false for an entry that is no application
// or that is deleted (Hidden=true).
bool readEntry(const QString& path, DesktopApplication& app)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QTextStream in(&file);
    bool inEntry = false;
    bool isApplication = false;
    bool hidden = false;
    QString exec;
    QString tryExec;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith(u'[')) {
            // Only the [Desktop Entry] group switches reading on. Keys in any other group are
            // ignored.
            inEntry = line == u"[Desktop Entry]";
            continue;
        }
        if (!inEntry || line.startsWith(u'#'))
            continue;
        // Lines without '=' are skipped, and a repeated key keeps its last value. Localised keys
        // such as Name[fr] do not equal "Name" and are ignored.
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0)
            continue;
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        if (key == u"Name")
            app.name = value;
        else if (key == u"Icon")
            app.icon = value;
        else if (key == u"Type")
            isApplication = value == u"Application";
        else if (key == u"Hidden")
            hidden = value == u"true";
        else if (key == u"NoDisplay")
            app.noDisplay = value == u"true";
        else if (key == u"Exec")
            exec = value;
        else if (key == u"TryExec")
            tryExec = unescapedValue(value);
    }
    // desktopFile is set even for entries that are then refused.
    app.desktopFile = path;
    if (!isApplication || hidden)
        return false;
    // Programs come from both Exec and TryExec, each with its link target, with duplicates
    // removed.
    app.programs = resolvedProgram(execProgram(exec)) + resolvedProgram(tryExec);
    app.programs.removeDuplicates();
    return true;
}

// Modification times in nanoseconds; -1 for a folder that is missing.
qint64 modificationTime(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return qint64(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
}

qint64 nowNanoseconds()
{
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// The applications of every data folder, as read at one moment, and what tells whether
// they still hold.
struct ApplicationCatalogue {
    QStringList folders;
    QByteArray searchPath;
    std::vector<std::pair<QString, qint64>> stamps;  // every folder read, with its time
    bool settled = false;
    std::vector<DesktopApplication> applications;

    // Reusable only if it was settled when read, the folder list and PATH are unchanged, and every
    // folder and subfolder still has its recorded time. Adding, removing or renaming a file in a
    // folder changes that folder's time.
    bool holdsFor(const QStringList& nowFolders, const QByteArray& nowPath) const
    {
        if (!settled || folders != nowFolders || searchPath != nowPath)
            return false;
        for (const auto& [folder, time] : stamps) {
            if (modificationTime(folder) != time)
                return false;
        }
        return true;
    }
};

// An ID found in an earlier data folder hides the same ID in a later one, as the desktop
// does.
std::shared_ptr<const ApplicationCatalogue> readCatalogue(const QStringList& folders, const QByteArray& searchPath)
{
    auto catalogue = std::make_shared<ApplicationCatalogue>();
    catalogue->folders = folders;
    catalogue->searchPath = searchPath;
    const qint64 readAt = nowNanoseconds();
    QSet<QString> seen;
    for (const QString& folder : folders) {
        // Each folder and subfolder is stamped before its entries are read, so a change during
        // reading leaves a later time and makes holdsFor fail.
        catalogue->stamps.emplace_back(folder, modificationTime(folder));
        QDirIterator subfolders(folder, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (subfolders.hasNext()) {
            const QString subfolder = subfolders.next();
            catalogue->stamps.emplace_back(subfolder, modificationTime(subfolder));
        }
        const QDir root(folder);
        QDirIterator it(folder, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // The ID is the path below the data folder without ".desktop" (8 characters), with
            // slashes turned into dashes: "kde/foo.desktop" gives "kde-foo".
            QString id = root.relativeFilePath(path);
            id.chop(8);
            id.replace(u'/', u'-');
            // The ID is recorded before the entry is read, so even a refused entry (Hidden=true or
            // not an application) hides a later one with the same ID.
            if (seen.contains(id))
                continue;
            seen.insert(id);
            DesktopApplication app;
            app.id = id;
            if (readEntry(path, app))
                catalogue->applications.push_back(std::move(app));
        }
    }
    // A folder changed within the file system's time granularity of the reading may change
    // again without a new time: such a reading is used once and read again next time.
    constexpr qint64 kSettleNanoseconds = 2'000'000'000;
    // Settled only when every stamp, including a missing folder's -1, is more than two seconds
    // older than the start of the reading.
    catalogue->settled = std::all_of(catalogue->stamps.begin(), catalogue->stamps.end(),
                                     [&](const auto& stamp) { return stamp.second < readAt - kSettleNanoseconds; });
    return catalogue;
}

std::shared_ptr<const ApplicationCatalogue> desktopCatalogue()
{
    static std::mutex lock;
    static std::shared_ptr<const ApplicationCatalogue> cached;
    const QStringList folders = QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
    // The folders and PATH are read before taking the lock, so only the compare-and-replace is
    // guarded.
    const QByteArray searchPath = qgetenv("PATH");
    std::lock_guard guard(lock);
    // An unsettled catalogue fails holdsFor, so it serves one call and the next call reads again.
    if (!cached || !cached->holdsFor(folders, searchPath))
        cached = readCatalogue(folders, searchPath);
    // Shared ownership lets a caller keep walking an older catalogue while another thread replaces
    // the cached one.
    return cached;
}

// Visits every application once, in the order of the data folders. The visitor returns
// false to stop.
void forEachApplication(const std::function<bool(const DesktopApplication&)>& visit)
{
    const auto catalogue = desktopCatalogue();
    for (const DesktopApplication& app : catalogue->applications) {
        if (!visit(app))
            return;
    }
}

// The kernel keeps a command name to 15 bytes.
bool namesCommand(const QString& program, const QString& command)
{
    if (command.isEmpty())
        return false;
    const QString fileName = program.section(u'/', -1);
    if (fileName == command)
        return true;
    const QByteArray kept = command.toUtf8();
    // A 15-byte command may be a truncated name: "verylongprogram" matches a file named
    // "verylongprogramname".
    return kept.size() == 15 && fileName.toUtf8().startsWith(kept);
}

} // namespace

std::optional<DesktopApplication> applicationWithIdentifier(const QString& identifier)
{
    std::optional<DesktopApplication> found;
    if (identifier.isEmpty())
        return found;
    forEachApplication([&](const DesktopApplication& app) {
        // Stops at the first matching ID, which comes from the earliest folder.
        if (fw::eq(app.id, identifier))
            found = app;
        return !found;
    });
    return found;
}

std::vector<DesktopApplication> applicationsNamed(const QString& name)
{
    std::vector<DesktopApplication> found;
    if (name.isEmpty())
        return found;
    forEachApplication([&](const DesktopApplication& app) {
        // Compares exactly against the unlocalised Name and keeps every match, in folder order.
        if (app.name == name)
            found.push_back(app);
        return true;
    });
    return found;
}

QString execProgram(const QString& exec)
{
    const QString text = unescapedValue(exec);
    QStringList words;
    for (qsizetype i = 0; i < text.size();) {
        if (text[i].isSpace()) {
            ++i;
            continue;
        }
        QString word;
        if (text[i] == u'"') {
            // Inside quotes, a backslash makes the next character literal, and the closing quote
            // is skipped.
            for (++i; i < text.size() && text[i] != u'"'; ++i) {
                if (text[i] == u'\\' && i + 1 < text.size())
                    ++i;
                word += text[i];
            }
            ++i;
        } else {
            while (i < text.size() && !text[i].isSpace())
                word += text[i++];
        }
        // Field codes such as %f or %U are dropped, while "%%" is kept as a word.
        const bool fieldCode = word.size() == 2 && word[0] == u'%' && word[1] != u'%';
        if (!fieldCode)
            words << word;
    }
    qsizetype first = 0;
    // For "env FOO=1 -u BAR foo %U" the words are env, FOO=1, -u, BAR and foo. first skips FOO=1,
    // then -u together with BAR, and lands on "foo".
    if (!words.isEmpty() && words[0].section(u'/', -1) == u"env") {
        // Its settings and options; "-u" and "-C" take the next word.
        first = 1;
        while (first < words.size() && (words[first].contains(u'=') || words[first].startsWith(u'-'))) {
            const bool takesWord = words[first] == u"-u" || words[first] == u"-C";
            first += takesWord ? 2 : 1;
        }
    }
    // An empty Exec, or env with nothing after its options, gives an empty string.
    return first < words.size() ? words[first] : QString();
}

std::optional<ProcessIdentity> processIdentity(qint64 pid)
{
    if (pid <= 0)
        return std::nullopt;
    const QString folder = QStringLiteral("/proc/%1").arg(pid);
    struct stat info {};
    if (::stat(QFile::encodeName(folder).constData(), &info) != 0)
        return std::nullopt;
    ProcessIdentity process;
    process.pid = pid;
    // The owner of the /proc folder is taken as the process's user.
    process.owner = info.st_uid;
    // An unreadable exe link leaves executable empty, so matching can rely only on the command
    // name.
    process.executable = QFile::symLinkTarget(folder + QStringLiteral("/exe"));
    // A program replaced on disk while it runs.
    const QLatin1String deleted(" (deleted)");
    if (process.executable.endsWith(deleted))
        process.executable.chop(deleted.size());
    QFile comm(folder + QStringLiteral("/comm"));
    if (comm.open(QIODevice::ReadOnly)) {
        QByteArray name = comm.readAll();
        if (name.endsWith('\n'))
            name.chop(1);
        process.command = QString::fromUtf8(name);
    }
    return process;
}

std::optional<DesktopApplication> applicationForProcess(const ProcessIdentity& process)
{
    // Only processes of the current user are matched.
    if (process.owner != ::getuid())
        return std::nullopt;
    std::optional<DesktopApplication> best;
    int bestRank = 4;
    forEachApplication([&](const DesktopApplication& app) {
        bool byExecutable = false;
        bool byName = false;
        for (const QString& program : app.programs) {
            byExecutable = byExecutable || (!process.executable.isEmpty() && program == process.executable);
            byName = byName || namesCommand(program, process.command);
        }
        if (!byExecutable && !byName)
            return true;
        // Rank 0 is a shown entry matched by executable, 1 a shown entry matched by command name,
        // 2 a NoDisplay entry matched by executable, and 3 a NoDisplay entry matched by name. A
        // lower rank wins, and on equal ranks the earlier folder's entry stays.
        const int rank = (app.noDisplay ? 2 : 0) + (byExecutable ? 0 : 1);
        if (rank < bestRank) {
            best = app;
            bestRank = rank;
        }
        // The walk stops once a rank 0 match is found.
        return bestRank > 0;
    });
    return best;
}

QString iconFile(const QString& icon)
{
    if (icon.isEmpty())
        return {};
    // An absolute icon path is returned only if the file exists.
    if (QFileInfo(icon).isAbsolute())
        return QFileInfo::exists(icon) ? icon : QString();
    // An icon name never holds a path; one that does is not looked up.
    if (icon.contains(u'/') || icon == u"." || icon == u"..")
        return {};

    // Searches sizes from scalable downward, with the extensions in order, for each data folder:
    // "foo" first tries <data>/icons/hicolor/scalable/apps/foo.svg. The pixmaps folders are
    // searched only after hicolor fails in every data folder.
    static const char* const sizes[] = {"scalable", "256x256", "128x128", "96x96", "64x64", "48x48", "32x32"};
    static const char* const extensions[] = {".svg", ".png", ".xpm"};
    const QStringList dataFolders = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    for (const QString& data : dataFolders) {
        for (const char* size : sizes) {
            for (const char* extension : extensions) {
                const QString path = data + QStringLiteral("/icons/hicolor/") + QLatin1String(size)
                                     + QStringLiteral("/apps/") + icon + QLatin1String(extension);
                if (QFileInfo::exists(path))
                    return path;
            }
        }
    }
    for (const QString& data : dataFolders) {
        for (const char* extension : extensions) {
            const QString path = data + QStringLiteral("/pixmaps/") + icon + QLatin1String(extension);
            if (QFileInfo::exists(path))
                return path;
        }
    }
    return {};
}

}
