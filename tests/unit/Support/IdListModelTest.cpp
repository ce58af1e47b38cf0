/*
 * Tests a list model that takes a whole new list, or a new list for a range, and turns it into
 * removes, moves, inserts and data changes matched by row id. Lists are written as short words:
 * wordRows parses them, and shownWords reads them back through the model's roles. applyChecked
 * replaces one list with another and checks signals, persistent indexes and content, for a table
 * of cases and for seeded random pairs; the range test makes similar checks in its own loop. Qt's
 * model tester watches each of these models, and its complaints reach the tests only through a
 * ModelTestWarnings object that must be alive at the time.
 */
#include "Support/IdListModel.h"

#include "support/QtPrinters.h"

#include <QAbstractItemModelTester>
#include <QPersistentModelIndex>
#include <QSet>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <map>
#include <random>

using namespace QuorvelKit;

namespace {

struct WordRow {
    QString id;
    QString text;
    bool done = false;
};

class RowModel : public IdListModel<WordRow> {
public:
    // Two roles read a member and the third is computed from id and text. A changed text therefore
    // has to be reported for "text" and "label", a changed flag for "done" alone.
    RowModel()
        : IdListModel({role<&WordRow::text>("text"), role<&WordRow::done>("done"),
                       role("label", [](const WordRow& r) { return r.id + QLatin1Char(':') + r.text; })})
    {
    }
};

// "A1 B2 C1x": each word is a row, its id the first letter, its text the rest
// up to an optional "x", which marks the row done.
std::vector<WordRow> wordRows(const QString& words)
{
    // Skipping empty parts makes "" an empty list and not one row without an id. "C1x" gives id
    // "C", text "1" (3 - 1 - 1 = 1 character) and done.
    std::vector<WordRow> result;
    for (const QString& word : words.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const bool done = word.endsWith(QLatin1Char('x'));
        result.push_back({word.left(1), word.mid(1, word.size() - 1 - (done ? 1 : 0)), done});
    }
    return result;
}

// The reverse of wordRows, read through data() so that the roles are tested and not just the
// stored rows. The id has no role of its own and comes from the first letter of the label.
QString shownWords(const RowModel& model)
{
    QStringList words;
    for (int i = 0; i < model.rowCount(); ++i) {
        const QModelIndex index = model.index(i);
        const QString label = index.data(model.roleFor("label")).toString();
        words << label.left(1) + index.data(model.roleFor("text")).toString() +
                     (index.data(model.roleFor("done")).toBool() ? QStringLiteral("x") : QString());
        EXPECT_EQ(label, words.last().left(1) + QLatin1Char(':') + index.data(model.roleFor("text")).toString());
    }
    return words.join(QLatin1Char(' '));
}

// The model tester reports through qWarning under "qt.modeltest": while one
// of these lives, such warnings are collected, and a test expects none.
class ModelTestWarnings {
public:
    // m_messages is declared before m_previous, so the list exists by the time the handler is
    // installed. Until s_collected is set, collect drops what arrives. Only one object may live at
    // a time, as they would share that pointer.
    ModelTestWarnings() : m_previous(qInstallMessageHandler(collect)) { s_collected = &m_messages; }
    ~ModelTestWarnings()
    {
        qInstallMessageHandler(m_previous);
        s_collected = nullptr;
    }
    QString text() const { return m_messages.join(QLatin1Char('\n')); }

private:
    // Qt takes a plain function pointer as handler, hence the static function and static list
    // pointer. A message may come without a category, so that is tested first. Messages of other
    // categories are not passed on to the previous handler.
    static void collect(QtMsgType, const QMessageLogContext& context, const QString& message)
    {
        if (s_collected && context.category && QByteArray(context.category).startsWith("qt.modeltest"))
            s_collected->append(message);
    }
    static inline QStringList* s_collected = nullptr;
    QStringList m_messages;
    QtMessageHandler m_previous;
};

struct Applied {
    int moves = 0;
    // Roles are appended for every signal, so a row reported twice shows up as repeated names.
    std::map<QString, QStringList> changed; // id → roles named in its dataChanged
};

// Shows `before`, then `after`, under the model tester, and checks what every
// change must keep: the model shows `after` (first of equal ids), each held
// index follows its row or goes with it, no reset or layout change, count
// notified only when it changed.
Applied applyChecked(const QString& before, const QString& after)
{
    RowModel model;
    // Attached before the first list, so that filling the empty model is watched too. In Warning
    // mode a violation does not fail the test by itself; the caller has to check the collected
    // warnings.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    model.setRows(wordRows(before));

    // Persistent indexes are updated by the model's own signals, so they show whether a row was
    // really moved or was removed and inserted again.
    std::vector<QPersistentModelIndex> held;
    QStringList idsBefore;
    for (int i = 0; i < model.rowCount(); ++i) {
        held.emplace_back(model.index(i));
        idsBefore << model.row(i).id;
    }
    // The spies start after the first setRows and so count only what the second one causes.
    QSignalSpy resets(&model, &QAbstractItemModel::modelAboutToBeReset);
    QSignalSpy layouts(&model, &QAbstractItemModel::layoutAboutToBeChanged);
    QSignalSpy moves(&model, &QAbstractItemModel::rowsMoved);
    QSignalSpy counts(&model, &IdListModelBase::countChanged);
    Applied applied;
    // Each signal must cover a single row. The id is looked up while the signal is being
    // delivered, so the row must already be in the place that the signal names.
    QObject::connect(&model, &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex& first, const QModelIndex& last, const QList<int>& roles) {
                         EXPECT_EQ(first, last);
                         QStringList& names = applied.changed[model.row(first.row()).id];
                         for (const int role : roles) names << QString::fromLatin1(model.roleNames().value(role));
                     });

