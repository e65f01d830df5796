/*
 * Answers the Mac's network interfaces from one of three sources, tried in turn: a list installed
 * by tests, the simulated Mac's state, or a fixed portable-Mac list. Without a "networkInterfaces"
 * array in the state, the fixed list is used, with the state's Wi-Fi interface name or "en0".
 */
#include "platform/NetworkInterfaces.h"

#include "platform/SimStateFile.h"

#include <QJsonArray>
#include <QJsonObject>

namespace platform {

namespace {

// The override lives in a function-local static, and nullopt means none is installed. An installed
// empty vector still counts as an override, so it makes networkInterfaces() answer an empty list.
std::optional<std::vector<NetworkInterface>>& installedInterfaces()
{
    static std::optional<std::vector<NetworkInterface>> interfaces;
    return interfaces;
}

// What a portable Mac lists when its state names no interfaces: its Wi-Fi interface and
// the Thunderbolt ports and bridge.
std::vector<NetworkInterface> portableMacInterfaces(const QString& wifi)
{
    return {{wifi, QStringLiteral("Wi-Fi")},
            {QStringLiteral("en1"), QStringLiteral("Thunderbolt 1")},
            {QStringLiteral("en2"), QStringLiteral("Thunderbolt 2")},
            {QStringLiteral("bridge0"), QStringLiteral("Thunderbolt Bridge")}};
}

} // namespace

std::vector<NetworkInterface> networkInterfaces()
{
    if (installedInterfaces())
        return *installedInterfaces();

    const std::optional<MacState> state = readSimulatedState();
    // When no state can be read, the answer is the same fixed list that a state without interfaces
    // gives.
    if (!state)
        return portableMacInterfaces(QStringLiteral("en0"));

    const QJsonValue listed = state->value({QStringLiteral("networkInterfaces")});
    // A missing key or a non-array value falls back to the portable list. An empty
    // "wifi.interface" also falls back to "en0".
    if (!listed.isArray()) {
        const QString wifi = state->value({QStringLiteral("wifi"), QStringLiteral("interface")}).toString();
        return portableMacInterfaces(wifi.isEmpty() ? QStringLiteral("en0") : wifi);
    }
    std::vector<NetworkInterface> interfaces;
    for (const QJsonValue& entry : listed.toArray()) {
        const QJsonObject object = entry.toObject();
        // Entries keep the array's order. A non-object entry, or a missing key, yields empty
        // strings rather than being skipped.
        interfaces.push_back({object.value(QStringLiteral("bsdName")).toString(),
                              object.value(QStringLiteral("displayName")).toString()});
    }
    return interfaces;
}

void setNetworkInterfacesOverride(std::optional<std::vector<NetworkInterface>> interfaces)
{
    installedInterfaces() = std::move(interfaces);
}

}
