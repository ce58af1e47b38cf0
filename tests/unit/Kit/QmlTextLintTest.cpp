// Outside text is plain text everywhere: this check reads every QML file of
// the app (Quorvel/**/*.qml) and fails on
// - a Text or TextEdit that sets no textFormat (Qt's default, AutoText, reads
//   markup: "<img src=…>" in a name fetches the address);
// - a textFormat that is not a named format (a number or a binding could be
//   any format);
// - StyledText, RichText, AutoText or MarkdownText outside the short list of
//   views that build styled text, each from the app's own markup and pieces
//   escaped by Quorvel::styledTextPiece (Kit/StyledText.h);
// - a control built without the app's style (Quorvel/Style): Qt's styles or
//   templates imported directly, Qt's internal labels (IconLabel, CheckLabel,
//   PlaceholderText, ClippedText), or a control that shows text and that the
//   style does not cover;
// - a style that no longer covers every control that shows text;
// - a view that imports QtQuick.Controls but not Quorvel.Style: the QML
//   compiler cannot follow the style QtQuick.Controls picks at run time, so
//   without the style's own import no binding on a control is compiled; nor
//   under a name of its own ("as C"), whose "C.Label" the checks here pass by;
// - a view's own button face on AbstractButton that leaves a screen reader's
//   press to Qt 6.4, which does nothing with it: each hands it to the style's
//   AccessiblePress, as the style's buttons do.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace QmlTextLintTests {

namespace {

// The views that render styled text, and how each escapes what comes from outside.
const QSet<QString> styledTextViews{
    // The terms sentence: the app's lead escaped, links named by tokens, never by addresses.
    QStringLiteral("Kit/TermsAgreement.qml"),
    QStringLiteral("SignIn/ExternalSignInButtons.qml"),
    // A split's project names, each escaped, in the projects' colours.
    QStringLiteral("Splits/SplitLabel/SplitLabel.qml"),
    // A calendar block's project line: the same runs, tinted for the block.
    QStringLiteral("Calendar/CalendarBlock.qml"),
    // The app's own sentence; nothing from outside.
    QStringLiteral("Review/AllDone.qml"),
    // The proposals' headline (an agent's client name), escaped, in bold.
    QStringLiteral("AgentProposals/ProposalBanner.qml"),
};

// The controls that show text; the app's style has a file for each.
const QStringList styledControls{
    QStringLiteral("Label"), QStringLiteral("Button"), QStringLiteral("ToolButton"), QStringLiteral("TabButton"),
    QStringLiteral("RoundButton"), QStringLiteral("MenuItem"), QStringLiteral("MenuBarItem"), QStringLiteral("Menu"),
    QStringLiteral("MenuBar"), QStringLiteral("ItemDelegate"), QStringLiteral("CheckDelegate"),
    QStringLiteral("RadioDelegate"), QStringLiteral("SwitchDelegate"), QStringLiteral("SwipeDelegate"),
    QStringLiteral("TreeViewDelegate"), QStringLiteral("CheckBox"), QStringLiteral("RadioButton"),
    QStringLiteral("Switch"), QStringLiteral("ToolTip"), QStringLiteral("Dialog"), QStringLiteral("DialogButtonBox"),
    QStringLiteral("GroupBox"), QStringLiteral("ComboBox"), QStringLiteral("TextField"), QStringLiteral("TextArea"),
    QStringLiteral("Tumbler"),
};

// Controls that show text and that the style does not cover: not to be used.
const QStringList unstyledControls{QStringLiteral("DelayButton"), QStringLiteral("HorizontalHeaderView"),
                                   QStringLiteral("VerticalHeaderView")};

// Qt's internal items that draw a text as AutoText.
const QStringList internalLabels{QStringLiteral("IconLabel"), QStringLiteral("CheckLabel"),
                                 QStringLiteral("PlaceholderText"), QStringLiteral("ClippedText")};

QString appFolder() { return QDir::cleanPath(QStringLiteral(QUORVEL_FIXTURES_DIR "/../../Quorvel")); }

// The source with its comments blanked (kept as spaces, line breaks kept), strings intact.
QString withoutComments(const QString& source)
{
    QString out = source;
    const qsizetype n = out.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = out[i];
        if (c == u'"' || c == u'\'' || c == u'`') {
            for (++i; i < n && out[i] != c; ++i)
                if (out[i] == u'\\') ++i;
        } else if (c == u'/' && i + 1 < n && out[i + 1] == u'/') {
            for (; i < n && out[i] != u'\n'; ++i) out[i] = u' ';
        } else if (c == u'/' && i + 1 < n && out[i + 1] == u'*') {
            for (; i < n && !(out[i] == u'*' && i + 1 < n && out[i + 1] == u'/'); ++i)
                if (out[i] != u'\n') out[i] = u' ';
            if (i + 1 < n) out[i] = out[i + 1] = u' ';
            ++i;
        }
    }
    return out;
}

