#pragma once

#include "features/sales/data/sale_records.h"
#include "features/sales/data/store_data.h"

#include <QByteArray>
#include <QString>

#include <exception>
#include <functional>
#include <optional>

class QWidget;
class ReceiptView;

// A receipt file that could not be made, in words shown to the person as they are.
class ReceiptFailure : public std::exception
{
public:
    explicit ReceiptFailure(QString message);

    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_message;
    QByteArray m_what;
};

// Turns a receipt into a file. The desktop has no share sheet: the file is saved where the
// person chooses (the documents folder is offered, under the receipt's own name) and a snack
// bar offers to open it. Printing goes through the system's print dialog on receipt pages.
class ReceiptActions
{
public:
    // Asks where to save; an empty answer means the person gave up. By default the system's
    // save dialog.
    using SavePathChooser = std::function<QString(QWidget *context, const QString &suggestedPath,
                                                  const QString &filter)>;

    explicit ReceiptActions(SavePathChooser chooser = {});

    // The sheet on screen as a PNG picture, one pixel per unit. Returns the saved path, or
    // empty when the person gave up. Throws ReceiptFailure when the sheet is not shown yet or
    // cannot be encoded, or the file cannot be written.
    QString savePng(QWidget *context, const ReceiptView *view, const Sale &sale) const;
    // The PDF already built (ReceiptPdf::build).
    QString savePdf(QWidget *context, const QByteArray &pdf, const Sale &sale) const;
    // The print dialog, then the receipt's pages; false when the person cancelled.
    static bool print(QWidget *context, const QByteArray &logo, const QString &organizationName,
                      const Sale &sale, const std::optional<StoreData> &store);

    // The file in the documents folder.
    static QString suggestedPath(const QString &fileName);
    // "Recibo salvo." with "Abrir", which opens the file in the system's viewer.
    static void offerToOpen(QWidget *context, const QString &path);

private:
    QString save(QWidget *context, const QByteArray &bytes, const QString &fileName,
                 const QString &filter) const;

    SavePathChooser m_chooser;
};
