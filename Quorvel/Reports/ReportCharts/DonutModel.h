#pragma once

#include "Records/SummaryGroup.h"
#include "Support/IdListModel.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace Quorvel {

// One sector of the ring: a summary group, identified by its key.
struct DonutSector {
    QString id; // the group's key
    double seconds = 0;
    // The colour text of ReportFormat.groupColor, or "none" for a group
    // without any colour (drawn in the secondary colour at 50 % opacity).
    QString color;

    friend bool operator==(const DonutSector&, const DonutSector&) = default;
};

// The sectors in the order of the groups.
class DonutSectorList : public QuorvelKit::IdListModel<DonutSector> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A donut model makes its sectors.")

public:
    explicit DonutSectorList(QObject* parent = nullptr);
};

// What Donut.qml draws for a summary report: one sector per group, as the
// groups come, in its own colour or the palette's by position, and the
// report's total in the compact duration form in the middle, whatever the
// user's duration format.
class DonutModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The summary view makes its chart models.")
    Q_PROPERTY(Quorvel::DonutSectorList* sectors READ sectors CONSTANT)
    Q_PROPERTY(QString totalText READ totalText NOTIFY totalTextChanged)
    // The sectors as a plain list for a pie series: {key, seconds, color}.
    Q_PROPERTY(QVariantList slices READ slices NOTIFY slicesChanged)

public:
    explicit DonutModel(QObject* parent = nullptr);

    // Shows the groups of a summary report and its total seconds.
    void setReport(const std::vector<QuorvelAPI::SummaryGroup>& groups, qint64 total);

    DonutSectorList* sectors() const { return m_sectors; }
    QString totalText() const { return m_totalText; }
    QVariantList slices() const { return m_slices; }

signals:
    void totalTextChanged();
    void slicesChanged();

private:
    DonutSectorList* m_sectors;
    QString m_totalText;
    QVariantList m_slices;
};

} // namespace Quorvel
