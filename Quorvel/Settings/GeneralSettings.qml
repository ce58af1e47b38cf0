import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// The General tab: the settings of this computer as one grouped form, 700
// high, with the tab's notices over its bottom edge and the branch-rules
// sheet. Each time the tab comes into view it reads the login item and the
// agents' folders again and asks whether notifications are refused.
Item {
    id: root
    objectName: "GeneralSettings"

    required property Updates updates
    readonly property GeneralSettingsModel general: generalModel

    implicitWidth: 560
    implicitHeight: 700

    GeneralSettingsModel {
        id: generalModel
        desktop: ScreenEnvironment.desktop
        app: ScreenEnvironment.app
    }

    Shown {
        item: root
        onShown: generalModel.shown()
    }

    SettingsForm {
        id: form
        objectName: "generalForm"
        anchors.fill: parent

        LaunchSection {
            objectName: "launchSection"
            general: generalModel
        }
        ShortcutsSection {
            objectName: "shortcutsSection"
            general: generalModel
        }
        TimeAwaySection {
            objectName: "timeAwaySection"
            general: generalModel
        }
        RemindersSection {
            objectName: "remindersSection"
            general: generalModel
        }
        ParallelWorkSection {
            objectName: "parallelWorkSection"
            general: generalModel
        }
        LinkedRepositoriesSection {
            objectName: "linkedSection"
            visible: generalModel.sections.indexOf("linked") >= 0
            general: generalModel
        }
        IgnoredRepositoriesSection {
            objectName: "ignoredSection"
            visible: generalModel.sections.indexOf("ignored") >= 0
            general: generalModel
        }
        BetaSection {
            objectName: "betaSection"
            general: generalModel
        }
        UpdatesSection {
            objectName: "updatesSection"
            updates: root.updates
        }
        Item {
            Layout.preferredHeight: 4
        }
    }

    // The tab's notices, 16 above its bottom edge, sliding up as they come.
    NoticeView {
        id: noticeView
        notices: ScreenEnvironment.notices
        anchors.horizontalCenter: parent.horizontalCenter
        y: shown ? root.height - height - 16 : root.height
        opacity: shown ? 1 : 0
        Behavior on y {
            SpringAnimation { spring: 4; damping: 0.85 }
        }
        Behavior on opacity {
            NumberAnimation { duration: 200 }
        }
    }

    // The branch-rules sheet of the repository whose control was clicked.
    Dialog {
        id: branchRulesSheet
        objectName: "branchRulesSheet"
        modal: true
        anchors.centerIn: parent
        width: Math.min(root.width - 40, 560)
        padding: 0
        // The editor has the keys while it shows: its Return and Escape.
        focus: true
        closePolicy: Popup.CloseOnEscape
        onClosed: generalModel.closeBranchRules()
        // A screen reader names the sheet by the editor's title.
        Component.onCompleted: branchRulesSheet.contentItem.parent.Accessible.name =
            Qt.binding(() => branchRulesSheet.contentItem.item ? branchRulesSheet.contentItem.item.sheetTitle : "")
        Connections {
            target: generalModel
            function onBranchRulesChanged() {
                if (generalModel.branchRules !== null)
                    branchRulesSheet.open()
                else
                    branchRulesSheet.close()
            }
        }
        contentItem: Loader {
            active: branchRulesSheet.visible && ScreenEnvironment.app.tracker !== null
            focus: true
            sourceComponent: BranchRulesEditor {
                repository: generalModel.branchRules
                tracker: ScreenEnvironment.app.tracker
                splits: ScreenEnvironment.desktop.splits
                onDismissed: branchRulesSheet.close()
            }
        }
    }
}
