#pragma once

#include "Records/TimeEntryResponse.h"

#include <QByteArray>
#include <QString>

#include <exception>
#include <optional>
#include <vector>

namespace Quorvel {

// What one saved suggestion changed, so it can be undone: the entry as it
// was (none when the change only added entries) and the entries it added.
struct SavedChange {
    std::optional<QuorvelAPI::TimeEntryResponse> before;
    std::vector<QString> added;

    friend bool operator==(const SavedChange&, const SavedChange&) = default;
};

// A save of several steps that failed part way and whose rollback failed
// too: `change` undoes what stayed saved; `cause` is the error that stopped
// the save, whose description this error gives.
class PartlySaved : public std::exception {
public:
    PartlySaved(SavedChange change, std::exception_ptr cause, const QString& description)
        : change(std::move(change))
        , cause(std::move(cause))
        , m_what(description.toUtf8())
    {
    }
    const char* what() const noexcept override { return m_what.constData(); }

    SavedChange change;
    std::exception_ptr cause;

private:
    QByteArray m_what;
};

} // namespace Quorvel
