/*
 * Checks the cache behind DateFormatters::formatter(): equal keys must return the same object, and
 * a key that differs in one part must return another. The tests compare addresses, so the results
 * are bound to references and not copied. The cache outlives a single test, which is why sizes are
 * compared with an earlier count and some patterns contain a quoted word of their own.
 */
#include "Time/DateFormatters.h"
#include "Time/UserTime.h"

#include "support/TimeEntries.h"

#include <gtest/gtest.h>

#include <latch>
#include <thread>
#include <vector>

using namespace QuorvelKit;
using QuorvelTest::userTime;

namespace {

// The locale goes in twice, as an ICU object and as text, and both come from the same argument so
// that they agree.
DateFormatters::Key formatterKey(const UserTime& t, const QString& format, bool isTemplate = false,
                                 const char* locale = "en_GB")
{
    return DateFormatters::Key{format, isTemplate, t.sharedTimeZone(), t.sharedCalendar(),
                               icu::Locale(locale), QString::fromLatin1(locale)};
}

} // namespace

TEST(DateFormatters, EqualKeysShareOneFormatter)
{
    // Two separately made UserTime values give equal keys.
    const auto& first = DateFormatters::formatter(formatterKey(userTime("Europe/Berlin"), "'equal' d"));
    // Counted after the first request, so the second one must add nothing.
    const std::size_t count = DateFormatters::cachedCount();
    const auto& second = DateFormatters::formatter(formatterKey(userTime("Europe/Berlin"), "'equal' d"));
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(DateFormatters::cachedCount(), count);
}

TEST(DateFormatters, TemplateAndFixedPatternDiffer)
{
    const UserTime t = userTime("Europe/Berlin");
    const Instant day = t.startOfDay({2024, 3, 5});
    const auto& fixed = DateFormatters::formatter(formatterKey(t, "yMd", false));
    const auto& localized = DateFormatters::formatter(formatterKey(t, "yMd", true));
    EXPECT_NE(&fixed, &localized);
    // A fixed pattern is taken literally, so year, month and day run together as 2024, 3 and 5. As
    // a template the same letters just name the wanted fields, and the locale supplies order,
    // padding and separators.
    EXPECT_EQ(fixed.format(day), "202435");
    EXPECT_EQ(localized.format(day), "05/03/2024");
    EXPECT_EQ(localized.pattern(), "dd/MM/y");
}

TEST(DateFormatters, KeysDifferingInCalendarOrZoneOrLocaleDiffer)
{
    // Same zone, locale and pattern as the next one; the first weekday alone differs, and it
    // belongs to the calendar.
    const auto& monday = DateFormatters::formatter(formatterKey(userTime("Europe/Berlin", 1), "d"));
    const auto& sunday = DateFormatters::formatter(formatterKey(userTime("Europe/Berlin", 0), "d"));
    const auto& paris = DateFormatters::formatter(formatterKey(userTime("Europe/Paris", 1), "d"));
    const auto& american = DateFormatters::formatter(formatterKey(userTime("Europe/Berlin", 1), "d", false, "en_US"));
    EXPECT_NE(&monday, &sunday);
    EXPECT_NE(&monday, &paris);
    EXPECT_NE(&monday, &american);

    DateFormatters::Key a = formatterKey(userTime("Europe/Berlin"), "d");
    DateFormatters::Key b = a;
    EXPECT_EQ(a, b);
    // Changes the text and leaves the ICU locale as it was, so the text by itself must make the
    // keys unequal.
    b.localeIdentifier = "en-GB";
    EXPECT_FALSE(a == b);
}

TEST(DateFormatters, ManyThreadsAskingForOneNewKeyGetOneFormatter)
{
    const UserTime t = userTime("Pacific/Auckland");
    const std::size_t before = DateFormatters::cachedCount();
    constexpr int threads = 8;
    // Sized before the threads start, so each worker writes to its own element and no lock is
    // needed.
    std::vector<const DateFormatters::Formatter*> found(threads, nullptr);
    std::vector<QString> written(threads);
    // Holds the workers until all eight have arrived, so that their first requests for the new key
    // fall close together.
    std::latch start(threads);
    std::vector<std::thread> workers;
    for (int i = 0; i < threads; ++i) {
        workers.emplace_back([&, i] {
            start.arrive_and_wait();
            const auto& f = DateFormatters::formatter(formatterKey(t, "'threads' yyyy-MM-dd HH:mm"));
            found[size_t(i)] = &f;
            for (int n = 0; n < 50; ++n) written[size_t(i)] = f.format(Instant::fromMillis(1709631000000));
        });
    }
    // The results may be read only after the joins.
    for (auto& w : workers) w.join();
    for (int i = 0; i < threads; ++i) {
        EXPECT_EQ(found[size_t(i)], found[0]);
        // The instant is 09:30 UTC, and Auckland is 13 hours ahead in March.
        EXPECT_EQ(written[size_t(i)], "threads 2024-03-05 22:30");
    }
    EXPECT_EQ(DateFormatters::cachedCount(), before + 1);
}

TEST(DateFormatters, LocaleIdentifiers)
{
    EXPECT_EQ(DateFormatters::localeIdentifier(QLocale("de_DE")), "de_DE");
    EXPECT_EQ(DateFormatters::localeIdentifier(QLocale::c()), "en_US_POSIX");
}