    model.setRows(wordRows(after));

    // The expected list is built without the model: "B1 A2 B2 C1" becomes "B1 A2 C1".
    QStringList expected;
    QSet<QString> seen;
    for (const WordRow& r : wordRows(after))
        if (!seen.contains(r.id)) {
            seen.insert(r.id);
            expected << r.id + r.text + (r.done ? QStringLiteral("x") : QString());
        }
    EXPECT_EQ(shownWords(model), expected.join(QLatin1Char(' ')));
    for (std::size_t i = 0; i < held.size(); ++i) {
        const int now = model.indexOf(idsBefore[int(i)]);
        if (now < 0)
            EXPECT_FALSE(held[i].isValid()) << idsBefore[int(i)].toStdString();
        else
            EXPECT_EQ(held[i].row(), now) << idsBefore[int(i)].toStdString();
    }
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(layouts.count(), 0);
    // Going from two rows to three must notify once, however many inserts and removes it took.
    EXPECT_EQ(counts.count(), model.rowCount() == int(idsBefore.size()) ? 0 : 1);
    EXPECT_EQ(model.count(), model.rowCount());
    applied.moves = int(moves.count());
    return applied;
}

struct ListCase {
    const char* name;
    const char* before;
    const char* after;
    int moves; // the fewest single-row moves
    std::map<QString, QStringList> changed;
};

// The fewest moves are the kept rows less the longest run already in order. Swapping the ends of A
// B C D leaves B and C in place, so 2 rows move; a reversal leaves one in place, so 3 move. Role
// names are compared in order, so they must be listed as the model reports them.
const ListCase listCases[] = {
    // Inserts
    {"into empty", "", "A1 B1", 0, {}},
    {"at the front", "B1 C1", "A1 B1 C1", 0, {}},
    {"in the middle", "A1 D1", "A1 B1 C1 D1", 0, {}},
    {"at the end", "A1", "A1 B1", 0, {}},
    {"in two places", "B1 D1", "A1 B1 C1 D1 E1", 0, {}},
    // Removes
    {"the first", "A1 B1 C1", "B1 C1", 0, {}},
    {"a run in the middle", "A1 B1 C1 D1 E1", "A1 E1", 0, {}},
    {"every other", "A1 B1 C1 D1 E1", "B1 D1", 0, {}},
    {"all", "A1 B1 C1", "", 0, {}},
    // Moves
    {"first to last", "A1 B1 C1 D1", "B1 C1 D1 A1", 1, {}},
    {"last to first", "A1 B1 C1 D1", "D1 A1 B1 C1", 1, {}},
    {"swap neighbours", "A1 B1 C1", "B1 A1 C1", 1, {}},
    {"swap the ends", "A1 B1 C1 D1", "D1 B1 C1 A1", 2, {}},
    {"reverse", "A1 B1 C1 D1", "D1 C1 B1 A1", 3, {}},
    // Changes by id
    {"one text", "A1 B1 C1", "A1 B2 C1", 0, {{"B", {"text", "label"}}}},
    {"one flag", "A1 B1 C1", "A1 B1 C1x", 0, {{"C", {"done"}}}},
    {"nothing", "A1 B1", "A1 B1", 0, {}},
    // Together
    {"remove, move, insert and change", "A1 B1 C1 D1 E1", "E2 F1 B1 D1x G1", 1,
     {{"E", {"text", "label"}}, {"D", {"done"}}}},
    {"a repeated id keeps the first", "A1 B1", "B1 A2 B2 C1", 1, {{"A", {"text", "label"}}}},
};

