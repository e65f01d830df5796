/*
 * Checks the kit's file type descriptions and its text catalogue against fixed expectations. Each
 * FileType is compared field by field and then cross-checked against the KIV type-identifier
 * lookups, so both sources agree on extension, identifier and conformance. FileTypeSet sums are
 * checked for a filter that lists the combined entry first and then each type alone. typeOfFile is
 * checked for suffix matching that ignores case. The templateStrings texts are checked too,
 * including the one caption that can be replaced and is restored by passing an empty string.
 */
#include "kit/FileTypeGroup1.h"
#include "kit/KIVTypeIdentifiers.h"
#include "kit/templateStrings.h"

#include <gtest/gtest.h>

namespace {

using FileTypeGroup1::FileType;

TEST(FileTypeGroup1, TheGroupsTypesAgreeWithTheTypeIdentifiers)
{
    struct Case {
        const FileType& type;
        const char* name;
        const char* filter;
        QStringList mimeTypes;
        const char* identifier;
        const char* conformsTo;
        bool imported;
    };
    const Case cases[] = {
        {FileTypeGroup1::sleepHistory(), "sleepHistory", "Nocturo History (*.sleepHistory)",
         {"application/x-nocturo-sleephistory"}, "com.kelvane.nocturo-sleepHistory", "public.data", false},
        {FileTypeGroup1::sleepEvent(), "sleepEvent", "Nocturo Event Report (*.sleepEvent)",
         {"application/x-nocturo-sleepevent"}, "com.kelvane.nocturo-sleepEvent", "public.data", false},
        {FileTypeGroup1::ShellScript(), "ShellScript", "Shell Script (*.sh)", {"application/x-shellscript"},
         "public.shell-script", "public.script", true},
        {FileTypeGroup1::ZipFile(), "ZipFile", "Zip Archive (*.zip)",
         {"application/zip", "application/x-zip-compressed"}, "public.zip-archive", "com.pkware.zip-archive", false},
    };
    // SCOPED_TRACE tags every failure inside the loop with the type's name, so the case that
    // failed can be identified.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.type.name, QLatin1String(c.name));
        EXPECT_EQ(c.type.filter(), QLatin1String(c.filter));
        EXPECT_EQ(c.type.mimeTypes, c.mimeTypes);
        EXPECT_EQ(c.type.identifier, QLatin1String(c.identifier));
        EXPECT_EQ(c.type.conformsTo, QLatin1String(c.conformsTo));
        EXPECT_EQ(c.type.imported, c.imported);
        // The kit's identifiers say the same of each extension.
        ASSERT_EQ(c.type.extensions.size(), 1);
        EXPECT_EQ(KIV::UTIForExtension(c.type.extensions.front()), c.type.identifier);
        // The path joins a folder that does not exist with the first pattern minus its first
        // character, so "*.zip" becomes ".../night.zip". The identifier must therefore come from
        // the name alone, not from the disk.
        EXPECT_EQ(KIV::UTI(QFileInfo(QStringLiteral("/no/such/folder/night") + c.type.patterns().front().mid(1))),
                  c.type.identifier);
        // The type's own conformsTo is passed as a one-element list.
        EXPECT_TRUE(KIV::UTTypeConformsTo(c.type.identifier, {c.type.conformsTo}));
    }
    // The Zip type's extension keeps its point; the history's has none.
    EXPECT_EQ(FileTypeGroup1::ZipFile().extensions, QStringList{".zip"});
    EXPECT_EQ(FileTypeGroup1::sleepHistory().extensions, QStringList{"sleepHistory"});
}

TEST(FileTypeGroup1, AddedTypesOfferEachAndBoth)
{
    // Adding two types yields a set whose filter starts with a combined entry, with names joined
    // by ", " and patterns by spaces. Each type's own entry follows, and ";;" separates the
    // entries.
    const FileTypeGroup1::FileTypeSet pair = FileTypeGroup1::sleepHistory() + FileTypeGroup1::ZipFile();
    EXPECT_EQ(pair.filter(), QStringLiteral("Nocturo History, Zip Archive (*.sleepHistory *.zip);;"
                                            "Nocturo History (*.sleepHistory);;Zip Archive (*.zip)"));
    // Adding a third type keeps insertion order in both the names and the patterns of the combined
    // entry.
    const FileTypeGroup1::FileTypeSet three = pair + FileTypeGroup1::sleepEvent();
    EXPECT_EQ(three.types().size(), 3u);
    EXPECT_TRUE(three.filter().startsWith(
        QStringLiteral("Nocturo History, Zip Archive, Nocturo Event Report (*.sleepHistory *.zip *.sleepEvent);;")));
}

TEST(FileTypeGroup1, TypeOfFile)
{
    struct Case {
        const char* path;
        const FileType* type;
    };
    // Only the final suffix counts, and case is ignored. A later foreign suffix, a name without a
    // point, a name that is only the suffix ("/tmp/.zip") and an empty path all give nullptr.
    const Case cases[] = {
        {"/home/ann/Last week.sleepHistory", &FileTypeGroup1::sleepHistory()},
        {"/home/ann/last week.SLEEPHISTORY", &FileTypeGroup1::sleepHistory()},
        {"Night 3.sleepEvent", &FileTypeGroup1::sleepEvent()},
        {"/tmp/wake.sh", &FileTypeGroup1::ShellScript()},
        {"/tmp/export.ZIP", &FileTypeGroup1::ZipFile()},
        {"/tmp/export.zip.txt", nullptr},
        {"/tmp/sleepHistory", nullptr},
        {"/tmp/.zip", nullptr},
        {"/tmp/notes.txt", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Pointers are compared, so typeOfFile must return the very object the accessors hand out.
        EXPECT_EQ(FileTypeGroup1::typeOfFile(QFileInfo(QLatin1String(c.path))), c.type);
    }
}

TEST(templateStrings, TextsAndTheReplaceablePreferencesCaption)
{
    struct Case {
        QString (*text)(const QString&);
        const char* expected;
    };
    // Each text is called with an empty argument and must come back in its fixed English form; the
    // open-file message keeps its <type/> and <name/> tags.
    const Case cases[] = {
        {templateStrings::kFileClose, "Close"},
        {templateStrings::kShowInFinder, "Show In Finder"},
        {templateStrings::kEditPasteAndMatchStyle, "Paste and Match Style"},
        {templateStrings::kOpenFileErrorMessage, "Unable to open the <type/> \"<name/>\"."},
        {templateStrings::kCaptionPreferences, "Preferences"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(c.text({}), QLatin1String(c.expected));
    }
    // Setting an empty caption brings back the default. The override is process-wide, so leaving
    // "Settings" in place would carry over to later tests.
    templateStrings::setCaptionPreferences(QStringLiteral("Settings"));
    EXPECT_EQ(templateStrings::kCaptionPreferences(), QStringLiteral("Settings"));
    templateStrings::setCaptionPreferences({});
    EXPECT_EQ(templateStrings::kCaptionPreferences(), QStringLiteral("Preferences"));
}

}
