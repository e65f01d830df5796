// The simulated Mac's power daemon. It does nothing but exist, so that the program's
// start-up probe finds a power daemon, and writes nothing but its process ID.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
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
    while (folderExists(root) && recordedPid(pidFile) == ::getpid())
        ::sleep(1);
    return 0;
}
