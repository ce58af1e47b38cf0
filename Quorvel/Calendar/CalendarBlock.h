#pragma once

#include "Calendar/SplitPreview.h"
#include "Coding/Instant.h"
#include "Entries/SplitPart.h"
#include "Records/TimeEntryResponse.h"
#include "Splitting/SplitSuggestion.h"
#include "Time/DateInterval.h"
#include "Time/UserTime.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

Q_MOC_INCLUDE("Services/AppModel/AppModel.h")

namespace QuorvelKit {
class Catalog;
}

namespace Quorvel {

class AppModel;


// One entry (or its part on one day) as the calendar grid places it: the
// block's inputs. Equal blocks draw the same, so the grid draws a block
// again only when it differs; `onTake` takes no part, and the catalog
// compares by identity.
struct CalendarBlock {
    QuorvelAPI::TimeEntryResponse entry;
    QRectF frame;          // in grid coordinates
    double sparkInset = 0; // room kept free at the trailing edge
    const QuorvelKit::Catalog* catalog = nullptr;
    std::optional<QuorvelKit::UserTime> time;
    bool locked = false;
    bool dragging = false;
    std::optional<QuorvelKit::SplitSuggestion> suggestion;
    QuorvelKit::DateInterval shown; // the part of the entry this block covers
    bool previewing = false;
    std::function<void()> onTake;

    bool hasSuggestion() const { return suggestion.has_value(); }

    // Everything the block shows, worked out from its fields at `now` (the
    // end of a running entry); `secondary` tints an entry without a known
    // project. Each call is one build of the block's content and marks
    // "Calendar block drawn".
    struct Content;
    Content content(QuorvelAPI::Instant now, const QColor& secondary) const;

    double fillOpacity(bool dark) const { return dragging ? 0.32 : dark ? 0.2 : 0.15; }