// The index of the brace that closes the one at `open`, skipping strings.
qsizetype closingBrace(const QString& text, qsizetype open)
{
    int depth = 0;
    for (qsizetype i = open; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'"' || c == u'\'' || c == u'`') {
            for (++i; i < text.size() && text[i] != c; ++i)
                if (text[i] == u'\\') ++i;
        } else if (c == u'{') {
            ++depth;
        } else if (c == u'}' && --depth == 0) {
            return i;
        }
    }
    return text.size();
}

// Whether the object between the braces sets `property` itself (not a child of it).
bool setsOwnProperty(const QString& text, qsizetype open, qsizetype close, const QString& property)
{
    static const QRegularExpression assignment(QStringLiteral("^\\s*:"));
    int depth = 0;
    for (qsizetype i = open + 1; i < close; ++i) {
        const QChar c = text[i];
        if (c == u'"' || c == u'\'' || c == u'`') {
            for (++i; i < close && text[i] != c; ++i)
                if (text[i] == u'\\') ++i;
        } else if (c == u'{' || c == u'[' || c == u'(') {
            ++depth;
        } else if (c == u'}' || c == u']' || c == u')') {
            --depth;
        } else if (depth == 0 && text.mid(i, property.size()) == property
                   && (i == 0 || !(text[i - 1].isLetterOrNumber() || text[i - 1] == u'.' || text[i - 1] == u'_'))
                   && assignment.match(text.mid(i + property.size(), 8)).hasMatch()) {
            return true;
        }
    }
    return false;
}

int lineOf(const QString& text, qsizetype index) { return int(text.left(index).count(u'\n')) + 1; }

} // namespace

