import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// The signed-in window's content: the sidebar and the detail column for the
// selected section (or, while it is open, the day review in their place),
// the sheets the app model and the desktop controller ask for, and at the
// bottom edge the offer card and the current notice.
Item {
    id: root
    objectName: "MainView"

    readonly property alias viewModel: viewModel
    readonly property string title: viewModel.title

    implicitWidth: 900
    implicitHeight: 560
    // The least width that holds the sidebar and the detail column's screen.
    readonly property real leastWidth: sidebar.width + detailColumn.SplitView.minimumWidth

    MainViewModel {
        id: viewModel
        objectName: "mainViewModel"
        model: ScreenEnvironment.app
        desktop: ScreenEnvironment.desktop
    }

    // The control of the sidebar or the detail column that had the keys
    // last: when the day review or a sheet closes, the keys go back to the
    // control that opened it.
    property Item opener: null
    Connections {
        target: root.Window.window
        function onActiveFocusItemChanged() {
            const item = root.Window.activeFocusItem
            if (!item || !item.visible || !item.activeFocusOnTab) return
            for (let up = item; up; up = up.parent)
                if (up === content) {
                    root.opener = item
                    return
                }
        }
    }
    function returnKeys() {
        if (opener && opener.visible && opener.enabled) opener.forceActiveFocus(Qt.OtherFocusReason)
    }
    Connections {
        target: viewModel
        function onReviewingChanged() {
            if (!viewModel.reviewing) Qt.callLater(root.returnKeys)
        }
    }

    SplitView {
        id: content
        anchors.fill: parent
        // Kept while the day review shows, so closing it goes back to where the user was.
        visible: !viewModel.reviewing

        Sidebar {
            id: sidebar
            SplitView.minimumWidth: 200
            SplitView.preferredWidth: 220
            SplitView.maximumWidth: 300
            viewModel: root.viewModel
        }

        Item {
            id: detailColumn
            objectName: "detail"
            SplitView.fillWidth: true
            SplitView.minimumWidth: Math.max(600, Math.ceil(detail.item ? detail.item.leastWidth : 0))

            // Built anew for each workspace: every screen's view state starts fresh.
            Loader {
                id: detail
                anchors.fill: parent
                sourceComponent: sectionView
            }
            Connections {
                target: viewModel
                function onWorkspaceIdChanged() {
                    detail.sourceComponent = null
                    detail.sourceComponent = sectionView
                }
            }
            Component {
                id: sectionView
                SectionView {
                    viewModel: root.viewModel
                    sectionName: root.viewModel.sectionName
                    workspaceId: root.viewModel.workspaceId
                }
            }
        }
    }

    // The day review in place of the sidebar and the detail column; its
    // footer shows the current notice.
    // Its file, like the sheets', is compiled when it first shows.
    Loader {
        id: reviewContent
        objectName: "reviewContent"
        anchors.fill: parent
        active: viewModel.reviewing
        focus: active
        Component.onCompleted: setSource("qrc:/Quorvel/Review/DayReviewView.qml", root.sheetInputs())
    }

    // The bottom edge: at most one offer card above the current notice.
    Column {
        objectName: "bottomStack"
        visible: !viewModel.reviewing
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 20
        anchors.horizontalCenter: parent.horizontalCenter
        width: parent.width
        spacing: 10

        BottomSlot {
            objectName: "offerSlot"
            width: parent.width
            inset: 20
            shown: viewModel.offerCardName !== "none"
            key: viewModel.offerCardName + "|" + ScreenEnvironment.desktop.splits.offerEntryId + "|" + ScreenEnvironment.desktop.splits.driftOfferEntryId
            sourceComponent: viewModel.offerCardName === "split" ? splitCard
                           : viewModel.offerCardName === "drift" ? driftCard : null
        }
        BottomSlot {
            objectName: "noticeSlot"
            width: parent.width
            inset: 20
            shown: ScreenEnvironment.notices.hasNotice
            key: ScreenEnvironment.notices.hasNotice ? ScreenEnvironment.notices.notice.key : ""
            sourceComponent: ScreenEnvironment.notices.hasNotice ? noticeView : null
        }
    }

    Component {
        id: splitCard
        SplitOfferCard {
            tracker: ScreenEnvironment.app.tracker
        }
    }
    Component {
        id: driftCard
        DriftOfferCard {
            tracker: ScreenEnvironment.app.tracker
        }
    }
    Component {
        id: noticeView
        NoticeView {
            notices: ScreenEnvironment.notices
        }
    }

    // The sheets, one at a time by precedence; closing one writes what ends it.
    Popup {
        id: sheet
        objectName: "sheet"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        padding: 0
        // The open sheet has the keys: its Return and Escape, and Escape
        // closes it when nothing in it takes the key.
        focus: true
        closePolicy: Popup.CloseOnEscape
        // The proposals review, the entry editor and the onboarding have their own sizes; the other sheets share one.
        // The entry editor and the onboarding are as tall as their content (the editor scrolls when the window is lower).
        readonly property size wanted: kind === "proposals" ? Qt.size(760, 600)
                                     : kind === "editor" ? Qt.size(600, sheetContent.item ? sheetContent.item.implicitHeight : 720)
                                     : kind === "onboarding" ? Qt.size(600, sheetContent.item ? sheetContent.item.implicitHeight : 600)
                                     : Qt.size(640, 480)
        width: Math.min(parent ? parent.width - 80 : wanted.width, wanted.width)
        height: Math.min(parent ? parent.height - 80 : wanted.height, wanted.height)
        readonly property string kind: viewModel.sheetName
        // A screen reader names the sheet by its content's title.
        readonly property string title: sheetContent.item && sheetContent.item.sheetTitle !== undefined ? sheetContent.item.sheetTitle : ""
        onClosed: {
            if (viewModel.sheetName !== "none") viewModel.closeSheet()
            // Back in the day review, its list has the keys again;
            // elsewhere the control that opened the sheet.
            if (reviewContent.item) reviewContent.item.focusList()
            else root.returnKeys()
        }

        function follow() {
            if (kind !== "none") open()
            else close()
        }
        // The sheet's content, in place before it opens; none while no sheet
        // shows. The same sheet again keeps its content.
        property string contentFile: ""
        function showContent() {
            const file = kind === "editor" ? "qrc:/Quorvel/Timer/Editor/EntryEditor.qml"
                       : kind === "proposals" ? "qrc:/Quorvel/AgentProposals/ProposalReview.qml"
                       : kind === "onboarding" ? "qrc:/Quorvel/Agents/AgentLogsOnboarding/AgentLogsOnboarding.qml"
                       : ""
            if (file === contentFile) return
            contentFile = file
            if (file === "") sheetContent.source = ""
            else sheetContent.setSource(file, root.sheetInputs())
        }
        onKindChanged: {
            showContent()
            follow()
        }
        Component.onCompleted: {
            // The popup's own element (its content's parent) is the dialog.
            sheetContent.parent.Accessible.name = Qt.binding(() => sheet.title)
            showContent()
            follow()
        }

        contentItem: Loader {
            id: sheetContent
            objectName: "sheetContent"
            focus: true
        }
    }
    // The input of a sheet or the day review beyond the screen environment:
    // the tracker, bound.
    function sheetInputs() {
        const inputs = {
            tracker: Qt.binding(function() { return ScreenEnvironment.app ? ScreenEnvironment.app.tracker : null })
        }
        return inputs
    }
}