    friend bool operator==(const CalendarBlock& a, const CalendarBlock& b);
};

struct CalendarBlock::Content {
    QColor tint;
    bool hasProject = false;
    std::optional<std::vector<QuorvelKit::SplitPart>> parts; // split entries only, largest first
    bool tall = false;            // split and at least 30 high
    QString title;                // or "No description"
    bool untitled = false;
    QString timeText;             // "09:00 – 10:30", or "… – now"
    bool running = false;
    bool showsDots = false;       // split and not tall
    bool showsProjectLine = false; // higher than 40
    QString projectLine;
    bool showsTime = false;       // higher than 52
    double topInset = 3;          // 0 below 24 points
    double bottomInset = 2;       // 10 when tall
    bool showsBadge = false;      // a suggestion, and wider than 40 + sparkInset
    bool showsPreview = false;    // previewing a suggestion
    QString accessibilityLabel;
    bool hasTakeAction = false;   // a suggestion and an onTake
    QString takeTitle;            // the take action's title
    double elapsedSeconds = 0;
    std::optional<SplitPreview::Layout> preview;
};

// The block for the view: the grid (or a test) gives it a CalendarBlock
// with setBlock, which rebuilds the content only when the block differs.
// Each group of properties notifies only when a value in it changed (the
// frame, the texts and tints, the block's state, the split parts, the
// preview), so a block moved to another entry of the week re-evaluates only
// the view's bindings that read something new.
// The view sets the environment: `app` (for opening the editor), `dark` and
// `secondaryColor`.
class CalendarBlockModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The calendar grid makes blocks.")
    Q_PROPERTY(Quorvel::AppModel* app READ app WRITE setApp NOTIFY appChanged FINAL)
    // The shown segment's id ("<entry id>|yyyy-mm-dd"); the grid reuses a
    // model for another segment.
    Q_PROPERTY(QString segmentId READ segmentId NOTIFY segmentIdChanged FINAL)
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY appearanceChanged FINAL)
    Q_PROPERTY(QColor secondaryColor READ secondaryColor WRITE setSecondaryColor NOTIFY appearanceChanged FINAL)
    Q_PROPERTY(double x READ x NOTIFY frameChanged FINAL)
    Q_PROPERTY(double y READ y NOTIFY frameChanged FINAL)
    Q_PROPERTY(double width READ width NOTIFY frameChanged FINAL)
    Q_PROPERTY(double height READ height NOTIFY frameChanged FINAL)
    Q_PROPERTY(double sparkInset READ sparkInset NOTIFY frameChanged FINAL)
    // The fill (the tint at the fill's opacity) and the border (the tint, faint).
    Q_PROPERTY(QColor fillColor READ fillColor NOTIFY tintsChanged FINAL)
    Q_PROPERTY(QColor borderColor READ borderColor NOTIFY tintsChanged FINAL)
    Q_PROPERTY(QString title READ title NOTIFY changed FINAL)
    Q_PROPERTY(bool untitled READ untitled NOTIFY changed FINAL)
    Q_PROPERTY(QString timeText READ timeText NOTIFY changed FINAL)
    Q_PROPERTY(bool running READ running NOTIFY changed FINAL)
    Q_PROPERTY(bool locked READ locked NOTIFY stateChanged FINAL)
    Q_PROPERTY(bool dragging READ dragging NOTIFY stateChanged FINAL)
    Q_PROPERTY(bool previewing READ previewing NOTIFY stateChanged FINAL)
    Q_PROPERTY(bool tall READ tall NOTIFY changed FINAL)
    Q_PROPERTY(bool showsDots READ showsDots NOTIFY changed FINAL)
    // The parts' colour texts, largest part first (for the dots).
    Q_PROPERTY(QStringList partColors READ partColors NOTIFY partsChanged FINAL)
    // Maps of "color" and "percent" (for the thread).
    Q_PROPERTY(QVariantList threadParts READ threadParts NOTIFY partsChanged FINAL)
    Q_PROPERTY(bool showsProjectLine READ showsProjectLine NOTIFY changed FINAL)
    Q_PROPERTY(QString projectLine READ projectLine NOTIFY changed FINAL)
    // The project line as styled text: each name escaped and tinted with
    // SplitLabel::textColor in the appearance, the separators and percents
    // in the secondary colour.
    Q_PROPERTY(QString projectLineStyled READ projectLineStyled NOTIFY changed FINAL)
    Q_PROPERTY(bool showsTime READ showsTime NOTIFY changed FINAL)
    Q_PROPERTY(double topInset READ topInset NOTIFY changed FINAL)
    Q_PROPERTY(double bottomInset READ bottomInset NOTIFY changed FINAL)
    Q_PROPERTY(bool showsBadge READ showsBadge NOTIFY stateChanged FINAL)
    Q_PROPERTY(bool showsPreview READ showsPreview NOTIFY stateChanged FINAL)
    // A SplitPreview::Layout for the preview canvas.
    Q_PROPERTY(QVariant preview READ preview NOTIFY previewChanged FINAL)
    // The preview's chips and cut times: maps for the labels layer.
    Q_PROPERTY(QVariantList previewChips READ previewChips NOTIFY previewChanged FINAL)
    Q_PROPERTY(QVariantList previewTags READ previewTags NOTIFY previewChanged FINAL)
    Q_PROPERTY(bool previewWeak READ previewWeak NOTIFY previewChanged FINAL)
    Q_PROPERTY(double previewTagOpacity READ previewTagOpacity NOTIFY previewChanged FINAL)
    Q_PROPERTY(QString accessibilityLabel READ accessibilityLabel NOTIFY changed FINAL)
    Q_PROPERTY(bool hasTakeAction READ hasTakeAction NOTIFY stateChanged FINAL)
    Q_PROPERTY(QString takeTitle READ takeTitle NOTIFY stateChanged FINAL)

