/*
 * Keeps one watcher per observed object, found by the object's address and dropped when the object
 * is destroyed. The watcher filters the object's events, and a palette unlike the last one seen
 * reports effectiveAppearance to the registrations for it, in the order they were added.
 * Registrations are shared and carry a removed flag, so one that is removed during a delivery is
 * skipped.
 */
#include "bridge/messaging/nsKeyValueObserving.h"

#include "bridge/Log.h"

#include <QEvent>
#include <QPalette>
#include <QVariant>
#include <QPointer>
#include <algorithm>
#include <memory>
#include <unordered_map>
#include <vector>

namespace ns {

namespace {

struct Registration {
    Object* observer;
    KeyValueObservingMethod method;
    QString keyPath;
    std::intptr_t context;
    // Set on removal; a delivery already under way still holds the registration and checks this
    // flag before calling it.
    bool removed = false;
};

// The registrations on one observed object, with one event filter for all of them so
// that they hear a change in the order they were made.
class Watcher : public QObject {
public:
    // The palette at construction is the baseline, so the PaletteChange sent at polish reports
    // only if the palette really differs.
    explicit Watcher(QObject* target) : target_(target), appearance_(appearanceOf(target))
    {
        target->installEventFilter(this);
    }

    std::vector<std::shared_ptr<Registration>> registrations;

    void changed(const QString& keyPath)
    {
        // Matches are copied first, so a callback that adds or removes registrations changes the
        // vector and not this list.
        std::vector<std::shared_ptr<Registration>> matching;
        for (const auto& registration : registrations)
            if (registration->keyPath == keyPath)
                matching.push_back(registration);
        if (matching.empty())
            return;
        // One key path string and one change dictionary are shared by every observer of this
        // change.
        const auto path = make<String>(keyPath);
        const auto change = make<MutableDictionary>();
        change->setObject(Number::withUnsignedLongLong(1).get(), QStringLiteral("kind"));
        for (const auto& registration : matching)
            if (!registration->removed && target_)
                registration->method(registration->observer, path.get(), target_, change.get(), registration->context);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == target_ && event->type() == QEvent::PaletteChange) {
            // Qt also sends the event when a widget is first polished; only a palette that
            // differs from the one last seen is a change of appearance.
            const QPalette appearance = appearanceOf(target_);
            if (appearance != appearance_) {
                appearance_ = appearance;
                changed(QString::fromLatin1(kEffectiveAppearanceKeyPath));
            }
        }
        // Returning false lets the event continue on to the object.
        return false;
    }

private:
    // A widget's palette, read through its property so that the bridge needs no widgets.
    static QPalette appearanceOf(const QObject* object) { return object->property("palette").value<QPalette>(); }

    QPointer<QObject> target_;
    QPalette appearance_;
};

std::unordered_map<const QObject*, std::unique_ptr<Watcher>>& watchers()
{
    // Never destroyed: observed objects that outlive the statics still reach it.
    static auto& map = *new std::unordered_map<const QObject*, std::unique_ptr<Watcher>>;
    return map;
}

}

void addObserverForKeyPath(QObject* object, Object* observer, KeyValueObservingMethod method, const QString& keyPath,
                           uint64_t, std::intptr_t context)
{
    if (!object || !observer || !method)
        return;
    if (keyPath != QLatin1String(kEffectiveAppearanceKeyPath))
        log(QStringLiteral("Key-value observing: \"%1\" of a %2 is never reported")
                .arg(keyPath, QString::fromLatin1(object->metaObject()->className())));
    // operator[] makes an empty entry for a first registration, and the entry is filled just
    // below.
    auto& watcher = watchers()[object];
    if (!watcher) {
        watcher = std::make_unique<Watcher>(object);
        // The entry goes when the object is destroyed, and the watcher and every registration go
        // with it; the lambda keeps the address as the key.
        QObject::connect(object, &QObject::destroyed, [object] { watchers().erase(object); });
    }
    watcher->registrations.push_back(std::make_shared<Registration>(Registration{observer, method, keyPath, context}));
}

void removeObserverForKeyPath(QObject* object, Object* observer, const QString& keyPath)
{
    const auto found = watchers().find(object);
    if (found == watchers().end())
        return;
    auto& registrations = found->second->registrations;
    // Searching from the back finds the most recent match: of two registrations made for one
    // observer and key path, the second is removed.
    const auto last = std::find_if(registrations.rbegin(), registrations.rend(), [&](const auto& registration) {
        return registration->observer == observer && registration->keyPath == keyPath;
    });
    if (last == registrations.rend())
        return;
    (*last)->removed = true;
    // std::next(last).base() turns the reverse iterator into a forward one at the same element.
    registrations.erase(std::next(last).base());
}

int keyPathRegistrationCount(const Object* observer)
{
    int count = 0;
    for (const auto& [object, watcher] : watchers())
        count += int(std::count_if(watcher->registrations.begin(), watcher->registrations.end(),
                                   [observer](const auto& registration) { return registration->observer == observer; }));
    return count;
}

}
