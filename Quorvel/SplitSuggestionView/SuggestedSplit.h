#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace Quorvel {

// What the suggestion banner reads of a suggestion (handed through QML as an
// opaque value): its title, and its parts as percent shares or as separate
// stretches, as maps for the editor. Stateless.
class SuggestedSplit : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit SuggestedSplit(QObject* parent = nullptr);

    // "Agents worked on 2 projects in this time", or "… in 3 places …" when
    // a part is on a repository no project claims.
    Q_INVOKABLE QString title(const QVariant& suggestion) const;
    // The parts' percents joined with " · ".
    Q_INVOKABLE QString sharesTitle(const QVariant& suggestion) const;
    // Maps of projectId, taskId, isBillable and percent; empty when a part is
    // on a repository.
    Q_INVOKABLE QVariantList shares(QObject* tracker, const QVariant& suggestion) const;
    // Maps of projectId, taskId, start and end; empty without stretches.
    Q_INVOKABLE QVariantList stretches(QObject* tracker, const QVariant& suggestion) const;
};

} // namespace Quorvel
