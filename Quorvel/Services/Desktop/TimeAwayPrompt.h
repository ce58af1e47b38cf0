#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace Quorvel {

// The question about time away, as the time-away dialog shows it: its two
// texts and three answers. The desktop controller fills it and shows it;
// the dialog binds to it and answers through it. An answer while nothing is
// asked is ignored, and every question is answered once. Main thread only.
class TimeAwayPrompt : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The desktop controller asks through its prompt.")
    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)
    Q_PROPERTY(QString message READ message NOTIFY textsChanged)
    Q_PROPERTY(QString informative READ informative NOTIFY textsChanged)
    Q_PROPERTY(QString keepTitle READ keepTitle CONSTANT)
    Q_PROPERTY(QString discardTitle READ discardTitle CONSTANT)
    Q_PROPERTY(QString discardAndContinueTitle READ discardAndContinueTitle CONSTANT)

public:
    enum class Answer { keep, discard, discardAndContinue };
    Q_ENUM(Answer)

    using QObject::QObject;

    bool shown() const { return m_shown; }
    const QString& message() const { return m_message; }
    const QString& informative() const { return m_informative; }
    static QString keepTitle() { return QStringLiteral("Keep It"); }
    static QString discardTitle() { return QStringLiteral("Discard It"); }
    static QString discardAndContinueTitle() { return QStringLiteral("Discard It and Continue"); }

    // Shows the question with these texts.
    void ask(const QString& message, const QString& informative);

    // The answers; "Keep It" is the default one, and closing the dialog
    // counts as it.
    Q_INVOKABLE void answer(Quorvel::TimeAwayPrompt::Answer answer);
    Q_INVOKABLE void keep() { answer(Answer::keep); }
    Q_INVOKABLE void discard() { answer(Answer::discard); }
    Q_INVOKABLE void discardAndContinue() { answer(Answer::discardAndContinue); }
    Q_INVOKABLE void close() { answer(Answer::keep); }

signals:
    void shownChanged();
    void textsChanged();
    // Once per question, after `shown` went false.
    void answered(Quorvel::TimeAwayPrompt::Answer answer);

private:
    bool m_shown = false;
    QString m_message;
    QString m_informative;
};

} // namespace Quorvel
