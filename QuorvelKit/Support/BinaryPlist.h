#pragma once

#include "Support/PlistValue.h"

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace QuorvelKit {

// Binary property lists ("bplist00") of a `PlistValue`.
//
// Writing: strings are ASCII when every character is, else UTF-16BE; equal
// strings (dictionary keys among them) share one object. A negative integer
// takes 8 bytes, a non-negative one the smallest of 1, 2, 4 or 8, and an
// unsigned value of 2^63 or more the 16-byte form with the high half zero.
// Reals are float64; dates float64 seconds since 2001.
//
// Reading takes untrusted bytes: every offset and count is checked against
// the file, reference cycles and nesting deeper than `maxDepth` are refused,
// and so are null, sets, UIDs and non-string keys. Integers read as signed
// when they fit, else unsigned; objects shared by several references are
// read once per reference, within a budget tied to the file's size.
namespace BinaryPlist {

inline constexpr int maxDepth = 256;

QByteArray encode(const PlistValue& value);
// None for anything that is not a well-formed binary property list.
std::optional<PlistValue> decode(QByteArrayView bytes);

} // namespace BinaryPlist

} // namespace QuorvelKit
