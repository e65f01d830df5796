#pragma once
// A reference to a file that follows it when it is renamed or moved on its volume, as a
// file reference URL does: an open path descriptor, whose current name the kernel
// knows. Holding one keeps the file's inode (not its name) alive.
#include <QString>

class FileReference {
public:
    FileReference() = default;
    // A reference to what is at `path` now (a symbolic link is followed); empty when
    // nothing is there.
    explicit FileReference(const QString& path);
    ~FileReference();
    FileReference(FileReference&& other) noexcept;
    FileReference& operator=(FileReference&& other) noexcept;
    FileReference(const FileReference&) = delete;
    FileReference& operator=(const FileReference&) = delete;

    bool isEmpty() const { return fd_ < 0; }
    // Where the file is now; empty when the reference is empty or the file was deleted.
    QString currentPath() const;

private:
    int fd_ = -1;
};
