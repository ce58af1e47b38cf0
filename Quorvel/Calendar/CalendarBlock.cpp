#include "Calendar/CalendarBlock.h"

#include "Kit/Brand.h"
#include "Kit/ClockText.h"
#include "Kit/StyledText.h"
#include "Records/ProjectResponse.h"
#include "Services/AppModel/AppModel.h"
#include "Services/AppModel/EntryEditing.h"
#include "Splits/SplitLabel/SplitLabel.h"
#include "Support/Performance.h"
#include "Time/AppClock.h"
#include "Workspace/Catalog.h"

#include <QVariantMap>

#include <algorithm>

namespace Quorvel {

using QuorvelKit::SplitPart;

bool operator==(const CalendarBlock& a, const CalendarBlock& b)
{
    return a.entry == b.entry && a.frame == b.frame && a.sparkInset == b.sparkInset && a.catalog == b.catalog
        && a.time == b.time && a.locked == b.locked && a.dragging == b.dragging && a.suggestion == b.suggestion
        && a.shown == b.shown && a.previewing == b.previewing;
}

CalendarBlock::Content CalendarBlock::content(QuorvelAPI::Instant now, const QColor& secondary) const
{
    QuorvelKit::Performance::event(QuorvelKit::PerformanceNames::calendarBlockDrawn);
    Content c;
    const QuorvelAPI::ProjectResponse* project = catalog ? catalog->project(entry.projectId) : nullptr;
    c.hasProject = project != nullptr;
    c.tint = project ? colorFromHex(project->color) : secondary;
    const double height = frame.height();
    const double width = frame.width();

    if (QuorvelKit::isSplit(entry)) {
        std::vector<SplitPart> parts = QuorvelKit::splitParts(entry);
        std::stable_sort(parts.begin(), parts.end(),
                         [](const SplitPart& a, const SplitPart& b) { return a.percent > b.percent; });
        c.parts = std::move(parts);
        c.tall = height >= 30;
    }
    c.untitled = entry.description.isEmpty();
    c.title = c.untitled ? QStringLiteral("No description") : entry.description;
    c.running = !entry.stop.has_value();
    if (time) {
        c.timeText = clockText(entry.start, *time) + QStringLiteral(" \u2013 ")
            + (entry.stop ? clockText(*entry.stop, *time) : QStringLiteral("now"));
    }
    c.showsDots = c.parts && !c.tall;
    c.showsProjectLine = height > 40;
    c.showsTime = height > 52;
    if (catalog) c.projectLine = SplitLabel::text(project, c.parts, *catalog);
    c.topInset = height < 24 ? 0 : 3;
    c.bottomInset = c.tall ? 10 : 2;
    c.showsBadge = hasSuggestion() && width > 40 + sparkInset;
    c.showsPreview = previewing && hasSuggestion();
    c.elapsedSeconds = std::max(0.0, entry.stop.value_or(now).secondsSince(entry.start));

    QString projectPart;
    if (c.parts && catalog) projectPart = QStringLiteral("split: ") + SplitLabel::projectList(*c.parts, *catalog);
    else projectPart = project ? project->name : QStringLiteral("no project");
    c.accessibilityLabel = c.title + QStringLiteral(", ") + projectPart + QStringLiteral(", ") + c.timeText;
    if (locked) c.accessibilityLabel += QStringLiteral(", locked");
    if (hasSuggestion()) c.accessibilityLabel += QStringLiteral(", split suggested");

    c.hasTakeAction = hasSuggestion() && bool(onTake);
    if (suggestion && time && catalog) {
        c.takeTitle = splitTakeTitle(*suggestion, *time, c.elapsedSeconds) + QStringLiteral(": ")
            + splitPartsText(*suggestion, *catalog, c.elapsedSeconds);
        if (c.showsPreview)
            c.preview = SplitPreview::layout(
                SplitPreview::Input{*suggestion, shown, c.elapsedSeconds, frame.size(), *catalog, *time}, secondary);
    }
    return c;
}

struct CalendarBlockModel::Shown {
    bool built = false;
    QRectF frame;
    double sparkInset = 0;
    QColor tint;
    QString title;
    bool untitled = false;
    QString timeText;
    bool running = false;
    bool tall = false;
    bool showsDots = false;
    bool showsProjectLine = false;
    QString projectLine;
    QString projectLineStyled;
    bool showsTime = false;
    double topInset = 0;
    double bottomInset = 0;
    QString accessibilityLabel;
    bool locked = false;
    bool dragging = false;
    bool previewing = false;
    bool showsBadge = false;
    bool showsPreview = false;
    bool hasTakeAction = false;
    QString takeTitle;
    double fillOpacity = 0;
    QColor fillColor;
    QColor borderColor;
    QStringList partColors;
    QVariantList threadParts;
    bool hasPreview = false;

