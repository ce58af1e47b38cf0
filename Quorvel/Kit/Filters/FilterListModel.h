#pragma once

#include "Kit/ListHighlight.h"
#include "Reporting/FilterOption.h"
#include "Support/IdListModel.h"

#include <QLocale>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace Quorvel {

// One row of the filter list: a section's heading or an option.
struct FilterRow {
    QString id; // unique among the rows: kind, section and option
    bool isHeading = false;
    QString optionId;
    QString text; // the heading or the option's label
    QString detail;
    QString color; // "" without a colour
    bool chosen = false;
    bool highlighted = false;

    friend bool operator==(const FilterRow&, const FilterRow&) = default;
};

class FilterListRows final : public QuorvelKit::IdListModel<FilterRow> {
public:
    explicit FilterListRows(QObject* parent = nullptr);
};

// The content of the filter menu's popover: the options that match the
// search, grouped in their sections, a highlight moved by the search field's
// Up and Down, and the choice. It never holds the choice: each toggle or
// "Clear" sends the whole new list through `change`, and the host gives it
// back as `selected`.
class FilterListModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString label READ label WRITE setLabel NOTIFY labelChanged)
    // The host's sections: a list of {heading, options: [{id, label, detail,
    // color, keywords}]} (sectionsFrom reads it; absent keys are none).
    Q_PROPERTY(QVariantList sections READ sections WRITE setSections NOTIFY sectionsChanged)
    // The chosen option ids, in the order of choosing.
    Q_PROPERTY(QStringList selected READ selected WRITE setSelected NOTIFY selectedChanged)
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY searchChanged)
    // "Contains, ignoring case" lowers both texts in this locale (the
    // tracker's); the default locale unless set.
    Q_PROPERTY(QLocale locale READ locale WRITE setLocale NOTIFY localeChanged)
    Q_PROPERTY(QAbstractListModel* rows READ rows CONSTANT)
    Q_PROPERTY(QStringList visibleIds READ visibleIds NOTIFY visibleIdsChanged)
    // The highlighted option id, or undefined.
    Q_PROPERTY(QVariant highlighted READ highlighted NOTIFY highlightedChanged)
    // The row of the highlighted option, -1 when it is hidden or none.
    Q_PROPERTY(int highlightedRow READ highlightedRow NOTIFY highlightedRowChanged)
    // No section shows: "Nothing matches."
    Q_PROPERTY(bool nothingMatches READ nothingMatches NOTIFY visibleIdsChanged)
    Q_PROPERTY(bool canClear READ canClear NOTIFY selectedChanged)

public:
    using Sections = std::vector<QuorvelKit::FilterSection>;

    // The options whose label, detail or a keyword contains the query (the
    // search without spaces and tabs at its ends), ignoring case in the
    // locale, in their sections; every option for an empty query. The id is
    // never searched. Sections left without options are dropped.
    static Sections visibleSections(const Sections& sections, const QString& search, const QLocale& locale);
    // The ids of the visible options in display order.
    static QStringList idsOf(const Sections& sections);
    // `selected` without every occurrence of `id`, or with `id` appended.
    static QStringList toggled(const QStringList& selected, const QString& id);
    static Sections sectionsFrom(const QVariantList& sections);
    static QVariantList variantFrom(const Sections& sections);

    explicit FilterListModel(QObject* parent = nullptr);

    QString label() const { return m_label; }
    void setLabel(const QString& label);
    QVariantList sections() const { return variantFrom(m_sections); }
    void setSections(const QVariantList& sections) { setSectionValues(sectionsFrom(sections)); }
    void setSectionValues(Sections sections);
    QStringList selected() const { return m_selected; }
    void setSelected(const QStringList& selected);
    QString search() const { return m_search; }
    void setSearch(const QString& search);
    QLocale locale() const { return m_locale; }
    void setLocale(const QLocale& locale);

    QAbstractListModel* rows() const { return m_rows; }
    QStringList visibleIds() const { return m_visibleIds; }
    QVariant highlighted() const;
    const ListHighlight& highlight() const { return m_highlight; }
    int highlightedRow() const { return m_highlightedRow; }
    bool nothingMatches() const { return m_visibleIds.isEmpty(); }
    bool canClear() const { return !m_selected.isEmpty(); }

    // The search field's commands (CommandTextFieldModel::Command): Up and
    // Down move the highlight, Return toggles the highlighted option (shown
    // or not), Escape does nothing. Every one counts as handled.
    Q_INVOKABLE bool handleCommand(int command);
    Q_INVOKABLE void toggle(const QString& id);
    Q_INVOKABLE void clear();
    // The pointer entered the row of this option.
    Q_INVOKABLE void highlightOption(const QString& id);

signals:
    void labelChanged();
    void sectionsChanged();
    void selectedChanged();
    void searchChanged();
    void localeChanged();
    void visibleIdsChanged();
    void highlightedChanged();
    void highlightedRowChanged();
    // The whole new choice, once per toggle or "Clear".
    void change(const QStringList& ids);

private:
    void rebuild();
    void setHighlight(std::optional<QString> id);

    QString m_label;
    Sections m_sections;
    QStringList m_selected;
    QString m_search;
    QLocale m_locale;
    FilterListRows* m_rows;
    Sections m_visible;
    QStringList m_visibleIds;
    ListHighlight m_highlight;
    int m_highlightedRow = -1;
};

} // namespace Quorvel
