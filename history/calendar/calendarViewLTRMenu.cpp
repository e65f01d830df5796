/*
 * Builds the calendar grid's contextual menu from the item last under the pointer and carries out
 * the chosen command. Each entry is tagged either with a string command or with an fw::Date for a
 * new note at the clicked time, and the action handler tells the two apart by the tag's type. The
 * string commands act on lastMouseOver again when chosen. Removing a note deletes its database
 * row, drops it from notes, relays out the grid and posts a note-written notice.
 */
#include "history/calendar/calendarViewLTR.h"

#include "bridge/AppKitImages.h"
#include "bridge/ui/AppKitViews.h"
#include "fw/ui/DialogHost.h"
#include "history/notes/manualNoteEntry.h"
#include "kit/KIVErrorDialogs.h"
#include "kit/ui/KIVAppearance.h"
#include "kit/ui/KIVMenus.h"
#include "tracking/items/shChartDarkWake.h"
#include "tracking/items/shChartNote.h"
#include "tracking/items/shChartScreenEvent.h"
#include "tracking/nocturoDatabase.h"

#include <QAction>
#include <QMenu>
#include <QPixmap>

#include <algorithm>
#include <cmath>

namespace {

// An item of the contextual menu: its caption, its tag and its icon, scaled and padded
// to the menu-item icon size.
QAction* addContextualItem(QMenu& menu, const QString& caption, const QVariant& tag, ns::Ref<ns::Image> icon)
{
    QAction* action = menu.addAction(caption);
    action->setData(tag);
    // When scaling yields no image, the item simply has no icon.
    if (ns::Ref<ns::Image> sized = AppKit::NSImage_scaleAndPadToSize(icon.get(), 0, 0))
        action->setIcon(QIcon(QPixmap::fromImage(sized->image())));
    return action;
}

QAction* addNamedIconItem(QMenu& menu, const QString& caption, const QString& tag, const QString& imageName)
{
    return addContextualItem(menu, caption, tag, AppKit::NSImage_withName(imageName));
}

bool isNewNoteTag(const QVariant& tag) { return tag.metaType() == QMetaType::fromType<fw::Date>(); }

// The sheet for a note of this calendar's history, over the window of the grid.
manualNoteEntry* openNoteSheet(nocturoDatabase* database, QWidget& grid,
                               const std::function<void(manualNoteEntry&)>& prepare)
{
    // The database is set before prepare runs, so the preparation step already finds it on the
    // sheet.
    auto* sheet = fw::Window::create<manualNoteEntry>();
    sheet->database = database;
    prepare(*sheet);
    sheet->ShowWithin(*grid.window());
    return sheet;
}

// Removing a note cannot be undone, so the user confirms it first.
bool confirmNoteRemoval(QWidget& grid)
{
    fw::DialogRequest request;
    request.message = QStringLiteral("Do you want to remove this note?");
    request.explanation = QStringLiteral("The note is deleted from the history. This cannot be undone.");
    request.icon = fw::DialogIcon::Caution;
    request.actionCaption = QStringLiteral("Remove");
    request.cancelCaption = fw::DialogRequest::kCancel;
    request.within = grid.window();
    // Only the Remove button confirms; any other button counts as no.
    return fw::DialogHost::run(request).button == fw::DialogButton::Action;
}

}

bool calendarViewLTR::calendarGrid_ConstructContextualMenu(fw::Canvas& sender, QMenu& base, int x, int y)
{
    (void)sender;
    const auto getInfo = [] { return AppKit::NSImage_withName(QStringLiteral("NSGetInfoOutline")); };
    // A dark wake offers its own details and, through its parent record, selection and details of
    // the Screen Off event.
    if (dynamic_cast<shChartDarkWake*>(lastMouseOver.get())) {
        addContextualItem(base, QStringLiteral("View Insomnia details..."), QStringLiteral("log"), getInfo());
        base.addSeparator();
        addNamedIconItem(base, QStringLiteral("Select Screen Off event"), QStringLiteral("swp"),
                         QStringLiteral("NSEffect"));
        addContextualItem(base, QStringLiteral("View Screen Off details..."), QStringLiteral("pLog"), getInfo());
    } else if (dynamic_cast<shChartScreenEvent*>(lastMouseOver.get())) {
        addContextualItem(base, QStringLiteral("View Screen Off details..."), QStringLiteral("log"), getInfo());
    } else if (auto* note = dynamic_cast<shChartNote*>(lastMouseOver.get())) {
        if (note->editable) {
            addContextualItem(base, QStringLiteral("Edit Note"), QStringLiteral("editNote"),
                              AppKit::NSImage_withSymbolNameAndFallBack(QStringLiteral("square.and.pencil"),
                                                                       QStringLiteral("Edit"),
                                                                       QStringLiteral("square.and.pencilTemplate")));
            base.addSeparator();
            QAction* remove = addNamedIconItem(base, QStringLiteral("Remove Note"), QStringLiteral("removeNote"),
                                               QStringLiteral("NSCircleDelete"));
            KIV::markAsDestructive(*remove);
        } else {
            base.addAction(QStringLiteral("Note is not editable"))->setEnabled(false);
        }
        // Returning here keeps the new-note entry off a note's menu; every other case falls
        // through to it.
        return true;
    }

    // A new note at the time under the pointer, inside the grid's height only. Before
    // the first layout there is no grid to point into.
    if (!gridRect || !leftMostDay || dayWidth <= 0 || gridRectVerticalScale <= 0)
        return true;
    // Outside the grid's vertical extent there is no time of day to offer.
    if (!(gridRect->top() < y && y < gridRect->bottom()))
        return true;
    if (!base.isEmpty())
        base.addSeparator();
    // Columns count from the period's first day, which may lie left of the canvas.
    const qint64 column = qint64(std::floor((x - anchor.x) / dayWidth));
    const double intoGrid = (y - gridRect->top()) / gridRectVerticalScale;
    // Seconds back from the end of the day. Newest first, the grid's top is the end of the day, so
    // the distance from the top already counts back; otherwise it counts forward and is taken from
    // 86400. At 0.01 points per second, 240 points down is 24000 s, which in oldest-first order
    // becomes 62400 s before the end, just before 6:40 am.
    const qint64 secondsBefore = qint64(std::trunc(verticalOrderNewestFirst() ? intoGrid : 86400 - intoGrid));
    // leftMostDay is the last second of its day: move to the column's day, then back.
    fw::Date when = *leftMostDay;
    when.setDay(when.Day() + int(column));
    when.setTotalSeconds(when.TotalSeconds() - double(secondsBefore));
    addContextualItem(base, QStringLiteral("New note at ") + displayDateTime(when) + QStringLiteral("..."),
                      QVariant::fromValue(when), AppKit::NSImage_withName(QStringLiteral("text.quoteTemplate")));
    return true;
}

