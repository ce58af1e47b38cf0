#pragma once

namespace QuorvelPlatform {

// The system's scroll bar style: whether scroll bars float over the content
// (so that something drawn at the content's trailing edge can be covered by
// one) or stand beside it.
class ScrollerStyle {
public:
    virtual ~ScrollerStyle() = default;
    virtual bool overlayScrollers() const = 0;
};

// On Linux the app's scrolling views use Qt Quick Controls' ScrollBar, which
// is laid over the content: always the overlay style.
class QuickScrollerStyle final : public ScrollerStyle {
public:
    bool overlayScrollers() const override { return true; }
};

// The style of the app's own scroll bars.
inline bool overlayScrollers() { return QuickScrollerStyle().overlayScrollers(); }

} // namespace QuorvelPlatform
