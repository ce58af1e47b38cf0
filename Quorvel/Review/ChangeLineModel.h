#pragma once

#include "Services/Review/ReviewItem.h"
#include "Services/Review/ReviewResult.h"
#include "Time/UserTime.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

namespace QuorvelKit {
class Catalog;
}

namespace Quorvel {

// The wording of a review row's change line: what is tracked now and what
// taking the item leaves. Pure.
namespace ChangeLine {

// A split entry: its parts' project names ("No project" for a part without
// one or one the catalog lacks) joined by " · "; else its project's name or
// "No project".
QString entryName(const QuorvelAPI::TimeEntryResponse& entry, const QuorvelKit::Catalog& catalog);
// "No project" without a target; a repository's name; a known project's
// name; "a project" for one the catalog lacks.
QString pieceName(const ReviewResult::Piece& piece, const QuorvelKit::Catalog& catalog);
// The entry's name, a space and the short duration of `seconds`.
QString entrySummary(const QuorvelAPI::TimeEntryResponse& entry, double seconds, const QuorvelKit::Catalog& catalog);
// The pieces' names joined by " and ", a space, the start, " to " and the end.
QString resultSummary(const ReviewResult& result, const QuorvelKit::Catalog& catalog, const QuorvelKit::UserTime& time);
// The whole line read out: the before words, " becomes ", the after words.
QString sentence(const ReviewItem& item, const std::vector<ReviewResult>& results, const QuorvelKit::Catalog& catalog,
                 const QuorvelKit::UserTime& time);

} // namespace ChangeLine

// The change line's view model: every text, colour and mode the line shows,
// recomputed whenever its input or the secondary colour changes.
class ChangeLineModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A review row makes its change line.")
    // "single" (one entry is left) or "multiple" (that many separate entries).
    Q_PROPERTY(QString mode READ mode NOTIFY changed)
    // "BrandText", or "secondary" for a weak split suggestion.
    Q_PROPERTY(QString mark READ mark NOTIFY changed)
    Q_PROPERTY(bool hasEntry READ hasEntry NOTIFY changed)
    // "dots" for a split entry, else "dot".
    Q_PROPERTY(QString marker READ marker NOTIFY changed)
    Q_PROPERTY(QColor markerColor READ markerColor NOTIFY changed)
    // The split entry's parts' colour texts, in order.
    Q_PROPERTY(QStringList markerDots READ markerDots NOTIFY changed)
    Q_PROPERTY(QString entryName READ entryName NOTIFY changed)
    Q_PROPERTY(QString entryDuration READ entryDuration NOTIFY changed)
    // "2 entries:", "New Entry" or "".
    Q_PROPERTY(QString leadIn READ leadIn NOTIFY changed)
    // One map per result: "pieces" (maps of "name", "color", "duration"),
    // "names" (joined by " · "), "colors" and "times" ("09:00–10:00").
    Q_PROPERTY(QVariantList results READ resultList NOTIFY changed)
    Q_PROPERTY(QString sentence READ sentence NOTIFY changed)

public:
    explicit ChangeLineModel(QObject* parent = nullptr);

    // The line's input; `catalog` must outlive the model or be replaced.
    void setInput(std::optional<ReviewItem> item, std::vector<ReviewResult> results, const QuorvelKit::Catalog* catalog,
                  std::optional<QuorvelKit::UserTime> time);
    void setSecondaryColor(const QColor& color);

    QString mode() const { return m_mode; }
    QString mark() const { return m_mark; }
    bool hasEntry() const { return m_hasEntry; }
    QString marker() const { return m_marker; }
    QColor markerColor() const { return m_markerColor; }
    QStringList markerDots() const { return m_markerDots; }
    QString entryName() const { return m_entryName; }
    QString entryDuration() const { return m_entryDuration; }
    QString leadIn() const { return m_leadIn; }
    QVariantList resultList() const { return m_results; }
    QString sentence() const { return m_sentence; }

signals:
    void changed();

private:
    void recompute();

    std::optional<ReviewItem> m_item;
    std::vector<ReviewResult> m_input;
    const QuorvelKit::Catalog* m_catalog = nullptr;
    std::optional<QuorvelKit::UserTime> m_time;
    QColor m_secondary{128, 128, 128};

    QString m_mode = QStringLiteral("single");
    QString m_mark = QStringLiteral("BrandText");
    bool m_hasEntry = false;
    QString m_marker = QStringLiteral("dot");
    QColor m_markerColor;
    QStringList m_markerDots;
    QString m_entryName;
    QString m_entryDuration;
    QString m_leadIn;
    QVariantList m_results;
    QString m_sentence;
    QVariantList m_shown; // what was last announced
};

} // namespace Quorvel
