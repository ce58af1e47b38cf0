#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

Q_MOC_INCLUDE("Services/AppModel/AppModel.h")

namespace Quorvel {

class ActionRunner;
class AppModel;

// The Account tab's password change: the current password and the new one
// twice. The new one needs `minimumLength` characters as the user sees them
// (grapheme clusters) and an exact repeat; the texts go to the server as typed, are
// never trimmed or logged, and are emptied on success. `changed` is true
// while the current or the new field holds text (the repeat alone does not
// count).
class PasswordSectionModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Quorvel::AppModel* app READ app WRITE setApp NOTIFY appChanged)
    Q_PROPERTY(QString current READ current WRITE setCurrent NOTIFY fieldsChanged)
    Q_PROPERTY(QString newPassword READ newPassword WRITE setNewPassword NOTIFY fieldsChanged)
    Q_PROPERTY(QString repeated READ repeated WRITE setRepeated NOTIFY fieldsChanged)
    Q_PROPERTY(bool changed READ changed NOTIFY fieldsChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)

public:
    static constexpr int minimumLength = 8;
    static inline const QString savedNotice = QStringLiteral("Password changed. Your other devices are signed out.");
    static inline const QString mismatchError = QStringLiteral("The new passwords don't match.");
    static QString tooShortError();

    explicit PasswordSectionModel(QObject* parent = nullptr);
    ~PasswordSectionModel() override;

    AppModel* app() const { return m_app; }
    void setApp(AppModel* app);
    const QString& current() const { return m_current; }
    void setCurrent(const QString& text);
    const QString& newPassword() const { return m_new; }
    void setNewPassword(const QString& text);
    const QString& repeated() const { return m_repeated; }
    void setRepeated(const QString& text);
    bool changed() const { return !m_current.isEmpty() || !m_new.isEmpty(); }
    // A change request runs (the model's action runner is busy).
    bool saving() const;
    const QString& error() const { return m_error; }

    // The length of a text in user-perceived characters.
    static qsizetype characterCount(const QString& text);

    Q_INVOKABLE void save();

signals:
    void appChanged();
    void fieldsChanged();
    void savingChanged();
    void errorChanged();
    // A change request ended (tests).
    void saveEnded();

private:
    void setError(const QString& error);

    QPointer<AppModel> m_app;
    QString m_current;
    QString m_new;
    QString m_repeated;
    ActionRunner* m_actions;
    QString m_error;
};

} // namespace Quorvel
