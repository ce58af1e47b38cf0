#pragma once

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QTemporaryDir>

namespace QuorvelTest {

// Points the user's home folder ($HOME, which QDir::homePath reads) at a
// temporary folder while it lives, so code that looks for the agents' logs
// under the home folder finds the test's.
class HomeFolder {
public:
    HomeFolder() : m_previous(qgetenv("HOME")), m_hadPrevious(qEnvironmentVariableIsSet("HOME"))
    {
        qputenv("HOME", m_dir.path().toUtf8());
    }
    ~HomeFolder()
    {
        if (m_hadPrevious)
            qputenv("HOME", m_previous);
        else
            qunsetenv("HOME");
    }
    HomeFolder(const HomeFolder&) = delete;
    HomeFolder& operator=(const HomeFolder&) = delete;

    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
    bool m_hadPrevious;
};

} // namespace QuorvelTest