    bool sameFrame(const Shown& o) const { return frame == o.frame && sparkInset == o.sparkInset; }
    bool sameTexts(const Shown& o) const
    {
        return tint == o.tint && title == o.title && untitled == o.untitled && timeText == o.timeText
            && running == o.running && tall == o.tall && showsDots == o.showsDots
            && showsProjectLine == o.showsProjectLine && projectLine == o.projectLine
            && projectLineStyled == o.projectLineStyled && showsTime == o.showsTime && topInset == o.topInset
            && bottomInset == o.bottomInset && accessibilityLabel == o.accessibilityLabel;
    }
    bool sameState(const Shown& o) const
    {
        return locked == o.locked && dragging == o.dragging && previewing == o.previewing
            && showsBadge == o.showsBadge && showsPreview == o.showsPreview && hasTakeAction == o.hasTakeAction
            && takeTitle == o.takeTitle && fillOpacity == o.fillOpacity;
    }
    bool sameTints(const Shown& o) const { return fillColor == o.fillColor && borderColor == o.borderColor; }
    bool sameParts(const Shown& o) const { return partColors == o.partColors && threadParts == o.threadParts; }
};

CalendarBlockModel::Shown CalendarBlockModel::shown() const
{
    Shown s;
    s.built = m_built;
    if (!m_built) return s;
    s.frame = m_block.frame;
    s.sparkInset = m_block.sparkInset;
    s.tint = m_content.tint;
    s.title = m_content.title;
    s.untitled = m_content.untitled;
    s.timeText = m_content.timeText;
    s.running = m_content.running;
    s.tall = m_content.tall;
    s.showsDots = m_content.showsDots;
    s.showsProjectLine = m_content.showsProjectLine;
    s.projectLine = m_content.projectLine;
    s.projectLineStyled = projectLineStyled();
    s.showsTime = m_content.showsTime;
    s.topInset = m_content.topInset;
    s.bottomInset = m_content.bottomInset;
    s.accessibilityLabel = m_content.accessibilityLabel;
    s.locked = m_block.locked;
    s.dragging = m_block.dragging;
    s.previewing = m_block.previewing;
    s.showsBadge = m_content.showsBadge;
    s.showsPreview = m_content.showsPreview;
    s.hasTakeAction = m_content.hasTakeAction;
    s.takeTitle = m_content.takeTitle;
    s.fillOpacity = fillOpacity();
    s.fillColor = fillColor();
    s.borderColor = borderColor();
    s.partColors = partColors();
    s.threadParts = threadParts();
    s.hasPreview = m_content.preview.has_value();
    return s;
}

CalendarBlockModel::Shown CalendarBlockModel::viewed() const { return m_viewed ? *m_viewed : Shown(); }

CalendarBlockModel::CalendarBlockModel(QObject* parent) : QObject(parent), m_clock(&QuorvelKit::AppClock::now) {}

CalendarBlockModel::~CalendarBlockModel() = default;

void CalendarBlockModel::setBlock(CalendarBlock block)
{
    const bool same = block == m_block;
    const bool takeChanged = bool(block.onTake) != bool(m_block.onTake);
    if (same && !takeChanged) {
        m_block = std::move(block);
        return;
    }
    const Shown before = viewed();
    m_block = std::move(block);
    rebuild(before);
}

void CalendarBlockModel::release()
{
    m_block = CalendarBlock();
    m_content = CalendarBlock::Content();
    m_built = false;
}

void CalendarBlockModel::setClock(std::function<QuorvelAPI::Instant()> clock)
{
    m_clock = clock ? std::move(clock) : std::function<QuorvelAPI::Instant()>(&QuorvelKit::AppClock::now);
    // Before its first block a model has nothing to build.
    if (m_built) rebuild(viewed());
}

void CalendarBlockModel::setSegmentId(const QString& id)
{
    if (id == m_segmentId) return;
    m_segmentId = id;
    emit segmentIdChanged();
}

AppModel* CalendarBlockModel::app() const { return m_app; }

void CalendarBlockModel::setApp(AppModel* app)
{
    if (app == m_app) return;
    m_app = app;
    emit appChanged();
}

void CalendarBlockModel::setDark(bool dark)
{
    if (dark == m_dark) return;
    m_dark = dark;
    // The view reads the texts and the state again now: the next build tells everything.
    if (m_viewed) m_viewed->built = false;
    emit appearanceChanged();
    emit changed();      // the project line's tints
    emit stateChanged();
    emit tintsChanged(); // the fill's opacity
}

void CalendarBlockModel::setSecondaryColor(const QColor& color)
{
    if (color == m_secondary) return;
    const Shown before = viewed();
    m_secondary = color;
    emit appearanceChanged();
    rebuild(before);
}

void CalendarBlockModel::rebuild(const Shown& before)
{
    m_content = m_block.content(m_clock(), m_secondary);
    m_built = true;
    auto after = std::make_unique<Shown>(shown());
    // A model built for the first time tells everything.
    const bool all = !before.built;
    const bool frame = all || !after->sameFrame(before);
    const bool texts = all || !after->sameTexts(before);
    const bool state = all || !after->sameState(before);
    const bool tints = all || !after->sameTints(before);
    const bool parts = all || !after->sameParts(before);
    const bool preview = all || before.hasPreview || after->hasPreview;
    m_viewed = std::move(after);
    if (frame) emit frameChanged();
    if (texts) emit changed();
    if (state) emit stateChanged();
    if (tints) emit tintsChanged();
    if (parts) emit partsChanged();
    if (preview) emit previewChanged();
}

// Worked out here rather than in the view: a week's blocks are all told of a
// new week at each step, and colours worked out in the view's script each
// make a script object.
QColor CalendarBlockModel::fillColor() const
{
    QColor color = m_content.tint;
    color.setAlphaF(float(m_content.tint.alphaF() * fillOpacity()));
    return color;
}

QColor CalendarBlockModel::borderColor() const
{
    QColor color = m_content.tint;
    color.setAlphaF(float(m_content.tint.alphaF() * 0.3));
    return color;
}

QString CalendarBlockModel::projectLineStyled() const
{
    if (!m_block.catalog) return {};
    const QuorvelAPI::ProjectResponse* project = m_block.catalog->project(m_block.entry.projectId);
    QString text;
    for (const SplitLabel::Run& run :
         SplitLabel::blockRuns(project, m_content.parts, *m_block.catalog, m_dark, m_secondary)) {
        const QColor color = run.style == SplitLabel::Run::Style::name ? run.color : m_secondary;
        text += QStringLiteral("<font color=\"%1\">%2</font>").arg(color.name(QColor::HexArgb), styledTextPiece(run.text));
    }
    return text;
}

QStringList CalendarBlockModel::partColors() const
{
    QStringList colors;
    if (!m_content.parts || !m_block.catalog) return colors;
    for (const SplitPart& part : *m_content.parts) {
        const QuorvelAPI::ProjectResponse* project = m_block.catalog->project(part.projectId);
        colors.append(project ? project->color : QString());
    }
    return colors;
}

QVariantList CalendarBlockModel::threadParts() const
{
    QVariantList parts;
    if (!m_content.parts || !m_block.catalog) return parts;
    for (const SplitPart& part : *m_content.parts) {
        const QuorvelAPI::ProjectResponse* project = m_block.catalog->project(part.projectId);
        parts.append(QVariantMap{{QStringLiteral("color"), project ? project->color : QString()},
                                 {QStringLiteral("percent"), part.percent}});
    }
    return parts;
}

QVariant CalendarBlockModel::preview() const
{
    return m_content.preview ? QVariant::fromValue(*m_content.preview) : QVariant();
}

QVariantList CalendarBlockModel::previewChips() const
{
    QVariantList chips;
    if (!m_content.preview) return chips;
    for (const SplitPreview::Chip& chip : m_content.preview->chips)
        chips.append(QVariantMap{{QStringLiteral("text"), chip.text},
                                 {QStringLiteral("color"), chip.color},
                                 {QStringLiteral("top"), chip.top},
                                 {QStringLiteral("alignRight"), chip.alignRight},
                                 {QStringLiteral("alignWidth"), chip.alignWidth},
                                 {QStringLiteral("left"), chip.left},
                                 {QStringLiteral("maximumWidth"), chip.maximumWidth}});
    return chips;
}

QVariantList CalendarBlockModel::previewTags() const
{
    QVariantList tags;
    if (!m_content.preview) return tags;
    for (const SplitPreview::Tag& tag : m_content.preview->tags)
        tags.append(QVariantMap{{QStringLiteral("text"), tag.text},
                                {QStringLiteral("top"), tag.top},
                                {QStringLiteral("alignWidth"), tag.alignWidth}});
    return tags;
}

void CalendarBlockModel::open()
{
    if (!m_app) return;
    EntryEditing editing;
    editing.entry = m_block.entry;
    m_app->setEditing(std::move(editing));
}

void CalendarBlockModel::take()
{
    if (m_content.hasTakeAction && m_block.onTake) m_block.onTake();
}

} // namespace Quorvel

#include "moc_CalendarBlock.cpp"
