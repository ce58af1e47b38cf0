#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace Quorvel {

// The fixed texts of the General tab's "Beta" and "Updates" rows.
class AboutTexts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // "Your focus and agent runs from Claude Code, Codex and GitHub Copilot
    // CLI, beside your entries."
    static QString agentActivityDescription();
    // "Version " and the app's version ("Version 1.2 (34)").
    static QString versionLine();

    Q_INVOKABLE QString agentActivity() const { return agentActivityDescription(); }
    Q_INVOKABLE QString version() const { return versionLine(); }
};

} // namespace Quorvel
