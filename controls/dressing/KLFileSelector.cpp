/*
 * Builds the file selector from five stacked children: a read-only field as background, the name
 * label, the gear button, the file icon, and a transparent overlay on top. It keeps the choice in
 * mfilePath and mFolderItem. Every set goes through setFilePath or setFolderitemValue, which
 * refresh the display with updateLabel and then raise fileChangedHandler. A drag is judged twice:
 * draggedFile checks its first URL against the types gathered by AcceptFileDrop, then
 * acceptDroppedFile asks the owner. Only when both agree does dragIsOver turn on, and the overlay
 * then paints a frame.
 */
#include "controls/dressing/KLFileSelector.h"

#include "bridge/AppKitFunctions.h"
#include "bridge/AppKitImages.h"
#include "bridge/Foundation.h"
#include "bridge/nsObject.h"
#include "bridge/ui/AppKitViews.h"
#include "fw/ui/ImageWell.h"
#include "fw/ui/Label.h"
#include "fw/ui/MainMenuBar.h"
#include "fw/ui/PushButton.h"
#include "kit/FileTypeGroup1.h"
#include "kit/KIVDialogs.h"
#include "kit/KIVFileNames.h"
#include "kit/KIVTypeIdentifiers.h"
#include "kit/ui/KIVMenus.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>
#include <QUrl>

namespace {

// The program's file types, which AcceptFileDrop also takes by name.
const FileTypeGroup1::FileType* fileSelectorTypeNamed(const QString& name)
{
    // Matches on the type's name, case-insensitively, so "shellscript" finds ShellScript. An
    // unknown name returns null, and AcceptFileDrop then keeps the text as a type identifier.
    for (const FileTypeGroup1::FileType* type : {&FileTypeGroup1::sleepHistory(), &FileTypeGroup1::sleepEvent(),
                                                 &FileTypeGroup1::ShellScript(), &FileTypeGroup1::ZipFile()}) {
        if (type->name.compare(name, Qt::CaseInsensitive) == 0)
            return type;
    }
    return nullptr;
}

// The text shown for a path whose file is missing: its last "/"-separated field.
QString fileSelectorLastField(const QString& path)
{
    // Section -1 is the text after the last "/": "/a/b/c.txt" gives "c.txt". A path ending in "/"
    // gives an empty string, and a path without "/" comes back whole.
    return path.section(QLatin1Char('/'), -1);
}

}

// The overlay that shows the drag highlight. It lets the pointer through to the
// controls below it, so the gear button takes its presses; drags reach the selector,
// which handles them for it.
class KLFileSelector::DragOverlay : public fw::Canvas {
public:
    DragOverlay(KLFileSelector& selector) : fw::Canvas(&selector), selector_(selector)
    {
        // Transparent to the mouse so that presses reach the gear button beneath it; the overlay
        // only paints.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setAutoFillBackground(false);
    }

    void Paint(fw::Graphics& g, const fw::PaintAreas& areas) override
    {
        (void)areas;
        // Painting is handed to the selector's virtual dragHandler_Paint, so a subclass can change
        // the highlight.
        selector_.dragHandler_Paint(g);
    }

private:
    KLFileSelector& selector_;
};

KLFileSelectorField::KLFileSelectorField(QWidget* parent) : QLineEdit(parent), fw::Control(static_cast<QWidget&>(*this))
{
}

