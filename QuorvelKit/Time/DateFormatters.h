#pragma once

#include "Coding/Instant.h"

#include <QLocale>
#include <QString>

#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <memory>
#include <mutex>

#include <unicode/smpdtfmt.h>

namespace QuorvelKit {

using QuorvelAPI::Instant;

// The process-wide cache of date formatters: one per distinct pattern, zone,
// calendar and locale, made once and shared by every thread.
namespace DateFormatters {

struct Key {
    QString format;                                // fixed pattern or field template ("yMd")
    bool isTemplate = false;                       // true: the locale picks the pattern for `format`
    std::shared_ptr<const icu::TimeZone> timeZone;
    std::shared_ptr<const icu::Calendar> calendar; // compared by type, first weekday, zone
    icu::Locale locale;
    QString localeIdentifier;                      // always the identifier of `locale`

    friend bool operator==(const Key& a, const Key& b);
};

size_t qHash(const Key& key, size_t seed = 0) noexcept;

// A shared formatter. Writing holds the formatter's own lock, since ICU's
// formatter moves its calendar while it writes.
class Formatter {
public:
    explicit Formatter(std::unique_ptr<icu::SimpleDateFormat> format);
    ~Formatter();
    Formatter(const Formatter&) = delete;
    Formatter& operator=(const Formatter&) = delete;

    QString format(Instant instant) const;
    // The pattern in use (for a template, the locale's pattern).
    QString pattern() const;

private:
    mutable std::mutex m_mutex;
    std::unique_ptr<icu::SimpleDateFormat> m_format;
};

// The cached formatter for `key`, made on the first request. Lives for the
// rest of the process.
const Formatter& formatter(const Key& key);

// Number of cached formatters.
std::size_t cachedCount();

// ICU's identifier for a Qt locale ("de_DE"); the C locale is "en_US_POSIX".
QString localeIdentifier(const QLocale& locale);

// The locale the system writes dates in: the first of LC_ALL, LC_TIME and
// LANG that is set (the POSIX order for the time category), read afresh at
// each call; the C locale when none is. QLocale::system() names the language
// of messages instead (LC_MESSAGES), which differs when the user's formats
// are of another region than the language, as desktops set them.
QLocale systemDateLocale();

} // namespace DateFormatters
} // namespace QuorvelKit
