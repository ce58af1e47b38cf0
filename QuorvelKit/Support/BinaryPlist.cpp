/*
 * Turns a PlistValue tree into binary property list bytes and back. Writing takes two passes: the
 * tree is first flattened into a numbered list of objects, because the width of a reference
 * depends on how many there are; then the objects, their offset table and a 32-byte trailer go out
 * in turn. Reading starts from that trailer, follows references through the offset table and
 * rebuilds the tree by recursion. Positions and counts are checked against the buffer before use,
 * and one malformed object makes the whole read return nothing.
 */
#include "Support/BinaryPlist.h"

#include <QHash>

#include <algorithm>
#include <bit>
#include <limits>
#include <vector>

namespace QuorvelKit::BinaryPlist {

namespace {

constexpr char magic[] = "bplist00";
// Leaves out the literal's terminating null, which must not reach the file.
constexpr qsizetype magicSize = 8;
constexpr qsizetype trailerSize = 32;

// Picks the smallest of the four widths that holds the largest number of a table, so all its
// entries share one width: 255 still takes one byte, 256 takes two.
int widthFor(quint64 largest)
{
    if (largest <= 0xFF) return 1;
    if (largest <= 0xFFFF) return 2;
    if (largest <= 0xFFFFFFFFULL) return 4;
    return 8;
}

void appendBigEndian(QByteArray& out, quint64 value, int width)
{
    for (int shift = (width - 1) * 8; shift >= 0; shift -= 8) out.append(static_cast<char>((value >> shift) & 0xFF));
}

// The marker's low nibble is the base-2 logarithm of the byte width. Eight bytes are read back as
// signed, so a value above the qint64 maximum takes sixteen bytes with a zero upper half.
void appendUnsigned(QByteArray& out, quint64 value)
{
    if (value <= 0xFF) {
        out.append(char(0x10));
        appendBigEndian(out, value, 1);
    } else if (value <= 0xFFFF) {
        out.append(char(0x11));
        appendBigEndian(out, value, 2);
    } else if (value <= 0xFFFFFFFFULL) {
        out.append(char(0x12));
        appendBigEndian(out, value, 4);
    } else if (value <= static_cast<quint64>(std::numeric_limits<qint64>::max())) {
        out.append(char(0x13));
        appendBigEndian(out, value, 8);
    } else {
        out.append(char(0x14));
        appendBigEndian(out, 0, 8);
        appendBigEndian(out, value, 8);
    }
}

void appendSigned(QByteArray& out, qint64 value)
{
    if (value >= 0) {
        appendUnsigned(out, static_cast<quint64>(value));
        return;
    }
    // Negative numbers take the full eight bytes even when small: the reader treats shorter widths
    // as unsigned, so -1 in one byte would come back as 255.
    out.append(char(0x13));
    appendBigEndian(out, static_cast<quint64>(value), 8);
}

// Counts up to 14 sit in the marker's low nibble; 15 there says that an integer object with the
// real count follows. An array of 14 starts with AE, one of 15 with AF 10 0F.
void appendMarker(QByteArray& out, unsigned kind, quint64 count)
{
    if (count < 15) {
        out.append(static_cast<char>((kind << 4) | count));
        return;
    }
    out.append(static_cast<char>((kind << 4) | 0xF));
    appendUnsigned(out, count);
}

void appendDouble(QByteArray& out, unsigned marker, double value)
{
    out.append(static_cast<char>(marker));
    appendBigEndian(out, std::bit_cast<quint64>(value), 8);
}

void appendString(QByteArray& out, const QString& s)
{
    bool ascii = true;
    for (const QChar c : s) {
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii) {
        appendMarker(out, 0x5, static_cast<quint64>(s.size()));
        out.append(s.toLatin1());
        return;
    }
    // The count is in UTF-16 units, not characters or bytes: a surrogate pair counts as two and
    // takes four bytes.
    appendMarker(out, 0x6, static_cast<quint64>(s.size()));
    for (const QChar c : s) appendBigEndian(out, c.unicode(), 2);
}

// Objects in reference order: containers first take their index, then
// their members follow. Equal strings share one object.
class Writer {
public:
    // Works once per instance, since the nodes pile up in the members. The nodes point into `top`,
    // which must stay unchanged until this returns.
    QByteArray write(const PlistValue& top)
    {
        // The whole tree is numbered before a byte is written, as the reference width needs the
        // final count. The top value gets index 0, and there is always at least this one node.
        add(top);
        const int refWidth = widthFor(m_nodes.size() - 1);
        QByteArray out(magic, magicSize);
        std::vector<quint64> offsets;
        offsets.reserve(m_nodes.size());
        for (const Node& node : m_nodes) {
            offsets.push_back(static_cast<quint64>(out.size()));
            writeNode(out, node, refWidth);
        }
        const quint64 tableOffset = static_cast<quint64>(out.size());
        // Offsets only grow, so the last one is the largest and decides the width.
        const int offsetWidth = widthFor(offsets.back());
        for (const quint64 offset : offsets) appendBigEndian(out, offset, offsetWidth);
        // The trailer: six bytes of padding, the two widths, then object count, top index (0) and
        // table position in eight bytes each, 32 in all.
        out.append(QByteArray(6, '\0'));
        out.append(static_cast<char>(offsetWidth));
        out.append(static_cast<char>(refWidth));
        appendBigEndian(out, m_nodes.size(), 8);
        appendBigEndian(out, 0, 8);
        appendBigEndian(out, tableOffset, 8);
        return out;
    }

private:
    // One object of the file, at the index by which others refer to it. Exactly one of `value` and
    // `text` is set; both are borrowed from the tree being written.
    struct Node {
        const PlistValue* value = nullptr;
        const QString* text = nullptr; // a string object
        std::vector<quint64> refs;
    };

