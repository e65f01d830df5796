#pragma once
// NSDocument as the program uses it: a document that knows its file. Made for a file
// that exists, it follows the file across renames and moves on its volume, as a file
// reference URL does; otherwise it keeps the path it was given.
#include "bridge/FileReference.h"
#include "bridge/nsValues.h"

#include <QString>

namespace ns {

class Document : public Object {
public:
    Document();

    // The file's URL now: where a followed file is, else the URL that was set.
    Ref<URL> fileURL() const;
    void setFileURL(const URL* url);
    // The file's name as the desktop shows it; "Untitled" without a file.
    QString displayName() const;

private:
    Ref<URL> url_;
    FileReference followed_;
};

}
