/*
 * Turns report numbers into display texts, axis marks and group colours. Money goes through ICU in
 * a fixed locale, then falls back to a plain grouped amount and finally to printf formatting.
 */
#include "Reporting/ReportFormat.h"

#include "Support/ProjectColors.h"

#include <unicode/numberformatter.h>

#include <array>
#include <cmath>

namespace QuorvelKit::ReportFormat {

namespace {

// The steps of a chart's value axis, smallest first.
constexpr std::array<double, 32> chartSteps{0.25, 0.5, 1,   2,   3,   4,   5,    6,    8,    10,   12,
                                            15,   20,  25,  30,  40,  50,  60,   80,   100,  150,  200,
                                            250,  300, 400, 500, 750, 1000, 1500, 2000, 2500, 5000};

QString fromIcu(const icu::UnicodeString& text)
{
    // Both types hold UTF-16, so the units are copied unchanged. The length is passed because
    // getBuffer() need not end in a zero.
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

const icu::Locale& britishEnglish()
{
    static const icu::Locale locale("en_GB");
    return locale;
}

// The amount grouped, with two decimals, in "en_GB".
QString plainAmount(double amount)
{
    using namespace icu::number;
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString text = NumberFormatter::withLocale(britishEnglish())
                                        .precision(Precision::fixedFraction(2))
                                        .formatDouble(amount, status)
                                        .toString(status);
    if (U_FAILURE(status)) return QString::asprintf("%.2f", amount);
    return fromIcu(text);
}

} // namespace

QString hours(double value)
{
    if (!std::isfinite(value) || value == 0) return QStringLiteral("0");
    double whole = std::floor(value);
    double minutes = std::round((value - whole) * 60); // halves away from zero
    // 1.9999 leaves 59.994 minutes, which round to 60; without the carry the text would be 1h 60m.
    if (minutes >= 60) {
        whole += 1;
        minutes = 0;
    }
    const QString h = QString::number(whole, 'f', 0);
    const QString m = QString::number(minutes, 'f', 0);
    // A small value such as 0.001 rounds to no minutes and reads 0m, unlike an exact 0.
    if (whole == 0) return m + u'm';
    if (minutes <= 0) return h + u'h';
    return h + QStringLiteral("h ") + m + u'm';
}

QString percent(double part, double total)
{
    // Written as a negation so that a NaN total is caught too.
    if (!(total > 0)) return QStringLiteral("0%");
    const double p = part / total * 100;
    // std::round takes 12.5 to 13, where %.0f alone would usually print 12.
    if (p >= 10 || p == 0) return QString::asprintf("%.0f%%", std::round(p));
    return QString::asprintf("%.1f%%", p);
}

QString money(std::optional<double> amount, const QString& currency)
{
    if (!amount) return QStringLiteral("\u2014");
    using namespace icu::number;
    UErrorCode status = U_ZERO_ERROR;
    const std::u16string code = currency.toStdU16String();
    const icu::CurrencyUnit unit(code.c_str(), status);
    // The length is tested apart from ICU's status, so 12.5 with the code EURO reads 12.50 EURO.
    if (U_FAILURE(status) || currency.size() != 3) return plainAmount(*amount) + u' ' + currency;
    const icu::UnicodeString text = NumberFormatter::withLocale(britishEnglish())
                                        .unit(unit)
                                        .unitWidth(UNUM_UNIT_WIDTH_NARROW)
                                        .formatDouble(*amount, status)
                                        .toString(status);
    if (U_FAILURE(status)) return plainAmount(*amount) + u' ' + currency;
    return fromIcu(text);
}

std::vector<double> chartTicks(double maximum)
{
    const double top = std::isfinite(maximum) ? maximum : 0;
    double step = 0;
    for (const double v : chartSteps) {
        // The first step whose fourfold reaches the maximum leaves at most four intervals: 7 takes
        // step 2 and the marks 0, 2, 4, 6, 8.
        if (4 * v >= top) {
            step = v;
            break;
        }
    }
    // Above 20000 no listed step fits, so a quarter of the maximum is rounded up to whole
    // thousands: 21000 gives 5250, then 6000.
    if (step == 0) step = std::ceil(top * 0.25 / 1000) * 1000;
    // A maximum of 0 would give no interval; the lower bound of 1 makes the marks 0 and 0.25.
    const double count = std::max(1.0, std::ceil(top / step));
    std::vector<double> ticks;
    ticks.reserve(std::size_t(count) + 1);
    for (double i = 0; i <= count; ++i) ticks.push_back(i * step);
    return ticks;
}

std::optional<QString> groupColor(const QString& key, const std::optional<QString>& color, std::size_t index)
{
    // Tested before the key, so a given colour wins even for "none".
    if (color) return color;
    if (key == u"none") return std::nullopt;
    return ProjectColors::color(index);
}

} // namespace QuorvelKit::ReportFormat