    quint64 add(const PlistValue& v)
    {
        if (const QString* s = v.asString()) return addString(*s);
        const quint64 index = m_nodes.size();
        // The container claims its index before its members are added. Their references are
        // collected in a local vector, because the recursion may reallocate `m_nodes` and leave a
        // reference to this node dangling.
        m_nodes.push_back(Node{&v, nullptr, {}});
        std::vector<quint64> refs;
        if (const PlistValue::Dictionary* d = v.asDictionary()) {
            refs.reserve(d->size() * 2);
            // All keys come first, then all values in the same order; the reader pairs them by
            // that distance.
            for (const auto& member : *d) refs.push_back(addString(member.first));
            for (const auto& member : *d) refs.push_back(add(member.second));
        } else if (const PlistValue::Array* a = v.asArray()) {
            refs.reserve(a->size());
            for (const PlistValue& element : *a) refs.push_back(add(element));
        }
        m_nodes[index].refs = std::move(refs);
        return index;
    }

    // Keys and string values share one pool, so {"a": "a"} becomes two objects: the dictionary at
    // 0 and the string at 1, referred to twice.
    quint64 addString(const QString& s)
    {
        const auto it = m_strings.constFind(s);
        if (it != m_strings.cend()) return *it;
        const quint64 index = m_nodes.size();
        m_nodes.push_back(Node{nullptr, &s, {}});
        m_strings.insert(s, index);
        return index;
    }

    static void writeNode(QByteArray& out, const Node& node, int refWidth)
    {
        if (node.text) {
            appendString(out, *node.text);
            return;
        }
        const PlistValue& v = *node.value;
        switch (v.kind()) {
        case PlistValue::Kind::Dictionary:
            // `refs` holds a key and a value for each member, while the marker counts members.
            appendMarker(out, 0xD, node.refs.size() / 2);
            for (const quint64 ref : node.refs) appendBigEndian(out, ref, refWidth);
            break;
        case PlistValue::Kind::Array:
            appendMarker(out, 0xA, node.refs.size());
            for (const quint64 ref : node.refs) appendBigEndian(out, ref, refWidth);
            break;
        case PlistValue::Kind::String:
            appendString(out, *v.asString());
            break;
        case PlistValue::Kind::Integer:
            appendSigned(out, *v.asInteger());
            break;
        case PlistValue::Kind::UnsignedInteger:
            appendUnsigned(out, *v.asUnsignedInteger());
            break;
        case PlistValue::Kind::Real:
            appendDouble(out, 0x23, *v.asReal());
            break;
        case PlistValue::Kind::Boolean:
            out.append(*v.asBoolean() ? char(0x09) : char(0x08));
            break;
        case PlistValue::Kind::Date:
            appendDouble(out, 0x33, v.asDate()->secondsSince2001);
            break;
        case PlistValue::Kind::Data: {
            const QByteArray& bytes = *v.asData();
            appendMarker(out, 0x4, static_cast<quint64>(bytes.size()));
            out.append(bytes);
            break;
        }
        }
    }

