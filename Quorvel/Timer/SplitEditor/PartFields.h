#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace Quorvel {

// The commit rules of a part's two fields. Pure.
namespace PartFields {

// The percent typed: every character that is not a digit dropped ("12.5"
// reads 125); none when nothing is left, it does not fit an Int, or it
// equals `value`.
std::optional<int> percentCommit(const QString& text, int value);
// The duration typed, read by Durations::parse; none when it does not read.
std::optional<double> durationCommit(const QString& text);
// Durations::short_ of the part's seconds ("1h 15m", "45m", "0m").
QString durationText(double seconds);
QString durationTip(bool disabled);

} // namespace PartFields

// PercentField.qml's state: the text shown, set back to the value after
// each commit and whenever the value changes. `committed` carries an entered
// percent. Main thread only.
class PercentFieldModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int value READ value WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)

public:
    explicit PercentFieldModel(QObject* parent = nullptr);
    int value() const { return m_value; }
    void setValue(int value);
    QString text() const { return m_text; }
    void setText(const QString& text);

    // Return or the loss of focus.
    Q_INVOKABLE void commit();
    // The arrow keys: value ± 1 whatever is typed.
    Q_INVOKABLE void step(int delta);

signals:
    void valueChanged();
    void textChanged();
    void committed(int percent);

private:
    int m_value = 0;
    QString m_text;
};

// PartDuration.qml's state: none while not editing (the field shows the
// formatted seconds), the typed text while editing. Main thread only.
class PartDurationModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double seconds READ seconds WRITE setSeconds NOTIFY changed)
    Q_PROPERTY(bool disabled READ disabled WRITE setDisabled NOTIFY changed)
    Q_PROPERTY(QString shownText READ shownText NOTIFY changed)
    Q_PROPERTY(bool editing READ editing NOTIFY changed)
    Q_PROPERTY(QString tooltip READ tooltip NOTIFY changed)

public:
    explicit PartDurationModel(QObject* parent = nullptr);
    double seconds() const { return m_seconds; }
    void setSeconds(double seconds);
    bool disabled() const { return m_disabled; }
    void setDisabled(bool disabled);
    QString shownText() const;
    bool editing() const { return m_text.has_value(); }
    QString tooltip() const { return PartFields::durationTip(m_disabled); }

    Q_INVOKABLE void type(const QString& text);
    Q_INVOKABLE void commit();

signals:
    void changed();
    void committed(double seconds);

private:
    double m_seconds = 0;
    bool m_disabled = false;
    std::optional<QString> m_text;
};

} // namespace Quorvel
