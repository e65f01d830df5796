#pragma once
// The AppKit module's colours, fonts, appearance, file-type icons, AppKit's own user
// defaults and the counted animation grouping. Colours come from the desktop's palette,
// fonts from its system font. Main thread only.
#include "bridge/nsCollections.h"
#include "bridge/nsAppKit.h"

#include <QString>

class QObject;
#include <cstdint>

namespace AppKit {

enum NSTextAlignment : int64_t { NSTextAlignmentLeft = 0, NSTextAlignmentRight = 1, NSTextAlignmentCenter = 2,
                                 NSTextAlignmentJustified = 3, NSTextAlignmentNatural = 4 };
enum NSAnimationEffect : int64_t { NSAnimationEffectDisappearingItemDefault = 0, NSAnimationEffectPoof = 10 };
enum NSBorderType : int64_t { NSNoBorder = 0, NSLineBorder = 1, NSBezelBorder = 2, NSGrooveBorder = 3 };
enum NSScrollerStyleValue : int64_t { NSScrollerStyleLegacy = 0, NSScrollerStyleOverlay = 1 };

inline NSTextAlignment NSTextAlignment_center() { return NSTextAlignmentCenter; }
inline NSTextAlignment NSTextAlignment_right() { return NSTextAlignmentRight; }

// The alternating row backgrounds (base, then alternate base).
ns::Ref<ns::Array> NSColor_alternatingContentBackgroundColors();
ns::Ref<ns::Color> NSColor_selectedContentBackgroundColor();
// The selection of a view that does not have the focus: the palette's inactive
// highlight, or a neutral grey when the palette has one highlight for both.
ns::Ref<ns::Color> NSColor_unemphasizedSelectedContentBackgroundColor();
// The colours of text and controls in the appearance the view or window draws in
// (NSAppearance_of; nil gives the application's): a text field's background, a field's
// placeholder text, a control's text, the highlight of a selected control and the
// shadow colour. Each answers a new colour, asked afresh at every call, so a change of
// appearance shows at the next drawing.
ns::Ref<ns::Color> NSColor_textBackgroundColor(const QObject* view = nullptr);
ns::Ref<ns::Color> NSColor_placeholderTextColor(const QObject* view = nullptr);
ns::Ref<ns::Color> NSColor_controlTextColor(const QObject* view = nullptr);
ns::Ref<ns::Color> NSColor_selectedControlColor(const QObject* view = nullptr);
ns::Ref<ns::Color> NSColor_shadowColor(const QObject* view = nullptr);
// The text colour of a destructive menu item in a dark appearance: (1, 140/255,
// 129/255) from macOS 11, the system red before.
ns::Ref<ns::Color> NSColor_destructiveLabelDarkVariant();

// The family of the desktop's system font. This desktop names fonts by family alone,
// so the weight and size do not change the answer; callers apply the weight themselves.
QString NSFont_systemFontName(const QString& weightName, float size, bool monospacedDigits);
// The AppKit weight constant of that name ("NSFontWeightMedium" 0.23); 0 when unknown.
double NSFont_weight(const QString& weightName);

// The name of the appearance drawing happens in: "NSAppearanceNameDarkAqua" when the
// desktop's palette is dark, else "NSAppearanceNameAqua".
QString NSAppearance_current();
// The name of the appearance a view or window draws in, the one answer every caller
// uses: the name given to it or to the nearest object above it that was given one
// (kAppearanceNameProperty), else the application's.
QString NSAppearance_of(const QObject* viewOrWindow);
// The dynamic property that holds an appearance given to a view or window.
inline constexpr char kAppearanceNameProperty[] = "NSAppearanceName";
// Whether the appearance's name contains "Dark".
bool NSAppearance_isDark(const QString& appearanceName);

// The desktop's icon for a file type: an extension ("pdf"), a type identifier
// ("public.folder") or a classic type code in quotes ("'APPL'").
ns::Ref<ns::Image> NSImageForFileType(const QString& fileType);

// AppKit's "NSCloseAlwaysConfirmsChanges" (false when absent).
bool NSCloseAlwaysConfirmsChanges();
// AppKit's "NSQuitAlwaysKeepsWindows"; when absent, whether the system has sharing
// services (every system that has window restoration does).
bool NSQuitAlwaysKeepsWindows();

// Animation groups opened through this module and not yet closed.
inline int64_t NSAnimationContext_isWithinGroup = 0;
void NSAnimationContext_beginGrouping();
void NSAnimationContext_endGrouping();
// Closes every open group and sets the count to 0.
void NSAnimationContext_endAllGrouping();

}
