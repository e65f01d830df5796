#include "history/calendar/calendarViewLTR.h"

#include "bridge/Foundation.h"
#include "bridge/nsUserDefaults.h"
#include "controls/dressing/contentCacheCanvas.h"
#include "controls/integration/NSScrollView.h"


namespace {

void writeCalendarLTRPreference(bool value, const QString& key)
{
    ns::UserDefaults& defaults = Foundation::NSUserDefaults_standard ? *Foundation::NSUserDefaults_standard
                                                                     : *ns::UserDefaults::standardUserDefaults();
    defaults.setBool(value, key);
}

}

calendarViewLTR::calendarViewLTR(QWidget* parent) : calendarViewBase(parent) {}

NSScrollView* calendarViewLTR::NSScrollView1() const { return nullptr; }

fw::Canvas* calendarViewLTR::calendarGrid() const { return nullptr; }

fw::SegmentedButton* calendarViewLTR::pageSwitcher() const { return nullptr; }

fw::Canvas* calendarViewLTR::headerColumn() const { return nullptr; }

contentCacheCanvas* calendarViewLTR::contentCacheCanvas1() const { return nullptr; }

calendarViewLTR::_wrapper_rippler* calendarViewLTR::rippler() const { return nullptr; }

void calendarViewLTR::_CreateControls0() {}

void calendarViewLTR::NSScrollView1_Open(NSScrollView& sender) { (void)sender; }

void calendarViewLTR::NSScrollView1_scrollChanged(NSScrollView& sender, const QRectF& rect)
{
    (void)sender;
    (void)rect;
}

calendarViewLTR::~calendarViewLTR() = default;

void calendarViewLTR::setIsRollingView(bool value)
{
    misRolling = value;
    writeCalendarLTRPreference(value, QStringLiteral("nocturo.calendarView.isRollingView"));
}

void calendarViewLTR::setShow14Days(bool value)
{
    mshow14Days = value;
    writeCalendarLTRPreference(value, QStringLiteral("nocturo.calendarView.show14Days"));
}

