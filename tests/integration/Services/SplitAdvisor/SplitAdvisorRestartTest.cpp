// The split advisor's state survives a restart: written through a real
// settings file in a temporary data folder and read back by a new advisor in
// a fresh process, one-element lists and a lone false included.
#include "Services/SplitAdvisor/SplitAdvisor.h"

#include "Support/UserDefaults.h"
#include "support/AdvisorState.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

namespace {

using QuorvelKit::BranchRule;
using QuorvelKit::SettingsUserDefaults;

// Runs the reader program, whose path is compiled in as a macro, with the settings path as its one
// argument and returns what it prints. A timeout, a crash or a nonzero exit code records a failure
// and gives an empty array, which the caller checks before it parses.
QByteArray readAdvisorInChild(const QString& path)
{
    QProcess child;
    child.start(QStringLiteral(QUORVEL_SPLIT_ADVISOR_READER), QStringList{path});
    // The order matters: exit status and code mean something only once the child has finished.
    // waitForFinished is also false when the program could not be started, so a missing reader
    // lands here too.
    if (!child.waitForFinished(60000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        ADD_FAILURE() << "reader failed: " << child.readAllStandardError().toStdString();
        return {};
    }
    return child.readAllStandardOutput();
}

} // namespace

TEST(SplitAdvisorRestart, ANewProcessReadsBackAnEqualState)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("defaults.json"));
    QByteArray written;
    {
        // The settings object and the advisor live only in this block, so they are gone before the
        // file is opened again below.
        const auto defaults = std::make_shared<SettingsUserDefaults>(path);
        // Kept by the day review and the untracked stretches.
        defaults->setStringList(QStringLiteral("dismissedUntrackedTime"), {QStringLiteral("2026-03-05|570")});
        defaults->setStringList(QStringLiteral("reviewPutOff"), {QStringLiteral("drift|e9")});
        Quorvel::SplitAdvisor advisor(nullptr, nullptr, defaults, QuorvelAPI::Instant::fromMicros(1'700'000'000'000'000));
        advisor.setChosen({{QStringLiteral("origin:github.com/acme/app"), QStringLiteral("p1")}});
        advisor.setRules({{QStringLiteral("origin:github.com/acme/app"),
                           {BranchRule{QStringLiteral("feature/*"), QStringLiteral("p2"), QStringLiteral("t2")},
                            BranchRule{QStringLiteral("docs"), QStringLiteral("p3"), std::nullopt}}}});
        advisor.setNoProject({QStringLiteral("path:0123")});
        advisor.setNames({{QStringLiteral("origin:github.com/acme/app"), QStringLiteral("app")}});
        // The first link carries a rule list that is present but empty; the second has no project
        // and no rules at all.
        advisor.setUnsentLinks({{QStringLiteral("origin:github.com/acme/app"),
                                 {QStringLiteral("app"), QStringLiteral("p1"), std::vector<BranchRule>{}, std::nullopt}},
                                {QStringLiteral("path:0123"), {QStringLiteral("notes"), std::nullopt, std::nullopt, true}}});
        advisor.saveLinks();
        advisor.setAccount(QStringLiteral("user-1"));
        advisor.setIgnoredHashes({QStringLiteral("ab12")});
        advisor.setIgnoredNames({{QStringLiteral("ab12"), QStringLiteral("secret")}});
        advisor.setUnsentIgnores({{QStringLiteral("ab12"), false}});
        advisor.saveIgnored();
        advisor.markDismissed({QStringLiteral("e1")});
        // Taken from the living advisor, so the expected state is what it held in memory and not a
        // copy written by hand.
        written = QuorvelTest::advisorStateJson(advisor);
        defaults->sync();
    }
    // Statements are written by the drift bookkeeping; here straight into the file.
    {
        SettingsUserDefaults defaults(path);
        defaults.setValue(QStringLiteral("splitStatements"),
                          QByteArray(R"({"e2":{"parts":"p1/t1/70,p2//30","at":787000000.25,"notified":true,"answered":false}})"));
        defaults.setStringMap(QStringLiteral("unsentSplitDismissals"), {{QStringLiteral("e1"), QStringLiteral("w1")}});
        defaults.sync();
    }
    const QByteArray read = readAdvisorInChild(path);
    ASSERT_FALSE(read.isEmpty());
    QJsonObject expected = QJsonDocument::fromJson(written).object();
    // `written` dates from before the second block, so what that block added is put in here. The
    // file holds seconds with a fraction, the reader prints whole microseconds as text:
    // 787000000.25 becomes (978307200 + 787000000) * 1000000 + 250000 = 1765307200250000.
    expected.insert(QStringLiteral("statements"),
                    QJsonObject{{QStringLiteral("e2"),
                                 QJsonObject{{QStringLiteral("parts"), QStringLiteral("p1/t1/70,p2//30")},
                                             {QStringLiteral("at"), QString::number((978307200LL + 787000000) * 1000000 + 250000)},
                                             {QStringLiteral("notified"), true},
                                             {QStringLiteral("answered"), false}}}});
    expected.insert(QStringLiteral("unsentDismissals"), QJsonObject{{QStringLiteral("e1"), QStringLiteral("w1")}});
    EXPECT_EQ(QJsonDocument::fromJson(read).object(), expected) << read.toStdString();
    // Every one-element list came back as a list of one.
    const QJsonObject state = QJsonDocument::fromJson(read).object();
    // Equality alone would miss a list that was already lost in `written`, so the sizes are held
    // against a literal 1. A value that came back as a bare string counts as 0, since toArray
    // gives an empty array for it.
    for (const char* key : {"noProject", "ignoredHashes", "dismissed", "dismissedUntracked", "putOff"})
        EXPECT_EQ(state.value(QLatin1String(key)).toArray().size(), 1) << key;
}
