#pragma once

#include <QObject>
#include <QString>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace Quorvel {

// One in-app message: a success or error sentence, shown exactly as given,
// with at most one action button. Two notices are equal exactly when their
// ids are: the same sentence shown twice is two notices.
class Notice {
    Q_GADGET
    QML_VALUE_TYPE(notice)
    Q_PROPERTY(QString text READ text CONSTANT)
    Q_PROPERTY(Quorvel::Notice::Kind kind READ kind CONSTANT)
    Q_PROPERTY(bool isError READ isError CONSTANT)
    Q_PROPERTY(bool hasAction READ hasAction CONSTANT)
    Q_PROPERTY(QString actionTitle READ actionTitle CONSTANT)

public:
    enum class Kind { success, error };
    Q_ENUM(Kind)

    // The one button: its label and what it does (run on the main thread).
    struct Action {
        QString title;
        std::function<void()> perform;
    };

    Notice() = default;
    Notice(QUuid id, QString text, Kind kind, std::optional<Action> action);

    QUuid id() const { return m_id; }
    QString text() const { return m_text; }
    Kind kind() const { return m_kind; }
    bool isError() const { return m_kind == Kind::error; }
    const std::optional<Action>& action() const { return m_action; }
    bool hasAction() const { return m_action.has_value(); }
    QString actionTitle() const { return m_action ? m_action->title : QString(); }

    friend bool operator==(const Notice& a, const Notice& b) { return a.m_id == b.m_id; }

private:
    QUuid m_id;
    QString m_text;
    Kind m_kind = Kind::success;
    std::optional<Action> m_action;
};

// The app-wide service for in-app notices: at most one is current, and a new
// one replaces the old at once. One instance, made by the app model and used
// on the main thread only. Views read `notice` while `hasNotice` holds.
class Notices : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the app model")
    Q_PROPERTY(bool hasNotice READ hasNotice NOTIFY hasNoticeChanged)
    Q_PROPERTY(Quorvel::Notice notice READ notice NOTIFY currentChanged)

public:
    explicit Notices(QObject* parent = nullptr);
    ~Notices() override;

    // Makes a new notice with a fresh id current, replacing any on screen.
    void show(const QString& text, Notice::Kind kind, std::optional<Notice::Action> action = std::nullopt);

    // The notice on screen, if any.
    const std::optional<Notice>& current() const { return m_current; }
    // Observers hear of it only when the notice differs (by id) from the one before;
    // a screen dismisses the notice by setting none.
    void setCurrent(std::optional<Notice> notice);

    bool hasNotice() const { return m_current.has_value(); }
    // The current notice, or an empty one when there is none.
    Notice notice() const { return m_current.value_or(Notice()); }

signals:
    void currentChanged();
    void hasNoticeChanged();

private:
    std::optional<Notice> m_current;
};

} // namespace Quorvel
