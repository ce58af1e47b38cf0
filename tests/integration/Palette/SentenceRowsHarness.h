#pragma once

// The palette over the app listing its own sections (not rows the test
// gives): the harness's catalog, a running entry and workspace rules put on
// the stand-in, a fixed present moment, and report links caught before they
// reach a browser.

#include "integration/Palette/QuickEntryHarness.h"

#include "Palette/QuickEntryRows.h"
#include "Records/WorkspaceSettingsResponse.h"

#include "Support/Trimming.h"
#include "support/CaughtLinks.h"

#include <QSignalSpy>
#include <QUrl>

namespace QuickEntryTesting {

using Quorvel::QuickEntryRows;

class SentenceRowsHarness : public QuickEntryHarness {
protected:
    void SetUp() override
    {
        QuickEntryHarness::SetUp();
        now = QuorvelTest::at(2030, 1, 7, 14, 0);
        openPalette();
    }

    void openPalette()
    {
        if (!model) startApp();
        if (::testing::Test::HasFatalFailure()) return;
        makePalette();
    }

    QuickEntryRows rowsNow() const { return QuickEntryRows{quick.get(), tracker, now}; }

    // A timer that runs since the wall-clock time today.
    TimeEntryResponse runFrom(int hour, int minute, int second = 0)
    {
        TimeEntryResponse entry = QuorvelTest::timeEntry(QStringLiteral("r1"), QuorvelTest::at(2030, 1, 7, hour, minute, second),
                                                         std::nullopt);
        entry.description = QStringLiteral("Fix login");
        run(entry);
        return entry;
    }

    EntrySentence::Reading read(const QString& text) const
    {
        return EntrySentence::read(text, quick->chips(), quick->sentenceOptions());
    }

    // The command rows of a typed text with the palette's chips.
    std::vector<QuickRow> commands(const QString& text) const
    {
        return rowsNow().commandRows(QuorvelKit::trimmingWhitespace(text), read(text));
    }

    // Runs an action as the palette does and waits for its outcome.
    void runAction(const QuickRow& row, const QuickAction& action)
    {
        QSignalSpy ended(quick.get(), &QuickEntry::actionEnded);
        quick->run(row, action);
        ASSERT_TRUE(runUntil([&] { return ended.count() >= 1; }));
    }

    static QStringList ids(const std::vector<QuickRow>& rows) { return QuickEntryTesting::ids(rows); }
    static QStringList ids(const std::vector<QuickSection>& sections) { return sectionIds(sections); }
    static const QuickSection* section(const std::vector<QuickSection>& sections, const QString& id)
    {
        return sectionOf(sections, id);
    }

    QuorvelTest::CaughtLinks links;
};

} // namespace QuickEntryTesting