    std::vector<Node> m_nodes;
    QHash<QString, quint64> m_strings;
};

// Parses one buffer, which it borrows and which must outlive it. `read()` sets up the widths,
// count and table position that the other methods rely on for their bounds.
class Reader {
public:
    explicit Reader(QByteArrayView bytes) : m_bytes(bytes), m_size(static_cast<quint64>(bytes.size())) {}

    std::optional<PlistValue> read()
    {
        // The least possible file has 42 bytes: magic, a one-byte object, a one-byte offset and
        // the trailer.
        if (m_size < static_cast<quint64>(magicSize + trailerSize) + 2) return std::nullopt;
        if (m_bytes.first(magicSize) != QByteArrayView(magic, magicSize)) return std::nullopt;
        const quint64 trailer = m_size - trailerSize;
        m_offsetWidth = byteAt(trailer + 6);
        m_refWidth = byteAt(trailer + 7);
        if (m_offsetWidth < 1 || m_offsetWidth > 8 || m_refWidth < 1 || m_refWidth > 8) return std::nullopt;
        m_count = bigEndian(trailer + 8, 8);
        const quint64 top = bigEndian(trailer + 16, 8);
        m_tableOffset = bigEndian(trailer + 24, 8);
        if (m_tableOffset <= static_cast<quint64>(magicSize) || m_tableOffset > trailer) return std::nullopt;
        // Dividing the room between table and trailer avoids the overflow that multiplying an
        // arbitrary count could cause: 10 bytes at width 2 allow 5 objects. Later table lookups
        // and the size of `m_active` rest on this limit.
        if (m_count == 0 || m_count > (trailer - m_tableOffset) / static_cast<quint64>(m_offsetWidth))
            return std::nullopt;
        if (top >= m_count) return std::nullopt;
        m_active.assign(m_count, false);
        // Every reference takes at least one byte of the file, so a file
        // without shared containers never needs more visits than this.
        m_budget = 2 * static_cast<qint64>(std::min<quint64>(m_size, quint64(1) << 40)) + 16;
        return object(top, 0);
    }

private:
    unsigned byteAt(quint64 pos) const { return static_cast<unsigned char>(m_bytes[static_cast<qsizetype>(pos)]); }

    // The caller has checked that [pos, pos + width) lies in the file.
    quint64 bigEndian(quint64 pos, int width) const
    {
        quint64 v = 0;
        for (int i = 0; i < width; ++i) v = (v << 8) | byteAt(pos + static_cast<quint64>(i));
        return v;
    }

    // Whether `length` bytes from `pos` lie in the object area.
    bool fits(quint64 pos, quint64 length) const { return pos <= m_tableOffset && length <= m_tableOffset - pos; }

    std::optional<quint64> offsetOf(quint64 ref) const
    {
        if (ref >= m_count) return std::nullopt;
        // Cannot overflow or leave the table, since `ref` is below the count checked in `read()`.
        // The offset found must point into the object area, so its marker byte can be read without
        // another check.
        const quint64 offset = bigEndian(m_tableOffset + ref * static_cast<quint64>(m_offsetWidth), m_offsetWidth);
        if (offset < static_cast<quint64>(magicSize) || offset >= m_tableOffset) return std::nullopt;
        return offset;
    }

