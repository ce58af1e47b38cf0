#pragma once

#include <QtGlobal>

// The inner loop of the scanner's string validation: where the content of a
// string stops being plain. Three forms give the same answer for every input:
// a byte at a time (the reference), eight bytes at a time in a machine word,
// and 32 bytes at a time with AVX2 where the processor has it. `stringStop`
// uses the fastest form this processor runs, chosen once.
namespace QuorvelKit::RawJSONStrings {

// The first position in [from, size) holding a quote or a backslash, when
// the bytes before it are well-formed UTF-8 (no overlongs, no surrogates,
// nothing above U+10FFFF; control bytes pass); -1 when ill-formed UTF-8 comes
// first or no quote or backslash follows. `from` lies in [0, size].
using StopFunction = qint64 (*)(const unsigned char* bytes, qint64 from, qint64 size);

qint64 stopBytewise(const unsigned char* bytes, qint64 from, qint64 size);
qint64 stopWordwise(const unsigned char* bytes, qint64 from, qint64 size);
// Only to be called when `hasAVX2()`.
qint64 stopAVX2(const unsigned char* bytes, qint64 from, qint64 size);

bool hasAVX2();

// The same, by the form chosen for this processor.
qint64 stringStop(const unsigned char* bytes, qint64 from, qint64 size);

// Just past the multi-byte UTF-8 sequence whose lead byte is at `i`, or -1
// when it is ill-formed or cut short by `size`.
qint64 sequenceEnd(const unsigned char* bytes, qint64 i, qint64 size);

} // namespace QuorvelKit::RawJSONStrings
