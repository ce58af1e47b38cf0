#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace Quorvel {

// The filter menu's button: the badge counts every chosen id (also ids no
// option has), the label is accented while anything is chosen, and the
// button reads as "Projects" or "Projects, 3 chosen".
class FilterMenuModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString label READ label WRITE setLabel NOTIFY labelChanged)
    Q_PROPERTY(QStringList selected READ selected WRITE setSelected NOTIFY selectedChanged)
    Q_PROPERTY(int count READ count NOTIFY selectedChanged)
    Q_PROPERTY(bool active READ active NOTIFY selectedChanged)
    Q_PROPERTY(QString accessibleName READ accessibleName NOTIFY accessibleNameChanged)

public:
    static QString accessibleName(const QString& label, int count);

    using QObject::QObject;

    QString label() const { return m_label; }
    void setLabel(const QString& label);
    QStringList selected() const { return m_selected; }
    void setSelected(const QStringList& selected);
    int count() const { return int(m_selected.size()); }
    bool active() const { return !m_selected.isEmpty(); }
    QString accessibleName() const { return accessibleName(m_label, count()); }

signals:
    void labelChanged();
    void selectedChanged();
    void accessibleNameChanged();

private:
    QString m_label;
    QStringList m_selected;
};

} // namespace Quorvel
