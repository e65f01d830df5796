#pragma once
// Animates the changes one method makes to the geometry and opacity of controls without
// that method knowing about animation: it makes an animator, registers the controls it
// is about to change, changes them as usual and lets the animator go. The last
// reference going (a local leaving its scope, or the last std::shared_ptr) commits:
// every changed view is put back to its recorded values and one group is queued; a
// 1 ms start timer then moves the views to their new values on KLAnimationContext.
//
// A view's frame is its QWidget geometry in its parent (on the screen for a top-level
// window), its bounds the same size at (0, 0) (Qt draws a widget in its own
// rectangle, so animating the bounds resizes it), its alpha the opacity of its
// QGraphicsOpacityEffect (1 without one) or, for a top-level window, the window's
// opacity. Main thread only.
#include "bridge/FoundationTypes.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

namespace fw {
class Control;
}

class KLControlAnimator {
public:
    using completionHandlerDelegate = std::function<void()>;

    enum AnimateBits : quint8 { animateFrame = 1, animateAlpha = 2, animateBounds = 4 };

    // One registered view's values when it was registered and at commit, and what to
    // animate. Its byte form is 145 bytes: 18 doubles (little-endian, or each reversed)
    // and the bits.
    struct NSAnimateSettings {
        Foundation::NSRect fromFrame;
        Foundation::NSRect toFrame;
        double fromAlpha = 0;
        double toAlpha = 0;
        Foundation::NSRect fromBounds;
        Foundation::NSRect toBounds;
        quint8 animateBits = 0;

        static constexpr int kByteSize = 145;
        QByteArray StringValue(bool littleEndian) const;
        // False (and nothing changed) when the bytes are not 145.
        bool setStringValue(bool littleEndian, const QByteArray& bytes);
        void EndianSwap();
        bool operator==(const NSAnimateSettings&) const = default;
    };

    struct Item {
        QPointer<QWidget> view;
        NSAnimateSettings settings;
    };

    // A committed change: queued, then running until its own completion.
    struct AnimationGroup {
        double duration = 0;
        QString timingFunction;
        QString identifier;
        std::vector<Item> items;
        completionHandlerDelegate completionHandler;
    };

    explicit KLControlAnimator(const QString& identifier);
    ~KLControlAnimator();
    KLControlAnimator(const KLControlAnimator&) = delete;
    KLControlAnimator& operator=(const KLControlAnimator&) = delete;

    // `register`: a nil control or view is ignored. Registering a view again records it
    // afresh. A view destroyed before the commit takes no part in it. A container (or
    // any other widget) registers its widget with registerNSView.
    void register_(fw::Control* control, int animateBits);
    void registerNSView(QWidget* view, int animateBits);

    [[deprecated]] void moveRectControl(fw::Control* control, int left, int top);
    [[deprecated]] void resizeRectControl(fw::Control* control, int width, int height);

    double duration() const { return mduration; }
    // Ten times the value while the Alt (Option) key is held, to watch an animation slowly.
    void setDuration(double value);
    const QString& timingFunction() const { return mtimingFunction; }
    void setTimingFunction(const QString& name);

    // Called when this animator's group has finished. A commit that animates nothing
    // still calls it, from the start timer, so a caller waiting for it never waits forever.
    completionHandlerDelegate completionHandler;
    QString identifier;
    // How the animator was had: "sharedFromCurrentAnimator" or "createdFromCurrentAnimator".
    QString debugInfo;

    // One animator shared by whoever asks while it lives; it commits when the last of
    // them lets it go.
    static std::shared_ptr<KLControlAnimator> currentAnimator();

    static inline bool debugAnimations = false;
    static inline QString defaultTimingFunction;
    static inline double defaultAnimationDuration = 0.3;

    // The class-wide state, for tests and debugging.
    static const std::vector<AnimationGroup>& queuedAnimations();
    static std::vector<AnimationGroup> runningAnimations();
    static bool startTimerPending();

    // A view's values as the animator reads and sets them.
    static Foundation::NSRect frameOf(const QWidget& view);
    static double alphaOf(const QWidget& view);
    static Foundation::NSRect boundsOf(const QWidget& view);
    static void setFrame(QWidget& view, const Foundation::NSRect& frame);
    static void setAlpha(QWidget& view, double alpha);
    static void setBounds(QWidget& view, const Foundation::NSRect& bounds);

private:
    void commit();
    static void startTimer();
    static void timerFired();
    static void animationCallBack(quint64 groupId);

    double mduration = 0.3;
    QString mtimingFunction;
    std::vector<Item> localRegistry;
    bool mcreatedGroup = false;
};
