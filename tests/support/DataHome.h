#pragma once

#include <QByteArray>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

namespace QuorvelTest {

// Points the generic data folder at a temporary folder while it lives (the
// test mode of the test binaries would put it under the real home), so code
// that finds its files through QStandardPaths (LocalStore::fileURL) writes
// there.
class DataHome {
public:
    DataHome() : m_previous(qgetenv("XDG_DATA_HOME")), m_hadPrevious(qEnvironmentVariableIsSet("XDG_DATA_HOME"))
    {
        qputenv("XDG_DATA_HOME", m_dir.path().toUtf8());
        QStandardPaths::setTestModeEnabled(false);
    }
    ~DataHome()
    {
        QStandardPaths::setTestModeEnabled(true);
        if (m_hadPrevious)
            qputenv("XDG_DATA_HOME", m_previous);
        else
            qunsetenv("XDG_DATA_HOME");
    }
    DataHome(const DataHome&) = delete;
    DataHome& operator=(const DataHome&) = delete;

    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
    bool m_hadPrevious;
};

} // namespace QuorvelTest
