#pragma once
// Writes the help search index that KLLexiconReader reads, and gathers its words from a
// folder of help pages. The index tool (klexwriter) runs this at build time over the
// staged help book; tests run it directly.
#include "help/KLLexiconReader.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <map>
#include <vector>

namespace lexicon {

// The index data for keys and their values. Keys are stored lower-cased; an empty key
// or one longer than 255 bytes in UTF-8 is left out. The writer adds "slotCount" (the
// offsets table's size) to meta. Returns empty with the reason in error when the data
// cannot be written in the format (meta above 65535 bytes, a bucket above 65535 entries,
// offsets beyond 32 bits).
QByteArray writeLexicon(const std::map<QString, QByteArray>& entries, KLLexiconReader::Meta meta, bool bigEndian,
                        QString& error);

// A page in which a word occurs: its path relative to the content folder, its title and
// a short description, both as HTML text (the search puts them into its page unchanged).
struct PageHit {
    QString path;
    QString title;
    QString description;
};

// What one page gives the index: its hit and the words of its title and text.
struct PageWords {
    PageHit hit;
    QStringList words; // lower-cased, each once
};
PageWords wordsOfPage(const QString& relativePath, const QString& html);

// The values of the help search: for each word, the JSON array of the pages that hold
// it ({"rPth", "titl", "desc"}), pages in path order.
std::map<QString, QByteArray> helpIndexEntries(const std::vector<PageWords>& pages);

// Every ".html" and ".htm" page under contentFolder, in path order, indexed; the result
// is the index file's data, or empty with the reason in error.
QByteArray lexiconForHelpFolder(const QString& contentFolder, QString& error);

}
