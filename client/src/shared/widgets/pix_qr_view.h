#pragma once

#include <QWidget>

#include <vector>

// A PIX copy-and-paste payload drawn as a QR code on a white rounded card, so a banking app can
// read it from the screen. The card is the code's side plus its margins; callers place the
// amount and the instructions around it.
class PixQrView : public QWidget
{
    Q_OBJECT

public:
    // The card's inner margin around the code, and the white margin kept inside the code's side
    // before the first module.
    static constexpr int cardMargin = 8;
    static constexpr int quietMargin = 10;

    explicit PixQrView(QWidget *parent = nullptr);
    PixQrView(const QString &payload, int side, QWidget *parent = nullptr);

    QString payload() const;
    void setPayload(const QString &payload);

    // The side of the square that holds the code, quiet margin included.
    int side() const;
    void setSide(int side);

    // Modules on each side of the encoded symbol; 0 when the payload could not be encoded (it is
    // empty or too long), and the card is then drawn empty.
    int moduleCount() const;
    // Pixels per module at the current side: a whole number, so every module is crisp.
    int moduleSize() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void encode();

    QString m_payload;
    int m_side = 200;
    int m_moduleCount = 0;
    // Row by row, true for a dark module.
    std::vector<bool> m_modules;
};