TEST(IdListModel, AppliesEachNewListByIdKeepingRowIdentity)
{
    // Has to be created before the loop, so that it outlives every model and tester made in it.
    const ModelTestWarnings warnings;
    for (const ListCase& c : listCases) {
        SCOPED_TRACE(c.name);
        const Applied applied = applyChecked(QString::fromLatin1(c.before), QString::fromLatin1(c.after));
        EXPECT_EQ(applied.moves, c.moves);
        EXPECT_EQ(applied.changed, c.changed);
    }
    EXPECT_EQ(warnings.text(), QString());
}

// Seeded random pairs of lists: any mix of removes, moves, inserts, changes
// and repeated ids keeps the same promises.
TEST(IdListModel, AppliesRandomListsKeepingRowIdentity)
{
    const ModelTestWarnings warnings;
    std::mt19937 random(20240611);
    // Up to eight words from ten letters and two digits, so repeated ids and unchanged rows are
    // common.
    auto list = [&random] {
        QStringList words;
        const int size = int(random() % 9);
        for (int i = 0; i < size; ++i)
            words << QChar(char16_t(u'A' + random() % 10)) + QString::number(random() % 2) +
                         (random() % 4 == 0 ? QStringLiteral("x") : QString());
        return words.join(QLatin1Char(' '));
    };
    for (int round = 0; round < 300; ++round) {
        const QString before = list();
        const QString after = list();
        SCOPED_TRACE((before + QStringLiteral(" -> ") + after).toStdString());
        applyChecked(before, after);
        // Stops at the first failing pair, which the trace names, so that later rounds do not bury
        // it.
        if (HasFailure()) break;
    }
    EXPECT_EQ(warnings.text(), QString());
}

