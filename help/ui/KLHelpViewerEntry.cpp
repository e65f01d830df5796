// The help window's smaller shared entry points: the application's help item and the
// vendor text, and the scroll to an anchor of the page shown.
#include "help/ui/KLHelpViewer.h"

#include "fw/ui/MainMenuBar.h"
#include "kit/KIVInfo.h"
#include "kit/KIVLocalizedText.h"
#include "kit/ui/KIVMenus.h"

void KLHelpViewer::helpMenuItem(fw::MenuItem& item)
{
    QString caption = KIV::kMenuCaptionAppNameHelp();
    const QString placeholder = QStringLiteral("<appName/>");
    // Only the first: a translation may name the application once more in its own words.
    if (const qsizetype at = caption.indexOf(placeholder); at >= 0)
        caption.replace(at, placeholder.size(), KIV::infoLocalizedAppName(kit::application()));
    item.setText(caption);
    item.setAutoEnabled(true);
    // The item keeps its name: the windows' menu accessors and the application's handler
    // find it by that name, and the handler calls helpMenuItemAction.
}

bool KLHelpViewer::helpMenuItemAction(fw::MenuItem& item)
{
    (void)item;
    showHelpHome();
    return true;
}

QString KLHelpViewer::kErrorPleaseContactVendor(const QString& language)
{
    return KIV::localizedText("KLHelpViewer.kErrorPleaseContactVendor", "Please contact the Application Vendor",
                              language);
}

void KLHelpViewer::scrollToAnchor(const QString& anchor)
{
    // The viewer runs no script, so the anchor never becomes code: it is only looked up
    // among the page's anchor names.
    HTMLViewer1().scrollToAnchor(anchor);
}
