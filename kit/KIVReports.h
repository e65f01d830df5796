#pragma once
// One-line reports on the running application, the Mac and the system, and a support
// e-mail that carries them.
#include <QString>

namespace KIV {

// Version text, time since launch, memory in use, "*X86*" when translated, signing
// identity, "⚠️ Translocated" when translocated; joined by ", ".
QString reportApplicationInfo();
// "<model> <processor> @ <GHz> Ghz, <memory>". Its layout stays the same from run to
// run: the history database compares it.
QString reportHardwareInformation();
// "<system version>, <uptime>, <language>".
QString reportOSInformation();

// Opens a new message to `address` in the user's mail client, with "<appName>" in the
// subject filled in and a reference tag behind it, and the reports before or after the
// body. A body too long for a mail link is cut, with a note saying so. With the Option
// key held the link goes to the clipboard instead.
void createEmailToVendor(const QString& subject, const QString& body, const QString& address, bool includeReports,
                         bool reportsAfterBody);

// The mail link createEmailToVendor opens, for a given reference tag.
QString emailToVendorLink(const QString& subject, const QString& body, const QString& address, bool includeReports,
                          bool reportsAfterBody, const QString& referenceTag);
// The eight-digit tag made from the tick count: each of its first four digits written
// as 3 and the digit.
QString emailReferenceTag(qint64 ticks);

// Building blocks, exposed for their tests.
QString reportUptimeText(const QString& uptimeOutput);
QString reportProcessorText(const QString& brand);
QString reportMemoryText(quint64 bytes);

}
