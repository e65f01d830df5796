#pragma once
// The call stacks of thrown C++ exceptions. An exception carries no stack of its own, so
// while recording is on every throw keeps the return addresses of its stack beside the
// thrown object; the exception report asks for them by the exception.
#include <QStringList>

#include <exception>

namespace throwTrace {

// Recording is off at process start; the application turns it on at launch.
void setRecording(bool on);
bool recording();

// The stack recorded when `error` was thrown, innermost function first, one demangled
// name per line (the address when no name is known); empty when none was recorded.
QStringList stackOf(const std::exception_ptr& error);

}
