#pragma once
// sysctlbyname of the simulated Mac: the kernel values the program reads by name, served
// from the simulated Mac's profile (processor, model, translation) and from what Linux
// reports (/proc/cpuinfo, the processor count, the memory size).
#include <cstddef>

namespace ns {

// As the system call: with a nil buffer *size receives the value's size; otherwise the
// value is copied when *size is large enough. 0 on success, -1 with errno set (ENOENT for
// an unknown name, ENOMEM for a short buffer).
int sysctlbyname(const char* name, void* buffer, size_t* size);

}
