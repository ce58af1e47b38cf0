#pragma once

#include <QByteArray>
#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace QuorvelTest {

// The app's log lines of failed actions and background work (category
// "quorvel.actions") while it lives; every message still reaches the handler
// that was there before.
class ActionsLog {
public:
    ActionsLog()
    {
        QMutexLocker lock(&s_mutex);
        s_lines.clear();
        s_previous = qInstallMessageHandler(&ActionsLog::handle);
    }
    ~ActionsLog() { qInstallMessageHandler(s_previous); }
    ActionsLog(const ActionsLog&) = delete;
    ActionsLog& operator=(const ActionsLog&) = delete;

    QStringList lines() const
    {
        QMutexLocker lock(&s_mutex);
        return s_lines;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        if (context.category && QByteArray(context.category) == "quorvel.actions") {
            QMutexLocker lock(&s_mutex);
            s_lines.push_back(text);
        }
        if (s_previous) s_previous(type, context, text);
    }
    static inline QtMessageHandler s_previous = nullptr;
    static inline QMutex s_mutex;
    static inline QStringList s_lines;
};

} // namespace QuorvelTest
