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

CalendarBlockModel::CalendarBlockModel(QObject* parent) : QObject(parent), m_clock(&QuorvelKit::AppClock::now) {}

CalendarBlockModel::~CalendarBlockModel() = default;

void CalendarBlockModel::setBlock(CalendarBlock block)
{
    const bool same = block == m_block;
    const bool takeChanged = bool(block.onTake) != bool(m_block.onTake);
    m_block = std::move(block);
    if (same && !takeChanged) return;
    rebuild();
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
    if (m_built) rebuild();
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
    emit appearanceChanged();
    emit changed(); // the project line's tints
}

void CalendarBlockModel::setSecondaryColor(const QColor& color)
{
    if (color == m_secondary) return;
    m_secondary = color;
    emit appearanceChanged();
    rebuild();
}

void CalendarBlockModel::rebuild()
{
    m_content = m_block.content(m_clock(), m_secondary);
    m_built = true;
    emit changed();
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
