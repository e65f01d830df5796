#pragma once
// The module of power-assertion helpers: the assertion text stored at each sleep, the
// friendly names and icons of assertion owners, and the decoding of input-device
// assertions.
#include "bridge/nsAppKit.h"
#include "tracking/assertions/pmAssertion.h"

#include <QMap>
#include <QString>

#include <map>

namespace pmAssertionManagement {

// ---- Assertion text stored at sleep ----

// The `pmset -g assertions` listing of this moment, with network interfaces shown by
// their display names ("description=en0 " becomes "description=Wi-Fi ", "active on en0"
// becomes "active on Wi-Fi"). Blocks until pmset has ended.
QString currentAssertionsCleaned();

// BSD name to display name of the Mac's network interfaces, with "llw0" always shown as
// "Low latency Wi-Fi".
std::map<QString, QString> interfaceDisplayNames();
// The listing with the interface names of `names` rewritten.
QString renameInterfaces(const QString& listing, const std::map<QString, QString>& names);

// The listing with its line endings made line feeds and each "Created for PID: <pid>."
// line of a running application made "Created for App: <pid> <name>". `runningApps` maps
// process IDs (decimal text) to the localized names of the applications running when
// the sleep began.
QString replacePIDWithAppInfo(const QString& listing, const QMap<QString, QString>& runningApps);

// The records of a stored assertion text, in the order of its lines: process lines,
// kernel lines and the "Created for" lines that name whom the process assertion before
// them was made for. Lines of no such kind, and lines too broken to name an assertion,
// are skipped. `forDarkWake` does not change the result.
pmAssertionList assertionsAtScreenOff(const QString& text, bool forDarkWake);

// ---- Owner icons ----

// Where an owner's picture comes from. The owner table and the input-device decoder
// choose one; the icon lookups turn it into an image.
struct IconRequest {
    enum class Source {
        None,
        PreferencePane,  // name: a pane ("Network"), with or without ".prefPane"
        Application,     // name: a bundle identifier ("com.apple.Music")
        CoreTypes,       // name: a resource ("ExecutableBinaryIcon")
        NamedImage,      // name: an image name ("NSBug", "coreML")
        ImageFile,       // name: an absolute path
        WorkspaceFile,   // name: the absolute path of a file or bundle
        ClassicIcon,     // name: a four-character type code ("gwin")
        SystemSymbol,    // name: a symbol ("airplayvideo"), description: its caption
    };
    Source source = Source::None;
    QString name;
    QString description;

    bool operator==(const IconRequest&) const = default;
};

// An owner's picture from the system's collection of type icons ("ExecutableBinaryIcon"),
// or nil. Found or not, the answer is kept for the rest of the run.
ns::Ref<ns::Image> coreTypesIcon(const QString& resourceName);
// The icon of the installed application with that bundle identifier (kept for the rest
// of the run), else the generic application icon.
ns::Ref<ns::Image> iconForBundleIdentifier(const QString& bundleIdentifier);
// The icon of a preference pane ("Network" or "Network.prefPane"), kept for the rest of
// the run; nil, with a log line, for a pane the system does not have.
ns::Ref<ns::Image> preferencesIcon(const QString& paneName);
// The picture a request names, or nil.
ns::Ref<ns::Image> iconFor(const IconRequest& request);
// Forgets the pictures kept so far.
void resetIconCacheForTesting();

// ---- Input-device assertions ----

// What the decoder makes of an assertion text of the input event system.
struct InputDevice {
    QString text;       // the device's readable name
    QString eventType;  // the given one when the text names none
    // The device's picture for power buttons, keyboards, trackpads and mice; None keeps
    // the caller's.
    IconRequest icon;
};

// Recognises an assertion of the human-interface event system by its marker and names
// the device behind it: "Power Button", "Keyboard", "Trackpad", "Mouse" or the product's
// own name. nullopt when the text has no marker. `eventType` stands when the text names
// none.
std::optional<InputDevice> decodeInputDevice(const QString& assertionText, const QString& eventType = {});

// The decoder on the caller's values: true when the text is an input-device assertion;
// the text then names the device, the event type is the text's (or stays), and the icon
// becomes the device's picture for power buttons, keyboards, trackpads and mice (else
// stays). False leaves all three as they were.
bool IOHIDEventDevice(QString& assertionText, ns::Ref<ns::Image>& icon, QString& eventType);

// ---- Known assertion owners ----

// What the owner table makes of an assertion's owner and message.
struct CleanedOwner {
    QString name;
    QString message;
    IconRequest icon;
    // No row names the owner: its icon is that of an installed application of that name.
    bool searchInstalledApplications = false;

    bool operator==(const CleanedOwner&) const = default;
};

// The friendly owner name, the rewritten message and the icon source of an assertion
// owner ("powerd", "dasd", ...). Makes no lookups.
CleanedOwner cleanOwner(const QString& ownerName, const QString& message);

// The owner table on the caller's values: the owner's friendly name, the rewritten
// message and the owner's picture (nil when none; whatever the caller put there is
// dropped). An owner the table does not know keeps name and message and takes the icon
// of an installed application of that name.
void cleanedUpNameMessage(QString& ownerName, QString& message, ns::Ref<ns::Image>& icon);

// ---- Text constants ----

// The explanation shown for the printing system's daemon.
QString kCUPSDPrinterMessage(const QString& language = {});
// The explanation shown for the internet-sharing preference plug-in.
QString kCaptionReasonSharingInternetAccess(const QString& language = {});

}
