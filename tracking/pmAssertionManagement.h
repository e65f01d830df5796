#pragma once
// The module of power-assertion helpers: the assertion text stored at each sleep, the
// friendly names and icons of assertion owners, and the decoding of input-device
// assertions.
#include "tracking/pmAssertion.h"

#include <QString>

namespace pmAssertionManagement {

// The records of a stored assertion text, in the order of its lines: process lines,
// kernel lines and the "Created for" lines that name whom the process assertion before
// them was made for. Lines of no such kind, and lines too broken to name an assertion,
// are skipped. `forDarkWake` does not change the result.
pmAssertionList assertionsAtScreenOff(const QString& text, bool forDarkWake);

}
