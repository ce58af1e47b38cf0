#pragma once

#include <QString>

namespace Quorvel {

// The one way a text from outside (a name, a description, a server's
// message) goes into styled text (Text.StyledText): "&", "<", ">" and '"'
// become entities, so the piece shows exactly as typed and can neither open
// a tag nor leave an attribute. Every other text a view shows is plain
// (the app's style and textFormat: Text.PlainText); only the few views on the
// styled-text list of tests/unit/Kit/QmlTextLintTest.cpp build styled text,
// and they build it from the app's own markup and pieces escaped here.
QString styledTextPiece(const QString& text);

} // namespace Quorvel
