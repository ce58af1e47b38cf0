#pragma once

#include "Coding/Record.h"

namespace QuorvelAPI {

// The client's JSON reader and writer for bodies: the record codec with the
// client's coding configuration.
template <typename T>
T decodeJsonBody(const QByteArray& bytes, const CodingOptions& options)
{
    return json::decodeBody<T>(bytes, options);
}

template <typename T>
QByteArray encodeJsonBody(const T& value, const CodingOptions& options)
{
    return json::encodeBody<T>(value, options);
}

} // namespace QuorvelAPI
