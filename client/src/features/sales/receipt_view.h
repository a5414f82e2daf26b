#pragma once

#include "features/sales/receipt_sheet.h"

#include <QWidget>

// The receipt as the screen shows it: a white sheet, at most 380 units wide, with the content
// in the screen's sizes. Its picture (toImage) is what the PNG file holds.
class ReceiptView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int maxWidth = 380;
    static constexpr int padding = 18;

    ReceiptView(const Sale &sale, const QString &organizationName,
                const std::optional<StoreData> &store, QWidget *parent = nullptr);

    const receipt::Content &content() const { return m_sheet.content(); }
    // Pictures fetched after the receipt is shown; a null one leaves its place empty.
    void setLogo(const QImage &logo);
    void setSellerPhoto(const QImage &photo);

    // One picture pixel per unit, at the sheet's current size.
    QImage toImage() const;

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    receipt::Sheet m_sheet;
};
