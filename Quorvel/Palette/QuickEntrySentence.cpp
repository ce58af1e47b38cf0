#include "Palette/QuickEntry.h"

#include "Records/ClientResponse.h"
#include "Records/ProjectResponse.h"
#include "Records/TagResponse.h"
#include "Records/TaskResponse.h"
#include "Services/AppModel/AppModel.h"
#include "Support/Assign.h"
#include "Support/Overloaded.h"
#include "Time/UserTime.h"
#include "Workspace/Catalog.h"
#include "Workspace/Tracker.h"

namespace Quorvel {

using QuorvelKit::assign;
using QuorvelKit::Overloaded;
namespace EntrySentence = QuorvelKit::EntrySentence;

// The text rule: a range taken back from a chip follows the change of length
// and ends when the insertion point is no longer inside it.
void QuickEntry::setText(const QString& text)
{
    if (m_reverted) {
        const qsizetype end = m_reverted->end + (text.size() - m_text.size());
        if (m_reverted->start >= m_caret || end < m_caret)
            m_reverted.reset();
        else
            m_reverted = Range{m_reverted->start, end};
    }
    if (assign(this, m_text, text, &QuickEntry::textChanged) && m_frames.empty())
        assign(this, m_query, query(), &QuickEntry::queryChanged);
}

int QuickEntry::setCaret(int caret)
{
    m_caret = caret;
    if (m_reverted && (m_reverted->start >= caret || m_reverted->end < caret)) m_reverted.reset();
    return caret;
}

std::optional<QuickEntry::Mention> QuickEntry::mention() const
{
    if (!m_frames.empty()) return std::nullopt;
    if (m_reverted) {
        const auto [start, end] = *m_reverted;
        if (start < m_caret && m_caret <= end && m_text.size() >= end
            && (m_text[start] == u'@' || m_text[start] == u'#')) {
            return Mention{m_text[start], m_text.sliced(start + 1, end - start - 1), start, end};
        }
    }
    return EntrySentence::mentionAtCaret(m_text, m_caret);
}

void QuickEntry::addChip(const Chip& chip)
{
    QString text = m_text;
    qsizetype insertion = m_text.size();
    if (const auto typed = mention()) std::tie(text, insertion) = EntrySentence::replaceMention(*typed, m_text);

    const bool picksOne = std::holds_alternative<EntrySentence::ProjectChip>(chip)
                          || std::holds_alternative<EntrySentence::ClientChip>(chip);
    QList<Chip> chips = m_chips;
    if (picksOne) {
        chips.removeIf([](const Chip& c) {
            return std::holds_alternative<EntrySentence::ProjectChip>(c)
                   || std::holds_alternative<EntrySentence::ClientChip>(c);
        });
        chips.append(chip);
    } else if (!chips.contains(chip)) {
        chips.append(chip);
    }
    if (chips != m_chips) {
        m_chips = std::move(chips);
        emit chipsChanged();
    }
    m_reverted.reset();
    setText(text);
    m_caret = insertion;
    setCaretRequestAt(insertion);
    setFollowTop(true);
    updatePlaceholder();
}

void QuickEntry::removeChip(int index)
{
    if (index < 0 || index >= m_chips.size()) return;
    m_chips.removeAt(index);
    emit chipsChanged();
    setFollowTop(true);
    updatePlaceholder();
}

QString QuickEntry::chipText(const Chip& chip) const
{
    const QuorvelKit::Tracker* t = tracker();
    const QuorvelKit::Catalog* catalog = t ? &t->catalog() : nullptr;
    return std::visit(Overloaded{
                          [&](const EntrySentence::ProjectChip& c) -> QString {
                              if (catalog) {
                                  if (const auto* task = catalog->task(c.taskID)) return QString(u'@') + task->name;
                                  if (const auto* project = catalog->project(c.projectID))
                                      return QString(u'@') + project->name;
                              }
                              return QStringLiteral("@");
                          },
                          [&](const EntrySentence::ClientChip& c) -> QString {
                              const auto* client = catalog ? catalog->client(c.clientID) : nullptr;
                              return client ? QString(u'@') + client->name : QStringLiteral("@");
                          },
                          [&](const EntrySentence::TagChip& c) -> QString {
                              const auto* tag = catalog ? catalog->tag(c.tagID) : nullptr;
                              return tag ? QString(u'#') + tag->name : QStringLiteral("#");
                          },
                          [](const EntrySentence::BillableChip&) -> QString { return QStringLiteral("$"); },
                      },
                      chip);
}

QStringList QuickEntry::chipTexts() const
{
    QStringList texts;
    for (const Chip& chip : m_chips) texts.append(chipText(chip));
    return texts;
}

void QuickEntry::revertLastChip()
{
    if (m_chips.isEmpty()) return;
    const Chip chip = m_chips.takeLast();
    emit chipsChanged();
    updatePlaceholder();
    if (!tracker()) return;

    const QString typed = chipText(chip);
    setText(m_text.isEmpty() ? typed : typed + u' ' + m_text);
    m_caret = typed.size();
    setCaretRequestAt(typed.size());
    if (typed.startsWith(u'@') || typed.startsWith(u'#'))
        m_reverted = Range{0, typed.size()};
    else
        m_reverted.reset();
    setFollowTop(true);
}

void QuickEntry::appendWord(const QString& word)
{
    QString rest = m_text;
    while (!rest.isEmpty() && rest.back().isSpace()) rest.chop(1);
    setText(rest.isEmpty() ? word : rest + u' ' + word);
    m_caret = m_text.size();
    setCaretRequestAt(m_text.size());
    setFollowTop(true);
}

EntrySentence::Options QuickEntry::sentenceOptions() const
{
    const QuorvelKit::Tracker* t = tracker();
    EntrySentence::Options options;
    options.hour12 = t ? t->time().hour12() : false;
    options.dateFormat = QuorvelAPI::effectiveDateFormat(m_app ? m_app->me() : std::nullopt);
    return options;
}

} // namespace Quorvel
