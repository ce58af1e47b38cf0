#pragma once

#include "Records/ReportSort.h"
#include "Reports/ReportCharts/ReportTabModel.h"
#include "Support/IdListModel.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

namespace QuorvelKit {
class UserTime;
}

namespace QuorvelAPI {
struct DetailedEntry;
}

namespace Quorvel {

// One entry of the detailed table, as finished texts.
struct DetailedRow {
    QString id;
    QString description;      // "No description" for an empty one
    bool noDescription = false;
    bool hasProject = false;  // else "No project"
    QString projectName;
    QString projectColor;     // "#888888" without one
    QString projectDetail;    // the task, else the client, else ""
    QString day;              // "14 December 2026"
    QString times;            // "09:00 – 10:30"
    QString duration;
    QString amount;           // "—" without one
    bool billable = false;
    QStringList tags;
    QString userName;

    friend bool operator==(const DetailedRow&, const DetailedRow&) = default;
};

class DetailedRowList : public QuorvelKit::IdListModel<DetailedRow> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A detailed report model makes its rows.")

public:
    explicit DetailedRowList(QObject* parent = nullptr);
};

// The model of the detailed tab: the totals strip, the table's layout
// (compact below a width that depends on the Member and Amount columns),
// the sort headers and what a click on one writes, the rows, the empty
// line and the pager. It writes `sort`, `asc` and `page` only.
class DetailedReportViewModel : public ReportTabModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool hasReport READ hasReport NOTIFY changed)
    // The measured width of the table card's content; 0 before the first
    // measurement (wide).
    Q_PROPERTY(double width READ width WRITE setWidth NOTIFY changed)
    Q_PROPERTY(bool compact READ compact NOTIFY changed)
    Q_PROPERTY(bool showsMember READ showsMember NOTIFY changed)
    Q_PROPERTY(bool showsAmount READ showsAmount NOTIFY changed)
    // {key, title, active, ascending, accessibleName} per sort header:
    // date, duration, description, project and, for admins, user.
    Q_PROPERTY(QVariantList sortHeaders READ sortHeaders NOTIFY changed)
    Q_PROPERTY(Quorvel::DetailedRowList* rows READ rows CONSTANT)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY changed)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)
    Q_PROPERTY(bool hasPager READ hasPager NOTIFY changed)
    Q_PROPERTY(QString rangeText READ rangeText NOTIFY changed)
    Q_PROPERTY(QString pageText READ pageText NOTIFY changed)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY changed)
    Q_PROPERTY(bool canGoOn READ canGoOn NOTIFY changed)

public:
    explicit DetailedReportViewModel(QObject* parent = nullptr);
    ~DetailedReportViewModel() override;

    // Pure rules, for tests.
    // Compact below 616, +142 with the Member column, +102 with Amount; a
    // width of 0 (not measured yet) is wide.
    static bool isCompact(double width, bool member, bool amount);
    // A click on the header of `key`: the sort (date as absent), the
    // direction (reversed on the active header; else descending for date and
    // duration, ascending for the others) and the page dropped.
    static QuorvelKit::ReportSettings sortedBy(QuorvelKit::ReportSettings settings, QuorvelAPI::ReportSort key);
    // "Duration, sorted descending" on the active header, else "Sort by
    // Duration".
    static QString sortLabel(const QuorvelKit::ReportSettings& settings, QuorvelAPI::ReportSort key);
    struct Pager {
        qint64 page = 1;
        qint64 pageCount = 1;
        QString range; // "1–50 of 51 entries"
        QString pageText; // "Page 1 of 2"
    };
    // The pager of a page of `pageSize` entries among `totalCount`, in 64
    // bits; `pageCount` comes from the report.
    static Pager pager(qint64 page, qint64 pageSize, qint64 totalCount, qint64 pageCount);
    // "Previous": the page before, absent for the first.
    static QuorvelKit::ReportSettings previousPage(QuorvelKit::ReportSettings settings);
    static QuorvelKit::ReportSettings nextPage(QuorvelKit::ReportSettings settings);
    // An entry as the table shows it.
    static DetailedRow row(const QuorvelAPI::DetailedEntry& entry, const QString& currency,
                           const QuorvelKit::UserTime& time);

    bool hasReport() const { return m_hasReport; }
    double width() const { return m_width; }
    void setWidth(double width);
    bool compact() const { return isCompact(m_width, m_showsMember, m_showsAmount); }
    bool showsMember() const { return m_showsMember; }
    bool showsAmount() const { return m_showsAmount; }
    QVariantList sortHeaders() const;
    DetailedRowList* rows() const { return m_rows; }
    bool isEmpty() const { return m_isEmpty; }
    QString emptyText() const;
    bool hasPager() const { return m_pager.pageCount >= 2; }
    QString rangeText() const { return m_pager.range; }
    QString pageText() const { return m_pager.pageText; }
    bool canGoBack() const { return m_pager.page >= 2; }
    bool canGoOn() const { return m_pager.page < m_pager.pageCount; }

    // A sort header, by the sort's raw name.
    Q_INVOKABLE void sortBy(const QString& key);
    Q_INVOKABLE void goBack();
    Q_INVOKABLE void goOn();

signals:
    void changed();

protected:
    void refresh() override;
    QMetaObject::Connection connectReport(ReportsState& state) override;

private:
    DetailedRowList* m_rows;
    double m_width = 0;
    bool m_hasReport = false;
    bool m_showsMember = false;
    bool m_showsAmount = false;
    bool m_isEmpty = false;
    Pager m_pager;
};

} // namespace Quorvel