    // The count of an object whose marker is at `pos`, and where its
    // contents begin.
    bool count(quint64 pos, unsigned low, quint64& count, quint64& start) const
    {
        if (low != 0xF) {
            count = low;
            start = pos + 1;
            return true;
        }
        if (!fits(pos + 1, 1)) return false;
        const unsigned marker = byteAt(pos + 1);
        // Only an integer marker of 1, 2, 4 or 8 bytes may give the count. With 11 the count takes
        // two bytes and the contents begin at `pos + 4`.
        if ((marker >> 4) != 0x1 || (marker & 0xF) > 3) return false;
        const int width = 1 << (marker & 0xF);
        if (!fits(pos + 2, static_cast<quint64>(width))) return false;
        count = bigEndian(pos + 2, width);
        start = pos + 2 + static_cast<quint64>(width);
        return true;
    }

    std::optional<PlistValue> object(quint64 ref, int depth)
    {
        // Each visit costs budget, even one answered from `m_leaves`. Without it, 30 nested arrays
        // that each refer twice to the next would mean about a billion visits within the depth
        // limit.
        if (depth > maxDepth || m_budget-- <= 0) return std::nullopt;
        // An active container is one whose members are being read right now, so meeting it again
        // means a cycle. Two references side by side to the same container are fine.
        if (ref >= m_count || m_active[ref]) return std::nullopt;
        if (const auto it = m_leaves.constFind(ref); it != m_leaves.cend()) return *it;
        const std::optional<quint64> offset = offsetOf(ref);
        if (!offset) return std::nullopt;
        const quint64 pos = *offset;
        const unsigned marker = byteAt(pos);
        const unsigned high = marker >> 4;
        const unsigned low = marker & 0xF;
        switch (high) {
        case 0x0:
            if (low == 0x8) return PlistValue::boolean(false);
            if (low == 0x9) return PlistValue::boolean(true);
            return std::nullopt;
        case 0x1:
            return integer(pos, low);
        case 0x2:
            if (low == 2 && fits(pos + 1, 4))
                return PlistValue::real(std::bit_cast<float>(static_cast<quint32>(bigEndian(pos + 1, 4))));
            if (low == 3 && fits(pos + 1, 8)) return PlistValue::real(std::bit_cast<double>(bigEndian(pos + 1, 8)));
            return std::nullopt;
        case 0x3:
            if (low == 3 && fits(pos + 1, 8))
                return PlistValue::date(PlistValue::Date{std::bit_cast<double>(bigEndian(pos + 1, 8))});
            return std::nullopt;
        case 0x4:
        case 0x5:
        case 0x6:
            return leaf(ref, pos, high, low);
        case 0xA:
        case 0xD:
            return container(ref, pos, high, low, depth);
        default:
            return std::nullopt;
        }
    }

    std::optional<PlistValue> integer(quint64 pos, unsigned low) const
    {
        if (low > 4) return std::nullopt;
        const quint64 width = quint64(1) << low;
        if (!fits(pos + 1, width)) return std::nullopt;
        constexpr quint64 signedMax = static_cast<quint64>(std::numeric_limits<qint64>::max());
        // Widths below eight bytes are unsigned, so a single FF is 255; eight bytes carry a sign.
        if (low < 3) return PlistValue::integer(static_cast<qint64>(bigEndian(pos + 1, static_cast<int>(width))));
        if (low == 3) return PlistValue::integer(static_cast<qint64>(bigEndian(pos + 1, 8)));
        const quint64 highHalf = bigEndian(pos + 1, 8);
        const quint64 lowHalf = bigEndian(pos + 9, 8);
        // Sixteen bytes are accepted only if the value fits 64 bits. A zero upper half gives a
        // non-negative number, unsigned from 2^63 on.
        if (highHalf == 0)
            return lowHalf <= signedMax ? PlistValue::integer(static_cast<qint64>(lowHalf))
                                        : PlistValue::unsignedInteger(lowHalf);
        // With an upper half of all ones the lower half must have its top bit set too; otherwise
        // the number lies below the qint64 minimum and is refused.
        if (highHalf == ~quint64(0) && lowHalf > signedMax) return PlistValue::integer(static_cast<qint64>(lowHalf));
        return std::nullopt;
    }

