// ps as the Mac prints "ps -Ac -o 'pid ppid time command'": every process, its parent,
// its CPU time as minutes:seconds.hundredths and its command name alone, read from /proc.
// Other options are accepted and ignored; this is the one form the program asks for.
#include <dirent.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Process {
    long pid = 0;
    long ppid = 0;
    double seconds = 0;
    std::string name;
};

bool readProcess(long pid, Process& process)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return false;
    // The name is in parentheses and may hold blanks and parentheses itself.
    const auto open = line.find('(');
    const auto close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open)
        return false;
    process.pid = pid;
    process.name = line.substr(open + 1, close - open - 1);
    std::istringstream fields(line.substr(close + 1));
    std::string state;
    long ppid = 0;
    std::vector<unsigned long long> numbers;
    fields >> state >> ppid;
    // Fields 5 to 15 of stat; utime and stime are the 14th and 15th.
    unsigned long long value = 0;
    for (int field = 5; field <= 15 && fields >> value; ++field)
        numbers.push_back(value);
    if (numbers.size() < 11)
        return false;
    const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    process.ppid = ppid;
    process.seconds = static_cast<double>(numbers[9] + numbers[10]) / static_cast<double>(ticksPerSecond > 0 ? ticksPerSecond : 100);
    return true;
}

}

int main()
{
    std::vector<Process> processes;
    if (DIR* folder = opendir("/proc")) {
        while (dirent* entry = readdir(folder)) {
            const std::string name = entry->d_name;
            if (name.empty() || !std::isdigit(static_cast<unsigned char>(name[0])))
                continue;
            Process process;
            if (readProcess(std::stol(name), process))
                processes.push_back(process);
        }
        closedir(folder);
    }
    std::printf("  PID  PPID      TIME COMMAND\n");
    for (const Process& process : processes) {
        const long hundredths = static_cast<long>(process.seconds * 100 + 0.5);
        std::printf("%5ld %5ld %6ld:%02ld.%02ld %s\n", process.pid, process.ppid, hundredths / 6000, (hundredths / 100) % 60,
                    hundredths % 100, process.name.c_str());
    }
    return 0;
}
