/*
 * Builds ICU date formatters from keys and keeps them in one map for the whole process.
 * formatter() looks a key up under the cache's lock and has makeFormat build what is not there
 * yet; writing then takes only the lock of that one Formatter, so it does not hold up lookups.
 * Lookups work only while equality and qHash of Key agree. Two further functions deal with
 * locales: one names a Qt locale for ICU, the other reads the environment.
 */
#include "Time/DateFormatters.h"

#include "Time/TypedText.h"

#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>

#include <unordered_map>

namespace QuorvelKit::DateFormatters {

namespace {

QString zoneIdentifier(const icu::TimeZone* zone)
{
    if (!zone) return {};
    icu::UnicodeString id;
    zone->getID(id);
    return TypedText::fromIcu(id);
}

bool sameZone(const icu::TimeZone* a, const icu::TimeZone* b)
{
    // Without a zone on one side, the two match only if both have none.
    if (!a || !b) return a == b;
    return *a == *b;
}

bool sameCalendar(const icu::Calendar* a, const icu::Calendar* b)
{
    if (!a || !b) return a == b;
    // Equivalence leaves out the moment a calendar is set to. Comparing with == would include it,
    // and calendars that differ only in that would each get their own formatter.
    return a->isEquivalentTo(*b);
}

struct KeyHash {
    size_t operator()(const Key& key) const noexcept { return qHash(key); }
};

struct Cache {
    std::mutex mutex;
    // A Formatter holds a mutex and cannot be moved, so the map owns it through a pointer.
    std::unordered_map<Key, std::unique_ptr<Formatter>, KeyHash> formatters;
};

Cache& cache()
{
    static Cache instance;
    return instance;
}

std::unique_ptr<icu::SimpleDateFormat> makeFormat(const Key& key)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString pattern = TypedText::toIcu(key.format);
    if (key.isTemplate) {
        std::unique_ptr<icu::DateTimePatternGenerator> generator(
            icu::DateTimePatternGenerator::createInstance(key.locale, status));
        if (U_SUCCESS(status)) {
            // If the generator fails, the template text itself is used as the pattern.
            icu::UnicodeString best = generator->getBestPattern(pattern, status);
            if (U_SUCCESS(status)) pattern = best;
        }
        // ICU calls do nothing when handed a failed status, so it is cleared before the next step.
        status = U_ZERO_ERROR;
    }
    auto format = std::make_unique<icu::SimpleDateFormat>(pattern, key.locale, status);
    if (U_FAILURE(status)) {
        // An unusable pattern writes nothing rather than failing every caller.
        status = U_ZERO_ERROR;
        format = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString(), key.locale, status);
        if (U_FAILURE(status)) return nullptr;
    }
    // The calendar brings its own zone, so the key's zone must be set after it to take effect.
    if (key.calendar) format->setCalendar(*key.calendar);
    if (key.timeZone) format->setTimeZone(*key.timeZone);
    return format;
}

} // namespace

bool operator==(const Key& a, const Key& b)
{
    return a.format == b.format && a.isTemplate == b.isTemplate
        && sameZone(a.timeZone.get(), b.timeZone.get())
        && sameCalendar(a.calendar.get(), b.calendar.get())
        && a.locale == b.locale && a.localeIdentifier == b.localeIdentifier;
}

// Hashes only values that are the same for keys that compare equal. Details left out can cost a
// collision but not a wrong match.
size_t qHash(const Key& key, size_t seed) noexcept
{
    QString calendarType;
    int firstWeekday = 0;
    QString calendarZone;
    if (key.calendar) {
        calendarType = QString::fromLatin1(key.calendar->getType());
        firstWeekday = int(key.calendar->getFirstDayOfWeek());
        calendarZone = zoneIdentifier(&key.calendar->getTimeZone());
    }
    return qHashMulti(seed, key.format, key.isTemplate, zoneIdentifier(key.timeZone.get()),
                      calendarType, firstWeekday, calendarZone,
                      QByteArrayView(key.locale.getName()), key.localeIdentifier);
}

Formatter::Formatter(std::unique_ptr<icu::SimpleDateFormat> format)
    : m_format(std::move(format))
{
}

Formatter::~Formatter() = default;

QString Formatter::format(Instant instant) const
{
    // There is no format when even the empty pattern could not be built; the text is then empty.
    if (!m_format) return {};
    icu::UnicodeString text;
    std::lock_guard lock(m_mutex);
    m_format->format(instant.toUDate(), text);
    return TypedText::fromIcu(text);
}

QString Formatter::pattern() const
{
    if (!m_format) return {};
    icu::UnicodeString text;
    std::lock_guard lock(m_mutex);
    m_format->toPattern(text);
    return TypedText::fromIcu(text);
}

const Formatter& formatter(const Key& key)
{
    Cache& c = cache();
    // Held while a formatter is built too, so threads asking for the same new key make just one.
    std::lock_guard lock(c.mutex);
    auto found = c.formatters.find(key);
    if (found == c.formatters.end())
        found = c.formatters.emplace(key, std::make_unique<Formatter>(makeFormat(key))).first;
    // The reference outlives the lock because entries are not removed and a growing map does not
    // move the formatters.
    return *found->second;
}

std::size_t cachedCount()
{
    Cache& c = cache();
    std::lock_guard lock(c.mutex);
    return c.formatters.size();
}

QString localeIdentifier(const QLocale& locale)
{
    const QString name = locale.name();
    return name == u"C" ? QStringLiteral("en_US_POSIX") : name;
}

QLocale systemDateLocale()
{
    for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"}) {
        const QString value = qEnvironmentVariable(variable);
        // A variable set to nothing counts as unset, and the next one is tried.
        if (value.isEmpty()) continue;
        // "de_DE.UTF-8@euro": the codeset and the modifier name no other region.
        QString name = value.section(u'.', 0, 0).section(u'@', 0, 0);
        // Tested after the cut, so "C.UTF-8" is recognised as well.
        if (name == u"C" || name == u"POSIX") return QLocale::c();
        return QLocale(name);
    }
    return QLocale::c();
}

} // namespace QuorvelKit::DateFormatters
