// The help search index on arbitrary bytes: the header, the meta object and the
// information page's lines on it, lookups of keys taken from the input and of fixed
// words, and the search page made from what they find.
#include "FuzzSupport.h"

#include "help/KLLexiconReader.h"
#include "help/helpSearch.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzsupport::initialise(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input = fuzzsupport::bytes(data, size);
    QString error;
    const KLLexiconReader::Ref reader = KLLexiconReader::createReaderWithMemoryBlock(input, error);
    if (!reader)
        return 0;
    help::lexiconInformationLines(*reader);
    // Words from the input itself reach slots the fixed ones do not.
    QStringList words{QStringLiteral("sleep"), QStringLiteral("Wake"), QString(), QString(300, u'x')};
    for (qsizetype at = 0; at + 8 <= input.size() && words.size() < 24; at += 37)
        words << QString::fromUtf8(input.mid(at, 8));
    help::searchPageText(words.join(u' '), *reader);
    for (const QString& word : words)
        reader->value(word);
    return 0;
}
