#pragma once

#include "Coding/Instant.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace QuorvelKit {

class UserDefaults;

// How often and how lately each palette row was used, per workspace. The
// weight of a row fades with a half-life of 14 days from its latest use.
struct PaletteUsage {
    struct Use {
        qint64 count = 0;
        QuorvelAPI::Instant last;
        friend bool operator==(const Use&, const Use&) = default;
    };

    static constexpr qsizetype maximumIdentifiers = 120;

    QHash<QString, Use> uses;

    // Counts a use at `date`; keeps the 120 most recently used identifiers.
    void record(const QString& identifier, QuorvelAPI::Instant date);
    // In [0, 1): c·d / (2 + c·d), d halving every 14 days since the last use.
    double weight(const QString& identifier, QuorvelAPI::Instant now) const;
    // Identifiers weighing more than 0.15, heaviest first, at most `limit`.
    QStringList top(QuorvelAPI::Instant now, qsizetype limit) const;

    // The usage stored under "paletteUsage." + the workspace; empty when
    // nothing readable is stored.
    static PaletteUsage load(const QString& workspaceID, const UserDefaults& defaults);
    void save(const QString& workspaceID, UserDefaults& defaults) const;

    // The stored bytes: compact JSON, dates as seconds since 2001-01-01T00:00:00Z.
    QByteArray encoded() const;
    static std::optional<PaletteUsage> decoded(const QByteArray& data);

    friend bool operator==(const PaletteUsage&, const PaletteUsage&) = default;

private:
    static QString defaultsKey(const QString& workspaceID);
};

} // namespace QuorvelKit
