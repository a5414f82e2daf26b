/*
 * Saves receipts as PNG or PDF files and prints them. Each save runs through one private routine:
 * it asks the chooser for a path (by default the save dialog, pointed at the documents folder),
 * writes the bytes through QSaveFile, and reports problems as ReceiptFailure. The file names and
 * share text come from the receipt content helpers.
 */
#include "features/sales/receipt_actions.h"

#include "features/sales/receipt_content.h"
#include "features/sales/receipt_pdf.h"
#include "features/sales/receipt_view.h"
#include "shared/widgets/snack_bar.h"

#include <QBuffer>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

// The UTF-8 copy is made once and kept as a member, so `what()` returns a pointer that lives as
// long as the exception.
ReceiptFailure::ReceiptFailure(QString message)
    : m_message(std::move(message))
    , m_what(m_message.toUtf8())
{}

ReceiptActions::ReceiptActions(SavePathChooser chooser)
    : m_chooser(std::move(chooser))
{
    // A chooser given by the caller replaces the system dialog. Only an empty one falls back to
    // it.
    if (!m_chooser) {
        m_chooser = [](QWidget *context, const QString &suggested, const QString &filter) {
            return QFileDialog::getSaveFileName(context, QStringLiteral("Salvar recibo"), suggested,
                                                filter);
        };
    }
}

QString ReceiptActions::savePng(QWidget *context, const ReceiptView *view, const Sale &sale) const
{
    // A hidden sheet or one with no width fails before any picture is rendered.
    if (!view || !view->isVisible() || view->width() <= 0)
        throw ReceiptFailure(QStringLiteral("Recibo ainda não está pronto para compartilhar."));
    QImage picture = view->toImage();
    // What a share sheet would carry along, kept in the picture's text fields.
    picture.setText(QStringLiteral("Title"), QStringLiteral("Recibo da venda"));
    picture.setText(QStringLiteral("Description"), receipt::shareText(sale));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // A null picture and a failed encoding end the same way, and no save dialog is shown.
    if (picture.isNull() || !picture.save(&buffer, "PNG"))
        throw ReceiptFailure(QStringLiteral("Falha ao gerar a imagem do recibo."));
    return save(context, bytes, receipt::fileBaseName(sale) + QStringLiteral(".png"),
                QStringLiteral("Imagem PNG (*.png)"));
}

QString ReceiptActions::savePdf(QWidget *context, const QByteArray &pdf, const Sale &sale) const
{
    return save(context, pdf, receipt::fileBaseName(sale) + QStringLiteral(".pdf"),
                QStringLiteral("Documento PDF (*.pdf)"));
}

bool ReceiptActions::print(QWidget *context, const QByteArray &logo,
                           const QString &organizationName, const Sale &sale,
                           const std::optional<StoreData> &store)
{
    // The page layout is the one the PDF builder uses, so printed pages match the saved PDF.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(ReceiptPdf::pageLayout());
    printer.setDocName(receipt::fileBaseName(sale));
    QPrintDialog dialog(&printer, context);
    dialog.setWindowTitle(QStringLiteral("Imprimir recibo"));
    // Cancelling returns before anything is painted.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    ReceiptPdf::paint(printer, logo, organizationName, sale, store);
    return true;
}

QString ReceiptActions::suggestedPath(const QString &fileName)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // With no documents location, the bare file name is suggested.
    return folder.isEmpty() ? fileName : QDir(folder).filePath(fileName);
}

void ReceiptActions::offerToOpen(QWidget *context, const QString &path)
{
    SnackBar *bar
        = SnackBar::showMessage(context, QStringLiteral("Recibo salvo."), QStringLiteral("Abrir"));
    // When no snack bar could be shown, there is no way to open the file and nothing else happens.
    if (!bar)
        return;
    // The bar is the connection's context, so the connection ends with the bar. The path is
    // captured by value because the caller's string need not outlive this call.
    QObject::connect(bar, &SnackBar::actionTriggered, bar,
                     [path] { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); });
}

QString ReceiptActions::save(QWidget *context, const QByteArray &bytes, const QString &fileName,
                             const QString &filter) const
{
    const QString path = m_chooser(context, suggestedPath(fileName), filter);
    // An empty path means the person gave up: nothing is written and empty is returned.
    if (path.isEmpty())
        return {};
    QSaveFile file(path);
    // QSaveFile writes to a temporary file. Without `commit()`, which is skipped on a failed or
    // short write, the file already at the path is left as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw ReceiptFailure(QStringLiteral("Não foi possível salvar o arquivo."));
    return path;
}
