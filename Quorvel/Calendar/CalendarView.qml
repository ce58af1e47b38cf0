import QtQuick
import QtQuick.Controls
import Quorvel.Style
import QtQuick.Layouts
import Quorvel

// The calendar section: a header (previous, "Today", next, the title of
// the days shown, the activity spinner, the review button, the activity
// error, the activity switch, the day/week picker and "Add Entry") above
// the calendar grid, covered by the error view while the days failed to
// load. Everything it shows and does comes from CalendarViewModel.
Item {
    id: root

    required property Tracker tracker
    required property CalendarState calendarState
    property string workspaceName
    readonly property CalendarViewModel viewModel: screen
    readonly property string subtitle: ""

    objectName: "CalendarView"
    implicitWidth: 980
    implicitHeight: 640

    CalendarViewModel {
        id: screen
        app: ScreenEnvironment.app
        desktop: ScreenEnvironment.desktop
        tracker: root.tracker
        calendarState: root.calendarState
    }

    Shortcut {
        sequence: "Ctrl+Left"
        onActivated: screen.previous()
    }
    Shortcut {
        sequence: "Ctrl+Right"
        onActivated: screen.next()
    }
    Shortcut {
        sequence: "Ctrl+T"
        enabled: !screen.todayShown
        onActivated: screen.today()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            objectName: "calendarHeader"
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            Layout.topMargin: 12
            Layout.bottomMargin: 12
            spacing: 12

            Row {
                spacing: 2
                Button {
                    objectName: "previousButton"
                    implicitWidth: 30
                    contentItem: Item {
                        implicitWidth: 12
                        implicitHeight: 12
                        SymbolIcon {
                            objectName: "chevronSymbol"
                            anchors.centerIn: parent
                            name: "chevron.left"
                            size: 12
                        }
                    }
                    ToolTip.visible: hovered
                    ToolTip.text: screen.previousHelp
                    Accessible.name: screen.previousHelp
                    onClicked: screen.previous()
                }
                Button {
                    objectName: "todayButton"
                    text: qsTr("Today")
                    enabled: !screen.todayShown
                    onClicked: screen.today()
                }
                Button {
                    objectName: "nextButton"
                    implicitWidth: 30
                    contentItem: Item {
                        implicitWidth: 12
                        implicitHeight: 12
                        SymbolIcon {
                            objectName: "chevronSymbol"
                            anchors.centerIn: parent
                            name: "chevron.right"
                            size: 12
                        }
                    }
                    ToolTip.visible: hovered
                    ToolTip.text: screen.nextHelp
                    Accessible.name: screen.nextHelp
                    onClicked: screen.next()
                }
            }

            Label {
                objectName: "calendarTitle"
                text: screen.title
                textFormat: Text.PlainText
                font.pixelSize: 15
                font.weight: Font.DemiBold
                elide: Text.ElideRight
                Layout.fillWidth: true
            }

            BusyIndicator {
                objectName: "activitySpinner"
                visible: screen.loadingActivity
                running: visible
                implicitWidth: 18
                implicitHeight: 18
                ToolTip.visible: visible && spinnerHover.hovered
                ToolTip.text: qsTr("Reading local agent logs\u2026")
                HoverHandler {
                    id: spinnerHover
                }
            }

            Button {
                objectName: "reviewButton"
                visible: screen.reviewCount > 0
                text: screen.reviewTitle
                contentItem: Row {
                    spacing: 5
                    SymbolIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "sparkles"
                        size: 13
                        color: Brand.brandText
                    }
                    Label {
                        anchors.verticalCenter: parent.verticalCenter
                        text: screen.reviewTitle
                        textFormat: Text.PlainText
                    }
                }
                ToolTip.visible: hovered
                ToolTip.text: qsTr("Every suggestion for the days shown, in one place")
                onClicked: screen.openReview()
            }

            Label {
                objectName: "activityError"
                visible: screen.activityError !== ""
                text: screen.activityError
                textFormat: Text.PlainText
                font.pixelSize: Brand.captionSize
                color: Brand.secondary
            }

            ActivityToggle {
                visible: screen.betaFeaturesOn
                isOn: screen.showsActivity
                help: screen.activityHelp
                onToggled: on => screen.showsActivity = on
            }

            Row {
                objectName: "modePicker"
                spacing: 0
                Accessible.role: Accessible.PageTabList
                Accessible.name: qsTr("View")
                Repeater {
                    model: [{ "text": qsTr("Day"), "mode": "day" }, { "text": qsTr("Week"), "mode": "week" }]
                    Button {
                        required property var modelData
                        objectName: "mode-" + modelData.mode
                        text: modelData.text
                        checkable: true
                        checked: screen.mode === modelData.mode
                        highlighted: checked
                        onClicked: {
                            screen.mode = modelData.mode
                            checked = Qt.binding(() => screen.mode === modelData.mode)
                        }
                    }
                }
            }

            BrandButton {
                objectName: "addEntryButton"
                text: qsTr("Add Entry")
                symbol: "plus"
                onClicked: screen.addEntry()
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            CalendarGridView {
                anchors.fill: parent
                grid: screen.grid
            }

            // The error cover: it hides the grid while the days failed to load.
            Rectangle {
                objectName: "loadErrorCover"
                anchors.fill: parent
                visible: screen.hasLoadError
                color: palette.window
                // Made only while shown.
                Loader {
                    anchors.fill: parent
                    active: screen.hasLoadError
                    sourceComponent: errorContent
                }
            }
            Component {
                id: errorContent
                Item {
                ColumnLayout {
                    anchors.centerIn: parent
                    width: Math.min(parent.width - 40, 360)
                    spacing: 8
                    SymbolIcon {
                        Layout.alignment: Qt.AlignHCenter
                        name: "exclamationmark.triangle"
                        size: 32
                        color: Brand.secondary
                    }
                    Label {
                        Layout.alignment: Qt.AlignHCenter
                        text: qsTr("Couldn't load these days")
                        font.pixelSize: 17
                        font.weight: Font.DemiBold
                    }
                    Label {
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        text: screen.loadError
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: Brand.secondary
                    }
                    Button {
                        objectName: "tryAgainButton"
                        Layout.alignment: Qt.AlignHCenter
                        text: qsTr("Try Again")
                        onClicked: screen.tryAgain()
                    }
                }
                }
            }
        }
    }
}
