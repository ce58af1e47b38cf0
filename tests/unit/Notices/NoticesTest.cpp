// The notice service: one current notice, replaced by each new one, and
// observers told only when the notice (by identity) changes.
#include "Notices/Notices.h"

#include "support/QtPrinters.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Quorvel;

namespace {

TEST(Notices, ShowMakesANewNoticeCurrent)
{
    Notices notices;
    QSignalSpy changed(&notices, &Notices::currentChanged);
    QSignalSpy shown(&notices, &Notices::hasNoticeChanged);
    EXPECT_FALSE(notices.current());
    EXPECT_FALSE(notices.hasNotice());

    int undone = 0;
    notices.show(QStringLiteral("Entry deleted"), Notice::Kind::success,
                 Notice::Action{QStringLiteral("Undo"), [&] { ++undone; }});
    ASSERT_TRUE(notices.current());
    const Notice first = *notices.current();
    EXPECT_EQ(first.text(), QStringLiteral("Entry deleted"));
    EXPECT_EQ(first.kind(), Notice::Kind::success);
    EXPECT_FALSE(first.isError());
    ASSERT_TRUE(first.action());
    EXPECT_EQ(first.actionTitle(), QStringLiteral("Undo"));
    first.action()->perform();
    EXPECT_EQ(undone, 1);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(shown.count(), 1);

    // The same sentence again is another notice: it replaces the first and is told.
    notices.show(QStringLiteral("Entry deleted"), Notice::Kind::error);
    ASSERT_TRUE(notices.current());
    EXPECT_NE(notices.current()->id(), first.id());
    EXPECT_NE(*notices.current(), first);
    EXPECT_TRUE(notices.current()->isError());
    EXPECT_FALSE(notices.current()->hasAction());
    EXPECT_EQ(notices.notice().text(), QStringLiteral("Entry deleted"));
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(shown.count(), 1);
}

TEST(Notices, AssigningTellsOnlyOnAnotherNotice)
{
    Notices notices;
    notices.show(QStringLiteral("Saved"), Notice::Kind::success);
    const Notice current = *notices.current();
    QSignalSpy changed(&notices, &Notices::currentChanged);
    QSignalSpy shown(&notices, &Notices::hasNoticeChanged);

    // Equal by identity alone: the same id with other fields is the same notice.
    notices.setCurrent(current);
    notices.setCurrent(Notice(current.id(), QStringLiteral("Other"), Notice::Kind::error, std::nullopt));
    EXPECT_EQ(changed.count(), 0);

    notices.setCurrent(std::nullopt); // dismissed
    EXPECT_FALSE(notices.current());
    EXPECT_EQ(notices.notice().text(), QString());
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(shown.count(), 1);
    notices.setCurrent(std::nullopt);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(shown.count(), 1);
}

} // namespace
