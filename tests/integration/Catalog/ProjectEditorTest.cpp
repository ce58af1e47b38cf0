// The project editor's model against the stateful stand-in: filling the
// form, its checks, the client picker, swatches, the save order and the
// refusals, and the new client kept when the project is refused.
#include "integration/Catalog/CatalogScreenHarness.h"

#include "Catalog/ProjectsView/ProjectEditorModel.h"
#include "Records/ProjectResponse.h"

#include <QSignalSpy>

using namespace CatalogScreenTesting;
using Quorvel::ProjectEditorModel;

namespace {

class ProjectEditor : public CatalogScreenHarness {
protected:
    std::unique_ptr<ProjectEditorModel> editorFor(const QString& projectId = {})
    {
        std::optional<QuorvelAPI::ProjectResponse> project;
        if (const auto* found = tracker->catalog().project(projectId)) project = *found;
        auto editor = std::make_unique<ProjectEditorModel>(app(), tracker, project);
        editor->load();
        return editor;
    }
    // True means that saving has ended, not that it worked: a refusal by the server ends it too.
    // Callers therefore go on to look at errors(), the body sent or the notice.
    bool saveAndWait(ProjectEditorModel& editor)
    {
        editor.save();
        return processEventsUntil([&] { return !editor.saving(); });
    }
    QStringList choiceTitles(const ProjectEditorModel& editor)
    {
        QStringList list;
        for (const auto& c : editor.clientChoices()) list.append(c.separator ? QStringLiteral("—") : c.title);
        return list;
    }
};

} // namespace

// A comma is read as the decimal mark: "1,5" is 1.5 hours, so 1.5 × 3600 = 5400 seconds, and
// "1,000" is one hour, not a thousand. Blank text is accepted as no value. An estimate has to be
// above zero, while a rate of zero is allowed.
TEST_F(ProjectEditor, EstimatesAndRatesAsTyped)
{
    open();
    // The estimate is judged by the hours typed, not by the seconds they make: "0.0001" is 0.36
    // seconds and goes out as 0, yet a typed "0" is refused. Size matters too: 1e300 hours fits a
    // double, but its seconds don't fit a qint64, and "1e400" is too large even for a double.
    const struct {
        const char* estimate;
        const char* rate;
        std::optional<qint64> seconds;
        std::optional<double> hourlyRate;
        bool estimateRefused;
        bool rateRefused;
    } cases[] = {
        {"1,5", "80", 5400, 80.0, false, false},
        {"40", "0", 144000, 0.0, false, false},
        {"1,000", "82.5", 3600, 82.5, false, false},
        {"0.0001", " ", 0, std::nullopt, false, false},
        {"  ", "", std::nullopt, std::nullopt, false, false},
        {"0", "-1", std::nullopt, std::nullopt, true, true},
        {"-2", "x", std::nullopt, std::nullopt, true, true},
        {"abc", "inf", std::nullopt, std::nullopt, true, true},
        {"inf", "nan", std::nullopt, std::nullopt, true, true},
        {"nan", "1e400", std::nullopt, std::nullopt, true, true},
        {"1e300", "1", std::nullopt, 1.0, true, false},
    };
    int made = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.estimate) + " | " + c.rate);
        auto editor = editorFor();
        // A name of its own each: the server refuses a second project of one name.
        editor->setName(QStringLiteral("Website %1").arg(++made));
        editor->setEstimateText(QString::fromUtf8(c.estimate));
        editor->setRateText(QString::fromUtf8(c.rate));
        if (c.estimateRefused || c.rateRefused) {
            // Rows before this one have saved projects, so the log has to be emptied for the check
            // that this row sends nothing.
            server.clearRequests();
            editor->save();
            // Read without waiting: the form's checks run inside save() and refuse before saving
            // starts.
            EXPECT_FALSE(editor->saving());
            const auto& fields = editor->errors().fields;
            // Both keys are compared with their flags, so a bad estimate must not put a message on
            // a good rate, as in the last row.
            EXPECT_EQ(fields.count(QStringLiteral("estimateSeconds")) == 1, c.estimateRefused);
            EXPECT_EQ(fields.count(QStringLiteral("hourlyRate")) == 1, c.rateRefused);
            if (c.estimateRefused) {
                EXPECT_EQ(fields.at(QStringLiteral("estimateSeconds")), QStringLiteral("Enter the hours, e.g. 40."));
            }
            if (c.rateRefused) {
                EXPECT_EQ(fields.at(QStringLiteral("hourlyRate")), QStringLiteral("Enter an amount, e.g. 80."));
            }
            // Gives a request sent by mistake time to reach the log; straight after save() an
            // empty log would prove little.
            server.settle(20);
            EXPECT_TRUE(log().isEmpty());
            continue;
        }
        ASSERT_TRUE(saveAndWait(*editor));
        EXPECT_TRUE(editor->errors().isEmpty()) << editor->errors().form.value_or(QString()).toStdString();
        const QJsonObject body = lastBody("POST", "/api/workspaces/w1/projects");
        // Presence is checked apart from the value, because a missing key also reads as 0 and
        // would pass for the row that sends 0 seconds.
        EXPECT_EQ(body.contains("estimateSeconds"), c.seconds.has_value());
        if (c.seconds) {
            EXPECT_EQ(body.value("estimateSeconds").toInteger(), *c.seconds);
        }
        EXPECT_EQ(body.contains("hourlyRate"), c.hourlyRate.has_value());
        if (c.hourlyRate) {
            EXPECT_EQ(body.value("hourlyRate").toDouble(), *c.hourlyRate);
        }
    }
}

