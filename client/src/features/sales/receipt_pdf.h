#pragma once

#include "features/sales/data/sale_records.h"
#include "features/sales/data/store_data.h"

#include <QByteArray>
#include <QPageLayout>

#include <optional>

class QPagedPaintDevice;

// The receipt on thermal-paper pages: 80 mm wide and 200 mm high with 5 mm margins, the
// content flowing onto further pages of the same size when it is longer. The printer gets the
// same pages.
class ReceiptPdf
{
public:
    static QPageLayout pageLayout();

    // `logo` holds the picture's bytes, or nothing when it could not be fetched (no logo).
    static QByteArray build(const QByteArray &logo, const QString &organizationName,
                            const Sale &sale, const std::optional<StoreData> &store);

    // Paints the receipt onto a device already laid out with pageLayout(); returns the pages.
    static int paint(QPagedPaintDevice &device, const QByteArray &logo,
                     const QString &organizationName, const Sale &sale,
                     const std::optional<StoreData> &store);
};
