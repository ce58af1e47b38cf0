#pragma once

#include "Kit/InputConnections.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

Q_MOC_INCLUDE("Services/SplitAdvisor/SplitAdvisor.h")

namespace Quorvel {

class SplitAdvisor;

// The button that opens the branch-rules editor for one repository: its
// title counts the rules the advisor holds under the repository's identity
// (read anew whenever they change), it is off without an identity, and its
// help names the repository.
class BranchRulesButtonModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Quorvel::SplitAdvisor* splits READ splits WRITE setSplits NOTIFY changed)
    Q_PROPERTY(QString identity READ identity WRITE setIdentity NOTIFY changed)
    Q_PROPERTY(QString key READ key WRITE setKey NOTIFY changed)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(bool shortForm READ shortForm WRITE setShortForm NOTIFY changed)
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString help READ help NOTIFY changed)
    Q_PROPERTY(bool enabled READ isEnabled NOTIFY changed)

public:
    using QObject::QObject;

    // "Branches…", "Branches (3)…", "Different Projects by Branch…", "Different Projects by Branch (3)…".
    static QString title(bool shortForm, qint64 count);
    static QString help(const QString& name);

    SplitAdvisor* splits() const;
    void setSplits(SplitAdvisor* splits);
    QString identity() const { return m_identity; }
    void setIdentity(const QString& identity);
    QString key() const { return m_key; }
    void setKey(const QString& key);
    QString name() const { return m_name; }
    void setName(const QString& name);
    bool shortForm() const { return m_short; }
    void setShortForm(bool shortForm);
    // The saved rules under the identity ("" when it has none).
    int count() const;
    QString title() const { return title(m_short, count()); }
    QString help() const { return help(m_name); }
    bool isEnabled() const { return !m_identity.isEmpty(); }

signals:
    void changed();

private:
    QPointer<SplitAdvisor> m_splits;
    InputConnections m_splitsConnections;
    QString m_identity;
    QString m_key;
    QString m_name;
    bool m_short = false;
};

} // namespace Quorvel