bool calendarViewLTR::calendarGrid_ContextualMenuAction(fw::Canvas& sender, QAction& hitItem)
{
    const QVariant tag = hitItem.data();
    if (isNewNoteTag(tag)) {
        const fw::Date when = tag.value<fw::Date>();
        // The date travels in the item's tag, so this needs no pointer state.
        openNoteSheet(database, sender, [&](manualNoteEntry& sheet) { sheet.setDateTime(when); });
        return true;
    }
    // Every other command acts on lastMouseOver, so without one there is nothing to do.
    if (!lastMouseOver)
        return false;
    // Details are loaded from the database before any command uses the item.
    lastMouseOver->collectInformation(*database);
    // Lower-casing lets the menu's "pLog" tag match "plog" below.
    const QString command = tag.toString().toLower();

    if (command == QLatin1String("log")) {
        if (showDetailedInfo)
            showDetailedInfo(lastMouseOver);
        return true;
    }
    if (command == QLatin1String("swp") || command == QLatin1String("plog")) {
        auto* darkWake = dynamic_cast<shChartDarkWake*>(lastMouseOver.get());
        // Only a dark wake has a parent record to look up; any other item, or a record that is not
        // found, ends the command.
        std::shared_ptr<shChartTimedItem> sleep =
            darkWake ? findTimedItemViaRowID(darkWake->parentRecordRowID) : nullptr;
        if (!sleep)
            return false;
        if (command == QLatin1String("swp")) {
            setSelectedItem(sleep);
            return false;
        }
        sleep->collectInformation(*database);
        if (showDetailedInfo)
            showDetailedInfo(sleep);
        return true;
    }
    if (command == QLatin1String("editnote")) {
        if (auto note = std::dynamic_pointer_cast<shChartNote>(lastMouseOver))
            openNoteSheet(database, sender, [&](manualNoteEntry& sheet) { sheet.editNote(*note); });
        return false;
    }
    if (command != QLatin1String("removenote"))
        return false;

    auto note = std::dynamic_pointer_cast<shChartNote>(lastMouseOver);
    if (!note || !confirmNoteRemoval(sender))
        return false;
    fw::RowSet rows = database->SelectSQL(QStringLiteral("SELECT rowid, * FROM events WHERE rowid = ?;"), note->rowid);
    if (rows.RowCount() == 0) {
        KIV::msgBoxError(QStringLiteral("Unable to delete the Note"), QStringLiteral("The note doesn't exist"),
                         QStringLiteral("calendarViewLTR.calendarGrid.ContextualMenuAction"));
        return true;
    }
    rows.RemoveRow();
    const std::size_t notesBefore = notes.size();
    // Walking backwards keeps erase from shifting entries not yet visited, and every copy of the
    // note is removed.
    for (std::size_t index = notes.size(); index-- > 0;) {
        if (notes[index] == note)
            notes.erase(notes.begin() + std::ptrdiff_t(index));
    }
    if (selectedItem() == note)
        setSelectedItem(nullptr);
    if (notes.size() != notesBefore) {
        if (KIV::animationUse()) {
            // The effect takes its point measured from the bottom, so the note's centre is flipped
            // against the canvas height.
            const Foundation::NSPoint centre{note->X + note->width / 2, sender.height() - (note->Y + note->height / 2)};
            AppKit::NSShowAnimationEffectInView(sender, AppKit::NSAnimationEffectPoof, centre, Foundation::NSSize{});
        }
        // Relaid out only when the list shrank; this rebuilds the column lookups without the note.
        updateLayout();
    }
    // Every other view of this history reloads.
    manualNoteEntry::postNoteWritten(note->rowid, database);
    return false;
}