KLFileSelector::KLFileSelector(QWidget* parent) : fw::ContainerControl(parent)
{
    setLocks(true, true, false, false);
    setFocusPolicy(Qt::NoFocus);
    // Sized first, so the controls' locks measure from the form's size.
    QWidget::setGeometry(0, 0, 300, 22);
    // Drags that the controls below the pointer do not take come here.
    setAcceptDrops(true);

    // Children are created bottom to top: the field first lies under everything, and the overlay,
    // made last, lies over all of them.
    field_ = new KLFileSelectorField(this);
    field_->QWidget::setGeometry(0, 0, 300, 22);
    field_->setLocks(true, true, true, true);
    field_->setReadOnly(true);
    field_->setFrame(true);
    // The field takes no dragged files or text, and shows no text cursor.
    field_->setAcceptDrops(false);
    field_->setCursor(Qt::ArrowCursor);

    label_ = new fw::Label(this);
    // This left edge is only a start; placeLabel moves it beside the icon at 4 on each refresh.
    label_->QWidget::setGeometry(10, 1, 259, 20);
    label_->setLocks(true, true, true, false);
    label_->setText(QStringLiteral("Untitled"));
    label_->setWordWrap(false);
    label_->setTextInteractionFlags(Qt::NoTextInteraction);
    label_->setAcceptDrops(false);

    button_ = new fw::PushButton(this);
    button_->QWidget::setGeometry(276, 0, 20, 20);
    // Held at the top and right, so the gear keeps its place at the right end as the selector
    // widens.
    button_->setLocks(false, true, true, false);
    button_->setFlat(true);
    button_->setFocusPolicy(Qt::TabFocus);
    // Without the named image the button shows no icon but still opens the menu.
    if (ns::Ref<ns::Image> gear = AppKit::NSImage_withName(QStringLiteral("NSImageNameActionTemplate"))) {
        button_->setIcon(QIcon(QPixmap::fromImage(gear->image())));
        button_->setIconSize(QSize(16, 16));
    }
    button_->ActionHandler = [this] { actionButton_Action(); };

    icon_ = new fw::ImageWell(this);
    icon_->QWidget::setGeometry(4, 3, 16, 16);
    icon_->setLocks(true, true, false, false);
    // Hidden until updateLabel shows either the caution image or the file's icon.
    icon_->hide();

    overlay_ = new DragOverlay(*this);
    overlay_->QWidget::setGeometry(0, 0, 300, 22);
    overlay_->setLocks(true, true, true, true);
}

KLFileSelector::~KLFileSelector() = default;

void KLFileSelector::Open()
{
    if (OpenHandler)
        OpenHandler();
    // Refreshes after the handler, so a value or placeholder the handler sets shows at once.
    updateLabel();
}

void KLFileSelector::setFilePath(const QString& path)
{
    mfilePath = path;
    // Blank text such as "  " clears the item, but mfilePath keeps the blanks exactly as given.
    if (path.trimmed().isEmpty())
        mFolderItem.reset();
    else
        mFolderItem = QFileInfo(path);
    updateLabel();
    if (fileChangedHandler)
        fileChangedHandler();
}

void KLFileSelector::setFolderitemValue(const std::optional<QFileInfo>& file)
{
    // The stored path is the absolute form, so an item for "a.txt" leaves the full path in
    // mfilePath.
    if (file && !file->filePath().isEmpty()) {
        mFolderItem = file;
        mfilePath = file->absoluteFilePath();
    } else {
        mFolderItem.reset();
        mfilePath.clear();
    }
    updateLabel();
    if (fileChangedHandler)
        fileChangedHandler();
}

void KLFileSelector::AcceptFileDrop(const QString& fileType)
{
    if (const FileTypeGroup1::FileType* type = fileSelectorTypeNamed(fileType)) {
        AcceptFileDrop(*type);
        return;
    }
    // Text naming no program type is kept trimmed as a type identifier; blank text adds nothing.
    // Repeated types are all kept.
    if (!fileType.trimmed().isEmpty())
        acceptedTypes_.push_back({fileType.trimmed(), nullptr});
}

void KLFileSelector::AcceptFileDrop(const FileTypeGroup1::FileType& fileType)
{
    // Keeps its own copy of the type, so the entry does not depend on the caller's object.
    acceptedTypes_.push_back({fileType.identifier, std::make_shared<const FileTypeGroup1::FileType>(fileType)});
}

bool KLFileSelector::acceptDroppedFile(const QFileInfo& file)
{
    return acceptDroppedFileHandler ? acceptDroppedFileHandler(file) : false;
}