// The checks don't stop at the first failure. A name of spaces and a tab counts as blank, and the
// missing name of the new client is reported under clientId, the key of the picker. The form-level
// message stays unset, since these four have fields to go to.
TEST_F(ProjectEditor, AllFourMessagesAtOnce)
{
    catalog().setClients(w1, {clientJson("c1", "Acme")});
    open();
    auto editor = editorFor();
    editor->setName(QStringLiteral(" \t "));
    editor->setEstimateText(QStringLiteral("ten"));
    editor->setRateText(QStringLiteral("-5"));
    editor->chooseClient(QStringLiteral("new"));
    EXPECT_TRUE(editor->addingClient());
    editor->save();
    const auto& fields = editor->errors().fields;
    EXPECT_EQ(fields.at(QStringLiteral("name")), QStringLiteral("Enter a name."));
    EXPECT_EQ(fields.at(QStringLiteral("estimateSeconds")), QStringLiteral("Enter the hours, e.g. 40."));
    EXPECT_EQ(fields.at(QStringLiteral("hourlyRate")), QStringLiteral("Enter an amount, e.g. 80."));
    EXPECT_EQ(fields.at(QStringLiteral("clientId")), QStringLiteral("Enter the new client's name."));
    EXPECT_FALSE(editor->errors().form);
    EXPECT_FALSE(editor->saving());
}

TEST_F(ProjectEditor, FillsTheFormFromTheProject)
{
    // The divisor is a double because 5400 / 3600 in integers would give 1 and lose the half hour.
    EXPECT_EQ(ProjectEditorModel::numberText(5400 / 3600.0), QStringLiteral("1.5"));
    EXPECT_EQ(ProjectEditorModel::numberText(40), QStringLiteral("40"));
    EXPECT_EQ(ProjectEditorModel::numberText(80), QStringLiteral("80"));
    EXPECT_EQ(ProjectEditorModel::numberText(82.5), QStringLiteral("82.5"));
    EXPECT_EQ(ProjectEditorModel::numberText(0.25), QStringLiteral("0.25"));

    // The estimate is stored in seconds but edited in hours, so 5400 has to appear as 1.5, the
    // reverse of the conversion made on saving.
    catalog().setProjects(
        w1, {StandinCatalog::project("p1", "Site", {{"estimateSeconds", 5400}, {"hourlyRate", 80}, {"color", "#e36a00"}})});
    open();
    auto editor = editorFor("p1");
    EXPECT_EQ(editor->title(), QStringLiteral("Edit project"));
    EXPECT_EQ(editor->saveTitle(), QStringLiteral("Save"));
    EXPECT_EQ(editor->estimateText(), QStringLiteral("1.5"));
    EXPECT_EQ(editor->rateText(), QStringLiteral("80"));
    // Lower case checks its swatch, but is selected only when exact.
    const auto swatches = editor->swatches();
    // An assertion that stops the test, since the lines below index into the list.
    ASSERT_EQ(swatches.size(), 15u);
    EXPECT_TRUE(swatches[3].checked);
    EXPECT_FALSE(swatches[3].selected);
    editor->setColor(QStringLiteral("#E36A00"));
    EXPECT_TRUE(editor->swatches()[3].selected);

    // Emptying the estimate sends the project without it.
    editor->setEstimateText(QString());
    // An existing project is saved with a PUT to its own id. The rate wasn't touched, and has to
    // go along all the same.
    ASSERT_TRUE(saveAndWait(*editor));
    const QJsonObject body = lastBody("PUT", "/api/workspaces/w1/projects/p1");
    EXPECT_FALSE(body.contains("estimateSeconds"));
    EXPECT_EQ(body.value("hourlyRate").toDouble(), 80.0);
    EXPECT_TRUE(waitForNotice(QStringLiteral("Project saved")));
}

