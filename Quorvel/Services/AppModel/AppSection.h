#pragma once

#include <QHashFunctions>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace Quorvel {

// The six sections of the main window, in their order, with their groups,
// titles, symbols (system image names), the raw text under which the chosen
// section is remembered ("section" in the user defaults), the screen the
// detail column shows for it and the shortcut of its "go to" command. One
// table (AppSection.cpp) holds them, one row per case: the sidebar
// (MainViewModel), the detail column (SectionView), the View menu's commands
// (MenuCommands) and the menu itself (MainMenus) read it, so a new section is
// a case and a row. A value: views read rawValue, title, symbol, group, place,
// view and parameters; C++ compares and switches on value().
class AppSection {
    Q_GADGET
    QML_VALUE_TYPE(appSection)
    Q_PROPERTY(QString rawValue READ rawValue CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString symbol READ symbol CONSTANT)
    Q_PROPERTY(QString group READ group CONSTANT)
    Q_PROPERTY(int place READ place CONSTANT)
    Q_PROPERTY(QString view READ view CONSTANT)
    Q_PROPERTY(QStringList parameters READ parameters CONSTANT)

public:
    enum Case : quint8 { timer, calendar, reports, projects, clients, tags };
    Q_ENUM(Case)

    // A heading of the sidebar and its sections; the heading is the group's identity.
    struct Group {
        QString heading;
        QList<AppSection> sections;
        // Defined below the class: comparing the list needs AppSection complete.
        friend bool operator==(const Group& a, const Group& b);
    };

    constexpr AppSection() = default; // timer
    constexpr AppSection(Case value) : m_value(value) {}

    constexpr Case value() const { return m_value; }

    // The case name in lower case.
    QString rawValue() const;
    // The section a raw text names: exactly a case name; any other text (the
    // same word in other letter case included) gives none.
    static std::optional<AppSection> fromRawValue(const QString& text);

    QString title() const;
    QString symbol() const;
    // The heading of the section's group.
    QString group() const;
    // Its position among all cases, from 1.
    int place() const { return int(m_value) + 1; }
    // The address of the section's screen in the app's QML module. The screen
    // takes the tracker (`tracker`) and the main view's parameters named in
    // `parameters` ("workspaceName", "calendarState", "reportsState"), and
    // reads the app model and the desktop controller from ScreenEnvironment.
    QString view() const;
    QStringList parameters() const;
    // The shortcut of the View menu's command that shows the section (Qt's
    // portable text).
    QString shortcut() const;

    // The cases in order.
    static const QList<AppSection>& allCases();
    // "Track", "Analyze" and "Manage" with their sections, in order.
    static const QList<Group>& groups();

    friend constexpr bool operator==(AppSection, AppSection) = default;
    friend size_t qHash(AppSection section, size_t seed = 0) noexcept { return qHash(int(section.m_value), seed); }

private:
    Case m_value = timer;
};

inline bool operator==(const AppSection::Group& a, const AppSection::Group& b)
{
    return a.heading == b.heading && a.sections == b.sections;
}

} // namespace Quorvel
