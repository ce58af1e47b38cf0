#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace Quorvel {

// How much of an estimate is used, for EstimateProgress: without an
// estimate of at least one second there is only "—"; otherwise a bar of the
// ratio tracked / estimate (never beyond full) and "<tracked> of
// <estimate>" in the short duration form, red once the ratio exceeds 1.
class EstimateProgressModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qint64 tracked READ tracked WRITE setTracked NOTIFY trackedChanged)
    // Whole seconds, or undefined/null when no estimate is set.
    Q_PROPERTY(QVariant estimate READ estimate WRITE setEstimate NOTIFY estimateChanged)
    Q_PROPERTY(bool hasEstimate READ hasEstimate NOTIFY readingChanged)
    Q_PROPERTY(QString text READ text NOTIFY readingChanged)
    Q_PROPERTY(double value READ value NOTIFY readingChanged)
    Q_PROPERTY(bool exceeded READ exceeded NOTIFY readingChanged)

public:
    struct Reading {
        bool hasEstimate = false;
        QString text;      // "—" without an estimate
        double value = 0;  // the bar, 0…1
        bool exceeded = false;
        friend bool operator==(const Reading&, const Reading&) = default;
    };

    static Reading read(qint64 tracked, std::optional<qint64> estimate);

    using QObject::QObject;

    qint64 tracked() const { return m_tracked; }
    void setTracked(qint64 tracked);
    QVariant estimate() const { return m_estimate; }
    void setEstimate(const QVariant& estimate);
    bool hasEstimate() const { return m_reading.hasEstimate; }
    QString text() const { return m_reading.text; }
    double value() const { return m_reading.value; }
    bool exceeded() const { return m_reading.exceeded; }

signals:
    void trackedChanged();
    void estimateChanged();
    void readingChanged();

private:
    void reread();

    qint64 m_tracked = 0;
    QVariant m_estimate;
    Reading m_reading = read(0, std::nullopt);
};

} // namespace Quorvel