// The number of projects picks the colour: with three, the new one gets the swatch at index 3, the
// same #E36A00 that FillsTheFormFromTheProject finds there. Fifteen projects are as many as there
// are swatches, so the count has run past the last index, 14, and a palette colour must still come
// out.
TEST_F(ProjectEditor, ANewProjectTakesTheNextPaletteColour)
{
    QJsonArray projects;
    for (int i = 0; i < 15; ++i)
        projects.append(StandinCatalog::project(QStringLiteral("p%1").arg(i), QStringLiteral("P%1").arg(i)));
    catalog().setProjects(w1, QJsonArray{projects[0], projects[1], projects[2]});
    open();
    auto editor = editorFor();
    EXPECT_EQ(editor->title(), QStringLiteral("New project"));
    EXPECT_EQ(editor->saveTitle(), QStringLiteral("Create Project"));
    EXPECT_EQ(editor->color(), QStringLiteral("#E36A00"));
    catalog().setProjects(w1, projects);
    reload();
    EXPECT_EQ(editorFor()->color(), QStringLiteral("#0B83D9"));
}

// The client flagged true, "Old", is left out of the choices unless the project being edited has
// it. A member gets no entry for a new client, and an admin does, after a separator.
TEST_F(ProjectEditor, ClientChoicesAndTheRateField)
{
    catalog().setClients(w1, {clientJson("c1", "Acme"), clientJson("c2", "Old", true)});
    catalog().setProjects(w1, {StandinCatalog::project("p1", "Site", {{"clientId", "c2"}})});
    open(WorkspaceRole::member);
    auto editor = editorFor();
    EXPECT_EQ(choiceTitles(*editor), (QStringList{"No client", "Acme"}));
    EXPECT_EQ(editor->rateLabel(), QStringLiteral("Hourly rate (EUR)"));
    EXPECT_EQ(editor->ratePlaceholder(), QStringLiteral("Member rates"));
    // The menu lacks this entry for a member, but the model also has to ignore the value when it
    // is passed directly.
    editor->chooseClient(QStringLiteral("new"));
    EXPECT_FALSE(editor->addingClient());

    open(WorkspaceRole::admin);
    auto current = editorFor("p1");
    EXPECT_EQ(choiceTitles(*current), (QStringList{"No client", "Acme", "Old", "—", "New Client…"}));
    current->chooseClient(QStringLiteral("c1"));
    // Once another client is chosen, "Old" is no longer the current one and drops out, so it can't
    // be picked again from this list.
    EXPECT_EQ(choiceTitles(*current), (QStringList{"No client", "Acme", "—", "New Client…"}));
    current->chooseClient(QStringLiteral("new"));
    EXPECT_TRUE(current->addingClient());
    // Adding a client leaves the chosen id in place; that is what cancelNewClient falls back to.
    EXPECT_EQ(current->clientId(), QStringLiteral("c1"));
    current->cancelNewClient();
    EXPECT_FALSE(current->addingClient());
    EXPECT_EQ(current->clientId(), QStringLiteral("c1"));

    // The editor already open has to follow new settings: its label and placeholder change without
    // a new model. The amount is matched loosely, by the "90" in it, so its money format isn't
    // fixed here.
    workspaceSettings({{"currency", "USD"}, {"defaultHourlyRate", 90}});
    EXPECT_EQ(current->rateLabel(), QStringLiteral("Hourly rate (USD)"));
    EXPECT_TRUE(current->ratePlaceholder().startsWith(QStringLiteral("Member rates, or ")));
    EXPECT_TRUE(current->ratePlaceholder().contains(QStringLiteral("90")));
}

// The client has to be posted first, because the project's clientId is the id the server gives the
// new client.
TEST_F(ProjectEditor, CreatesTheClientThenTheProjectThenReloads)
{
    open();
    auto editor = editorFor();
    // The spies are attached before save(), so no signal can be missed. One dismissal and one
    // saved signal are expected in spite of the second save().
    QSignalSpy saved(editor.get(), &ProjectEditorModel::saved);
    QSignalSpy dismissed(editor.get(), &ProjectEditorModel::dismissed);
    editor->setName(QStringLiteral("Website"));
    editor->chooseClient(QStringLiteral("new"));
    editor->setNewClientName(QStringLiteral("Acme"));
    editor->setEstimateText(QStringLiteral("1,5"));
    editor->save();
    EXPECT_EQ(editor->saveTitle(), QStringLiteral("Saving…"));
    // Must do nothing: a second run would post another client or project and upset the first two
    // lines of the log.
    editor->save(); // Return again while saving
    ASSERT_TRUE(processEventsUntil([&] { return dismissed.count() == 1; }));
    EXPECT_EQ(saved.count(), 1);
    EXPECT_EQ(noticeText(), QStringLiteral("Project \u201CWebsite\u201D created"));
    const QStringList requests = log();
    ASSERT_GE(requests.size(), 5);
    EXPECT_EQ(requests.mid(0, 2), (QStringList{"POST /api/workspaces/w1/clients", "POST /api/workspaces/w1/projects"}));
    // Searched for from the third request on, so it is a load after both posts. The order among
    // the reload's own requests is left open.
    EXPECT_TRUE(requests.mid(2).contains(QStringLiteral("GET /api/workspaces/w1/projects")));
    const QJsonArray projects = catalog().projects(w1);
    ASSERT_EQ(projects.size(), 1);
    EXPECT_EQ(projects[0].toObject().value("clientId"), catalog().clients(w1)[0].toObject().value("id"));
    EXPECT_EQ(projects[0].toObject().value("estimateSeconds").toInteger(), 5400);
}

