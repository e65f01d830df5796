#pragma once
// The program's document types: the history file, the event report, and the two types it
// reads or writes without owning them (shell scripts for the sleep actions, Zip archives
// for the export). A type's filter is what a file dialog takes; the desktop entry and the
// MIME package name the same MIME types.
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <vector>

namespace FileTypeGroup1 {

struct FileType {
    QString name;          // the type's name in the group ("sleepHistory")
    QString displayName;   // what the user reads ("Nocturo History")
    QStringList extensions;  // as declared: "sleepHistory", or ".zip" with its point
    QStringList mimeTypes;
    QString identifier;    // the uniform type identifier
    QString conformsTo;
    bool imported = false;  // a type of another program that Nocturo only reads

    // "*.sleepHistory": the extensions as name patterns, whether declared with a point
    // or without.
    QStringList patterns() const;
    // "Nocturo History (*.sleepHistory)": the type's text form, a file dialog's filter.
    QString filter() const;
    // Whether the file's name carries one of the type's extensions (letter case ignored).
    bool matches(const QFileInfo& file) const;
};

// Types added together: a file dialog given the set offers all of them at once, then
// each on its own.
class FileTypeSet {
public:
    FileTypeSet() = default;
    explicit FileTypeSet(std::vector<FileType> types) : types_(std::move(types)) {}

    const std::vector<FileType>& types() const& { return types_; }
    // A set made on the spot gives its types away, so a loop over them stays valid.
    std::vector<FileType> types() && { return std::move(types_); }
    // "Nocturo History, Zip Archive (*.sleepHistory *.zip);;Nocturo History
    // (*.sleepHistory);;Zip Archive (*.zip)"; a single type gives its own filter.
    QString filter() const;

private:
    std::vector<FileType> types_;
};

FileTypeSet operator+(const FileType& a, const FileType& b);
FileTypeSet operator+(FileTypeSet set, const FileType& type);

const FileType& sleepHistory();
const FileType& sleepEvent();
const FileType& ShellScript();
const FileType& ZipFile();

// The types Nocturo opens as its documents (the history and the event report), as the
// Open dialog offers them and the desktop entry announces them.
FileTypeSet documentTypes();

// The group's type of a file, by its extension (letter case ignored); nullptr for a file
// of no type of the group.
const FileType* typeOfFile(const QFileInfo& file);

}
