// Input-device assertions: the input event system holds an assertion whenever a device
// reports activity, and its text names the device and the kind of event.
#include "tracking/assertions/pmAssertionManagement.h"

#include "fw/Text.h"

namespace pmAssertionManagement {

namespace {

// Every search in this file is case-sensitive, so keys such as "name:" or " eventType:" match only
// in this exact spelling.
constexpr auto kExactCase = Qt::CaseSensitive;

// The value after `key` found at or after `from`, up to the next blank; nullopt when the
// key is not there. `valueStart` receives where the value begins.
std::optional<QString> valueAfter(const QString& text, const QString& key, qsizetype from, qsizetype& valueStart)
{
    // Example: in "... name:Keyboard1 product:X" the key "name:" sets valueStart just past its
    // colon and gives "Keyboard1"; with no blank after the value it runs to the end of the text,
    // and a blank right after the key gives an empty value.
    const qsizetype at = text.indexOf(key, from, kExactCase);
    if (at < 0)
        return std::nullopt;
    valueStart = at + key.size();
    const qsizetype blank = text.indexOf(u' ', valueStart);
    return text.mid(valueStart, blank < 0 ? -1 : blank - valueStart);
}

} // namespace

std::optional<InputDevice> decodeInputDevice(const QString& assertionText, const QString& eventType)
{
    static const QString marker = QStringLiteral("com.apple.iohideventsystem.queue.tickle");
    const qsizetype markerAt = assertionText.indexOf(marker, 0, kExactCase);
    // Without the tickle marker the text is not an input-device assertion, and the caller keeps
    // its own values.
    if (markerAt < 0)
        return std::nullopt;
    const qsizetype afterMarker = markerAt + marker.size();
    // Searches that have no better place to start begin at the eighth character.
    constexpr qsizetype kFallbackStart = 7;

    QString name;
    qsizetype productFrom = kFallbackStart;
    qsizetype at = 0;
    // An empty "name:" value falls through to "service:". Whichever key supplies the name also
    // moves the product search to that value's start, so a "product:" before it is ignored; with
    // neither key the search starts at kFallbackStart.
    if (auto value = valueAfter(assertionText, QStringLiteral("name:"), afterMarker, at); value && !value->isEmpty()) {
        name = *value;
        productFrom = at;
    } else if (auto service = valueAfter(assertionText, QStringLiteral("service:"), afterMarker, at)) {
        name = *service;
        productFrom = at;
    }

    QString product;
    qsizetype eventTypeFrom = kFallbackStart;
    if (const qsizetype productAt = assertionText.indexOf(u"product:", productFrom, kExactCase); productAt >= 0) {
        // 8 is the length of "product:". The product runs up to " eventType:", so blanks inside a
        // product name are kept; without that key it runs to the end of the text.
        const qsizetype start = productAt + 8;
        const qsizetype end = assertionText.indexOf(u" eventType:", start, kExactCase);
        product = assertionText.mid(start, end < 0 ? -1 : end - start);
        eventTypeFrom = start;
    }

    // 11 is the length of " eventType:"; the event type is everything after it. When the key is
    // missing, the caller's event type stays.
    InputDevice device{assertionText, eventType, {}};
    if (const qsizetype typeAt = assertionText.indexOf(u" eventType:", eventTypeFrom, kExactCase); typeAt >= 0)
        device.eventType = assertionText.mid(typeAt + 11);

    // The power-button drivers override any event type and product in the text, and only this
    // branch sets the power-button picture.
    if (fw::eq(name, QStringLiteral("AppleACPIButton")) || fw::eq(name, QStringLiteral("AppleM68Buttons"))) {
        device.eventType = QStringLiteral("25");
        device.text = QStringLiteral("Power Button");
        device.icon = {IconRequest::Source::NamedImage, QStringLiteral("powerButtonIcon16"), {}};
        return device;
    }

    static const QString internal = QStringLiteral("Apple Internal Keyboard / Trackpad");
    const auto paneIcon = [](const char* pane) {
        return IconRequest{IconRequest::Source::PreferencePane, QString::fromLatin1(pane), {}};
    };
    // Example: eventType "3" with product "Apple Internal Keyboard / Trackpad" gives "Keyboard"
    // here, then the product becomes "Internal Keyboard" and replaces that text below.
    if (fw::eq(device.eventType, QStringLiteral("3"))) {
        device.text = QStringLiteral("Keyboard");
        device.icon = paneIcon("Keyboard");
        product = fw::Replace(product, internal, QStringLiteral("Internal Keyboard"));
    } else if (fw::eq(device.eventType, QStringLiteral("11"))) {
        device.text = QStringLiteral("Trackpad");
        device.icon = paneIcon("Trackpad");
        product = fw::Replace(product, internal, QStringLiteral("Internal Trackpad"));
    } else if (fw::eq(device.eventType, QStringLiteral("17"))) {
        device.text = QStringLiteral("Mouse");
        device.icon = paneIcon("Mouse");
    } else if (fw::eq(device.eventType, QStringLiteral("25"))) {
        device.text = QStringLiteral("Power Button");
    } else if (fw::eq(device.eventType, QStringLiteral("29"))) {
        device.text = QStringLiteral("Unknown: Event Released");
    } else if (fw::eq(device.eventType, QStringLiteral("1"))) {
        device.text = QStringLiteral("Unknown: Vendor Defined");
    }

    // A product that is empty or a null placeholder leaves the event-type name, or the original
    // assertion text, in place.
    if (!product.isEmpty() && !fw::eq(product, QStringLiteral("NULL")) && !fw::eq(product, QStringLiteral("(null)")))
        device.text = product;
    return device;
}

}
