#pragma once

#include "Kit/InputConnections.h"
#include "Settings/SavingForm.h"

#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

Q_MOC_INCLUDE("Services/AppModel/AppModel.h")

namespace Quorvel {

class AppModel;

// The Account tab's profile: the e-mail shown, the full name and the time
// zone edited and saved with one button. The fields are filled from the
// user's record each time the section comes into view (`load`); `changed`
// compares them, as typed, with the current record.
class ProfileSectionModel : public SavingForm {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Quorvel::AppModel* app READ app WRITE setApp NOTIFY appChanged)
    Q_PROPERTY(QString email READ email NOTIFY recordChanged)
    Q_PROPERTY(QString fullName READ fullName WRITE setFullName NOTIFY fullNameChanged)
    Q_PROPERTY(QString timeZone READ timeZone WRITE setTimeZone NOTIFY timeZoneChanged)
    Q_PROPERTY(bool changed READ changed NOTIFY changedChanged)
    // The picker's rows: zone ids and their texts, in the same order.
    Q_PROPERTY(QStringList zoneIds READ zoneIds CONSTANT)
    Q_PROPERTY(QStringList zoneTexts READ zoneTexts CONSTANT)
    // The row of `timeZone`, -1 when it is none of them; its text either way.
    Q_PROPERTY(int zoneIndex READ zoneIndex NOTIFY timeZoneChanged)
    Q_PROPERTY(QString zoneText READ currentZoneText NOTIFY timeZoneChanged)
    // The button that picks this computer's zone: shown while `timeZone` differs.
    Q_PROPERTY(bool showsSystemZone READ showsSystemZone NOTIFY timeZoneChanged)
    Q_PROPERTY(QString systemZoneTitle READ systemZoneTitle NOTIFY timeZoneChanged)

public:
    static inline const QString savedNotice = QStringLiteral("Profile saved");
    static inline const QString emptyNameError = QStringLiteral("Enter your name.");

    explicit ProfileSectionModel(QObject* parent = nullptr);
    ~ProfileSectionModel() override;

    // The zone ids the system knows, sorted, without the "UTC±hh:mm" ones
    // Qt makes up (they name no zone).
    static QStringList knownZoneIds();
    // A zone id as shown: every "_" a space.
    static QString zoneText(const QString& id);

    AppModel* app() const { return m_app; }
    void setApp(AppModel* app);
    // This computer's zone id; the system's unless a test sets another.
    void setSystemZone(QString id);
    const QString& systemZone() const { return m_systemZone; }

    QString email() const;
    const QString& fullName() const { return m_fullName; }
    void setFullName(const QString& name);
    const QString& timeZone() const { return m_timeZone; }
    void setTimeZone(const QString& zone);
    bool changed() const { return m_changed; }
    const QStringList& zoneIds() const { return m_zoneIds; }
    const QStringList& zoneTexts() const { return m_zoneTexts; }
    int zoneIndex() const { return int(m_zoneIds.indexOf(m_timeZone)); }
    QString currentZoneText() const { return zoneText(m_timeZone); }
    bool showsSystemZone() const { return m_timeZone != m_systemZone; }
    QString systemZoneTitle() const;

    Q_INVOKABLE void load();
    Q_INVOKABLE void useSystemZone() { setTimeZone(m_systemZone); }
    Q_INVOKABLE void save();

signals:
    void appChanged();
    void recordChanged();
    void fullNameChanged();
    void timeZoneChanged();
    void changedChanged();

private:
    void recompute();

    QPointer<AppModel> m_app;
    InputConnections m_appConnections;
    QString m_systemZone;
    QString m_fullName;
    QString m_timeZone;
    bool m_changed = false;
    QStringList m_zoneIds;
    QStringList m_zoneTexts;
};

} // namespace Quorvel
