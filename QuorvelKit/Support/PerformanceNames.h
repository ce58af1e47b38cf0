#pragma once

// The fixed names of the performance marks. Names are never built at run time.
namespace QuorvelKit::PerformanceNames {

// Synchronous intervals.
inline constexpr const char* trackerEntries = "Tracker entries";
inline constexpr const char* splitSuggestion = "Split suggestion";
inline constexpr const char* learnRepositoryLinks = "Learn repository links";
inline constexpr const char* calendarLayout = "Calendar layout";

// Asynchronous intervals.
inline constexpr const char* calendarEntries = "Calendar entries";
inline constexpr const char* calendarActivity = "Calendar activity";
inline constexpr const char* reportRequest = "Report request";
inline constexpr const char* reportShown = "Report shown";
inline constexpr const char* activityLoad = "Activity load";
inline constexpr const char* activityParse = "Activity parse";
inline constexpr const char* activitySessionsForUpload = "Activity sessions for upload";

// Begun and ended by the caller on the shared signposter.
inline constexpr const char* activityWait = "Activity wait";

// Events.
inline constexpr const char* timerBarDrawn = "Timer bar drawn";
inline constexpr const char* entryListDrawn = "Entry list drawn";
inline constexpr const char* calendarGridDrawn = "Calendar grid drawn";
inline constexpr const char* calendarBlockDrawn = "Calendar block drawn";
inline constexpr const char* menuBarLabelDrawn = "Menu bar label drawn";
inline constexpr const char* sectionDrawn = "Section drawn"; // with the section's name

} // namespace QuorvelKit::PerformanceNames
