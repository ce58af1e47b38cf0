#pragma once

#include "Kit/InputConnections.h"
#include "Settings/SavingForm.h"

#include "Connection/PreferenceChanges.h"

#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>

Q_MOC_INCLUDE("Services/AppModel/AppModel.h")

namespace Quorvel {

class AppModel;

// The Account tab's preferences: the first day of the week, the date
// pattern, the clock and the duration format, filled from the user's record
// each time the section comes into view (`load`) and saved with one button.
//
// The section owns four of the eight preferences. At save the other four
// (the Pomodoro's) are taken from the current record, so a change made
// meanwhile in the Pomodoro tab or on another device is kept; only the four
// owned fields decide whether there is something to save.
class PreferencesSectionModel : public SavingForm {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Quorvel::AppModel* app READ app WRITE setApp NOTIFY appChanged)
    Q_PROPERTY(bool hasValues READ hasValues NOTIFY valuesChanged)
    Q_PROPERTY(bool changed READ changed NOTIFY changedChanged)
    // Each picker's row texts (in the order of its values) and the row of the
    // current value, -1 when the value is none of them.
    Q_PROPERTY(QStringList weekStartTexts READ weekStartTexts CONSTANT)
    Q_PROPERTY(QStringList dateFormatTexts READ dateFormatTexts CONSTANT)
    Q_PROPERTY(QStringList timeFormatTexts READ timeFormatTexts CONSTANT)
    Q_PROPERTY(QStringList durationFormatTexts READ durationFormatTexts CONSTANT)
    Q_PROPERTY(int weekStartIndex READ weekStartIndex NOTIFY valuesChanged)
    Q_PROPERTY(int dateFormatIndex READ dateFormatIndex NOTIFY valuesChanged)
    Q_PROPERTY(int timeFormatIndex READ timeFormatIndex NOTIFY valuesChanged)
    Q_PROPERTY(int durationFormatIndex READ durationFormatIndex NOTIFY valuesChanged)

public:
    static inline const QString savedNotice = QStringLiteral("Preferences saved");
    static const QStringList dateFormats;
    static const QStringList timeFormats;
    static const QStringList durationFormats;

    explicit PreferencesSectionModel(QObject* parent = nullptr);
    ~PreferencesSectionModel() override;

    AppModel* app() const { return m_app; }
    void setApp(AppModel* app);

    const std::optional<QuorvelKit::PreferenceChanges>& values() const { return m_values; }
    bool hasValues() const { return m_values.has_value(); }
    bool changed() const { return m_changed; }

    static QStringList weekStartTexts();
    // The sample day, 28 September 2026, in each pattern.
    static QStringList dateFormatTexts();
    static QStringList timeFormatTexts();
    static QStringList durationFormatTexts();
    int weekStartIndex() const;
    int dateFormatIndex() const;
    int timeFormatIndex() const;
    int durationFormatIndex() const;

    // A picker's choice, by row.
    Q_INVOKABLE void chooseWeekStart(int row);
    Q_INVOKABLE void chooseDateFormat(int row);
    Q_INVOKABLE void chooseTimeFormat(int row);
    Q_INVOKABLE void chooseDurationFormat(int row);

    // What is sent: the current record's preferences with the four owned
    // fields over them.
    std::optional<QuorvelKit::PreferenceChanges> request() const;

    Q_INVOKABLE void load();
    Q_INVOKABLE void save();

signals:
    void appChanged();
    void valuesChanged();
    void changedChanged();

private:
    template <typename F> void edit(F change);
    void recompute();

    QPointer<AppModel> m_app;
    InputConnections m_appConnections;
    std::optional<QuorvelKit::PreferenceChanges> m_values;
    bool m_changed = false;
};

} // namespace Quorvel
