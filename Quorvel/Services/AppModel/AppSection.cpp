#include "Services/AppModel/AppSection.h"

namespace Quorvel {

namespace {

struct Row {
    QString rawValue;
    QString title;
    QString symbol;
    QString group;
};

// One row per case, in declaration order.
const Row& rowOf(AppSection::Case value)
{
    static const Row rows[] = {
        {u"timer"_qs, u"Timer"_qs, u"timer"_qs, u"Track"_qs},
        {u"calendar"_qs, u"Calendar"_qs, u"calendar"_qs, u"Track"_qs},
        {u"reports"_qs, u"Reports"_qs, u"chart.bar.xaxis"_qs, u"Analyze"_qs},
        {u"projects"_qs, u"Projects"_qs, u"folder"_qs, u"Manage"_qs},
        {u"clients"_qs, u"Clients"_qs, u"building.2"_qs, u"Manage"_qs},
        {u"tags"_qs, u"Tags"_qs, u"tag"_qs, u"Manage"_qs},
    };
    return rows[value];
}

} // namespace

QString AppSection::rawValue() const { return rowOf(m_value).rawValue; }
QString AppSection::title() const { return rowOf(m_value).title; }
QString AppSection::symbol() const { return rowOf(m_value).symbol; }
QString AppSection::group() const { return rowOf(m_value).group; }

std::optional<AppSection> AppSection::fromRawValue(const QString& text)
{
    for (AppSection section : allCases())
        if (section.rawValue() == text) return section;
    return std::nullopt;
}

const QList<AppSection>& AppSection::allCases()
{
    static const QList<AppSection> cases{timer, calendar, reports, projects, clients, tags};
    return cases;
}

const QList<AppSection::Group>& AppSection::groups()
{
    static const QList<Group> groups = [] {
        QList<Group> built;
        for (AppSection section : allCases()) {
            if (built.isEmpty() || built.last().heading != section.group()) built.append({section.group(), {}});
            built.last().sections.append(section);
        }
        return built;
    }();
    return groups;
}

} // namespace Quorvel

#include "moc_AppSection.cpp"
