#pragma once

#include "features/sales/data/sale_records.h"
#include "features/sales/data/store_data.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What a receipt says, worked out once from the sale and the store data so the screen, the PDF
// and the printer show the same words; each form only chooses sizes, colours and the separator.
namespace receipt {

// The bullet the screen puts between two facts; the PDF's font lacks it and takes the middle dot.
inline constexpr QChar screenSeparator(0x2022);
inline constexpr QChar printSeparator(0x00B7);

struct InfoRow
{
    QString label;
    QString value;
    // The seller's row, which the screen draws with the seller's picture.
    bool seller = false;
};

struct Line
{
    QString name;
    QString quantityPrice;
    // Empty without a discount.
    QString discount;
    QString amount;

    // "2 × R$ 5,00", with " • desc. R$ 1,00" (the separator given) when discounted.
    QString detail(QChar separator) const;
};

struct TotalRow
{
    QString label;
    QString value;
    bool bold = false;
};

struct InstallmentRow
{
    QString number;
    QString dueDate;
    QString status;
    QString amount;
};

struct Content
{
    QString title;
    // The logo's storage path; set only when the custom heading is in use and has one.
    std::optional<QString> logoPath;
    // Document, phone and e-mail, those that are filled, under a custom heading only.
    QStringList headingLines;
    QString code;
    QString soldAt;
    bool cancelled = false;
    QList<InfoRow> info;
    std::optional<QString> sellerPhotoPath;
    QList<Line> lines;
    QList<TotalRow> totals;
    QList<InstallmentRow> installments;

    // "#1A2B3C4D • 05/03/2025 14:30" with the separator given.
    QString codeLine(QChar separator) const;
};

// `organizationName` is the session's, or "Vendimo" without a session; `store` counts only when
// its custom receipt is on.
Content build(const Sale &sale, const QString &organizationName,
              const std::optional<StoreData> &store);

// "paid" → "pago" and so on; other statuses as stored.
QString installmentStatusWord(const QString &status);

// "Recibo {cliente} {dd-MM-yy}", the customer's name cleared of what file names may not hold.
QString fileBaseName(const Sale &sale);

// "Recibo 1a2b3c4d — R$ 10,00": the id as stored, the amount the customer pays.
QString shareText(const Sale &sale);

} // namespace receipt
