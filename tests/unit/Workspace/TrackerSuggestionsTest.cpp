// The filters of entry and description suggestions, and who may create
// projects and tags.
#include "Workspace/Tracker.h"

#include "Store/LocalStore.h"
#include "Store/Outbox.h"
#include "support/Async.h"
#include "support/TimeEntries.h"
#include "support/TrackerProbe.h"

#include <QLocale>

#include <gtest/gtest.h>

using QuorvelAPI::ProjectResponse;
using QuorvelAPI::TimeEntrySuggestion;
using QuorvelAPI::WorkspaceRole;
using QuorvelAPI::WorkspaceSettingsResponse;
using QuorvelAPI::WorkspaceSummary;
using QuorvelKit::Catalog;
using QuorvelKit::LocalStore;
using QuorvelKit::Outbox;
using QuorvelKit::Tracker;

namespace {

// Sets just the two fields the filters look at. Without a project id the suggestion can match by
// its description alone.
TimeEntrySuggestion entrySuggestion(const char* description, std::optional<QString> projectId = std::nullopt)
{
    TimeEntrySuggestion s;
    s.description = QString::fromUtf8(description);
    s.projectId = std::move(projectId);
    return s;
}

// Keeps the order, so comparing the result with a list checks the order of the suggestions as well
// as the choice.
QStringList descriptions(const std::vector<TimeEntrySuggestion>& suggestions)
{
    QStringList list;
    for (const auto& s : suggestions) list << s.description;
    return list;
}

ProjectResponse suggestedProject(const char* id, const char* name)
{
    ProjectResponse p;
    p.id = QString::fromLatin1(id);
    p.name = QString::fromUtf8(name);
    return p;
}

} // namespace

// The locale is part of each case because it decides how letters are lowered. The literals are
// read as UTF-8, since letters such as "Ş" lie outside Latin-1.
TEST(TrackerSuggestions, ContainsIgnoringCaseInTheLocale)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale turkish(QLocale::Turkish, QLocale::Turkey);
    struct Case {
        const char* name;
        const char* text;
        const char* part;
        QLocale locale;
        bool contains;
    };
    // An empty part counts as contained, so a filter built on this function has to decide for
    // itself what an empty text means.
    const std::vector<Case> cases{
        {"other case", "Review PR", "review", english, true},
        {"in the middle", "Code review", "REVIEW", english, true},
        {"absent", "Lunch", "review", english, false},
        {"empty part", "Lunch", "", english, true},
        // Lowered in Turkish, "I" is dotless and "İ" dotted.
        {"Turkish dotless i", "IŞIK", "ışık", turkish, true},
        {"Turkish dotted i", "İZMİR", "izmir", turkish, true},
        {"not the English rule in Turkish", "IŞIK", "işik", turkish, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Tracker::containsIgnoringCase(QString::fromUtf8(c.text), QString::fromUtf8(c.part), c.locale),
                  c.contains);
    }
}

TEST(TrackerSuggestions, EntrySuggestionsMatchTheDescriptionOrAKnownProjectsName)
{
    const QLocale locale(QLocale::English, QLocale::UnitedStates);
    // The catalog knows p1 and p2 but not "gone", so two suggestions below carry a project id that
    // leads to no name.
    const Catalog catalog({suggestedProject("p1", "Apollo"), suggestedProject("p2", "Gemini")});
    const std::vector<TimeEntrySuggestion> fromServer{
        entrySuggestion("Review PR", QStringLiteral("p2")), entrySuggestion("Lunch"),
        entrySuggestion("Launch plan", QStringLiteral("p1")), entrySuggestion("Apollo notes", QStringLiteral("gone")),
        entrySuggestion("Standup", QStringLiteral("gone"))};

    EXPECT_EQ(descriptions(Tracker::keptSuggestions(fromServer, QString(), catalog, locale)),
              (QStringList{"Review PR", "Lunch", "Launch plan", "Apollo notes", "Standup"}))
        << "a blank text keeps everything";
    // "Launch plan" stays only because its project p1 is called Apollo. "Apollo notes" stays for
    // its own text, as "gone" has no name to search. "Review PR" goes, since neither its
    // description nor Gemini holds the text.
    EXPECT_EQ(descriptions(Tracker::keptSuggestions(fromServer, QStringLiteral("aPOLLO"), catalog, locale)),
              (QStringList{"Launch plan", "Apollo notes"}))
        << "by project name in other letter case; an unknown project only by description";
    EXPECT_EQ(descriptions(Tracker::keptSuggestions(fromServer, QStringLiteral("standup"), catalog, locale)),
              QStringList{"Standup"});
    // Where nothing matches, the result is empty; it does not fall back to the whole list.
    EXPECT_TRUE(Tracker::keptSuggestions(fromServer, QStringLiteral("nothing"), catalog, locale).empty());
}