bool KLFileSelector::isAcceptedFileType(const QFileInfo& file) const
{
    if (acceptedTypes_.empty() || file.filePath().isEmpty())
        return false;
    // Folders use "public.folder"; other files get an identifier from their suffix, which may be
    // empty for an unknown suffix.
    const QString identifier = file.isDir() ? QStringLiteral("public.folder") : KIV::UTIForExtension(file.suffix());
    for (const AcceptedType& accepted : acceptedTypes_) {
        // A file passes in one of two ways. Either its identifier conforms to an accepted
        // identifier, or a program type's own matches check accepts it. Folders can only pass the
        // first way.
        if (!identifier.isEmpty() && KIV::UTTypeConformsTo(identifier, {accepted.identifier}))
            return true;
        if (accepted.type && !file.isDir() && accepted.type->matches(file))
            return true;
    }
    return false;
}

void KLFileSelector::updateLabel()
{
    // Chooses one of three displays, in order: a blank path shows the placeholder; no item, or a
    // file not on disk, shows Not Found; anything else shows the name and icon.
    if (mfilePath.trimmed().isEmpty()) {
        label_->setText(placeholder);
        AppKit::setTextNSColor(*label_, AppKit::NSColor_placeholderTextColor(label_).get());
        icon_->hide();
    } else if (!mFolderItem || !QFileInfo::exists(mFolderItem->filePath())) {
        // For example, a missing "/x/report.txt" shows Not Found "report.txt".
        label_->setText(QStringLiteral("Not Found \"") + fileSelectorLastField(mfilePath) + QStringLiteral("\"."));
        AppKit::setTextNSColor(*label_, AppKit::NSColor_controlTextColor(label_).get());
        const ns::Ref<ns::Image> caution = AppKit::NSImage_withName(QStringLiteral("NSImageNameCaution"));
        icon_->setImage(caution ? caution->image() : QImage());
        icon_->show();
    } else {
        const QFileInfo file(mFolderItem->filePath());
        const QString name = file.fileName();
        // A root path has an empty fileName, so the absolute path is shown instead.
        label_->setText(name.isEmpty() ? file.absoluteFilePath() : name);
        AppKit::setTextNSColor(*label_, AppKit::NSColor_controlTextColor(label_).get());
        const ns::Ref<ns::URL> url = KIV::NSURL(file);
        const ns::Ref<ns::Image> fileIcon = Foundation::NSURL_icon(url.get());
        icon_->setImage(fileIcon ? fileIcon->image() : QImage());
        icon_->show();
    }
    // Must run after the icon was shown or hidden, because placeLabel reads the icon's visibility.
    placeLabel();
}

void KLFileSelector::placeLabel()
{
    // The label's right edge stays; its left edge moves beside the icon or in its place.
    const int right = label_->Left() + label_->Width();
    // The right edge stays at 10 + 259 = 269. With the icon shown (left 4, width 16), the label
    // starts at 26 and is 243 wide; with it hidden, it starts at 4 and is 265 wide.
    const int left = icon_->isHidden() ? icon_->Left() : icon_->Left() + icon_->Width() + 6;
    label_->setLeft(left);
    label_->setWidth(right - left);
}

void KLFileSelector::actionButton_Action()
{
    // The menu's items live in a bar of their own for as long as the menu is used.
    fw::MainMenuBar holder;
    // The menu lives inside holder, so it and any item chosen from it are valid only until this
    // method returns.
    fw::MenuItem* menu = &holder.addMenu(QStringLiteral("KLFileSelector.actionMenu"), QString());
    if (actionMenuCreateHandler)
        actionMenuCreateHandler(menu);
    // The create handler may set menu to null; then this throws and no menu appears.
    if (!menu)
        throw ns::NilObjectException("KLFileSelector.actionButton_Action: the action menu is nil");
    fw::MenuItem* chosen = KIV::popUpWithinView(*menu, 8.0, -8.0, *button_, -1);
    // A null result (nothing chosen) raises no event.
    if (chosen && actionMenuSelectedHandler)
        actionMenuSelectedHandler(*chosen);
}

