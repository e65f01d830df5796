/*
 * Builds the application's shared menu bar from tables of rows, one table per menu, and answers
 * named items of it. The constructor adds the File, Edit, View, Window and Help menus in that
 * order and hands each table to addMenuRows. addMenuRows turns each row into an item or, for a
 * submenu row, an empty menu. instance() creates the single bar on first use and keeps it. The
 * accessors at the end look items up by the names given in the rows, so a row that is renamed must
 * be renamed there too.
 */
#include "kit/ui/MainMenuBar.h"

#include "kit/ApplicationInfo.h"
#include "kit/KIVInfo.h"
#include "kit/templateStrings.h"

#include <QStringList>

namespace {

using MenuKind = fw::MenuItem::Kind;

// One row of a menu: a caption of "-" is a separator; a row with `submenu` set becomes a
// menu that another part of the program fills.
struct MenuRow {
    // The name other code finds the item by; each row, separators included, has its own.
    const char* name;
    QString caption;
    // Shortcut text as the framework reads it, such as "Cmd+Shift+S"; rows without a shortcut give
    // an empty string.
    const char* shortcut;
    // True unless a row passes kManuallyEnabled.
    bool autoEnabled = true;
    // Rows for the quit, preferences and application items carry their kind here; all others stay
    // Plain.
    MenuKind kind = MenuKind::Plain;
    bool submenu = false;
};

// Names the false passed as autoEnabled, so a row reads as manually enabled rather than ending in
// a bare false.
constexpr bool kManuallyEnabled = false;

const QString kSeparatorCaption = QStringLiteral("-");

void addMenuRows(fw::MenuItem& menu, const std::vector<MenuRow>& rows)
{
    // Items are added in the order of the rows.
    for (const MenuRow& row : rows) {
        const QString name = QLatin1String(row.name);
        // A submenu row's shortcut and kind are never used; only its name and caption reach
        // addMenu.
        fw::MenuItem& item = row.submenu ? menu.addMenu(name, row.caption)
                                         : menu.addItem(name, row.caption, QLatin1String(row.shortcut), row.kind);
        // Applied to submenus as well as items.
        item.setAutoEnabled(row.autoEnabled);
    }
}

}