public:
    explicit CalendarBlockModel(QObject* parent = nullptr);
    ~CalendarBlockModel() override;

    // Takes the block; rebuilds the content only when it differs from the
    // one held (a new onTake alone is kept without a rebuild).
    void setBlock(CalendarBlock block);
    // Lets go of the block and its content without telling the view: for a
    // spare slot of the grid, whose delegate is hidden until the next
    // setBlock (which then always rebuilds).
    void release();
    const CalendarBlock& block() const { return m_block; }
    const CalendarBlock::Content& content() const { return m_content; }
    // The end of a running entry; AppClock::now unless set.
    void setClock(std::function<QuorvelAPI::Instant()> clock);

    QString segmentId() const { return m_segmentId; }
    void setSegmentId(const QString& id);

    AppModel* app() const;
    void setApp(AppModel* app);
    bool dark() const { return m_dark; }
    void setDark(bool dark);
    QColor secondaryColor() const { return m_secondary; }
    void setSecondaryColor(const QColor& color);

    double x() const { return m_block.frame.x(); }
    double y() const { return m_block.frame.y(); }
    double width() const { return m_block.frame.width(); }
    double height() const { return m_block.frame.height(); }
    double sparkInset() const { return m_block.sparkInset; }
    QColor tint() const { return m_content.tint; }
    double fillOpacity() const { return m_block.fillOpacity(m_dark); }
    QColor fillColor() const;
    QColor borderColor() const;
    QString title() const { return m_content.title; }
    bool untitled() const { return m_content.untitled; }
    QString timeText() const { return m_content.timeText; }
    bool running() const { return m_content.running; }
    bool locked() const { return m_block.locked; }
    bool dragging() const { return m_block.dragging; }
    bool previewing() const { return m_block.previewing; }
    bool tall() const { return m_content.tall; }
    bool showsDots() const { return m_content.showsDots; }
    QStringList partColors() const;
    QVariantList threadParts() const;
    bool showsProjectLine() const { return m_content.showsProjectLine; }
    QString projectLine() const { return m_content.projectLine; }
    QString projectLineStyled() const;
    bool showsTime() const { return m_content.showsTime; }
    double topInset() const { return m_content.topInset; }
    double bottomInset() const { return m_content.bottomInset; }
    bool showsBadge() const { return m_content.showsBadge; }
    bool showsPreview() const { return m_content.showsPreview; }
    QVariant preview() const;
    QVariantList previewChips() const;
    QVariantList previewTags() const;
    bool previewWeak() const { return m_content.preview && m_content.preview->weak; }
    double previewTagOpacity() const { return SplitPreview::style(previewWeak()).tag; }
    QString accessibilityLabel() const { return m_content.accessibilityLabel; }
    bool hasTakeAction() const { return m_content.hasTakeAction; }
    QString takeTitle() const { return m_content.takeTitle; }

    // The default action: opens the entry editor on the entry.
    Q_INVOKABLE void open();
    // The take action: runs onTake, when there is a suggestion and one.
    Q_INVOKABLE void take();

signals:
    void segmentIdChanged();
    void appChanged();
    void appearanceChanged();
    void frameChanged();
    void changed(); // the texts, tints and what shows at the block's height
    void stateChanged();
    void tintsChanged();
    void partsChanged();
    void previewChanged();

private:
    // What the view reads, by the signal that announces it.
    struct Shown;
    Shown shown() const;
    // What the view last read (nothing before the first build).
    Shown viewed() const;
    // Builds the content again and announces each group that differs from `before`.
    void rebuild(const Shown& before);

    CalendarBlock m_block;
    CalendarBlock::Content m_content;
    std::function<QuorvelAPI::Instant()> m_clock;
    QString m_segmentId;
    bool m_built = false; // content built for a block at least once
    // What the view read at the last build; kept through release, as the
    // view still holds it, so the next block is compared with it.
    std::unique_ptr<Shown> m_viewed;
    QPointer<AppModel> m_app;
    bool m_dark = false;
    QColor m_secondary;
};

} // namespace Quorvel
