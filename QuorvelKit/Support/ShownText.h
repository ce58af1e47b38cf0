#pragma once

#include <QString>
#include <QStringView>

// Text from outside (a name, a description, a server's message) as the app
// shows it. Names come from other people, other devices and agents; the
// stored text stays as it came, and only what is drawn is changed here.
namespace QuorvelKit::ShownText {

// The most a shown name keeps, in UTF-16 units: far above any real name,
// and small enough that laying it out costs nothing.
inline constexpr qsizetype nameLimit = 1000;

// `text` as it may be drawn on its own (a row, a title): the controls that
// act without showing (bidi embeddings, overrides, isolates and marks,
// zero-width spaces and joiners, the byte-order mark, invisible operators,
// soft hyphens, other format and control characters) become U+FFFD, so
// that "Acme" and "Acme" + U+200B no longer look alike and no name
// reorders what follows it. Joiners inside a run of non-ASCII letters or
// symbols (emoji sequences, scripts that join) stay, and so do the tag
// characters of an emoji flag. Longer than `nameLimit`, the text is cut at a
// whole character and ends in "…". Pure; the same text when nothing needs
// changing.
QString name(QStringView text);

// `name(text)` for a place inside other text (a sentence, a quotation, a
// list): a name that holds right-to-left letters or digits comes between
// U+2068 FIRST STRONG ISOLATE and U+2069 POP DIRECTIONAL ISOLATE, so it
// cannot reorder the sentence around it; any other name reads the same
// isolated or not and is left without them.
QString isolated(QStringView text);

// "“" + isolated(text) + "”".
QString quoted(QStringView text);

} // namespace QuorvelKit::ShownText