MainMenuBar::MainMenuBar()
{
    // Read once, then put into the two Help captions that name the publisher.
    const QString publisher = KIV::infoPublisherName(kit::application());

    // Open Recent becomes an empty submenu here; the kit's Open Recent helper fills it later.
    addMenuRows(addMenu(QStringLiteral("FileMenu"), QStringLiteral("&File")),
                {
                    {"FileOpen", QStringLiteral("Open..."), "Cmd+O"},
                    {"FileOpenRecent", QStringLiteral("Open Recent"), "", true, MenuKind::Plain, true},
                    {"UntitledSeparator", kSeparatorCaption, ""},
                    {"FileClose", templateStrings::kFileClose(), "Cmd+W"},
                    {"FileCloseAll", QStringLiteral("Close All"), "Cmd+Option+W"},
                    {"FileSave", QStringLiteral("Save"), "Cmd+S"},
                    {"FileDuplicate", QStringLiteral("Duplicate"), "Cmd+Shift+S"},
                    {"FileSaveAs", QStringLiteral("Save As..."), "Cmd+Shift+Option+S"},
                    {"UntitledSeparator10", kSeparatorCaption, ""},
                    {"ViewGetdetailedInfo", QStringLiteral("Get Info..."), "Cmd+I", kManuallyEnabled},
                    {"UntitledSeparator15", kSeparatorCaption, ""},
                    {"FileExport", QStringLiteral("Export..."), "Cmd+E", kManuallyEnabled},
                    {"UntitledSeparator11", kSeparatorCaption, ""},
                    {"FileQuit", QStringLiteral("Quit Nocturo"), "Cmd+Q", true, MenuKind::Quit},
                    {"UntitledSeparator5", kSeparatorCaption, ""},
                    {"FileShowInFinder", templateStrings::kShowInFinder(), "", kManuallyEnabled},
                });

    // The Preferences caption is the template string with "..." appended, so a template "X" gives
    // "X...".
    addMenuRows(addMenu(QStringLiteral("EditMenu"), QStringLiteral("&Edit")),
                {
                    {"EditUndo", QStringLiteral("Undo"), "Cmd+Z"},
                    {"EditSeparator1", kSeparatorCaption, ""},
                    {"EditCut", QStringLiteral("Cut"), "Cmd+X"},
                    {"EditCopy", QStringLiteral("Copy"), "Cmd+C"},
                    {"EditPaste", QStringLiteral("Paste"), "Cmd+V"},
                    {"EditPasteandMatchStyle", templateStrings::kEditPasteAndMatchStyle(), "Cmd+Shift+Option+V",
                     kManuallyEnabled},
                    {"EditClear", QStringLiteral("Clear"), ""},
                    {"EditSeparator2", kSeparatorCaption, ""},
                    {"EditSelectAll", QStringLiteral("Select All"), "Cmd+A"},
                    {"UntitledSeparator0", kSeparatorCaption, ""},
                    {"EditFind", QStringLiteral("Find..."), "Cmd+F", kManuallyEnabled},
                    {"EditFindNext", QStringLiteral("Find Next"), "Cmd+G", kManuallyEnabled},
                    {"UntitledSeparator13", kSeparatorCaption, ""},
                    {"EditInsertnote", QStringLiteral("Add Custom Note..."), ""},
                    {"UntitledSeparator6", kSeparatorCaption, ""},
                    {"EditPreferences", templateStrings::kCaptionPreferences() + QStringLiteral("..."), "Cmd+,", true,
                     MenuKind::Prefs},
                });

    // Unlike File and Edit, the View menu's caption has no "&" mnemonic.
    addMenuRows(addMenu(QStringLiteral("ViewMenu"), QStringLiteral("View")),
                {
                    {"ViewMainWindow", QStringLiteral("Main Window"), ""},
                    {"ViewProcessCPUUsage", QStringLiteral("Process CPU Usage"), ""},
                    {"UntitledSeparator7", kSeparatorCaption, ""},
                    {"ViewlastSleep", QStringLiteral("Latest Sleep"), "Cmd+L"},
                    {"UntitledSeparator14", kSeparatorCaption, ""},
                    {"ViewShowViewOptions", QStringLiteral("Show View Options"), "Cmd+J"},
                    {"UntitledSeparator1", kSeparatorCaption, ""},
                    {"ViewZoomtoFit", QStringLiteral("Zoom to Fit"), "Cmd+0", kManuallyEnabled},
                    {"ViewZoomIn", QStringLiteral("Zoom In"), "Cmd++", kManuallyEnabled},
                    {"ViewZoomOut", QStringLiteral("Zoom Out"), "Cmd+-", kManuallyEnabled},
                    {"UntitledSeparator4", kSeparatorCaption, ""},
                    {"ViewRefresh", QStringLiteral("Refresh"), "Cmd+R", kManuallyEnabled},
                    {"UntitledSeparator12", kSeparatorCaption, ""},
                    {"ViewEnterFullScreen", QStringLiteral("Enter Full Screen"), "Cmd+Control+F"},
                });

    // The kit fills the Window menu with the open windows.
    addMenu(QStringLiteral("WindowMenu"), QStringLiteral("Window"));

    // "About App Name" is the about item's design caption: the about window names the
    // application in it when the item is handed over at start-up.
    addMenuRows(addMenu(QStringLiteral("HelpMenu"), QStringLiteral("Help")),
                {
                    {"HelpAboutAppName", QStringLiteral("About App Name"), "", true, MenuKind::Application},
                    {"UntitledSeparator2", kSeparatorCaption, "", true, MenuKind::Application},
                    {"HelpCheckforUpdates", QStringLiteral("Check for Updates..."), "", true, MenuKind::Application},
                    {"HelpContactpublisher", QStringLiteral("Contact %1...").arg(publisher), ""},
                    {"UntitledSeparator8", kSeparatorCaption, ""},
                    {"HelpVisitpublishersWebsite", QStringLiteral("Visit %1's Website").arg(publisher), ""},
                    {"HelpJointheKelvanemailinglist", QStringLiteral("Join the Kelvane mailing list..."), ""},
                    {"HelpSpreadthewordaboutNocturo", QStringLiteral("Spread the word about Nocturo..."), ""},
                    {"UntitledSeparator3", kSeparatorCaption, ""},
                    {"ViewShowWelcomescreen", QStringLiteral("Welcome to Nocturo"), ""},
                    {"HelpApphelp", QStringLiteral("Nocturo Help"), "Cmd+?"},
                });
}

MainMenuBar& MainMenuBar::instance()
{
    // Never deleted: windows carry the bar's menus until the very end, and Qt's menus
    // must not outlive the application object, which a static's destructor would do.
    static MainMenuBar* shared = nullptr;
    if (!shared)
        shared = new MainMenuBar();
    return *shared;
}

fw::MenuItem* ViewZoomIn()
{
    // Each accessor looks its item up again on every call and builds the bar first if there is
    // none yet; the name must match the item's row in the constructor.
    return MainMenuBar::instance().Child(QStringLiteral("ViewZoomIn"));
}

fw::MenuItem* ViewZoomOut()
{
    return MainMenuBar::instance().Child(QStringLiteral("ViewZoomOut"));
}

fw::MenuItem* ViewZoomtoFit()
{
    return MainMenuBar::instance().Child(QStringLiteral("ViewZoomtoFit"));
}

fw::MenuItem* HelpApphelp()
{
    return MainMenuBar::instance().Child(QStringLiteral("HelpApphelp"));
}

fw::MenuItem* HelpAboutAppName()
{
    return MainMenuBar::instance().Child(QStringLiteral("HelpAboutAppName"));
}

fw::MenuItem* HelpCheckforUpdates()
{
    return MainMenuBar::instance().Child(QStringLiteral("HelpCheckforUpdates"));
}
