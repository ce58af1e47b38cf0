/*
 * Builds, queries, merges and stores the four kinds of pending change. Most members visit the
 * variant, so a create, which has no version field, needs its own branch wherever versions are
 * touched. `merging` is called on the older change with the newer one as argument and builds its
 * result through the factories or `withVersion`, leaving both inputs as they were. Reading and
 * writing share `caseKeys`, whose order ties each stored key to a variant index.
 */
#include "Entries/EntryChange.h"

#include "Coding/Codec.h"

#include <QJsonObject>

#include <algorithm>
#include <array>

namespace QuorvelAPI {
QUORVEL_INSTANTIATE_RECORD(QuorvelKit::EntryChange::CreateChange)
QUORVEL_INSTANTIATE_RECORD(QuorvelKit::EntryChange::UpdateChange)
QUORVEL_INSTANTIATE_RECORD(QuorvelKit::EntryChange::StopChange)
QUORVEL_INSTANTIATE_RECORD(QuorvelKit::EntryChange::DeleteChange)
} // namespace QuorvelAPI

namespace QuorvelKit {

namespace {

using QuorvelAPI::DecodingError;
using QuorvelAPI::Instant;

// The case keys, in the order of the variant's alternatives.
constexpr std::array<QLatin1String, 4> caseKeys{QLatin1String("create"), QLatin1String("update"),
                                                    QLatin1String("stop"), QLatin1String("delete")};

// The request with its stop at the later of its start and `at`.
EntryRequest stoppedAt(EntryRequest request, Instant at)
{
    // A stop before the start becomes an empty span, not a negative one: start 10:00 with `at`
    // 09:58 stops at 10:00.
    request.stop = std::max(request.start, at);
    return request;
}

// The request object under "_0" with a details object that lacks "shares"
// given the empty list, as EntryRequest::fromJson reads it.
QJsonValue withStoredRequestDefaults(const QJsonValue& caseValue)
{
    if (!caseValue.isObject()) return caseValue;
    QJsonObject object = caseValue.toObject();
    const auto request = object.constFind(QStringLiteral("_0"));
    // Stop and delete changes have no "_0" and leave here unchanged, as does a request that is not
    // an object, which the decoder then meets as stored.
    if (request == object.constEnd() || !request->isObject()) return caseValue;
    QJsonObject requestObject = request->toObject();
    const auto details = requestObject.constFind(QStringLiteral("details"));
    if (details == requestObject.constEnd()) return caseValue;
    // QJsonObject has value semantics: the objects above are copies, so the new details must go
    // back into the request and the request into the case, or the added list is lost.
    requestObject.insert(QStringLiteral("details"), withDefaultShares(*details));
    object.insert(QStringLiteral("_0"), requestObject);
    return object;
}

template <class C>
EntryChange decodeCase(const QJsonValue& caseValue, const QuorvelAPI::CodingOptions& options)
{
    return EntryChange{QuorvelAPI::json::decode<C>(withStoredRequestDefaults(caseValue), options)};
}

} // namespace

EntryChange EntryChange::create(EntryRequest request, QString id, QString workspaceId)
{
    return EntryChange{CreateChange{std::move(request), std::move(id), std::move(workspaceId)}};
}

EntryChange EntryChange::update(EntryRequest request, QString id, QString workspaceId, std::optional<QString> version)
{
    return EntryChange{UpdateChange{std::move(request), std::move(id), std::move(workspaceId), std::move(version)}};
}

EntryChange EntryChange::stop(Instant at, QString id, QString workspaceId, std::optional<QString> version)
{
    return EntryChange{StopChange{at, std::move(id), std::move(workspaceId), std::move(version)}};
}

EntryChange EntryChange::delete_(QString id, QString workspaceId, std::optional<QString> version)
{
    return EntryChange{DeleteChange{std::move(id), std::move(workspaceId), std::move(version)}};
}

const QString& EntryChange::entryId() const
{
    // The explicit return type keeps this a reference into the stored case; a deduced one would
    // copy the string and leave the caller with a dangling reference. The result is valid only
    // while this change lives and keeps its case.
    return std::visit([](const auto& c) -> const QString& { return c.id; }, value);
}

const QString& EntryChange::workspaceId() const
{
    return std::visit([](const auto& c) -> const QString& { return c.workspaceId; }, value);
}

std::optional<QString> EntryChange::version() const
{
    return std::visit(
        [](const auto& c) -> std::optional<QString> {
            // Must be `if constexpr`: the lambda is compiled for each case, and `c.version` does
            // not exist in CreateChange.
            if constexpr (std::is_same_v<std::decay_t<decltype(c)>, CreateChange>)
                return std::nullopt;
            else
                return c.version;
        },
        value);
}

EntryChange EntryChange::withVersion(std::optional<QString> version) const
{
    EntryChange changed = *this;
    std::visit(
        [&](auto& c) {
            if constexpr (!std::is_same_v<std::decay_t<decltype(c)>, CreateChange>) c.version = std::move(version);
        },
        changed.value);
    return changed;
}

std::optional<std::optional<EntryChange>> EntryChange::merging(const EntryChange& newer) const
{
    using Merged = std::optional<std::optional<EntryChange>>;
    // Passing std::nullopt to Merged would empty the outer optional and mean "cannot merge".
    // Wrapping this named empty inner optional gives the other answer, "nothing to send".
    const std::optional<EntryChange> nothingLeft;

    if (const auto* queued = std::get_if<CreateChange>(&value)) {
        // The entry is still unknown to the server, so the create stays a create under its own id
        // and takes over the whole newer request. The update's version is dropped, as a create
        // carries none.
        if (const auto* update = std::get_if<UpdateChange>(&newer.value))
            return Merged(create(update->request, queued->id, queued->workspaceId));
        if (const auto* stopChange = std::get_if<StopChange>(&newer.value))
            return Merged(create(stoppedAt(queued->request, stopChange->at), queued->id, queued->workspaceId));
        if (newer.is<DeleteChange>()) return Merged(nothingLeft);
        return std::nullopt;
    }
    if (const auto* queued = std::get_if<UpdateChange>(&value)) {
        // An update replaces the whole request and a delete needs none, so only the queued version
        // survives: queued "v1" and newer "v2" give the newer change with "v1".
        if (newer.is<UpdateChange>() || newer.is<DeleteChange>()) return Merged(newer.withVersion(queued->version));
        // A stop brings only an instant, so the queued request is kept and just its stop is set.
        if (const auto* stopChange = std::get_if<StopChange>(&newer.value))
            return Merged(update(stoppedAt(queued->request, stopChange->at), queued->id, queued->workspaceId,
                                 queued->version));
        return std::nullopt;
    }
    if (const auto* queued = std::get_if<StopChange>(&value)) {
        // The newer update's own stop decides; the queued instant is dropped.
        if (newer.is<UpdateChange>() || newer.is<DeleteChange>()) return Merged(newer.withVersion(queued->version));
        // A second stop, or a create, is not folded in and has to queue behind.
        return std::nullopt;
    }
    return std::nullopt; // nothing follows a delete
}

QJsonValue EntryChange::toJson(const QuorvelAPI::CodingOptions& options) const
{
    QJsonObject object;
    // The variant index picks the key, so reordering either the alternatives or `caseKeys` alone
    // would store changes under the wrong name. A StopChange has index 2 and is written under
    // "stop".
    std::visit([&](const auto& c) { object.insert(caseKeys[value.index()], QuorvelAPI::json::encode(c, options)); },
               value);
    return object;
}

EntryChange EntryChange::fromJson(const QJsonValue& json, const QuorvelAPI::CodingOptions& options)
{
    if (!json.isObject()) QuorvelAPI::coding_detail::throwTypeMismatch("an object", json);
    const QJsonObject object = json.toObject();
    std::optional<std::size_t> found;
    // Only the four case keys are counted; other keys in the object are ignored. None and more
    // than one fail with the same message.
    for (std::size_t i = 0; i < caseKeys.size(); ++i) {
        if (!object.contains(caseKeys[i])) continue;
        if (found)
            throw DecodingError(DecodingError::Kind::typeMismatch, QString(),
                                QStringLiteral("Invalid number of keys found, expected one."));
        found = i;
    }
    if (!found)
        throw DecodingError(DecodingError::Kind::typeMismatch, QString(),
                            QStringLiteral("Invalid number of keys found, expected one."));

    const QJsonValue caseValue = object.value(caseKeys[*found]);
    try {
        // The numbers are positions in `caseKeys`. The default branch stands for 3, the delete, as
        // `found` cannot be larger.
        switch (*found) {
        case 0: return decodeCase<CreateChange>(caseValue, options);
        case 1: return decodeCase<UpdateChange>(caseValue, options);
        case 2: return decodeCase<StopChange>(caseValue, options);
        default: return decodeCase<DeleteChange>(caseValue, options);
        }
    } catch (DecodingError& error) {
        // Caught by reference, so the key is added to the exception in flight and the bare `throw`
        // passes that same object on with the longer path.
        error.prependKey(caseKeys[*found]);
        throw;
    }
}

size_t qHash(const EntryChange& change, size_t seed)
{
    const size_t index = change.value.index();
    // The index seeds the field hash, so equal fields in different cases tend to hash apart.
    // `::qHash` needs its qualifier: an unqualified call with an integer would find only this
    // namespace's overloads.
    return std::visit([&](const auto& c) { return qHash(c, ::qHash(index, seed)); }, change.value);
}

} // namespace QuorvelKit
