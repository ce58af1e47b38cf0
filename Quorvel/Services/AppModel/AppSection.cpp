#include "Services/AppModel/AppSection.h"

#include <span>

namespace Quorvel {

namespace {

struct Row {
    AppSection::Case value;
    QString rawValue;
    QString title;
    QString symbol;
    QString group;
    QString view;
    QStringList parameters;
    QString shortcut;
};

// The sections, one row per case in declaration order: the sidebar's order,
// its groups and the View menu's items follow it.
std::span<const Row> sectionRows()
{
    static const Row rows[] = {
        {AppSection::timer, u"timer"_qs, u"Timer"_qs, u"timer"_qs, u"Track"_qs, u"qrc:/Quorvel/Timer/TimerView.qml"_qs,
         {u"workspaceName"_qs}, u"Ctrl+1"_qs},
        {AppSection::calendar, u"calendar"_qs, u"Calendar"_qs, u"calendar"_qs, u"Track"_qs,
         u"qrc:/Quorvel/Calendar/CalendarView.qml"_qs, {u"calendarState"_qs, u"workspaceName"_qs}, u"Ctrl+2"_qs},
        {AppSection::reports, u"reports"_qs, u"Reports"_qs, u"chart.bar.xaxis"_qs, u"Analyze"_qs,
         u"qrc:/Quorvel/Reports/ReportsView.qml"_qs, {u"reportsState"_qs, u"workspaceName"_qs}, u"Ctrl+3"_qs},
        {AppSection::projects, u"projects"_qs, u"Projects"_qs, u"folder"_qs, u"Manage"_qs,
         u"qrc:/Quorvel/Catalog/ProjectsView/ProjectsView.qml"_qs, {}, u"Ctrl+4"_qs},
        {AppSection::clients, u"clients"_qs, u"Clients"_qs, u"building.2"_qs, u"Manage"_qs,
         u"qrc:/Quorvel/Catalog/ClientsAndTagsView/ClientsView.qml"_qs, {}, u"Ctrl+5"_qs},
        {AppSection::tags, u"tags"_qs, u"Tags"_qs, u"tag"_qs, u"Manage"_qs,
         u"qrc:/Quorvel/Catalog/ClientsAndTagsView/TagsView.qml"_qs, {}, u"Ctrl+6"_qs},
    };
    return rows;
}

const Row& rowOf(AppSection::Case value)
{
    const Row& row = sectionRows()[value];
    Q_ASSERT(row.value == value);
    return row;
}

} // namespace

QString AppSection::rawValue() const { return rowOf(m_value).rawValue; }
QString AppSection::title() const { return rowOf(m_value).title; }
QString AppSection::symbol() const { return rowOf(m_value).symbol; }
QString AppSection::group() const { return rowOf(m_value).group; }
QString AppSection::view() const { return rowOf(m_value).view; }
QStringList AppSection::parameters() const { return rowOf(m_value).parameters; }
QString AppSection::shortcut() const { return rowOf(m_value).shortcut; }

std::optional<AppSection> AppSection::fromRawValue(const QString& text)
{
    for (AppSection section : allCases())
        if (section.rawValue() == text) return section;
    return std::nullopt;
}

const QList<AppSection>& AppSection::allCases()
{
    static const QList<AppSection> cases = [] {
        QList<AppSection> built;
        for (const Row& row : sectionRows()) built.append(row.value);
        return built;
    }();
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
