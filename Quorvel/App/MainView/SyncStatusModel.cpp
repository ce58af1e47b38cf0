/*
 * Reduces the account's outbox, the network and the tracker to one status for the toolbar. Signals
 * from these sources lead to update(), which takes a fresh snapshot of all inputs and passes it to
 * the pure function status(), so no state is carried from one status to the next. A change of
 * account goes through followAccount() first, because the outbox to listen to belongs to the
 * account.
 */
#include "App/MainView/SyncStatusModel.h"

#include "Services/AppModel/Account.h"
#include "Services/AppModel/AppModel.h"
#include "Store/Outbox.h"
#include "Support/Assign.h"
#include "Sync/Connectivity.h"

#include <QMetaEnum>

namespace Quorvel {

// The order of the tests is the precedence. With 2 conflicts, 3 pending changes and the network
// up, an open tracker gives "2 changes to review"; without a tracker the conflicts are passed over
// and the result is syncing.
SyncStatusModel::Status SyncStatusModel::status(const Inputs& in)
{
    if (!in.account) return {};
    if (in.conflicts > 0 && in.tracker) {
        return {State::conflicts,
                in.conflicts == 1 ? tr("1 change to review") : tr("%1 changes to review").arg(in.conflicts),
                tr("These entries changed on another device after you changed them here. Choose which version to keep."),
                QStringLiteral("exclamationmark.arrow.triangle.2.circlepath")};
    }
    // Either source is enough: the outbox can report itself offline while the network counts as
    // up.
    if (!in.online || in.outboxOffline) {
        if (in.pending > 0)
            return {State::offline, tr("Offline · %1 waiting").arg(in.pending),
                    tr("Quorvel can't reach the server. Your changes are kept on this computer and sync when it's back."),
                    QStringLiteral("wifi.slash")};
        return {State::offline, tr("Offline"),
                tr("Quorvel can't reach the server. You can go on tracking; changes sync when it's back."),
                QStringLiteral("wifi.slash")};
    }
    if (in.pending > 0) return {State::syncing, tr("Syncing…"), QString(), QStringLiteral("arrow.triangle.2.circlepath")};
    return {};
}

SyncStatusModel::SyncStatusModel(QObject* parent)
    : QObject(parent)
{
}

SyncStatusModel::~SyncStatusModel() = default;

void SyncStatusModel::setModel(AppModel* model)
{
    if (m_model == model) return;
    if (m_model) {
        disconnect(m_model, nullptr, this, nullptr);
        // Connectivity is a sender of its own, so disconnecting the model doesn't cover it. This
        // has to come before m_model is replaced, while the old one can still be reached.
        disconnect(&m_model->connectivity(), nullptr, this, nullptr);
    }
    m_model = model;
    if (m_model) {
        connect(m_model, &AppModel::accountChanged, this, &SyncStatusModel::followAccount);
        connect(m_model, &AppModel::trackerChanged, this, &SyncStatusModel::update);
        connect(&m_model->connectivity(), &QuorvelKit::Connectivity::isOnlineChanged, this, &SyncStatusModel::update);
    }
    // Also ends in update(), so a null model brings the status back to idle.
    followAccount();
    emit modelChanged();
}

void SyncStatusModel::followAccount()
{
    // Comes first, so that the former account's outbox stops driving the status even when no new
    // account follows.
    m_outbox.reset();
    if (m_model && m_model->account()) {
        QuorvelKit::Outbox* outbox = &m_model->account()->outbox();
        m_outbox.track(outbox, &QuorvelKit::Outbox::pendingChanged, this, &SyncStatusModel::update);
        m_outbox.track(outbox, &QuorvelKit::Outbox::isOfflineChanged, this, &SyncStatusModel::update);
    }
    update();
}

void SyncStatusModel::update()
{
    // Without an account the defaults stay, and status() returns idle on the account flag alone.
    Inputs in;
    if (m_model && m_model->account()) {
        const QuorvelKit::Outbox& outbox = m_model->account()->outbox();
        in.account = true;
        in.conflicts = int(outbox.conflicts().size());
        in.pending = outbox.pendingCount();
        in.outboxOffline = outbox.isOffline();
        in.tracker = m_model->tracker() != nullptr;
        in.online = m_model->connectivity().isOnline();
    }
    QuorvelKit::assign(this, m_status, status(in), &SyncStatusModel::statusChanged);
}

QString SyncStatusModel::stateName() const
{
    // The enumerator's own spelling is the string handed out, such as "offline", so renaming one
    // changes what the view receives.
    return QString::fromLatin1(QMetaEnum::fromType<State>().valueToKey(int(m_status.state)));
}

void SyncStatusModel::setReviewing(bool reviewing)
{
    // Nothing else writes this flag: it stays as the view left it when the conflicts are gone.
    QuorvelKit::assign(this, m_reviewing, reviewing, &SyncStatusModel::reviewingChanged);
}

AppModel* SyncStatusModel::model() const { return m_model; }

} // namespace Quorvel

#include "moc_SyncStatusModel.cpp"