    // Data and strings, kept by reference so that shared ones are copied
    // without their bytes.
    std::optional<PlistValue> leaf(quint64 ref, quint64 pos, unsigned high, unsigned low)
    {
        quint64 n = 0;
        quint64 start = 0;
        if (!count(pos, low, n, start)) return std::nullopt;
        const quint64 unit = high == 0x6 ? 2 : 1;
        // The division bounds `n` first, so that `n * unit` cannot overflow, and the minimum keeps
        // the subtraction from wrapping below zero.
        if (n > (m_tableOffset - std::min(start, m_tableOffset)) / unit || !fits(start, n * unit)) return std::nullopt;
        const char* p = m_bytes.data() + start;
        const qsizetype length = static_cast<qsizetype>(n);
        std::optional<PlistValue> value;
        if (high == 0x4) {
            value = PlistValue::data(QByteArray(p, length));
        } else if (high == 0x5) {
            // A byte outside ASCII refuses the string rather than being read as Latin-1.
            for (qsizetype i = 0; i < length; ++i) {
                if (static_cast<unsigned char>(p[i]) >= 0x80) return std::nullopt;
            }
            value = PlistValue::string(QString::fromLatin1(p, length));
        } else {
            QString s(length, Qt::Uninitialized);
            for (qsizetype i = 0; i < length; ++i)
                s[i] = QChar(static_cast<char16_t>(bigEndian(start + 2 * static_cast<quint64>(i), 2)));
            value = PlistValue::string(std::move(s));
        }
        // Only leaves are remembered. A container referred to again is parsed again, which the
        // budget pays for.
        m_leaves.insert(ref, *value);
        return value;
    }

    std::optional<PlistValue> container(quint64 ref, quint64 pos, unsigned high, unsigned low, int depth)
    {
        quint64 n = 0;
        quint64 start = 0;
        if (!count(pos, low, n, start)) return std::nullopt;
        const quint64 perEntry = static_cast<quint64>(m_refWidth) * (high == 0xD ? 2 : 1);
        // Bounds `n` by the bytes really there, before `reserve` below asks for memory. A
        // dictionary entry needs two references, so 12 bytes at width 2 hold three members.
        if (start > m_tableOffset || n > (m_tableOffset - start) / perEntry) return std::nullopt;
        const auto refAt = [&](quint64 i) { return bigEndian(start + i * static_cast<quint64>(m_refWidth), m_refWidth); };
        m_active[ref] = true;
        std::optional<PlistValue> result;
        if (high == 0xA) {
            PlistValue::Array elements;
            elements.reserve(n);
            for (quint64 i = 0; i < n; ++i) {
                std::optional<PlistValue> element = object(refAt(i), depth + 1);
                if (!element) {
                    m_active[ref] = false;
                    return std::nullopt;
                }
                elements.push_back(std::move(*element));
            }
            result = PlistValue::array(std::move(elements));
        } else {
            PlistValue::Dictionary members;
            for (quint64 i = 0; i < n; ++i) {
                std::optional<PlistValue> key = object(refAt(i), depth + 1);
                // The value's reference lies `n` places after its key's: with three members, key 0
                // goes with reference 3. A key that is not a string fails the dictionary before
                // its value is read.
                std::optional<PlistValue> value = key && key->asString() ? object(refAt(n + i), depth + 1) : std::nullopt;
                if (!value) {
                    m_active[ref] = false;
                    return std::nullopt;
                }
                // Of duplicate keys, the last one wins.
                members.insert_or_assign(*key->asString(), std::move(*value));
            }
            result = PlistValue::dictionary(std::move(members));
        }
        m_active[ref] = false;
        return result;
    }

    QByteArrayView m_bytes;
    quint64 m_size = 0;
    int m_offsetWidth = 0;
    int m_refWidth = 0;
    quint64 m_count = 0;
    quint64 m_tableOffset = 0;
    // One flag per object, set while that container is on the recursion path; every way out of
    // `container()` clears it.
    std::vector<bool> m_active;
    QHash<quint64, PlistValue> m_leaves;
    qint64 m_budget = 0;
};

} // namespace

QByteArray encode(const PlistValue& value) { return Writer().write(value); }

// The result holds copies of its strings and data, so `bytes` may go away afterwards.
std::optional<PlistValue> decode(QByteArrayView bytes) { return Reader(bytes).read(); }

} // namespace QuorvelKit::BinaryPlist
