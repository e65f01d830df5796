/*
 * Wraps the platform's date and ordinal number formatters behind a private struct.
 * createWithFormatString builds the pattern, optionally turning a template into the locale's
 * pattern and marking the day as a placeholder. It then makes the date formatter in the host's
 * zone and, for ordinals, the number formatter. dateToString turns the framework's seconds count
 * into the platform's milliseconds using the shared offset, then fills in the ordinal.
 */
#include "bridge/KLDateFormatter.h"

#include "fw/Text.h"

#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/rbnf.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <stdexcept>

namespace {

// Shared by every formatter. Zero means not yet set, so an offset of exactly zero is worked out
// again by the next creation.
double gSecondsOffset = 0;

icu::UnicodeString toIcu(const QString& text)
{
    // Both sides hold UTF-16, so the code units pass across unchanged.
    return icu::UnicodeString(reinterpret_cast<const char16_t*>(text.utf16()), int32_t(text.size()));
}

QString fromIcu(const icu::UnicodeString& text)
{
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

void check(UErrorCode status, const char* what)
{
    // Each failing step raises, naming the step, so creation never hands out a half-built
    // formatter.
    if (U_FAILURE(status))
        throw std::runtime_error(std::string("KLDateFormatter ") + what + ": " + u_errorName(status));
}

const QString kOrdinalDay = QStringLiteral("ordinalDay");

}

struct KLDateFormatter::Formatters {
    std::unique_ptr<icu::SimpleDateFormat> dateFormatter;
    std::unique_ptr<icu::NumberFormat> numberFormatter;
};

KLDateFormatter::KLDateFormatter()
    : formatters(std::make_unique<Formatters>())
{
}

KLDateFormatter::~KLDateFormatter() = default;

double KLDateFormatter::secondsOffset()
{
    return gSecondsOffset;
}

void KLDateFormatter::setSecondsOffset(double seconds)
{
    gSecondsOffset = seconds;
}

std::shared_ptr<KLDateFormatter> KLDateFormatter::createWithFormatString(const QString& format, bool useOrdinalDay,
                                                                         bool formatIsTemplate)
{
    if (gSecondsOffset == 0)
        gSecondsOffset = fw::Date(1970, 1, 1).TotalSeconds();

    std::shared_ptr<KLDateFormatter> formatter(new KLDateFormatter);
    const icu::Locale& locale = icu::Locale::getDefault();
    UErrorCode status = U_ZERO_ERROR;

    QString pattern = format;
    if (formatIsTemplate) {
        std::unique_ptr<icu::DateTimePatternGenerator> generator(
            icu::DateTimePatternGenerator::createInstance(locale, status));
        check(status, "pattern generator");
        const icu::UnicodeString best = generator->getBestPattern(toIcu(format), status);
        check(status, "template");
        pattern = fromIcu(best);
    }
    if (useOrdinalDay)
        pattern = fw::Replace(pattern, QStringLiteral("d"), u'\'' + kOrdinalDay + u'\'');

    formatter->formatters->dateFormatter = std::make_unique<icu::SimpleDateFormat>(toIcu(pattern), locale, status);
    check(status, "pattern");
    // The zone is read now, not the one ICU cached when it first started.
    formatter->formatters->dateFormatter->adoptTimeZone(icu::TimeZone::detectHostTimeZone());

    if (useOrdinalDay) {
        formatter->formatters->numberFormatter = std::make_unique<icu::RuleBasedNumberFormat>(icu::URBNF_ORDINAL, locale, status);
        check(status, "ordinal numbers");
    }
    return formatter;
}

QString KLDateFormatter::dateToString(const fw::Date& date) const
{
    // Example: with GMTOffset 1, local 1970-01-01 01:00 gives 3600 − 3600 = 0, the epoch. The
    // formatter then shows the epoch in the host zone, and the seconds are scaled by 1000 because
    // the platform counts milliseconds.
    const double t = date.TotalSeconds() - gSecondsOffset - date.GMTOffset() * 3600;
    icu::UnicodeString out;
    formatters->dateFormatter->format(UDate(t * 1000.0), out);
    QString text = fromIcu(out);
    if (formatters->numberFormatter) {
        icu::UnicodeString ordinal;
        // The ordinal comes from the date's day field, not from the formatted text.
        formatters->numberFormatter->format(int32_t(date.Day()), ordinal);
        text = fw::Replace(text, kOrdinalDay, fromIcu(ordinal));
    }
    return text;
}

QString KLDateFormatter::dateFormat() const
{
    icu::UnicodeString pattern;
    formatters->dateFormatter->toPattern(pattern);
    return fromIcu(pattern);
}
