/*
 * Filters sections of options by a search text and flattens them into rows for a list with
 * headings. Sections, selection, search, locale and highlight are the inputs; a change to one of
 * them leads to rebuild(), which derives the rows, the visible ids and the highlighted row afresh.
 * The selection belongs to the owner: toggle() and clear() only emit `change` with a proposed
 * list, and the rows follow once setSelected() is called with it. sectionsFrom() and variantFrom()
 * convert sections from and to plain variant lists.
 */
#include "Kit/Filters/FilterListModel.h"

#include "Kit/CommandTextFieldModel.h"
#include "Support/Assign.h"
#include "Support/Trimming.h"
#include "Workspace/Tracker.h"

#include <QSet>

namespace Quorvel {

using QuorvelKit::FilterOption;
using QuorvelKit::FilterSection;

// Lists the roles by which a view reads a row. The row's own id is not among them; delegates get
// optionId, which heading rows leave unset.
FilterListRows::FilterListRows(QObject* parent)
    : IdListModel({role<&FilterRow::isHeading>("isHeading"), role<&FilterRow::optionId>("optionId"),
                   role<&FilterRow::text>("text"), role<&FilterRow::detail>("detail"),
                   role<&FilterRow::color>("color"), role<&FilterRow::chosen>("chosen"),
                   role<&FilterRow::highlighted>("highlighted")},
                  parent)
{
}

namespace {

// One hit in the label, the detail or a keyword is enough. The query is expected trimmed and
// non-empty, as visibleSections() passes it.
bool matches(const FilterOption& option, const QString& query, const QLocale& locale)
{
    using QuorvelKit::Tracker;
    if (Tracker::containsIgnoringCase(option.label, query, locale)) return true;
    if (Tracker::containsIgnoringCase(option.detail.value_or(QString()), query, locale)) return true;
    for (const QString& keyword : option.keywords)
        if (Tracker::containsIgnoringCase(keyword, query, locale)) return true;
    return false;
}

// A missing key and a null value both give nullopt, which keeps "not set" apart from a text.
std::optional<QString> optionalText(const QVariantMap& map, const QString& key)
{
    const QVariant value = map.value(key);
    if (!value.isValid() || value.isNull()) return std::nullopt;
    return value.toString();
}

// The separator keeps the pieces apart, so "ab" with "c" and "a" with "bc" give different ids.
// Including the section lets the same option appear in two sections as two distinct rows.
QString rowId(const QString& kind, const QString& section, const QString& option = QString())
{
    return kind + QChar(0x1F) + section + QChar(0x1F) + option;
}

} // namespace

// A blank search keeps every option. Headings are not searched, and a section left with no options
// is dropped along with its heading, even when the search is blank.
FilterListModel::Sections FilterListModel::visibleSections(const Sections& sections, const QString& search,
                                                           const QLocale& locale)
{
    const QString query = QuorvelKit::trimmingWhitespace(search);
    Sections visible;
    for (const FilterSection& section : sections) {
        FilterSection kept{section.heading, {}};
        for (const FilterOption& option : section.options)
            if (query.isEmpty() || matches(option, query, locale)) kept.options.push_back(option);
        if (!kept.options.empty()) visible.push_back(std::move(kept));
    }
    return visible;
}

// Follows display order and leaves headings out, which is what lets the highlight step from option
// to option across sections. An option listed in two sections appears twice.
QStringList FilterListModel::idsOf(const Sections& sections)
{
    QStringList ids;
    for (const FilterSection& section : sections)
        for (const FilterOption& option : section.options) ids.append(option.id);
    return ids;
}

// Works on a copy. A new id goes to the end and the others keep their order; removal takes out
// repeats too, so toggling a in {a, b, a} gives {b}.
QStringList FilterListModel::toggled(const QStringList& selected, const QString& id)
{
    if (!selected.contains(id)) return selected + QStringList{id};
    QStringList without = selected;
    without.removeAll(id);
    return without;
}

// Lenient about its input: a value that is not a map reads as an empty one, and missing ids or
// labels become empty strings. Sections without options are kept here and dropped later by
// visibleSections().
FilterListModel::Sections FilterListModel::sectionsFrom(const QVariantList& sections)
{
    Sections result;
    for (const QVariant& sectionValue : sections) {
        const QVariantMap section = sectionValue.toMap();
        FilterSection made{optionalText(section, QStringLiteral("heading")), {}};
        for (const QVariant& optionValue : section.value(QStringLiteral("options")).toList()) {
            const QVariantMap option = optionValue.toMap();
            FilterOption o{option.value(QStringLiteral("id")).toString(), option.value(QStringLiteral("label")).toString(),
                           optionalText(option, QStringLiteral("detail")), optionalText(option, QStringLiteral("color")),
                           {}};
            for (const QString& keyword : option.value(QStringLiteral("keywords")).toStringList())
                o.keywords.push_back(keyword);
            made.options.push_back(std::move(o));
        }
        result.push_back(std::move(made));
    }
    return result;
}

QVariantList FilterListModel::variantFrom(const Sections& sections)
{
    QVariantList result;
    for (const FilterSection& section : sections) {
        QVariantList options;
        for (const FilterOption& option : section.options) {
            QVariantMap o{{QStringLiteral("id"), option.id}, {QStringLiteral("label"), option.label}};
            // Unset fields get no key at all instead of an empty string, so sectionsFrom() reads
            // them back as unset.
            if (option.detail) o.insert(QStringLiteral("detail"), *option.detail);
            if (option.color) o.insert(QStringLiteral("color"), *option.color);
            o.insert(QStringLiteral("keywords"), QStringList(option.keywords.begin(), option.keywords.end()));
            options.append(o);
        }
        QVariantMap s{{QStringLiteral("options"), options}};
        if (section.heading) s.insert(QStringLiteral("heading"), *section.heading);
        result.append(s);
    }
    return result;
}

FilterListModel::FilterListModel(QObject* parent) : QObject(parent), m_rows(new FilterListRows(this)) {}

// No row is built from the label, so this setter needs no rebuild.
void FilterListModel::setLabel(const QString& label)
{
    QuorvelKit::assign(this, m_label, label, &FilterListModel::labelChanged);
}

void FilterListModel::setSectionValues(Sections sections)
{
    if (QuorvelKit::assign(this, m_sections, std::move(sections), &FilterListModel::sectionsChanged)) rebuild();
}

void FilterListModel::setSelected(const QStringList& selected)
{
    if (QuorvelKit::assign(this, m_selected, selected, &FilterListModel::selectedChanged)) rebuild();
}

void FilterListModel::setSearch(const QString& search)
{
    // The highlight stays: while the query hides it, Up and Down act as
    // from no highlight, and Return still toggles it.
    if (QuorvelKit::assign(this, m_search, search, &FilterListModel::searchChanged)) rebuild();
}

// The locale takes part in matching that ignores case, so another locale can change which options
// are visible.
void FilterListModel::setLocale(const QLocale& locale)
{
    if (QuorvelKit::assign(this, m_locale, locale, &FilterListModel::localeChanged)) rebuild();
}

QVariant FilterListModel::highlighted() const
{
    // An invalid variant stands for no highlight, so it cannot be confused with an option whose id
    // is empty.
    return m_highlight.id() ? QVariant(*m_highlight.id()) : QVariant();
}

// Recomputes everything derived from the inputs in one pass, so a setter need not know which rows
// it affects.
void FilterListModel::rebuild()
{
    m_visible = visibleSections(m_sections, m_search, m_locale);
    const QSet<QString> chosen(m_selected.begin(), m_selected.end());
    std::vector<FilterRow> rows;
    // Stays -1 when there is no highlight or the search hides it.
    int highlightedRow = -1;
    for (const FilterSection& section : m_visible) {
        const QString sectionId = section.id();
        if (section.heading)
            rows.push_back({.id = rowId(QStringLiteral("heading"), sectionId), .isHeading = true, .text = *section.heading});
        for (const FilterOption& option : section.options) {
            const bool highlighted = m_highlight.id() == option.id;
            // The size before the push is the index of the coming row, headings counted: with
            // heading, a, heading, b, highlighting b gives 3. If the id occurs in two sections
            // both rows are marked, but the first one's index is kept.
            if (highlighted && highlightedRow < 0) highlightedRow = int(rows.size());
            rows.push_back({.id = rowId(QStringLiteral("option"), sectionId, option.id),
                            .optionId = option.id,
                            .text = option.label,
                            .detail = option.detail.value_or(QString()),
                            .color = option.color.value_or(QString()),
                            .chosen = chosen.contains(option.id),
                            .highlighted = highlighted});
        }
    }
    // The rows go in before the index is published, so a listener to highlightedRowChanged finds
    // the row already there.
    m_rows->setRows(std::move(rows));
    QuorvelKit::assign(this, m_visibleIds, idsOf(m_visible), &FilterListModel::visibleIdsChanged);
    QuorvelKit::assign(this, m_highlightedRow, highlightedRow, &FilterListModel::highlightedRowChanged);
}

// The signal precedes the rebuild: during highlightedChanged the rows and highlightedRow still
// show the former highlight, and highlightedRowChanged comes afterwards.
void FilterListModel::setHighlight(std::optional<QString> id)
{
    if (!m_highlight.set(std::move(id))) return;
    emit highlightedChanged();
    rebuild();
}

bool FilterListModel::handleCommand(int command)
{
    using Command = CommandTextFieldModel::Command;
    // The move is made on a copy so that the new id reaches m_highlight through setHighlight();
    // moving the member directly would skip the signal and the rebuild.
    ListHighlight next = m_highlight;
    switch (Command(command)) {
    case Command::down:
        // Moves run over the visible ids only, so options hidden by the search are passed over.
        next.moveDown(m_visibleIds);
        setHighlight(next.id());
        break;
    case Command::up:
        next.moveUp(m_visibleIds);
        setHighlight(next.id());
        break;
    case Command::submit:
        if (m_highlight.id()) toggle(*m_highlight.id());
        break;
    case Command::cancel:
        break;
    }
    // Cancel and a submit without a highlight change nothing but are still reported as handled.
    return true;
}

void FilterListModel::toggle(const QString& id) { emit change(toggled(m_selected, id)); }

// Proposes an empty selection, including options that the search currently hides.
void FilterListModel::clear() { emit change({}); }

// The id is not checked against the visible options; one that is not among them leaves
// highlightedRow at -1.
void FilterListModel::highlightOption(const QString& id) { setHighlight(id); }

} // namespace Quorvel

#include "moc_FilterListModel.cpp"
