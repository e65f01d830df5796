#pragma once
// Holds on to a document's file: either following it across renames and moves on its
// volume, or keeping the path it had. The wrapped native object is the file URL of the
// path at construction; a following reference also keeps a reference to the file.
#include "bridge/FileReference.h"
#include "bridge/OSObject.h"

#include <QFileInfo>
#include <QString>
#include <memory>
#include <optional>

namespace ns {
class URL;
}

class folderitemReference : public OSObject {
public:
    // Follows the file when it exists and useFixedPath is false; otherwise keeps the
    // path, also once a file appears there.
    folderitemReference(const QFileInfo& file, bool useFixedPath);
    ~folderitemReference() override;

    // A file item at nativePath, or nothing when there is no path.
    virtual std::optional<QFileInfo> folderitemValue() const;
    std::optional<QFileInfo> operator_convert() const { return folderitemValue(); }
    // Where the file is now: for a following reference its current path, else the file
    // at the original path when something is there, else the empty text; for a fixed
    // path that path, whether or not a file is there.
    virtual QString nativePath() const;
    // The name as the desktop shows it; this system shows every extension.
    virtual QString displayName() const;
    // The file's name, or the last component of the path it was made with.
    virtual QString name() const;
    // The folder the file is in now, as a fixed-path reference; nothing when the file
    // cannot be reached.
    virtual std::shared_ptr<folderitemReference> parent() const;
    // Whether the file can be reached; when not, errorText says why (else it is emptied).
    virtual bool isValid(QString& errorText) const;

    QFileInfo otherPlatformPassthrough;  // the caller's; nothing here reads it
    QString originalPath;
    bool useFixedPath = false;

private:
    // A fixed-path reference around a URL that this object retains.
    explicit folderitemReference(ns::URL* url);
    ns::URL* url() const;

    FileReference reference_;
};
