/*
 * Constructs the settings editor: the window's fixed size first, then the controls, then the Music
 * script runner. The file also answers for the editor's controls. Single controls come back as
 * references to the pointers the form stored. Array members are found by searching their array for
 * the matching Index, so an index an array lacks answers null. The Option-key query can be swapped
 * for tests through one static function shared by every editor.
 */
#include "settings/settingUI5.h"

#include "controls/dressing/contentCacheCanvas.h"
#include "fw/ui/Canvas.h"
#include "fw/ui/SegmentedButton.h"
#include "kit/KIVLocalizedText.h"
#include "tracking/actions/Wakegate.h"

#include <QGuiApplication>

namespace {

// The member of a control array with that index, or null: arrays may have gaps.
std::function<bool()>& settingUI5OptionKeyForTesting()
{
    // A function-local static, shared by all editors; while it is empty, the keyboard is asked.
    static std::function<bool()> down;
    return down;
}

// A linear scan that matches Index, not vector position. If an array holds members 1, 2, 3 and 5,
// asking for 4 answers null and asking for 5 answers the fourth member.
template <class Member>
Member* memberWithIndex(const std::vector<Member*>& members, qint64 index)
{
    for (Member* member : members) {
        if (member->Index == index)
            return member;
    }
    return nullptr;
}

}

namespace settingUI5Controls {

// Each member's Index is fixed at construction and never changes.
iconWell::iconWell(QWidget* parent, qint64 index) : fw::ImageWell(parent), Index(index) {}

sleepValue::sleepValue(QWidget* parent, qint64 index) : checkboxWithTag(parent), Index(index) {}

infoLabel::infoLabel(QWidget* parent, qint64 index) : fw::Label(parent), Index(index) {}

collectionHeader::collectionHeader(QWidget* parent, qint64 index) : fw::Label(parent), Index(index) {}

optionTitle::optionTitle(QWidget* parent, qint64 index) : fw::Label(parent), Index(index) {}

warningLabel::warningLabel(QWidget* parent, qint64 index) : fw::Label(parent), Index(index) {}

QString warningLabel::kCaptionPreventsSleep(const QString& language)
{
    return KIV::localizedText("settingUI5.warningLabel.kCaptionPreventsSleep", "This Mac won't fall asleep", language);
}

panelSep::panelSep(QWidget* parent, qint64 index) : fw::Separator(parent), Index(index) {}

valueIndicator::valueIndicator(QWidget* parent, qint64 index) : fw::Label(parent), Index(index) {}

scriptEnabled::scriptEnabled(QWidget* parent, qint64 index) : checkboxWithTag(parent), Index(index) {}

}

settingUI5::settingUI5(QWidget* parent) : fw::Window(parent)
{
    // The window takes its size first: the controls' locks measure from the size they
    // were placed in.
    Layout();
    CreateControls();
    // Runs once per editor built, after the controls exist.
    installMusicScriptRunner();
}

settingUI5::~settingUI5() = default;

bool settingUI5::optionKeyDown()
{
    // A non-empty test function takes precedence over the keyboard.
    if (const std::function<bool()>& down = settingUI5OptionKeyForTesting())
        return down();
    // Option is Qt's Alt modifier on the Mac. The query reads the keys held now, not those of the
    // last event.
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier);
}

void settingUI5::setOptionKeyForTesting(std::function<bool()> down)
{
    // Passing an empty function puts the keyboard back in charge.
    settingUI5OptionKeyForTesting() = std::move(down);
}

fw::Canvas& settingUI5::controlHolder() const
{
    // These references dereference the pointers the form stored, so they are only usable once
    // CreateControls has run, which the constructor does.
    return *controlHolder_;
}

settingUI5Controls::iconWell* settingUI5::iconWell(qint64 index) const
{
    return memberWithIndex(iconWells_, index);
}

settingUI5Controls::sleepValue* settingUI5::sleepValue(qint64 index) const
{
    return memberWithIndex(sleepValues_, index);
}

settingUI5Controls::infoLabel* settingUI5::infoLabel(qint64 index) const
{
    return memberWithIndex(infoLabels_, index);
}

settingUI5Controls::collectionHeader* settingUI5::collectionHeader(qint64 index) const
{
    return memberWithIndex(collectionHeaders_, index);
}

settingUI5Controls::optionTitle* settingUI5::optionTitle(qint64 index) const
{
    return memberWithIndex(optionTitles_, index);
}

settingUI5Controls::warningLabel* settingUI5::warningLabel(qint64 index) const
{
    return memberWithIndex(warningLabels_, index);
}

fw::PushButton& settingUI5::notificationsButton() const
{
    return *notificationsButton_;
}

fw::PushButton& settingUI5::button_appleMusicAuthorize() const
{
    return *button_appleMusicAuthorize_;
}

settingUI5Controls::panelSep* settingUI5::panelSep(qint64 index) const
{
    return memberWithIndex(panelSeps_, index);
}

fw::TextField& settingUI5::displaySleepTimer() const
{
    return *displaySleepTimer_;
}

settingUI5Controls::valueIndicator* settingUI5::valueIndicator(qint64 index) const
{
    return memberWithIndex(valueIndicators_, index);
}

fw::Label& settingUI5::smartPowerNapDescription() const
{
    return *smartPowerNapDescription_;
}

fw::CheckBox& settingUI5::smartPowerNap() const
{
    return *smartPowerNap_;
}

fw::PushButton& settingUI5::button_saveSettings() const
{
    return *button_saveSettings_;
}

fw::PushButton& settingUI5::button_cancel() const
{
    return *button_cancel_;
}

fw::PushButton& settingUI5::button_showHelp() const
{
    return *button_showHelp_;
}

fw::SegmentedButton& settingUI5::sourceSelector() const
{
    return *sourceSelector_;
}

contentCacheCanvas& settingUI5::contentCacheCanvas1() const
{
    return *contentCacheCanvas1_;
}

settingUI5Controls::scriptEnabled* settingUI5::scriptEnabled(qint64 index) const
{
    return memberWithIndex(scriptEnableds_, index);
}

fw::Label& settingUI5::smartPowerNapRequires() const
{
    return *smartPowerNapRequires_;
}

fw::PushButton& settingUI5::button_revertToDefaults() const
{
    return *button_revertToDefaults_;
}

void settingUI5::Layout()
{
    setWindowTitle(QStringLiteral("Untitled"));
    // Minimum, maximum and size are one: the editor cannot be resized.
    setFixedSize(660, 755);
}
