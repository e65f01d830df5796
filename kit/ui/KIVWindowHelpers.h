#pragma once
// The window half's window helpers: showing a window once it is set up, resizing it
// from its top edge, and the native documents that tie a window to its file and to the
// recent documents.
//
// The recent documents are the list the kit keeps in the standard user defaults under
// "NSRecentDocuments": paths, newest first, at most 10, each once.
#include "bridge/nsDocument.h"
#include "kit/ApplicationInfo.h"

#include <QFileInfo>
#include <QStringList>
#include <functional>
#include <optional>

class QWidget;

namespace fw {
class Window;
}

namespace KIV {

// Shows the window once the current event has finished setting it up: at once when it
// has visible child windows (sheets, popovers), else hidden now and shown 1 ms later.
void showWhenReady(QWidget& window);

// Gives the window a content area of width × height (0 or less keeps that dimension),
// its top edge staying where it is. display is kept for the callers' sake: the window
// always redraws.
void smoothResize(QWidget& window, double width, double height, bool display);

// The height of the window's title bar and, for a framework window, its menu bar.
double NSWIndow_chromeHeight(const QWidget& window);

// The file the window represents, or nothing.
std::optional<QFileInfo> representedFolderitem(const QWidget& window);

// A new document for the file (following it when it exists); nil for no file.
ns::Ref<ns::Document> NSDocumentCreateFromFolderItem(const std::optional<QFileInfo>& file);
// Ties the document to the window: the window represents its file and takes its name
// as its title.
void setNSDocument(QWidget& window, ns::Document* document);
ns::Document* NSDocument(const QWidget& window);
// Records the document's file as the newest recent document.
void NSDocumentAddToRecentItems(const ns::Document* document);

// The first open framework window whose document (else whose represented file) is the
// file; nil when none is.
fw::Window* findWindowForFile(const kit::ApplicationInfo& app, const QFileInfo& file);

// The recent documents, newest first, as stored.
QStringList recentDocumentPaths();
void noteRecentDocument(const QString& path);
void clearRecentDocuments();
// Called after every change of the recent documents (the Open Recent menus rebuild).
void onRecentDocumentsChanged(std::function<void()> listener);

}
