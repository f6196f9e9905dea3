import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zefamo.Base
import Zefamo.Frame
import Zefamo.Chat

// One conversation: the bubbles, the older-page and refresh buttons, and the composer.
Page {
    id: page
    objectName: "conversationPage"
    property alias logic: logic
    property alias classId: logic.classId
    property alias recipientType: logic.recipientType
    property alias recipientId: logic.recipientId
    property alias conversationTitle: logic.title
    background: Rectangle { color: Theme.pageBackground }

    function showMembers() { members.open() }

    ChatConversationPageLogic {
        id: logic
        Component.onCompleted: start()
    }
    readonly property ConversationTimeline timeline: logic.timeline
    readonly property ConversationComposer composer: logic.composer
    readonly property ConversationRecorder recorder: logic.recorder
    readonly property ConversationSearch search: logic.search

    function openSearch() {
        page.search.active = true
        searchField.forceActiveFocus(Qt.ShortcutFocusReason)
        searchField.selectAll()
    }
    function closeSearch() {
        page.search.active = false
        list.forceActiveFocus(Qt.OtherFocusReason)
    }
    Connections {
        target: page.search
        function onCurrentMatchShown() {
            const row = page.search.currentRow
            if (row < 0)
                return
            list.followEnd = false
            list.positionViewAtIndex(row, ListView.Center)
        }
    }
    Connections {
        target: page.timeline
        function onPositionAtEndRequested() { Qt.callLater(list.showNewest) }
        function onScrollToEndRequested() { Qt.callLater(list.scrollToEnd) }
        function onAboutToMergeOlder() { list.noteAnchor() }
        function onOlderMerged() { list.restoreAnchor() }
    }

    header: TitleAppBar {
        title: logic.title
        onBack: logic.close()
        action: logic.classConversation ? membersAction : null
    }
    Component {
        id: membersAction
        ToolButton {
            objectName: "membersButton"
            Accessible.name: logic.texts.members
            ToolTip.visible: hovered
            ToolTip.text: logic.texts.members
            contentItem: Icon { name: "group"; color: Theme.appBarForeground }
            onClicked: page.showMembers()
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // Finding in the conversation: the words, where the current match stands among them, the
        // older and newer match, a look further back, and closing.
        Rectangle {
            objectName: "searchBar"
            visible: page.search.active
            Layout.fillWidth: true
            Layout.preferredHeight: searchRow.implicitHeight + 16
            color: Theme.surface
            Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Theme.divider }
            RowLayout {
                id: searchRow
                anchors.fill: parent
                anchors.margins: 8
                anchors.leftMargin: 12
                anchors.rightMargin: 12
                spacing: 4
                TextField {
                    id: searchField
                    objectName: "searchField"
                    Layout.fillWidth: true
                    text: page.search.query
                    placeholderText: logic.texts.searchHint
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontBody
                    horizontalAlignment: Text.AlignLeft
                    Accessible.name: logic.texts.search
                    Accessible.description: page.search.resultText
                    onTextEdited: page.search.query = text
                    Keys.onReturnPressed: (event) => {
                        if (event.modifiers & Qt.ShiftModifier)
                            page.search.newer()
                        else
                            page.search.older()
                    }
                    Keys.onEnterPressed: (event) => Keys.returnPressed(event)
                    Keys.onEscapePressed: page.closeSearch()
                }
                PlainText {
                    objectName: "searchResult"
                    text: page.search.resultText
                    color: page.search.matchCount === 0 ? Theme.dangerText : Theme.mutedText
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontS
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                ToolButton {
                    objectName: "searchOlderMatch"
                    enabled: page.search.matchCount > 0
                    Accessible.name: logic.texts.olderMatch
                    ToolTip.visible: hovered
                    ToolTip.text: logic.texts.olderMatch
                    contentItem: Icon { name: "keyboard_arrow_up"; color: Theme.primary }
                    onClicked: page.search.older()
                }
                ToolButton {
                    objectName: "searchNewerMatch"
                    enabled: page.search.matchCount > 0
                    Accessible.name: logic.texts.newerMatch
                    ToolTip.visible: hovered
                    ToolTip.text: logic.texts.newerMatch
                    contentItem: Icon { name: "keyboard_arrow_down"; color: Theme.primary }
                    onClicked: page.search.newer()
                }
                ToolButton {
                    objectName: "searchFurtherBack"
                    visible: page.search.canSearchOlder && page.search.query.length > 0
                    enabled: !page.timeline.loadingOlder
                    Accessible.name: logic.texts.searchOlder
                    ToolTip.visible: hovered
                    ToolTip.text: logic.texts.searchOlder
                    contentItem: Icon { name: "history"; color: Theme.primary }
                    onClicked: page.search.searchOlder()
                }
                ToolButton {
                    objectName: "closeSearch"
                    Accessible.name: logic.texts.closeSearch
                    ToolTip.visible: hovered
                    ToolTip.text: logic.texts.closeSearch
                    contentItem: Icon { name: "close"; color: Theme.mutedText }
                    onClicked: page.closeSearch()
                }
            }
        }

        ZButton {
            objectName: "refreshConversation"
            Layout.alignment: Qt.AlignHCenter
            visible: page.timeline.loadFailed && page.timeline.messages.count > 0
            flat: true
            highlighted: true
            text: logic.texts.refresh
            icon.source: ""
            Accessible.name: text
            font.family: Theme.fontFamily
            onClicked: page.timeline.reload()
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            ZBusyIndicator {
                objectName: "messagesLoading"
                anchors.centerIn: parent
                visible: page.timeline.initialLoading
                running: visible
                Accessible.name: logic.texts.loading
            }
            ZButton {
                objectName: "messagesRetry"
                anchors.centerIn: parent
                visible: !page.timeline.initialLoading && page.timeline.loadFailedEmpty
                highlighted: true
                text: logic.texts.retry
                Accessible.name: text
                font.family: Theme.fontFamily
                onClicked: page.timeline.reload()
            }
            PlainText {
                objectName: "firstMessageHint"
                anchors.centerIn: parent
                visible: !page.timeline.initialLoading && !page.timeline.loadFailedEmpty && page.timeline.messages.count === 0
                text: logic.texts.empty
                color: Theme.mutedText
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontBody
            }

            ListView {
                id: list
                objectName: "messageList"
                anchors.fill: parent
                anchors.leftMargin: 14
                anchors.rightMargin: 14
                visible: !page.timeline.initialLoading && !page.timeline.loadFailedEmpty && page.timeline.messages.count > 0
                model: page.timeline.messages
                topMargin: 14
                bottomMargin: 4
                clip: true
                activeFocusOnTab: true
                keyNavigationEnabled: true
                highlightFollowsCurrentItem: false
                currentIndex: -1
                cacheBuffer: 400
                Accessible.role: Accessible.List
                Accessible.name: logic.texts.messages
                ScrollBar.vertical: ScrollBar {}

                readonly property real endY: originY + contentHeight + bottomMargin - height
                readonly property real bubbleWidth: 0.8 * Math.min(page.width, 520)

                Binding {
                    target: page.timeline
                    property: "distanceToEnd"
                    value: list.visible ? Math.max(0, list.endY - list.contentY) : -1
                }

                // The message at the top of the view and how far above the view's top it starts.
                property real anchorId: -1
                property real anchorOffset: 0
                // While set, the list stays at its end as bubbles are made and measured.
                property bool followEnd: false
                function keepEnd() {
                    if (followEnd && !toEnd.running)
                        contentY = Math.max(endY, originY - topMargin)
                }
                onContentHeightChanged: keepEnd()
                onOriginYChanged: keepEnd()
                // A bubble that grows after it was made (a picture's preview arriving) moves the end.
                onEndYChanged: Qt.callLater(keepEnd)
                onHeightChanged: keepEnd()
                onMovementStarted: followEnd = false

                function noteAnchor() {
                    followEnd = false
                    // The first message below the top edge (the header may be there).
                    let row = -1
                    for (let y = contentY + 1; row < 0 && y < contentY + height; y += 8)
                        row = indexAt(width / 2, y)
                    const item = row >= 0 ? itemAtIndex(row) : null
                    anchorId = item ? page.timeline.messages.idAt(row) : -1
                    anchorOffset = item ? item.y - contentY : 0
                }
                function restoreAnchor() {
                    const row = anchorId >= 0 ? page.timeline.messages.rowOf(anchorId) : -1
                    if (row < 0)
                        return
                    positionViewAtIndex(row, ListView.Beginning)
                    const item = itemAtIndex(row)
                    if (item)
                        contentY = item.y - anchorOffset
                    if (currentIndex >= 0 && currentIndex !== row)
                        currentIndex = row
                }
                function showNewest() {
                    positionViewAtEnd()
                    followEnd = true
                    keepEnd()
                    currentIndex = count - 1
                }
                function scrollToEnd() {
                    if (!visible)
                        return
                    toEnd.stop()
                    toEnd.to = Math.max(-topMargin, endY)
                    toEnd.start()
                }
                NumberAnimation {
                    id: toEnd
                    target: list
                    property: "contentY"
                    duration: 220
                    easing.type: Easing.OutCubic
                    onFinished: {
                        // Bubbles made on the way may have changed the estimate of the length.
                        list.showNewest()
                    }
                }

                Keys.onPressed: (event) => {
                    if (event.key === Qt.Key_PageUp || event.key === Qt.Key_PageDown || event.key === Qt.Key_Home)
                        list.followEnd = false
                    if (event.key === Qt.Key_PageUp) {
                        // At the top (the top margin counts as the top too) the older page comes.
                        if (list.contentY <= list.originY + 1 && page.timeline.hasOlder)
                            page.timeline.loadOlder()
                        else
                            list.contentY = Math.max(list.originY - list.topMargin, list.contentY - list.height * 0.9)
                        event.accepted = true
                    } else if (event.key === Qt.Key_PageDown) {
                        list.contentY = Math.min(Math.max(list.endY, -list.topMargin), list.contentY + list.height * 0.9)
                        event.accepted = true
                    } else if (event.key === Qt.Key_Home && (event.modifiers & Qt.ControlModifier)) {
                        list.positionViewAtBeginning()
                        list.currentIndex = 0
                        event.accepted = true
                    } else if (event.key === Qt.Key_End && (event.modifiers & Qt.ControlModifier)) {
                        list.showNewest()
                        event.accepted = true
                    }
                }
                onActiveFocusChanged: {
                    // Tab enters at the newest message in view.
                    if (activeFocus && (currentIndex < 0 || !currentItem))
                        currentIndex = Math.max(0, indexAt(width / 2, contentY + height - 1))
                }

                // The button for older messages heads the list, so that it scrolls away with it.
                header: Item {
                    width: list.width
                    height: page.timeline.hasOlder ? 52 : 0
                    ZButton {
                        id: olderButton
                        objectName: "olderMessages"
                        anchors.centerIn: parent
                        visible: page.timeline.hasOlder
                        enabled: !page.timeline.loadingOlder
                        flat: true
                        highlighted: true
                        text: page.timeline.loadingOlder ? "" : logic.texts.older
                        Accessible.name: logic.texts.older
                        font.family: Theme.fontFamily
                        onClicked: page.timeline.loadOlder()
                        // Reached by Tab: the list shows its top, where the button is.
                        onActiveFocusChanged: {
                            if (activeFocus) {
                                list.followEnd = false
                                list.contentY = list.originY - list.topMargin
                            }
                        }
                        ZBusyIndicator {
                            anchors.centerIn: parent
                            width: 22
                            height: 22
                            padding: 0
                            visible: page.timeline.loadingOlder
                            running: visible
                        }
                    }
                }

                delegate: MessageBubble {
                    width: list.width
                    maxWidth: list.bubbleWidth
                    conversation: logic
                    focus: ListView.isCurrentItem
                    copyName: logic.texts.copy
                    mineName: logic.texts.mine
                    linksDialog: linkList
                    matched: page.search.active && page.search.currentId === modelData.id
                }
            }
        }

        ZButton {
            objectName: "microphoneSettings"
            Layout.alignment: Qt.AlignHCenter
            visible: page.recorder.microphoneDenied
            flat: true
            highlighted: true
            text: logic.texts.microphoneSettings
            Accessible.name: text
            font.family: Theme.fontFamily
            onClicked: page.recorder.showMicrophoneSettings()
        }

        // The messages shown were kept: the portal is out of reach.
        OfflineBar {
            objectName: "conversationOffline"
            Layout.fillWidth: true
            Layout.preferredHeight: implicitHeight
            text: page.timeline.offlineText
        }

        // A message that could not go stays in the composer, and the student is told why.
        Rectangle {
            objectName: "unsentNotice"
            visible: page.composer.unsentNotice.length > 0
            Layout.fillWidth: true
            Layout.preferredHeight: unsentText.implicitHeight + 16
            color: Theme.failureBackground
            Accessible.role: Accessible.StaticText
            Accessible.name: page.composer.unsentNotice
            PlainText {
                id: unsentText
                anchors.verticalCenter: parent.verticalCenter
                x: 16
                width: parent.width - 32
                text: page.composer.unsentNotice
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontS
                color: Theme.failureText
            }
        }

        // The attachment waiting to be sent, on a white strip; a new one makes a new row.
        Rectangle {
            objectName: "pendingAttachment"
            visible: page.composer.attachmentPending
            Layout.fillWidth: true
            Layout.preferredHeight: pendingRow.implicitHeight + 16
            color: Theme.surface
            Rectangle { width: parent.width; height: 1; color: Theme.divider }
            RowLayout {
                id: pendingRow
                anchors.fill: parent
                anchors.margins: 8
                anchors.leftMargin: 16
                anchors.rightMargin: 16
                spacing: 8
                Repeater {
                    model: page.composer.attachmentPending ? [page.composer.pendingSerial] : []
                    AttachmentRow {
                        Layout.fillWidth: true
                        fileName: page.composer.pendingName
                        contentType: page.composer.pendingContentType
                        size: page.composer.pendingSize
                        pending: true
                        mine: false
                        conversation: logic
                    }
                }
                ToolButton {
                    objectName: "removeAttachment"
                    enabled: page.composer.sendEnabled
                    Accessible.name: logic.texts.removeAttachment
                    ToolTip.visible: hovered
                    ToolTip.text: logic.texts.removeAttachment
                    contentItem: Icon { name: "close"; size: Theme.iconBar; color: parent.enabled ? Theme.mutedText : Theme.iconDisabled }
                    onClicked: page.composer.clearPending()
                }
            }
        }

        Rectangle {
            objectName: "progressPanel"
            visible: page.composer.progressShown
            Layout.fillWidth: true
            Layout.preferredHeight: panel.implicitHeight + 12
            color: Theme.surface
            ColumnLayout {
                id: panel
                anchors.fill: parent
                anchors.margins: 6
                anchors.leftMargin: 16
                anchors.rightMargin: 16
                spacing: 4
                ProgressBar {
                    Layout.fillWidth: true
                    indeterminate: page.composer.uploadProgress < 0 || page.composer.uploadProgress >= 1 || !page.composer.attachmentPending
                    value: Math.max(0, page.composer.uploadProgress)
                }
                PlainText {
                    objectName: "progressText"
                    Layout.fillWidth: true
                    text: page.composer.progressText
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontS
                    color: Theme.mutedText
                    horizontalAlignment: Text.AlignLeft
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: composerRow.implicitHeight + 16
            color: Theme.surface
            Rectangle { width: parent.width; height: 1; color: Theme.divider }

            RowLayout {
                id: composerRow
                anchors.fill: parent
                anchors.margins: 8
                anchors.leftMargin: 12
                anchors.rightMargin: 12
                spacing: 8

                ToolButton {
                    objectName: "attachButton"
                    visible: !page.recorder.recording
                    Layout.alignment: Qt.AlignBottom
                    enabled: page.composer.sendEnabled
                    Accessible.name: logic.texts.attach
                    ToolTip.visible: hovered
                    ToolTip.text: logic.texts.attach
                    contentItem: Icon { name: "attach_file"; size: Theme.iconL; color: parent.enabled ? Theme.primary : Theme.iconDisabled }
                    onClicked: page.composer.pickFile()
                }
                Item {
                    visible: !page.recorder.recording
                    Layout.alignment: Qt.AlignBottom
                    Layout.preferredWidth: 40
                    Layout.preferredHeight: 48
                    ZBusyIndicator {
                        anchors.centerIn: parent
                        width: 24
                        height: 24
                        padding: 0
                        visible: page.recorder.busy
                        running: visible
                    }
                    ToolButton {
                        objectName: "recordButton"
                        anchors.fill: parent
                        visible: !page.recorder.busy
                        enabled: page.recorder.enabled
                        Accessible.name: logic.texts.record
                        ToolTip.visible: hovered
                        ToolTip.text: logic.texts.record
                        contentItem: Icon { name: "mic_none"; size: Theme.iconL; color: parent.enabled ? Theme.primary : Theme.iconDisabled }
                        onClicked: page.recorder.record()
                    }
                }

                // While recording: the time, cancel and finish, in place of the composer.
                RowLayout {
                    objectName: "recordingRow"
                    visible: page.recorder.recording
                    Layout.fillWidth: true
                    spacing: 10
                    Icon { name: "mic"; size: Theme.iconL; color: Theme.alert }
                    PlainText {
                        objectName: "recordingTime"
                        Layout.fillWidth: true
                        text: page.recorder.text
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.fontBody
                        color: Theme.text
                        horizontalAlignment: Text.AlignLeft
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                    ToolButton {
                        objectName: "cancelRecording"
                        enabled: !page.recorder.busy
                        Accessible.name: logic.texts.cancelRecording
                        ToolTip.visible: hovered
                        ToolTip.text: logic.texts.cancelRecording
                        contentItem: Icon { name: "delete_outline"; size: Theme.iconL; color: parent.enabled ? Theme.alert : Theme.iconDisabled }
                        onClicked: page.recorder.cancel()
                    }
                    ZButton {
                        objectName: "finishRecording"
                        enabled: !page.recorder.busy
                        highlighted: true
                        text: logic.texts.finishRecording
                        Accessible.name: text
                        font.family: Theme.fontFamily
                        onClicked: page.recorder.finish()
                    }
                }

                // One to four lines tall; longer texts scroll inside.
                Flickable {
                    id: fieldScroll
                    visible: !page.recorder.recording
                    Layout.fillWidth: true
                    Layout.preferredHeight: Math.min(field.implicitHeight, 4 * field.font.pixelSize * 1.6 + field.topPadding + field.bottomPadding)
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    ScrollBar.vertical: ScrollBar {}
                    TextArea.flickable: TextArea {
                        id: field
                        objectName: "composerField"
                        enabled: page.composer.enabled
                        wrapMode: TextEdit.Wrap
                        textFormat: TextEdit.PlainText
                        placeholderText: page.composer.hint
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.fontBody
                        topPadding: 10
                        bottomPadding: 10
                        leftPadding: 12
                        rightPadding: 12
                        horizontalAlignment: Text.AlignLeft
                        focus: true
                        Accessible.name: logic.texts.composer
                        Accessible.description: logic.texts.composerTip
                        ToolTip.visible: hovered && text.length === 0
                        ToolTip.delay: 800
                        ToolTip.text: logic.texts.composerTip
                        background: Rectangle {
                            radius: Theme.radiusL
                            color: field.enabled ? Theme.surface : Theme.fieldDisabledFill
                            border.width: field.activeFocus ? 2 : 1
                            border.color: field.activeFocus ? Theme.primary : Theme.inputBorder
                        }
                        onTextChanged: page.composer.text = text
                        // Tab moves on, as everywhere else; a message has no use for tab characters.
                        Keys.onTabPressed: (event) => {
                            field.nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
                            event.accepted = true
                        }
                        Keys.onBacktabPressed: (event) => {
                            field.nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
                            event.accepted = true
                        }
                        Keys.onPressed: (event) => {
                            // A file or a picture on the clipboard becomes the attachment; text pastes as text.
                            if (event.matches(StandardKey.Paste) && page.composer.paste()) {
                                event.accepted = true
                                return
                            }
                            if (Shortcuts.matches("send", event.key, event.modifiers)) {
                                page.composer.sendNow()
                                event.accepted = true
                            }
                        }
                        Connections {
                            target: page.composer
                            function onTextChanged() {
                                if (field.text !== page.composer.text)
                                    field.text = page.composer.text
                            }
                        }
                    }
                }

                RoundButton {
                    id: sendButton
                    visible: !page.recorder.recording
                    objectName: "sendButton"
                    Layout.alignment: Qt.AlignBottom
                    Layout.preferredWidth: 48
                    Layout.preferredHeight: 48
                    enabled: page.composer.sendEnabled
                    highlighted: true
                    Accessible.name: logic.texts.send
                    ToolTip.visible: hovered
                    ToolTip.text: logic.texts.send
                    onClicked: page.composer.sendNow()
                    background: Rectangle {
                        radius: width / 2
                        color: !sendButton.enabled ? Theme.primaryDeepDisabled : sendButton.down ? Theme.primaryDeepPressed : (sendButton.hovered ? Theme.primaryDeepHovered : Theme.primaryDeep)
                    }
                    contentItem: Item {
                        ZBusyIndicator {
                            anchors.centerIn: parent
                            width: 24
                            height: 24
                            padding: 0
                            visible: page.composer.sending
                            running: visible
                            Material.accent: Theme.textOnPrimary
                        }
                        Icon {
                            anchors.centerIn: parent
                            visible: !page.composer.sending
                            // The arrow points the way the text goes: to the left.
                            name: "send"
                            transform: Scale { xScale: -1; origin.x: 11 }
                            size: Theme.iconBar
                            color: Theme.textOnPrimary
                        }
                    }
                }
            }
        }
    }

    // The file picker, read when first asked for (AttachmentPicker.qml), then opened again.
    Loader { id: filePicker }
    property var attachmentPicker: filePicker.item
    Connections {
        target: page.composer
        function onFilePickerRequested() {
            if (page.attachmentPicker)
                page.attachmentPicker.open()
            else
                filePicker.setSource(Qt.resolvedUrl("AttachmentPicker.qml"), {
                    "title": logic.texts.pickTitle,
                    "nameFilters": page.composer.fileFilters,
                    "composer": page.composer
                })
        }
    }

    Popup {
        id: members
        objectName: "membersSheet"
        parent: page
        width: page.width
        height: Math.min(implicitHeight, page.height * 0.7)
        y: page.height - height
        modal: true
        focus: true
        padding: 0
        topPadding: 20
        bottomPadding: 16
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        background: Rectangle {
            color: Theme.surface
            radius: Theme.radiusXxl
            Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 20; color: Theme.surface }
            Rectangle {
                width: 40
                height: 4
                radius: Theme.radiusHair
                color: Theme.inputBorder
                anchors.horizontalCenter: parent.horizontalCenter
                y: 8
            }
        }
        enter: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 150 } }
        exit: Transition { NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 120 } }
        contentItem: ListView {
            id: memberList
            objectName: "memberList"
            implicitHeight: contentHeight
            clip: true
            focus: true
            activeFocusOnTab: true
            keyNavigationEnabled: true
            LayoutMirroring.enabled: true
            LayoutMirroring.childrenInherit: true
            model: logic.members
            Accessible.role: Accessible.List
            Accessible.name: logic.texts.members
            header: PlainText {
                width: memberList.width
                leftPadding: 20
                rightPadding: 20
                bottomPadding: 8
                text: logic.texts.members
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontXl
                font.bold: true
                color: Theme.text
                horizontalAlignment: Text.AlignLeft
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            delegate: ItemDelegate {
                width: memberList.width
                height: 56
                focus: ListView.isCurrentItem
                focusPolicy: Qt.NoFocus
                Accessible.role: Accessible.ListItem
                Accessible.name: modelData.name
                Accessible.description: modelData.role
                contentItem: RowLayout {
                    spacing: 12
                    Rectangle {
                        Layout.preferredWidth: 36
                        Layout.preferredHeight: 36
                        radius: Theme.radiusXl
                        color: Theme.selectedFill
                        Icon { anchors.centerIn: parent; name: "person"; size: Theme.iconM; color: Theme.primary }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 0
                        PlainText {
                            Layout.fillWidth: true
                            text: modelData.name
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.fontBody
                            color: Theme.text
                            horizontalAlignment: Text.AlignLeft
                        }
                        PlainText {
                            Layout.fillWidth: true
                            text: modelData.role
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.fontS
                            color: Theme.mutedText
                            horizontalAlignment: Text.AlignLeft
                        }
                    }
                }
            }
        }
    }

    // A file dropped anywhere on the conversation becomes the attachment; dropped text goes into the
    // field where its cursor is.
    DropArea {
        id: drop
        objectName: "conversationDrop"
        anchors.fill: parent
        // Whether what is dragged over is files (shown as the place to drop them).
        property bool carriesFiles: false
        onEntered: (drag) => {
            carriesFiles = drag.hasUrls
            drag.accepted = (drag.hasUrls && page.composer.sendEnabled) || (drag.hasText && field.enabled)
        }
        onExited: carriesFiles = false
        onDropped: (event) => {
            carriesFiles = false
            if (event.hasUrls) {
                page.composer.filesDropped(event.urls)
                event.accept(Qt.CopyAction)
            } else if (event.hasText && field.enabled) {
                field.insert(field.cursorPosition, event.text)
                field.forceActiveFocus(Qt.OtherFocusReason)
                event.accept(Qt.CopyAction)
            }
        }
        Rectangle {
            anchors.fill: parent
            anchors.margins: 8
            visible: drop.containsDrag && drop.carriesFiles
            radius: Theme.radiusSheet
            color: Theme.tint(Theme.primary, 0.08)
            border.width: 2
            border.color: Theme.primary
            PlainText {
                anchors.centerIn: parent
                text: logic.texts.dropHere
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontL
                font.bold: true
                color: Theme.primaryDeep
            }
        }
    }

    LinksDialog {
        id: linkList
        conversation: logic
    }

    Shortcut {
        sequences: Shortcuts.keys("search")
        enabled: page.StackView.status === StackView.Active
        onActivated: page.openSearch()
    }

    ReloadShortcut {
        page: page
        onActivated: page.timeline.reload()
    }
}