// A refused client ends the save before the project is posted, so no project is left without the
// client it was meant to have. What was typed stays in the form for another try.
TEST_F(ProjectEditor, ARefusedClientSavesNothing)
{
    open();
    server.script("POST", "/api/workspaces/w1/clients",
                  Answer::problem(400, R"({"status":400,"errors":{"name":["That name is taken."]}})"));
    auto editor = editorFor();
    editor->setName(QStringLiteral("Website"));
    editor->chooseClient(QStringLiteral("new"));
    editor->setNewClientName(QStringLiteral("Acme"));
    ASSERT_TRUE(saveAndWait(*editor));
    // The message keeps the key the server gave it, so it is found under name, not under clientId.
    EXPECT_EQ(editor->errors().fields.at(QStringLiteral("name")), QStringLiteral("That name is taken."));
    EXPECT_TRUE(editor->addingClient());
    EXPECT_EQ(editor->newClientName(), QStringLiteral("Acme"));
    EXPECT_EQ(log(), QStringList{QStringLiteral("POST /api/workspaces/w1/clients")});
    EXPECT_TRUE(catalog().projects(w1).isEmpty());
}

// The client and the project are two requests, so the first can succeed and the second fail. The
// editor then has to switch from adding a client to having chosen the created one, or a retry
// would create "Acme" again.
TEST_F(ProjectEditor, ARetryAfterARefusedProjectKeepsTheCreatedClient)
{
    open();
    auto editor = editorFor();
    editor->setName(QStringLiteral("Website"));
    editor->chooseClient(QStringLiteral("new"));
    editor->setNewClientName(QStringLiteral("Acme"));
    // Refuses the first post of the project; the client's post isn't scripted and succeeds, and
    // the retry further down goes through.
    server.script("POST", "/api/workspaces/w1/projects",
                  Answer::problem(400, R"({"status":400,"errors":{"name":["Pick another name."]}})"));
    ASSERT_TRUE(saveAndWait(*editor));
    EXPECT_EQ(editor->errors().fields.at(QStringLiteral("name")), QStringLiteral("Pick another name."));
    ASSERT_EQ(catalog().clients(w1).size(), 1);
    const QString acme = catalog().clients(w1)[0].toObject().value("id").toString();
    // The form holds the new client, and the picker lists it.
    EXPECT_FALSE(editor->addingClient());
    EXPECT_EQ(editor->clientId(), acme);
    // The picker reads the tracker's catalog, which gets the client by a load of its own, possibly
    // after saving has ended.
    ASSERT_TRUE(processEventsUntil([&] { return tracker->catalog().client(acme) != nullptr; }));

    // Empties the log of the first try, whose client post would otherwise fail the check below.
    server.clearRequests();
    QSignalSpy dismissed(editor.get(), &ProjectEditorModel::dismissed);
    editor->save();
    ASSERT_TRUE(processEventsUntil([&] { return dismissed.count() == 1; }));
    EXPECT_FALSE(log().contains(QStringLiteral("POST /api/workspaces/w1/clients")));
    EXPECT_EQ(catalog().clients(w1).size(), 1);
    EXPECT_EQ(catalog().projects(w1)[0].toObject().value("clientId").toString(), acme);
}

// The form has no field for billingMode, so the message moves to the form level instead of being
// lost under a key that nothing shows. No notice appears, since the editor is still open to show
// it.
TEST_F(ProjectEditor, AFormLevelRefusalShowsAboveTheForm)
{
    open();
    server.script("POST", "/api/workspaces/w1/projects",
                  Answer::problem(400, R"({"status":400,"errors":{"billingMode":["Not allowed here."]}})"));
    auto editor = editorFor();
    editor->setName(QStringLiteral("Website"));
    ASSERT_TRUE(saveAndWait(*editor));
    EXPECT_EQ(editor->errors().form, QStringLiteral("Not allowed here."));
    EXPECT_TRUE(editor->errors().fields.empty());
    EXPECT_EQ(noticeText(), QString());
}
