#pragma once

#include "SavePanel.h"

#include <QPointer>

class QWidget;

namespace Quorvel {

// The save panel of the desktop: a non-blocking file dialog (`open()`,
// never a nested event loop) in save mode, with the proposed name and one
// name filter for the extension ("CSV file (*.csv)"), awaited on its
// `fileSelected` or `rejected`. It starts in the user's Documents folder
// (the home when there is none). Folders can be made from the dialog.
class FileDialogSavePanel final : public QuorvelPlatform::SavePanel {
public:
    explicit FileDialogSavePanel(QWidget* parent = nullptr);
    ~FileDialogSavePanel() override;

    QCoro::Task<std::optional<QString>> choosePath(QString proposedName, QString extension) override;

    // The dialog's name filter for an extension.
    static QString nameFilter(const QString& extension);
    // Where the dialog starts: Documents, or the home without one.
    static QString startFolder();

private:
    QPointer<QWidget> m_parent;
};

} // namespace Quorvel
