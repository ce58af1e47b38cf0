// Unlinking and ignoring a repository with an Undo notice, over the split
// advisor's link choices.
#include "Desktop/Desktop.h"

#include "Activity/ActivityRepository.h"
#include "AppModel/AppModel.h"
#include "Notices/Notices.h"
#include "SplitAdvisor/SplitAdvisor.h"

namespace Quorvel {

void Desktop::unlinkRepository(const QuorvelKit::ActivityRepository& repository)
{
    SplitAdvisor* advisor = splits();
    if (!advisor) return;
    const std::optional<SplitAdvisor::LinkChoice> before = advisor->currentLink(repository);
    advisor->setLink(repository, SplitAdvisor::LinkChoice::noProject());
    QPointer<Desktop> self(this);
    m_model->notices()->show(QStringLiteral("Unlinked ") + repository.name, Notice::Kind::success,
                             Notice::Action{QStringLiteral("Undo"), [self, repository, before] {
                                                if (!self || !self->splits()) return;
                                                self->splits()->setLink(repository, before);
                                            }});
}

void Desktop::ignoreRepository(const QuorvelKit::ActivityRepository& repository)
{
    SplitAdvisor* advisor = splits();
    if (!advisor) return;
    const std::optional<SplitAdvisor::LinkChoice> before = advisor->currentLink(repository);
    const std::optional<QString> hash = advisor->ignoreRepository(repository);
    if (!hash) return;
    QPointer<Desktop> self(this);
    m_model->notices()->show(QStringLiteral("Ignored ") + repository.name, Notice::Kind::success,
                             Notice::Action{QStringLiteral("Undo"), [self, repository, before, hash = *hash] {
                                                if (!self || !self->splits()) return;
                                                self->splits()->unignoreRepository(hash);
                                                if (before) self->splits()->setLink(repository, before);
                                            }});
}

} // namespace Quorvel
