// The simulated Mac's power daemon. It does nothing but exist, so that the program's
// start-up probe finds a power daemon, and writes nothing but its process ID.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <poll.h>
#include <string>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool folderExists(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

long recordedPid(const std::string& pidFile)
{
    std::ifstream in(pidFile);
    long pid = 0;
    in >> pid;
    return pid;
}

}

int main(int argc, char** argv)
{
    if (argc != 3 || std::strcmp(argv[1], "--root") != 0) {
        std::fprintf(stderr, "usage: powerd --root STATE_FOLDER\n");
        return 2;
    }
    const std::string root = argv[2];
    const std::string pidFile = root + "/powerd.pid";
    std::signal(SIGHUP, SIG_IGN);
    std::signal(SIGINT, SIG_IGN);

    const std::string temporary = pidFile + ".new";
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << ::getpid() << '\n';
        if (!out)
            return 1;
    }
    if (std::rename(temporary.c_str(), pidFile.c_str()) != 0)
        return 1;

    // Another daemon that took over the folder, or the folder's removal, ends this one.
    // Changes in the folder wake it to look; without change notices it looks every second.
    const int changes = ::inotify_init1(IN_CLOEXEC);
    if (changes >= 0)
        ::inotify_add_watch(changes, root.c_str(),
                            IN_CREATE | IN_MOVED_TO | IN_CLOSE_WRITE | IN_DELETE | IN_DELETE_SELF | IN_MOVE_SELF);
    while (folderExists(root) && recordedPid(pidFile) == ::getpid()) {
        if (changes < 0) {
            ::sleep(1);
            continue;
        }
        pollfd wake{changes, POLLIN, 0};
        if (::poll(&wake, 1, 60000) > 0) {
            char events[4096];
            if (::read(changes, events, sizeof events) < 0 && errno != EINTR)
                ::sleep(1);
        }
    }
    return 0;
}
