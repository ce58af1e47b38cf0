/*
 * Asks for a save path with a Qt file dialog without blocking: choosePath() sets the dialog up,
 * opens it and suspends until the dialog is accepted, rejected or destroyed. The result is the
 * chosen path, or nothing in the other two cases.
 */
#include "Reports/FileDialogSavePanel.h"

#include "Support/Async.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QStandardPaths>

namespace Quorvel {

FileDialogSavePanel::FileDialogSavePanel(QWidget* parent)
    : m_parent(parent)
{
}

FileDialogSavePanel::~FileDialogSavePanel() = default;

QString FileDialogSavePanel::nameFilter(const QString& extension)
{
    // Matches by extension alone, so no such file need exist. An unknown extension abc yields the
    // default type, and the filter reads "ABC file (*.abc)".
    const QMimeType type = QMimeDatabase().mimeTypeForFile(QStringLiteral("file.") + extension,
                                                           QMimeDatabase::MatchExtension);
    const QString title = type.isDefault() || type.comment().isEmpty() ? extension.toUpper() + QStringLiteral(" file")
                                                                       : type.comment();
    return title + QStringLiteral(" (*.") + extension + u')';
}

QString FileDialogSavePanel::startFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir()) return documents;
    return QDir::homePath();
}

QCoro::Task<std::optional<QString>> FileDialogSavePanel::choosePath(QString proposedName, QString extension)
{
    // The dialog goes when the question ends (or with its parent, first).
    QPointer<QFileDialog> dialog = new QFileDialog(m_parent);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(nameFilter(extension));
    dialog->setDefaultSuffix(extension);
    dialog->setDirectory(startFolder());
    dialog->selectFile(proposedName);

    // As the context of the connections below, the notifier ends them when it goes. Their lambdas
    // refer to locals of this coroutine, and the dialog's destroyed signal can come after those
    // are gone.
    QuorvelKit::Notifier notifier;
    std::optional<QString> chosen;
    bool ended = false;
    QObject::connect(dialog, &QFileDialog::fileSelected, &notifier, [&](const QString& path) {
        chosen = path;
        ended = true;
        notifier.notify();
    });
    QObject::connect(dialog, &QFileDialog::rejected, &notifier, [&] {
        ended = true;
        notifier.notify();
    });
    // Covers a parent that deletes the dialog while it is open; without this the wait would never
    // end.
    QObject::connect(dialog, &QObject::destroyed, &notifier, [&] {
        ended = true;
        notifier.notify();
    });
    dialog->open();
    while (!ended) co_await notifier.next();
    // The pointer is null if the dialog is already gone. Deletion is deferred because this code
    // may be running inside one of the dialog's own signals.
    if (dialog) dialog->deleteLater();
    co_return chosen;
}

} // namespace Quorvel