// A range of the list takes a new list by id as the whole list does, and the
// rows around it are neither read nor told of: a table of cases, then seeded
// random ones, each against setRows of the whole list.
TEST(IdListModel, AppliesANewListToARangeLeavingTheRowsAroundIt)
{
    const ModelTestWarnings warnings;
    struct RangeCase {
        const char* before;
        int first;
        int count;
        const char* next;
    };
    std::vector<RangeCase> cases{
        {"A1 B1 C1 D1 E1", 1, 2, "C2 X1 B1"}, // changed, inserted, moved
        {"A1 B1 C1", 3, 0, "D1 E1"},           // appended
        {"A1 B1 C1", 0, 0, "X1"},              // put first
        {"A1 B1 C1 D1", 1, 2, ""},             // removed
        {"A1 B1 C1 D1", 0, 4, "D1 C1 B1 A1x"}, // the whole list
        {"A1 B1 C1", 1, 1, "B1"},              // nothing
    };
    std::mt19937 random(20261220);
    std::vector<std::string> generated;
    for (int round = 0; round < 300; ++round) {
        // Distinct ids A-T: a prefix, a range and a suffix; the range's new
        // list takes ids from the range and from a pool nobody else uses.
        QStringList ids;
        for (int i = 0; i < 20; ++i) ids << QString(QChar(char16_t(u'A' + i)));
        std::shuffle(ids.begin(), ids.end(), random);
        const int shown = int(random() % 9);
        const int first = shown ? int(random() % (shown + 1)) : 0;
        const int count = int(random() % (shown - first + 1));
        QStringList before;
        for (int i = 0; i < shown; ++i) before << ids[i] + QString::number(random() % 2);
        // The new list draws on the ids of the range and four that no row has; shown is at most 8
        // of 20, so those four exist. An id from outside the range is never used, though one may
        // repeat within the list.
        QStringList pool = ids.mid(first, count) + ids.mid(shown, 4);
        QStringList next;
        const int size = int(random() % 7);
        for (int i = 0; i < size && !pool.isEmpty(); ++i)
            next << pool[int(random() % pool.size())] + QString::number(random() % 2)
                        + (random() % 4 == 0 ? QStringLiteral("x") : QString());
        generated.push_back(before.join(QLatin1Char(' ')).toStdString());
        generated.push_back(next.join(QLatin1Char(' ')).toStdString());
        // Null pointers mean that the texts are in generated, two per case, before and then next.
        // Pointers into its strings could dangle as the vector grows. The loop below must take
        // them in the same order.
        cases.push_back({nullptr, first, count, nullptr});
    }
    std::size_t g = 0;
    for (const RangeCase& c : cases) {
        const QString before = c.before ? QString::fromLatin1(c.before) : QString::fromStdString(generated[g++]);
        const QString next = c.next ? QString::fromLatin1(c.next) : QString::fromStdString(generated[g++]);
        SCOPED_TRACE((before + QStringLiteral(" [%1, +%2) <- ").arg(c.first).arg(c.count) + next).toStdString());

        RowModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
        model.setRows(wordRows(before));
        const std::vector<WordRow> rowsBefore = model.rows();
        std::vector<QPersistentModelIndex> held;
        for (int i = 0; i < model.rowCount(); ++i) held.emplace_back(model.index(i));
        // Every signal names rows of the range only.
        int low = c.first;
        int high = c.first + c.count; // one past the range, as it grows and shrinks
        const int after = model.rowCount() - high;
        const auto inRange = [&](int row, bool insert) {
            EXPECT_GE(row, low);
            EXPECT_LE(row, insert ? high : high - 1);
        };
        QObject::connect(&model, &QAbstractItemModel::dataChanged, [&](const QModelIndex& a, const QModelIndex&) {
            inRange(a.row(), false);
        });
        // Positions are checked in the "about to" signals, against the range as it is before the
        // change, and high is adjusted only once the change is done. Removing rows 1 to 2 takes
        // high from 3 to 1.
        QObject::connect(&model, &QAbstractItemModel::rowsAboutToBeRemoved, [&](const QModelIndex&, int a, int b) {
            inRange(a, false);
            inRange(b, false);
        });
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved,
                         [&](const QModelIndex&, int a, int b) { high -= b - a + 1; });
        QObject::connect(&model, &QAbstractItemModel::rowsAboutToBeInserted,
                         [&](const QModelIndex&, int a, int) { inRange(a, true); });
        QObject::connect(&model, &QAbstractItemModel::rowsInserted,
                         [&](const QModelIndex&, int a, int b) { high += b - a + 1; });
        // The destination is counted before the move, so it may equal high, which places the row
        // last in the range. A move keeps the size, so high stays.
        QObject::connect(&model, &QAbstractItemModel::rowsAboutToBeMoved,
                         [&](const QModelIndex&, int a, int, const QModelIndex&, int to) {
                             inRange(a, false);
                             inRange(to, true);
                         });
        QSignalSpy counts(&model, &IdListModelBase::countChanged);

        model.setRowsIn(c.first, c.count, wordRows(next));

        RowModel whole;
        std::vector<WordRow> expected(rowsBefore.begin(), rowsBefore.begin() + c.first);
        // Passing the new list through a model of its own drops repeated ids. For "A1 B1 C1 D1 E1"
        // with range 1, +2 and "C2 X1 B1", the prefix is A1 and after is 2, so the whole is "A1 C2
        // X1 B1 D1 E1".
        RowModel range;
        range.setRows(wordRows(next));
        expected.insert(expected.end(), range.rows().begin(), range.rows().end());
        expected.insert(expected.end(), rowsBefore.end() - after, rowsBefore.end());
        whole.setRows(expected);
        EXPECT_EQ(shownWords(model), shownWords(whole));
        for (std::size_t i = 0; i < held.size(); ++i) {
            const int now = model.indexOf(rowsBefore[i].id);
            if (now < 0)
                EXPECT_FALSE(held[i].isValid()) << rowsBefore[i].id.toStdString();
            else
                EXPECT_EQ(held[i].row(), now) << rowsBefore[i].id.toStdString();
        }
        EXPECT_EQ(counts.count(), model.rowCount() == int(rowsBefore.size()) ? 0 : 1);
        if (HasFailure()) break;
    }
    EXPECT_EQ(warnings.text(), QString());
}

TEST(IdListModel, NamesItsRolesFromUserRoleOn)
{
    // Role numbers follow the order of the constructor's list, so inserting a role in the middle
    // would renumber those after it. An unknown name gives -1.
    const RowModel model;
    EXPECT_EQ(model.roleNames(), (QHash<int, QByteArray>{{Qt::UserRole, "text"},
                                                         {Qt::UserRole + 1, "done"},
                                                         {Qt::UserRole + 2, "label"}}));
    EXPECT_EQ(model.roleFor("done"), Qt::UserRole + 1);
    EXPECT_EQ(model.roleFor("missing"), -1);
}

} // namespace
