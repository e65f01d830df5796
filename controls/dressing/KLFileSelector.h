#pragma once
// A one-line control through which the user names one file: the file's icon and name in
// a read-only field, an action menu (whose entries the owner supplies) behind a small
// gear button at its right end, and a file dragged onto it. It holds the choice as path
// text (filePath) and as a file item (folderitemValue) and tells its owner of every set.
//
// Paths come from outside (the user's settings, a drag): the selector only looks at
// their names and whether they exist. It never opens or runs a file, and shows a path's
// name as plain text.
//
// Events, each raised only when the owner set it: OpenHandler (the selector's Open,
// before its first refresh), acceptDroppedFileHandler (a file dragged on, dropped, or
// asked about through acceptDroppedFile; unset refuses every file),
// actionMenuCreateHandler (the gear was pressed: fill the new empty menu, or put
// another menu in its place), actionMenuSelectedHandler (an item was chosen from it)
// and fileChangedHandler (after every set of filePath or folderitemValue, even to the
// value it had).
#include "fw/ui/Canvas.h"
#include "fw/ui/ContainerControl.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QMimeData;

namespace FileTypeGroup1 {
struct FileType;
}
namespace fw {
class ImageWell;
class Label;
class MenuItem;
class PushButton;
}

// The selector's read-only text field.
class KLFileSelectorField : public QLineEdit, public fw::Control {
    Q_OBJECT

public:
    explicit KLFileSelectorField(QWidget* parent);
};

class KLFileSelector : public fw::ContainerControl {
    Q_OBJECT

public:
    // 300 × 22 points at (0, 0) of its parent, locked left and top.
    explicit KLFileSelector(QWidget* parent);
    ~KLFileSelector() override;

    // Raises OpenHandler, then shows the current value.
    void Open() override;

    std::function<bool(const QFileInfo& file)> acceptDroppedFileHandler;
    // menu holds a new empty menu; the owner may put another one (or none) in its place.
    std::function<void(fw::MenuItem*& menu)> actionMenuCreateHandler;
    std::function<void(fw::MenuItem& item)> actionMenuSelectedHandler;
    std::function<void()> fileChangedHandler;

    // Shown while no path is set, from the next refresh on.
    QString placeholder;
    // A free value of the owner's.
    QVariant tag;

    // The path text exactly as it was set, blanks included.
    QString filePath() const { return mfilePath; }
    // Stores the text, makes a file item of it (none for blank text; the file need not
    // exist), refreshes and raises fileChangedHandler.
    void setFilePath(const QString& path);
    // None when nothing is chosen or the path text is blank.
    std::optional<QFileInfo> folderitemValue() const { return mFolderItem; }
    // Stores the file and its path (an item with an empty path counts as none, and
    // empties the path), refreshes and raises fileChangedHandler.
    void setFolderitemValue(const std::optional<QFileInfo>& file);

    // Files of this type may be dragged onto the selector: the name of one of the
    // program's file types ("ShellScript") or a type identifier ("public.shell-script").
    // No file is taken before a type was given.
    void AcceptFileDrop(const QString& fileType);
    void AcceptFileDrop(const FileTypeGroup1::FileType& fileType);
    // The owner's answer for the file; false when it does not handle the event.
    bool acceptDroppedFile(const QFileInfo& file);
    // Whether the file is of a type given to AcceptFileDrop; decided by its name (a
    // folder by being one), never by opening it.
    bool isAcceptedFileType(const QFileInfo& file) const;

    // Shows the display for the current value: the placeholder, "Not Found "name"." with
    // the caution image, or the file's name and icon.
    void updateLabel();

    // Asks for a file with the open panel, offering the types given to AcceptFileDrop,
    // and takes a chosen file of such a type as folderitemValue. False when the panel
    // was cancelled or the file was not taken.
    bool chooseWithOpenPanel(const QString& message);

    KLFileSelectorField& fieldBackground() const { return *field_; }
    fw::Label& myLabel() const { return *label_; }
    fw::PushButton& actionButton() const { return *button_; }
    fw::ImageWell& iconView() const { return *icon_; }
    fw::Canvas& dragHandler() const { return *overlay_; }

    // An acceptable file is being dragged over the selector.
    bool isDragOver() const { return dragIsOver; }

protected:
    virtual void actionButton_Action();
    virtual void dragHandler_Paint(fw::Graphics& g);

    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    class DragOverlay;
    struct AcceptedType {
        QString identifier;
        std::shared_ptr<const FileTypeGroup1::FileType> type;  // one of the program's types
    };

    // The drag's one file, when the drag offers one and it is of an accepted type.
    std::optional<QFileInfo> draggedFile(const QMimeData* data) const;
    void setDragIsOver(bool over);
    void placeLabel();

    QString mfilePath;
    std::optional<QFileInfo> mFolderItem;
    bool dragIsOver = false;
    std::vector<AcceptedType> acceptedTypes_;

    KLFileSelectorField* field_ = nullptr;
    fw::Label* label_ = nullptr;
    fw::PushButton* button_ = nullptr;
    fw::ImageWell* icon_ = nullptr;
    fw::Canvas* overlay_ = nullptr;
};
