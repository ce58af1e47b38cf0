#pragma once

#include "Entries/SplitPart.h"

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

namespace Quorvel {

// One thing a palette row can do. `run` may fail; the palette shows the
// failure. With `keepOpen` the palette stays open after a success.
struct QuickAction {
    QString label;
    bool keepOpen = false;
    std::function<QCoro::Task<void>()> run;
};

// One row of the palette. `id` is unique among the rows shown at one time and
// keys the selection and the use counts: "mention:…" marks a row that
// completes the mention being typed, "part:" and a number the row of that
// part on the split page.
struct QuickRow {
    enum class Tone { normal, warning, blocked };

    QString id;
    QString title;
    std::optional<QString> detail;
    Tone tone = Tone::normal;
    std::optional<QString> symbol;
    std::optional<QString> color; // a project colour text
    std::optional<std::vector<QuorvelKit::SplitPart>> parts;
    std::optional<QString> meta;
    bool stacked = false;
    bool checked = false;
    QStringList keywords;
    double boost = 0;
    QuickAction primary;
    std::optional<QuickAction> secondary;
    std::vector<QuickAction> more;

    // `primary`, then `secondary` when there is one, then `more` in order.
    std::vector<QuickAction> actions() const
    {
        std::vector<QuickAction> all{primary};
        if (secondary) all.push_back(*secondary);
        all.insert(all.end(), more.begin(), more.end());
        return all;
    }
};

// A titled group of rows.
struct QuickSection {
    QString id;
    std::optional<QString> title;
    std::vector<QuickRow> rows;
};

} // namespace Quorvel
