#pragma once

#include "Kit/InputConnections.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <vector>

Q_MOC_INCLUDE("Services/AppModel/AppModel.h")
Q_MOC_INCLUDE("Services/Desktop/Desktop.h")

namespace Quorvel {

class AppModel;
class Desktop;

// The tray item's label: the app's mark ("MenuBarMark"), the running timer's
// clock beside it, and "✦" when something waits for review (agent proposals
// in the open workspace, or a split or drift offer for the running entry; a
// weak suggestion does not count):
//
//   clock   to review   title             accessibility label
//   none    yes         "✦"               "Quorvel, proposals to review"
//   shown   either      clock [+ " ✦"]    the title
//   none    no          ""                "Quorvel"
//
// Linux trays show no text beside the icon, so the tooltip (`text`) is the
// title when a clock shows, else the accessibility label, and the marker is
// painted into the icon. Evaluated (and marked "Menu bar label drawn") when
// the clock or an input it read changes; keeps nothing else of its own.
class MenuBarLabel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the app")
    Q_PROPERTY(QString text READ text NOTIFY textChanged)
    Q_PROPERTY(QString title READ title NOTIFY textChanged)
    Q_PROPERTY(QString accessibleLabel READ accessibleLabel NOTIFY textChanged)
    Q_PROPERTY(bool marked READ marked NOTIFY markedChanged)

public:
    MenuBarLabel(AppModel* model, Desktop* desktop, QObject* parent = nullptr);
    ~MenuBarLabel() override;

    // The tooltip.
    QString text() const { return m_clockShown ? m_title : m_accessibleLabel; }
    QString title() const { return m_title; }
    QString accessibleLabel() const { return m_accessibleLabel; }
    // Something waits for review: the marker shows.
    bool marked() const { return m_marked; }

    // Whether something waits for review, decided as the table says.
    bool hasSomethingToReview() const;

    // Evaluates the label again.
    Q_INVOKABLE void evaluate();

signals:
    void textChanged();
    void markedChanged();

private:
    void follow();
    void evaluateOnce();

    QPointer<AppModel> m_model;
    QPointer<Desktop> m_desktop;
    QString m_title;
    QString m_accessibleLabel = QStringLiteral("Quorvel");
    bool m_clockShown = false;
    bool m_marked = false;
    InputConnections m_connections;
    bool m_evaluating = false;
    bool m_evaluateAgain = false;
};

} // namespace Quorvel