// What is wrong in one QML file of the app; `path` is relative to Quorvel/.
QStringList textFaults(const QString& path, const QString& source)
{
    QStringList faults;
    const QString text = withoutComments(source);
    const auto fault = [&](qsizetype at, const QString& what) {
        faults << QStringLiteral("%1:%2: %3").arg(path).arg(lineOf(text, at)).arg(what);
    };
    const bool inStyle = path.startsWith(QLatin1String("Style/"));

    static const QRegularExpression textObject(QStringLiteral("(?<![\\w.])(Text|TextEdit)\\s*\\{"));
    for (auto it = textObject.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const qsizetype open = m.capturedEnd() - 1;
        if (!setsOwnProperty(text, open, closingBrace(text, open), QStringLiteral("textFormat")))
            fault(m.capturedStart(), m.captured(1) + QStringLiteral(" without textFormat"));
    }

    // A format is named: a number or a binding could be any format, markup
    // included, and no check here could tell.
    static const QRegularExpression formatValue(QStringLiteral("(?<![\\w.])textFormat\\s*:\\s*([^;\\n}]*)"));
    static const QRegularExpression namedFormat(
        QStringLiteral("^(Text|TextEdit|Label)\\.(PlainText|StyledText|RichText|AutoText|MarkdownText)$"));
    // Strings blanked (same length, so places stay): a format in a string is none.
    static const QRegularExpression stringLiteral(QStringLiteral(R"("(?:[^"\\\n]|\\.)*"|'(?:[^'\\\n]|\\.)*')"));
    QString code = text;
    for (auto it = stringLiteral.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        code.replace(m.capturedStart(), m.capturedLength(), QString(m.capturedLength(), u' '));
    }
    for (auto it = formatValue.globalMatch(code); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const qsizetype lineStart = code.lastIndexOf(u'\n', m.capturedStart()) + 1;
        if (code.mid(lineStart, m.capturedStart() - lineStart).contains(QLatin1String("property"))) continue;
        const QString value = m.captured(1).trimmed();
        if (!namedFormat.match(value).hasMatch())
            fault(m.capturedStart(), QStringLiteral("textFormat set to '%1': only a named format").arg(value));
    }

    static const QRegularExpression markup(QStringLiteral("\\b(StyledText|RichText|AutoText|MarkdownText)\\b"));
    if (!styledTextViews.contains(path))
        for (auto it = markup.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            fault(m.capturedStart(), m.captured(1) + QStringLiteral(" in a view that is not on the styled-text list"));
        }

    if (!inStyle) {
        static const QRegularExpression styleImport(
            QStringLiteral("^\\s*import\\s+(QtQuick\\.Templates|QtQuick\\.Controls\\.(?!impl\\b)\\w+)"),
            QRegularExpression::MultilineOption);
        for (auto it = styleImport.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            fault(m.capturedStart(1), m.captured(1) + QStringLiteral(" imported: controls come from the app's style"));
        }
        static const QRegularExpression controlsImport(
            QStringLiteral("^\\s*import\\s+QtQuick\\.Controls(\\s+\\d+(\\.\\d+)*)?(\\s+as\\s+\\w+)?\\s*$"),
            QRegularExpression::MultilineOption);
        static const QRegularExpression ownStyleImport(QStringLiteral("^\\s*import\\s+Quorvel\\.Style\\s*$"),
                                                       QRegularExpression::MultilineOption);
        if (const QRegularExpressionMatch m = controlsImport.match(text); m.hasMatch() && !ownStyleImport.match(text).hasMatch())
            fault(m.capturedStart(), QStringLiteral("QtQuick.Controls imported without Quorvel.Style: its bindings are not compiled"));
        for (auto it = controlsImport.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            if (!m.captured(3).isEmpty())
                fault(m.capturedStart(), QStringLiteral("QtQuick.Controls imported under a name: its controls pass by the checks here"));
        }
        static const QRegularExpression buttonFace(QStringLiteral("(?<![\\w.])AbstractButton\\s*\\{"));
        for (auto it = buttonFace.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const qsizetype open = m.capturedEnd() - 1;
            if (!setsOwnProperty(text, open, closingBrace(text, open), QStringLiteral("Accessible.onPressAction")))
                fault(m.capturedStart(), QStringLiteral("AbstractButton without Accessible.onPressAction: a screen reader's press does nothing"));
        }
        for (const QString& type : internalLabels + unstyledControls) {
            const QRegularExpression use(QStringLiteral("(?<![\\w])(\\w+\\.)?%1\\s*\\{").arg(type));
            for (auto it = use.globalMatch(text); it.hasNext();) {
                const QRegularExpressionMatch m = it.next();
                fault(m.capturedStart(), type + QStringLiteral(" is not drawn by the app's style"));
            }
        }
    }
    return faults;
}

TEST(QmlTextLint, EveryViewShowsOutsideTextAsText)
{
    const QString folder = appFolder();
    ASSERT_TRUE(QFile::exists(folder + QStringLiteral("/Kit/ViewLoading.cpp"))) << folder.toStdString();
    QStringList faults;
    QSet<QString> seen;
    int files = 0;
    QDirIterator it(folder, {QStringLiteral("*.qml")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        QFile qml(file);
        ASSERT_TRUE(qml.open(QIODevice::ReadOnly));
        const QString path = QDir(folder).relativeFilePath(file);
        seen.insert(path);
        faults << textFaults(path, QString::fromUtf8(qml.readAll()));
        ++files;
    }
    EXPECT_GT(files, 100);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    for (const QString& view : styledTextViews) EXPECT_TRUE(seen.contains(view)) << "listed but gone: " << view.toStdString();
}

TEST(QmlTextLint, TheStyleCoversEveryControlThatShowsText)
{
    for (const QString& control : styledControls)
        EXPECT_TRUE(QFile::exists(appFolder() + QStringLiteral("/Style/") + control + QStringLiteral(".qml")))
            << control.toStdString();
    QFile qmldirSource(appFolder() + QStringLiteral("/Style/CMakeLists.txt"));
    ASSERT_TRUE(qmldirSource.open(QIODevice::ReadOnly));
    EXPECT_TRUE(qmldirSource.readAll().contains("IMPORTS QtQuick.Controls.Fusion/auto"));
}

TEST(QmlTextLint, FindsEachKindOfFault)
{
    struct Case {
        const char* name;
        QString path;
        QString source;
        int faults;
    };
    const QList<Case> cases{
        {"a text without a format", QStringLiteral("A/A.qml"), QStringLiteral("Item {\n  Text {\n    text: name\n  }\n}"), 1},
        {"a text edit without a format", QStringLiteral("A/A.qml"), QStringLiteral("TextEdit { text: name }"), 1},
        {"plain text", QStringLiteral("A/A.qml"), QStringLiteral("Text { textFormat: Text.PlainText; text: name }"), 0},
        {"a child's format is not the text's", QStringLiteral("A/A.qml"),
         QStringLiteral("Text {\n  text: name\n  Item { property int textFormat: 1 }\n}"), 1},
        {"a format in a string is none", QStringLiteral("A/A.qml"), QStringLiteral("Text { text: \"textFormat: 1\" }"), 1},
        {"a format in a comment is none", QStringLiteral("A/A.qml"),
         QStringLiteral("Text {\n  // textFormat: Text.PlainText\n  text: name\n}"), 1},
        {"a text in a comment is none", QStringLiteral("A/A.qml"), QStringLiteral("// Text { }\nItem { }"), 0},
        {"a qualified type is not Qt's text", QStringLiteral("A/A.qml"), QStringLiteral("Kit.Text { }"), 0},
        {"styled text off the list", QStringLiteral("A/A.qml"), QStringLiteral("Label { textFormat: Text.StyledText }"), 1},
        {"rich text off the list", QStringLiteral("A/A.qml"), QStringLiteral("Text { textFormat: Text.RichText }"), 1},
        {"auto text off the list", QStringLiteral("A/A.qml"), QStringLiteral("Text { textFormat: Text.AutoText }"), 1},
        {"styled text on the list", QStringLiteral("Splits/SplitLabel/SplitLabel.qml"),
         QStringLiteral("Label { textFormat: Text.StyledText }"), 0},
        {"the controls with the app's style", QStringLiteral("A/A.qml"),
         QStringLiteral("import QtQuick.Controls\nimport Quorvel.Style\nItem { }"), 0},
        {"the controls without the app's style", QStringLiteral("A/A.qml"), QStringLiteral("import QtQuick.Controls\nItem { }"), 1},
        {"the style's import in a comment is none", QStringLiteral("A/A.qml"),
         QStringLiteral("import QtQuick.Controls\n// import Quorvel.Style\nItem { }"), 1},
        {"a named import of the style does not name the controls", QStringLiteral("A/A.qml"),
         QStringLiteral("import QtQuick.Controls\nimport Quorvel.Style as QuorvelStyle\nItem { }"), 1},
        {"the controls under a name", QStringLiteral("A/A.qml"),
         QStringLiteral("import QtQuick.Controls as C\nimport Quorvel.Style\nC.Label { text: name }"), 1},
        {"the controls under a name without the style", QStringLiteral("A/A.qml"),
         QStringLiteral("import QtQuick.Controls 2.15 as C\nItem { }"), 2},
        {"the controls of a version", QStringLiteral("A/A.qml"), QStringLiteral("import QtQuick.Controls 2.15\nItem { }"), 1},
        {"a numeric format", QStringLiteral("A/A.qml"), QStringLiteral("Text { textFormat: 1; text: name }"), 1},
        {"a bound format", QStringLiteral("A/A.qml"), QStringLiteral("Text { textFormat: model.format; text: name }"), 1},
        {"a format worked out in script", QStringLiteral("A/A.qml"),
         QStringLiteral("Label {\n  textFormat: rich ? Text.RichText : Text.PlainText\n  text: name\n}"), 2},
        {"a label's plain format", QStringLiteral("A/A.qml"), QStringLiteral("Label { textFormat: Label.PlainText }"), 0},
        {"Fusion imported", QStringLiteral("A/A.qml"), QStringLiteral("import QtQuick.Controls.Fusion\nItem { }"), 1},
        {"templates imported", QStringLiteral("A/A.qml"), QStringLiteral("import QtQuick.Templates as T\nItem { }"), 1},
        {"the controls' images", QStringLiteral("A/A.qml"), QStringLiteral("import QtQuick.Controls.impl\nItem { }"), 0},
        {"Qt's icon label", QStringLiteral("A/A.qml"), QStringLiteral("Button { contentItem: IconLabel { } }"), 1},
        {"a control the style does not cover", QStringLiteral("A/A.qml"), QStringLiteral("DelayButton { text: name }"), 1},
        {"a button face a screen reader cannot press", QStringLiteral("A/A.qml"),
         QStringLiteral("AbstractButton {\n  onClicked: go()\n  Item { Accessible.onPressAction: go() }\n}"), 1},
        {"a button face pressed as a click", QStringLiteral("A/A.qml"),
         QStringLiteral("AbstractButton {\n  id: face\n  Accessible.onPressAction: AccessiblePress.click(face)\n}"), 0},
        {"the style itself builds on Fusion", QStringLiteral("Style/Button.qml"),
         QStringLiteral("import QtQuick.Controls.Fusion as F\nF.Button { }"), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(textFaults(c.path, c.source).size(), c.faults) << textFaults(c.path, c.source).join(u'\n').toStdString();
    }
}

} // namespace QmlTextLintTests