bool KLFileSelector::chooseWithOpenPanel(const QString& message)
{
    fw::DialogRequest request;
    request.kind = fw::DialogKind::OpenFile;
    request.message = message;
    request.within = window();
    // Only program types add filters; types given only as identifiers add none to the panel.
    for (const AcceptedType& accepted : acceptedTypes_) {
        if (accepted.type)
            request.fileTypes << accepted.type->filter();
    }
    // Opens in the current item's folder, even when that file itself is missing.
    if (mFolderItem)
        request.folder = mFolderItem->absolutePath();
    const fw::DialogAnswer answer = KIV::runDialog(request);
    if (answer.button == fw::DialogButton::Cancel || answer.path.isEmpty())
        return false;
    const QFileInfo chosen(answer.path);
    // The panel's filters do not decide alone: a chosen file of no accepted type is refused, and
    // the current value stays.
    if (!isAcceptedFileType(chosen))
        return false;
    setFolderitemValue(chosen);
    return true;
}

std::optional<QFileInfo> KLFileSelector::draggedFile(const QMimeData* data) const
{
    // Only the drag's first item counts: one file per drag.
    if (!data || !data->hasUrls() || data->urls().isEmpty())
        return std::nullopt;
    const QUrl url = data->urls().constFirst();
    // Non-local URLs, such as web addresses, are refused.
    if (!url.isLocalFile())
        return std::nullopt;
    const QFileInfo file(url.toLocalFile());
    if (!isAcceptedFileType(file))
        return std::nullopt;
    return file;
}

void KLFileSelector::setDragIsOver(bool over)
{
    dragIsOver = over;
    // Repaints the overlay so the frame appears or disappears.
    overlay_->update();
}

void KLFileSelector::dragEnterEvent(QDragEnterEvent* event)
{
    const std::optional<QFileInfo> file = draggedFile(event->mimeData());
    // Ignoring the enter event means Qt sends no move or drop events for this drag.
    if (!file || !acceptDroppedFile(*file)) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    setDragIsOver(true);
}

void KLFileSelector::dragMoveEvent(QDragMoveEvent* event)
{
    // Moves only repeat the decision made on enter; the file is not checked again here.
    if (dragIsOver)
        event->acceptProposedAction();
    else
        event->ignore();
}

void KLFileSelector::dragLeaveEvent(QDragLeaveEvent* event)
{
    (void)event;
    setDragIsOver(false);
}

void KLFileSelector::dropEvent(QDropEvent* event)
{
    const std::optional<QFileInfo> file = draggedFile(event->mimeData());
    // Checks file and owner again at the drop, and takes the file only if both still accept it.
    if (file && acceptDroppedFile(*file)) {
        event->acceptProposedAction();
        setFolderitemValue(file);
    } else {
        event->ignore();
    }
    // Clears the highlight whether or not the drop was taken.
    setDragIsOver(false);
}

void KLFileSelector::dragHandler_Paint(fw::Graphics& g)
{
    // Outside an accepted drag the overlay paints nothing.
    if (!dragIsOver)
        return;
    const ns::Ref<ns::Color> highlight = AppKit::NSColor_selectedControlColor(this);
    QPainter& context = CoreGraphics::CGContextInstance(g);
    // A 2-point frame inside the rectangle at (1, 1), as the system frames it.
    const QRectF frame(1.0, 1.0, g.Width() - 2.0, g.Height() - 2.0);
    const QColor color = highlight ? highlight->rgb() : QColor(Qt::blue);
    // Four 2-point bars for the top, bottom, left and right. For a 300×22 selector the frame is
    // (1, 1, 298, 20), so the bars cover y 1–3 and 19–21, and x 1–3 and 297–299.
    context.fillRect(QRectF(frame.left(), frame.top(), frame.width(), 2.0), color);
    context.fillRect(QRectF(frame.left(), frame.bottom() - 2.0, frame.width(), 2.0), color);
    context.fillRect(QRectF(frame.left(), frame.top(), 2.0, frame.height()), color);
    context.fillRect(QRectF(frame.right() - 2.0, frame.top(), 2.0, frame.height()), color);
}