TEST(TrackerSuggestions, DescriptionSuggestionsNeverOfferWhatIsTyped)
{
    const QLocale locale(QLocale::English, QLocale::UnitedStates);
    const std::vector<QString> fromServer{QStringLiteral("Review"), QStringLiteral("review PR"),
                                          QStringLiteral("Code review"), QStringLiteral("Lunch")};
    // "Review" equals the typed text apart from letter case, so offering it would add nothing, and
    // it is dropped although it contains the text. The two longer ones stay in the server's order,
    // and "Lunch" does not match.
    EXPECT_EQ(Tracker::keptDescriptions(fromServer, QStringLiteral("review"), locale),
              (std::vector<QString>{QStringLiteral("review PR"), QStringLiteral("Code review")}));
    // This is the opposite of keptSuggestions, where an empty text keeps the whole list.
    EXPECT_TRUE(Tracker::keptDescriptions(fromServer, QString(), locale).empty()) << "an empty text keeps nothing";
}

TEST(TrackerSuggestions, WhoMayCreateProjectsAndTags)
{
    auto store = LocalStore::inMemory({.mode = QuorvelKit::SerialExecutor::Mode::inlined});
    // Ownership moves into a shared pointer because the outbox and each tracker take the same
    // store.
    std::shared_ptr<LocalStore> shared(std::move(store));
    auto outbox = QuorvelTest::waitFor(Outbox::init(nullptr, shared));
    struct Case {
        const char* name;
        WorkspaceRole role;
        std::optional<std::pair<bool, bool>> onlyAdmins; // projects, tags; none: settings not loaded
        bool projects;
        bool tags;
    };
    // An admin may create both whatever the settings say. A member needs loaded settings with the
    // flag off, so settings not yet loaded count as a refusal. The last two rows set one flag
    // each, which would show the two being mixed up.
    const std::vector<Case> cases{
        {"admin, settings unloaded", WorkspaceRole::admin, std::nullopt, true, true},
        {"admin, only admins", WorkspaceRole::admin, std::pair{true, true}, true, true},
        {"member, settings unloaded", WorkspaceRole::member, std::nullopt, false, false},
        {"member, only admins", WorkspaceRole::member, std::pair{true, true}, false, false},
        {"member, everyone", WorkspaceRole::member, std::pair{false, false}, true, true},
        {"member, projects for admins", WorkspaceRole::member, std::pair{true, false}, false, true},
        {"member, tags for admins", WorkspaceRole::member, std::pair{false, true}, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new tracker for each case keeps the settings of one row from reaching the next. It is
        // destroyed at the end of the round, before the outbox it was given.
        Tracker tracker(nullptr, outbox.get(), shared,
                        WorkspaceSummary{QStringLiteral("w1"), QStringLiteral("o1"), QStringLiteral("Work"), c.role},
                        QuorvelTest::userTime());
        // Skipping this leaves the tracker without settings, which is not the same as settings
        // with both flags off: a member is refused in the first case and allowed in the second.
        if (c.onlyAdmins) {
            WorkspaceSettingsResponse settings;
            settings.onlyAdminsCreateProjects = c.onlyAdmins->first;
            settings.onlyAdminsCreateTags = c.onlyAdmins->second;
            QuorvelTest::probe(tracker).setSettings(settings);
        }
        EXPECT_EQ(tracker.canCreateProjects(), c.projects);
        EXPECT_EQ(tracker.canCreateTags(), c.tags);
    }
}
