/*
 * Reads a path's change token with one lstat call and converts it to an instant, a property list
 * dictionary or a hash. The dictionary is read back all or nothing: one missing or unusable field
 * gives no stamp. The hash covers the same ten fields as the equality, so equal stamps hash alike.
 */
#include "AgentLogs/ActivityFileStamp.h"

#include <QFile>

#include <algorithm>
#include <limits>
#include <type_traits>

#include <sys/stat.h>

namespace QuorvelKit {

std::optional<ActivityFileStamp> ActivityFileStamp::of(const QString& path)
{
    struct stat st {};
    // An empty path is refused before the system call; a missing file and one that may not be
    // examined both give none.
    if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &st) != 0) return std::nullopt;
    ActivityFileStamp s;
    // Widened with its sign where the platform's device number is signed.
    s.device = static_cast<quint64>(static_cast<std::make_signed_t<decltype(st.st_dev)>>(st.st_dev));
    s.inode = static_cast<quint64>(st.st_ino);
    s.size = static_cast<qint64>(st.st_size);
#ifdef __APPLE__
    // Apple's struct names its time fields differently from the POSIX st_mtim and st_ctim.
    s.seconds = st.st_mtimespec.tv_sec;
    s.nanoseconds = st.st_mtimespec.tv_nsec;
    s.changeSeconds = st.st_ctimespec.tv_sec;
    s.changeNanoseconds = st.st_ctimespec.tv_nsec;
#else
    s.seconds = st.st_mtim.tv_sec;
    s.nanoseconds = st.st_mtim.tv_nsec;
    s.changeSeconds = st.st_ctim.tv_sec;
    s.changeNanoseconds = st.st_ctim.tv_nsec;
#endif
    s.mode = static_cast<quint32>(st.st_mode);
    s.isDirectory = S_ISDIR(st.st_mode);
    s.isRegularFile = S_ISREG(st.st_mode);
    return s;
}

QuorvelAPI::Instant ActivityFileStamp::modified() const
{
    // The limit is 9223372036853 seconds; times 1000000 plus at most 999999 microseconds, it still
    // fits a qint64.
    constexpr qint64 limit = std::numeric_limits<qint64>::max() / 1000000 - 1;
    const qint64 whole = std::clamp(seconds, -limit, limit);
    // 12 seconds and 345678901 nanoseconds give 12345678 microseconds; the rest is cut off, not
    // rounded.
    return QuorvelAPI::Instant::fromMicros(whole * 1000000 + std::clamp<qint64>(nanoseconds, 0, 999999999) / 1000);
}

PlistValue ActivityFileStamp::toStored() const
{
    // The device is stored unsigned because widening a negative number with its sign sets the top
    // bits. The keys must match those fromStored looks up.
    return PlistValue::dictionary({
        {QStringLiteral("device"), PlistValue::unsignedInteger(device)},
        {QStringLiteral("inode"), PlistValue::unsignedInteger(inode)},
        {QStringLiteral("size"), PlistValue::integer(size)},
        {QStringLiteral("seconds"), PlistValue::integer(seconds)},
        {QStringLiteral("nanoseconds"), PlistValue::integer(nanoseconds)},
        {QStringLiteral("changeSeconds"), PlistValue::integer(changeSeconds)},
        {QStringLiteral("changeNanoseconds"), PlistValue::integer(changeNanoseconds)},
        {QStringLiteral("mode"), PlistValue::unsignedInteger(mode)},
        {QStringLiteral("isDirectory"), PlistValue::boolean(isDirectory)},
        {QStringLiteral("isRegularFile"), PlistValue::boolean(isRegularFile)},
    });
}

std::optional<ActivityFileStamp> ActivityFileStamp::fromStored(const PlistValue& stored)
{
    if (!stored.asDictionary()) return std::nullopt;
    const auto unsignedField = [&](const char* key) -> std::optional<quint64> {
        const PlistValue* v = stored.member(QLatin1String(key));
        return v ? v->asUnsignedInteger() : std::nullopt;
    };
    const auto signedField = [&](const char* key) -> std::optional<qint64> {
        const PlistValue* v = stored.member(QLatin1String(key));
        return v ? v->asInteger() : std::nullopt;
    };
    const auto flag = [&](const char* key) -> std::optional<bool> {
        const PlistValue* v = stored.member(QLatin1String(key));
        return v ? v->asBoolean() : std::nullopt;
    };
    const auto device = unsignedField("device");
    const auto inode = unsignedField("inode");
    const auto size = signedField("size");
    const auto seconds = signedField("seconds");
    const auto nanoseconds = signedField("nanoseconds");
    const auto changeSeconds = signedField("changeSeconds");
    const auto changeNanoseconds = signedField("changeNanoseconds");
    const auto mode = unsignedField("mode");
    const auto isDirectory = flag("isDirectory");
    const auto isRegularFile = flag("isRegularFile");
    // The mode is checked before it is narrowed: 4294967296 would otherwise turn into 0.
    if (!device || !inode || !size || !seconds || !nanoseconds || !changeSeconds || !changeNanoseconds || !mode
        || *mode > std::numeric_limits<quint32>::max() || !isDirectory || !isRegularFile)
        return std::nullopt;
    // The values follow the order in which the struct declares its fields; neighbours share types,
    // so a swapped pair would still compile.
    return ActivityFileStamp{*device, *inode, *size, *seconds, *nanoseconds, *changeSeconds, *changeNanoseconds,
                             static_cast<quint32>(*mode), *isDirectory, *isRegularFile};
}

size_t qHash(const ActivityFileStamp& s, size_t seed)
{
    return qHashMulti(seed, s.device, s.inode, s.size, s.seconds, s.nanoseconds, s.changeSeconds,
                      s.changeNanoseconds, s.mode, s.isDirectory, s.isRegularFile);
}

} // namespace QuorvelKit
