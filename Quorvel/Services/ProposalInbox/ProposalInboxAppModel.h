#pragma once

#include <QString>
#include <QtGlobal>

#include <memory>
#include <optional>

namespace QuorvelKit {
class QuorvelClient;
class Tracker;
} // namespace QuorvelKit

namespace Quorvel {

// What the proposals inbox reads of the app model, under the app model's own
// names. The app model implements it (tests use a fake) and outlives the
// inbox. Everything is read on the main thread.
class ProposalInboxAppModel {
public:
    // An open account as the inbox tells accounts apart: the serial of its
    // opening. Every opening gets a serial no other opening had, so an
    // account opened after a sign-out is a new one even for the same user
    // (its object may sit at the address of the one before).
    using AccountSerial = quint64;

    // The app's in-app notices, as far as the inbox shows them.
    class ErrorNotices {
    public:
        // Shows the text as an error notice, replacing the current one.
        virtual void showError(const QString& text) = 0;

    protected:
        ~ErrorNotices() = default;
    };

    virtual ~ProposalInboxAppModel() = default;

    // The open account; none while signed out or while none is open.
    virtual std::optional<AccountSerial> account() const = 0;
    // The tracker of the open workspace; null while none is open.
    virtual QuorvelKit::Tracker* tracker() const = 0;
    // The server facade.
    virtual std::shared_ptr<QuorvelKit::QuorvelClient> client() const = 0;
    // Raised each time live sync reports the topic "agentProposals".
    virtual qint64 agentProposalsRevision() const = 0;
    virtual ErrorNotices& notices() const = 0;
};

} // namespace Quorvel
