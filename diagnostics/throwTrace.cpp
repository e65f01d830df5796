#include "diagnostics/throwTrace.h"

#include <QString>

#include <atomic>
#include <array>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <typeinfo>

#include <dlfcn.h>
#include <execinfo.h>

// The C++ run time's entry for `throw`, as the compiler itself declares it (the type
// information as an untyped pointer); not through <cxxabi.h>, whose declaration differs.
extern "C" [[noreturn]] void __cxa_throw(void* thrown, void* type, void (*destructor)(void*));
namespace abi {
extern "C" char* __cxa_demangle(const char* mangled, char* buffer, std::size_t* length, int* status);
}

namespace {

constexpr int kMaxFrames = 64;
// The last throws kept; an exception reported long after others were thrown has lost its
// stack, which the report then simply lacks.
constexpr std::size_t kKeptThrows = 32;

struct recordedThrow {
    const void* object = nullptr;
    int frameCount = 0;
    std::array<void*, kMaxFrames> frames{};
};

std::atomic<bool> recordingOn{false};
std::mutex throwsMutex;
std::array<recordedThrow, kKeptThrows> throws;
std::size_t nextThrow = 0;

using cxaThrowFunction = void (*)(void*, void*, void (*)(void*));

cxaThrowFunction runtimeThrow()
{
    static const auto function = reinterpret_cast<cxaThrowFunction>(dlsym(RTLD_NEXT, "__cxa_throw"));
    return function;
}

__attribute__((noinline)) void recordThrow(const void* object)
{
    recordedThrow entry;
    entry.object = object;
    entry.frameCount = backtrace(entry.frames.data(), kMaxFrames);
    const std::lock_guard<std::mutex> lock(throwsMutex);
    throws[nextThrow] = entry;
    nextThrow = (nextThrow + 1) % kKeptThrows;
}

// "module(mangled+0x12) [0x...]" becomes the demangled name; a frame without a name
// becomes "<module file>+<offset>".
QString frameName(const char* symbol)
{
    const char* open = std::strchr(symbol, '(');
    const char* plus = open ? std::strchr(open, '+') : nullptr;
    const char* close = plus ? std::strchr(plus, ')') : nullptr;
    if (!open || !plus || !close)
        return QString::fromLocal8Bit(symbol);
    if (plus == open + 1) {
        const QString module = QString::fromLocal8Bit(symbol, open - symbol);
        return module.mid(module.lastIndexOf(u'/') + 1) + QString::fromLatin1(plus, close - plus);
    }
    const std::string mangled(open + 1, plus);
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status);
    const QString name = status == 0 && demangled ? QString::fromUtf8(demangled) : QString::fromStdString(mangled);
    std::free(demangled);
    return name;
}

}

extern "C" [[noreturn]] void __cxa_throw(void* thrown, void* type, void (*destructor)(void*))
{
    if (recordingOn.load(std::memory_order_relaxed))
        recordThrow(thrown);
    runtimeThrow()(thrown, type, destructor);
    std::abort();
}

namespace throwTrace {

void setRecording(bool on)
{
    recordingOn = on;
}

bool recording()
{
    return recordingOn;
}

QStringList stackOf(const std::exception_ptr& error)
{
    if (!error)
        return {};
    // The thrown object's address: the one the throw recorded.
    const void* object = nullptr;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        object = dynamic_cast<const void*>(&e);
    } catch (...) {
        return {};
    }
    recordedThrow found;
    {
        const std::lock_guard<std::mutex> lock(throwsMutex);
        for (std::size_t back = 1; back <= kKeptThrows; ++back) {
            const recordedThrow& entry = throws[(nextThrow + kKeptThrows - back) % kKeptThrows];
            if (entry.object == object && entry.frameCount > 0) {
                found = entry;
                break;
            }
        }
    }
    if (found.frameCount == 0)
        return {};
    QStringList lines;
    char** symbols = backtrace_symbols(found.frames.data(), found.frameCount);
    // The first frames are this hook's own.
    for (int frame = 2; frame < found.frameCount; ++frame)
        lines << (symbols ? frameName(symbols[frame]) : QString::asprintf("%p", found.frames[frame]));
    std::free(symbols);
    return lines;
}

}
