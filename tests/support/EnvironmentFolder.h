#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace QuorvelTest {

// Points an environment variable naming a folder at a temporary folder while
// it lives, and gives the variable back its earlier value (or none) after.
class EnvironmentFolder {
public:
    explicit EnvironmentFolder(const char* variable)
        : m_variable(variable)
        , m_previous(qgetenv(variable))
        , m_hadPrevious(qEnvironmentVariableIsSet(variable))
    {
        qputenv(variable, m_dir.path().toUtf8());
    }
    ~EnvironmentFolder()
    {
        if (m_hadPrevious)
            qputenv(m_variable.constData(), m_previous);
        else
            qunsetenv(m_variable.constData());
    }
    EnvironmentFolder(const EnvironmentFolder&) = delete;
    EnvironmentFolder& operator=(const EnvironmentFolder&) = delete;

    QString path() const { return m_dir.path(); }

private:
    QByteArray m_variable;
    QTemporaryDir m_dir;
    QByteArray m_previous;
    bool m_hadPrevious;
};

} // namespace QuorvelTest
