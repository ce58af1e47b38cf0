#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace Quorvel {

// The share bar's two widths and its caption: how much of the tracked time
// went to other projects (solid) and to repositories without a project
// (hatched, cut to what the solid part leaves).
class ShareBarModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double barWidth READ barWidth WRITE setBarWidth NOTIFY changed)
    Q_PROPERTY(double tracked READ tracked WRITE setTracked NOTIFY changed)
    Q_PROPERTY(double elsewhere READ elsewhere WRITE setElsewhere NOTIFY changed)
    Q_PROPERTY(double unlinked READ unlinked WRITE setUnlinked NOTIFY changed)
    Q_PROPERTY(double solidWidth READ solidWidth NOTIFY changed)
    Q_PROPERTY(double hatchedWidth READ hatchedWidth NOTIFY changed)
    // The caption of the bar's figures; "" while nothing was tracked.
    Q_PROPERTY(QString caption READ captionText NOTIFY changed)

public:
    struct Widths {
        double solid = 0;
        double hatched = 0;
        friend bool operator==(const Widths&, const Widths&) = default;
    };

    using QObject::QObject;

    // S = W × min(elsewhere ÷ tracked, 1), H = min(W × min(unlinked ÷ tracked,
    // 1), W − S); a ratio not below 1, or not a number, counts as 1.
    static Widths widths(double width, double tracked, double elsewhere, double unlinked);
    // "13% of 2h 30m tracked", with " · hatched: repositories without a
    // project" when `unlinked` is positive. `tracked` must be positive.
    static QString caption(double otherProjects, double unlinked, double tracked);

    double barWidth() const { return m_width; }
    void setBarWidth(double width);
    double tracked() const { return m_tracked; }
    void setTracked(double tracked);
    double elsewhere() const { return m_elsewhere; }
    void setElsewhere(double elsewhere);
    double unlinked() const { return m_unlinked; }
    void setUnlinked(double unlinked);
    double solidWidth() const { return widths(m_width, m_tracked, m_elsewhere, m_unlinked).solid; }
    QString captionText() const { return m_tracked > 0 ? caption(m_elsewhere, m_unlinked, m_tracked) : QString(); }
    double hatchedWidth() const { return widths(m_width, m_tracked, m_elsewhere, m_unlinked).hatched; }

signals:
    void changed();

private:
    void set(double& field, double value);

    double m_width = 0;
    double m_tracked = 0;
    double m_elsewhere = 0;
    double m_unlinked = 0;
};

} // namespace Quorvel
