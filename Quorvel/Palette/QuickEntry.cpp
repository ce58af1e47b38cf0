#include "Palette/QuickEntry.h"

#include "Kit/ActionModel.h"
#include "Kit/Notices/Notices.h"
#include "Palette/QuickEntryRows.h"
#include "Palette/SplitDraft.h"
#include "Records/WorkspaceSummary.h"
#include "Services/AppModel/AppModel.h"
#include "Services/Desktop/Desktop.h"
#include "Services/Desktop/DesktopServices.h"
#include "Services/SplitAdvisor/SplitAdvisor.h"
#include "Support/Assign.h"
#include "Support/Overloaded.h"
#include "Support/UserDefaults.h"
#include "Time/AppClock.h"
#include "Workspace/ErrorDescription.h"
#include "Workspace/Tracker.h"
#include "Support/ShownText.h"

#include <QCoroTask>

#include <stdexcept>

namespace Quorvel {

using QuorvelKit::assign;
using QuorvelKit::errorDescription;
using QuorvelKit::Overloaded;

QuickEntry::QuickEntry(QObject* parent) : QObject(parent), m_actions(new ActionRunner(this))
{
    m_rowsSource = [](QuickEntry& quick, QuorvelKit::Tracker& tracker, Instant now) {
        return QuickEntryRows{&quick, &tracker, now}.sections();
    };
    m_placeholder = placeholder();
    m_query = query();
    m_pageTitle = pageTitle();
}

QuickEntry::~QuickEntry() = default;

AppModel* QuickEntry::app() const { return m_app.data(); }
Desktop* QuickEntry::desktop() const { return m_desktop.data(); }
QuorvelKit::Tracker* QuickEntry::tracker() const { return m_tracker.data(); }

void QuickEntry::setApp(AppModel* app)
{
    if (app == m_app) return;
    m_app = app;
    loadUsage();
    emit inputsChanged();
}

void QuickEntry::setDesktop(Desktop* desktop)
{
    if (desktop == m_desktop) return;
    m_desktopConnections.reset();
    m_desktop = desktop;
    if (SplitAdvisor* advisor = this->advisor())
        for (auto signal : {&SplitAdvisor::offerChanged, &SplitAdvisor::inputsChanged, &SplitAdvisor::keptDaysChanged,
                            &SplitAdvisor::enabledChanged, &SplitAdvisor::dismissedChanged})
            m_desktopConnections.track(advisor, signal, this, &QuickEntry::adviceChanged);
    emit inputsChanged();
    emit adviceChanged();
}

void QuickEntry::setTracker(QuorvelKit::Tracker* tracker)
{
    if (tracker == m_tracker) return;
    m_tracker = tracker;
    emit inputsChanged();
}

SplitAdvisor* QuickEntry::advisor() const { return m_desktop ? m_desktop->splits() : nullptr; }

std::optional<QString> QuickEntry::workspaceId() const
{
    if (!m_app) return std::nullopt;
    const auto workspace = m_app->currentWorkspace();
    return workspace ? std::optional(workspace->id) : std::nullopt;
}

QuorvelAPI::Instant QuickEntry::now() const
{
    if (m_clock) return m_clock();
    return m_app ? m_app->now() : QuorvelKit::AppClock::now();
}

void QuickEntry::loadUsage()
{
    const auto workspace = workspaceId();
    if (!workspace || !m_app->defaults()) return;
    m_usage = QuorvelKit::PaletteUsage::load(*workspace, *m_app->defaults());
}

// ---- Observed fields ----

void QuickEntry::setCaretRequest(int request)
{
    assign(this, m_caretRequest, request < 0 ? -1 : request, &QuickEntry::caretRequestChanged);
}

void QuickEntry::setCaretRequestAt(qsizetype request)
{
    // The same request again must reach the view again.
    if (m_caretRequest == int(request)) {
        emit caretRequestChanged();
        return;
    }
    setCaretRequest(int(request));
}

void QuickEntry::setChosen(std::optional<QString> chosen)
{
    assign(this, m_chosen, std::move(chosen), &QuickEntry::chosenChanged);
}

void QuickEntry::setFollowTop(bool follow) { assign(this, m_followTop, follow, &QuickEntry::followTopChanged); }

void QuickEntry::setError(std::optional<QString> error)
{
    assign(this, m_error, std::move(error), &QuickEntry::errorChanged);
}

void QuickEntry::setDone(std::optional<QuickDone> done)
{
    m_done = std::move(done);
    emit doneChanged();
}

// Recomputes what the view reads of the page stack and the field.
void QuickEntry::framesChanged()
{
    assign(this, m_query, query(), &QuickEntry::queryChanged);
    m_pageTitle = pageTitle();
    emit pageChanged(); // the depth changes with every push and pop
    updatePlaceholder();
}

void QuickEntry::updatePlaceholder() { assign(this, m_placeholder, placeholder(), &QuickEntry::placeholderChanged); }

void QuickEntry::setTopQuery(const QString& query)
{
    m_frames.back().query = query;
    assign(this, m_query, this->query(), &QuickEntry::queryChanged);
}

// ---- Preparing, the field and the pages ----

void QuickEntry::prepare()
{
    m_frames.clear();
    if (!m_chips.isEmpty()) {
        m_chips.clear();
        emit chipsChanged();
    }
    m_reverted.reset();
    setText(QString());
    m_caret = 0;
    setChosen(std::nullopt);
    setFollowTop(true);
    setError(std::nullopt);
    loadUsage();
    framesChanged();
}

QString QuickEntry::query() const { return m_frames.empty() ? m_text : m_frames.back().query; }

void QuickEntry::setQuery(const QString& query)
{
    if (!m_frames.empty()) {
        setTopQuery(query);
        if (SplitDraft* draft = topDraft(); draft && query.contains(u'+')) {
            QString rest = query;
            rest.remove(u'+');
            setTopQuery(rest);
            splitWith(*draft);
        }
    } else {
        setText(query);
    }
    setFollowTop(true);
    setError(std::nullopt);
}

QString QuickEntry::placeholder() const
{
    if (!m_frames.empty()) {
        return std::visit(Overloaded{
                              [](const ProjectPage&) { return QStringLiteral("Search projects, tasks or clients"); },
                              [](const SplitPage&) { return QStringLiteral("A share for the selected part, e.g. 60"); },
                              [](const ActionsPage&) { return QStringLiteral("Search actions"); },
                              [](const TagsPage&) { return QStringLiteral("Search or create tags"); },
                              [](const StartTimePage&) {
                                  return QStringLiteral("A time such as 9:40, or -15 for 15 minutes ago");
                              },
                          },
                          m_frames.back().page);
    }
    if (!m_chips.isEmpty()) return QStringLiteral("Describe it, add a time…");
    const QuorvelKit::Tracker* t = tracker();
    if (!t || !t->running()) return QStringLiteral("What are you working on? @project #tag since 9:40");
    return QStringLiteral("Search, or type what you’re doing next…");
}

QString QuickEntry::title(const Page& page)
{
    return std::visit(Overloaded{
                          [](const ProjectPage& p) -> QString { return p.title; },
                          [](const SplitPage& p) -> QString {
                              const QString description = p.draft ? p.draft->entry().description : QString();
                              if (description.isEmpty()) return QStringLiteral("Split");
                              return QStringLiteral("Split ") + QuorvelKit::ShownText::quoted(description);
                          },
                          [](const ActionsPage& p) -> QString { return p.row.title; },
                          [](const TagsPage&) -> QString { return QStringLiteral("Tags"); },
                          [](const StartTimePage&) -> QString { return QStringLiteral("Start time"); },
                      },
                      page);
}

QString QuickEntry::pageTitle() const { return m_frames.empty() ? QString() : title(m_frames.back().page); }

void QuickEntry::push(Page page)
{
    m_frames.push_back(Frame{std::move(page), QString()});
    setChosen(std::nullopt);
    setFollowTop(true);
    framesChanged();
}

void QuickEntry::pop()
{
    if (m_frames.empty()) return;
    m_frames.pop_back();
    setChosen(std::nullopt);
    setFollowTop(true);
    framesChanged();
    setCaretRequestAt(query().size());
}

SplitDraft* QuickEntry::topDraft() const
{
    if (m_frames.empty()) return nullptr;
    const auto* split = std::get_if<SplitPage>(&m_frames.back().page);
    return split ? split->draft.get() : nullptr;
}

// ---- Rows and selection ----

void QuickEntry::setRowsSource(RowsSource source) { m_rowsSource = std::move(source); }

std::vector<QuickSection> QuickEntry::sections() const
{
    QuorvelKit::Tracker* t = tracker();
    if (!t || !m_rowsSource) return {};
    return m_rowsSource(const_cast<QuickEntry&>(*this), *t, now());
}

std::vector<QuickRow> QuickEntry::rows() const
{
    std::vector<QuickRow> all;
    for (QuickSection& section : sections())
        for (QuickRow& row : section.rows) all.push_back(std::move(row));
    return all;
}

std::optional<QuickRow> QuickEntry::selectedIn(const std::vector<QuickRow>& rows) const
{
    if (rows.empty()) return std::nullopt;
    if (!m_followTop && m_chosen) {
        for (const QuickRow& row : rows)
            if (row.id == *m_chosen) return row;
    }
    return rows.front();
}

std::optional<QuickRow> QuickEntry::selectedRow() const { return selectedIn(rows()); }

std::optional<qsizetype> QuickEntry::partIndex(const std::optional<QString>& id)
{
    static const QString prefix = QStringLiteral("part:");
    if (!id || !id->startsWith(prefix)) return std::nullopt;
    const QStringView rest = QStringView(*id).sliced(prefix.size());
    if (rest.isEmpty()) return std::nullopt;
    for (QChar c : rest)
        if (c < u'0' || c > u'9') return std::nullopt;
    bool ok = false;
    const qlonglong value = rest.toLongLong(&ok);
    if (!ok || value < 0) return std::nullopt;
    return qsizetype(value);
}

qsizetype QuickEntry::selectedPart() const
{
    if (m_followTop) return 0;
    return partIndex(m_chosen).value_or(0);
}

void QuickEntry::selectPart(qsizetype position)
{
    setChosen(QStringLiteral("part:") + QString::number(position));
    setFollowTop(false);
}

void QuickEntry::choose(const QString& rowId)
{
    setChosen(rowId);
    setFollowTop(false);
}

void QuickEntry::move(int delta)
{
    if (SplitDraft* draft = topDraft(); draft && !query().isEmpty()) {
        draft->setParts(draft->applyShare(query(), selectedPart()));
        setTopQuery(QString());
    }
    const std::vector<QuickRow> all = rows();
    if (all.empty()) return;
    const auto selected = selectedIn(all);
    qsizetype i = 0;
    for (qsizetype k = 0; k < qsizetype(all.size()); ++k)
        if (all[k].id == selected->id) {
            i = k;
            break;
        }
    const qsizetype n = qsizetype(all.size());
    const qsizetype next = ((i + qsizetype(delta)) % n + n) % n;
    setChosen(all[next].id);
    setFollowTop(false);
}

// ---- Running ----

void QuickEntry::run(const QuickRow& row, const QuickAction& action)
{
    const auto workspace = workspaceId();
    if (m_frames.empty() && workspace && m_app->defaults()) {
        m_usage.record(row.id, now());
        m_usage.save(*workspace, *m_app->defaults());
    }
    launch(action);
}

void QuickEntry::launch(QuickAction action)
{
    // Held by the task, not by the row: rows are rebuilt on every keystroke.
    m_actions->run(
        [self = QPointer<QuickEntry>(this), action = std::make_shared<QuickAction>(std::move(action)),
         depth = m_frames.size()]() -> QCoro::Task<void> {
            if (action->run) co_await action->run();
            if (self && !action->keepOpen && self->m_frames.size() <= depth) self->m_close();
            if (self) emit self->actionEnded();
        },
        // The action failed, or closing the palette did: the palette stays and says so.
        [this](std::exception_ptr failure) {
            setError(failureSentence(failure, QStringLiteral("That didn’t work.")));
            emit actionEnded();
        });
}

void QuickEntry::tab()
{
    const std::vector<QuickRow> all = rows();
    const auto row = selectedIn(all);
    if (!row) return;
    if (mention() && row->id.startsWith(QStringLiteral("mention:"))) {
        run(*row, row->primary);
        return;
    }
    if (row->secondary || !row->more.empty()) push(ActionsPage{*row});
}

bool QuickEntry::deleteAtStart()
{
    if (!m_frames.empty()) {
        if (!query().isEmpty()) return false;
        pop();
        return true;
    }
    if (m_chips.isEmpty()) return false;
    revertLastChip();
    return true;
}

} // namespace Quorvel

#include "moc_QuickEntry.cpp"
