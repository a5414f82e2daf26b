/*
 * Encodes a payload into a grid of QR modules with libqrencode and paints the dark ones as black
 * squares centred on a white rounded card. encode runs at construction and on every payload
 * change. It leaves m_moduleCount at 0 and the grid empty when the text is empty or encoding
 * fails, and the card is then painted blank. setSide changes only geometry and module size, not
 * the grid.
 */
#include "shared/widgets/pix_qr_view.h"

#include "app/theme/app_shapes.h"

#include <QPainter>

#include <qrencode.h>

#include <memory>

namespace {

// The QR standard asks for four light modules around the symbol; the card's white counts.
constexpr int standardQuietModules = 4;

} // namespace

PixQrView::PixQrView(QWidget *parent)
    : PixQrView(QString(), 200, parent)
{
}

PixQrView::PixQrView(const QString &payload, int side, QWidget *parent)
    : QWidget(parent)
    , m_payload(payload)
    , m_side(side)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("QR Code PIX"));
    encode();
}

QString PixQrView::payload() const
{
    return m_payload;
}

void PixQrView::setPayload(const QString &payload)
{
    if (payload == m_payload)
        return;
    m_payload = payload;
    encode();
    update();
}

int PixQrView::side() const
{
    return m_side;
}

void PixQrView::setSide(int side)
{
    if (side == m_side)
        return;
    m_side = side;
    updateGeometry();
    update();
}

int PixQrView::moduleCount() const
{
    return m_moduleCount;
}

int PixQrView::moduleSize() const
{
    if (m_moduleCount == 0)
        return 0;
    // With side 200 and 25 modules: (200 − 20) / 25 = 7 and (200 + 16) / (25 + 8) = 6, so the
    // module size is 6 and the symbol 150 pixels.
    const int withinQuietMargin = (m_side - 2 * quietMargin) / m_moduleCount;
    const int withStandardQuietZone
        = (m_side + 2 * cardMargin) / (m_moduleCount + 2 * standardQuietModules);
    // The size never falls below 1, so a small side still draws every module.
    return qMax(1, qMin(withinQuietMargin, withStandardQuietZone));
}

QSize PixQrView::sizeHint() const
{
    return QSize(m_side + 2 * cardMargin, m_side + 2 * cardMargin);
}

QSize PixQrView::minimumSizeHint() const
{
    return sizeHint();
}

void PixQrView::encode()
{
    m_moduleCount = 0;
    m_modules.clear();
    const QByteArray text = m_payload.toUtf8();
    if (text.isEmpty())
        return;
    // Version 0 lets the library pick the smallest symbol that holds the text at level L.
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString(text.constData(), 0, QR_ECLEVEL_L, QR_MODE_8, 1), &QRcode_free);
    if (!code)
        return;
    m_moduleCount = code->width;
    // The product is computed in size_t.
    const size_t count = static_cast<size_t>(code->width) * static_cast<size_t>(code->width);
    m_modules.resize(count);
    // Bit 0 of each byte is the module's colour; the other bits describe its role.
    for (size_t i = 0; i < count; ++i)
        m_modules[i] = (code->data[i] & 0x01) != 0;
}

void PixQrView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRectF card = QRectF(0, 0, m_side + 2 * cardMargin, m_side + 2 * cardMargin);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(card, AppShapes::cardRadius, AppShapes::cardRadius);

    const int module = moduleSize();
    if (module == 0)
        return;
    // Whole pixels and no antialiasing: a reader's camera needs sharp module edges.
    painter.setRenderHint(QPainter::Antialiasing, false);
    const int symbol = module * m_moduleCount;
    // Centres the symbol on the card: in the example above, (216 − 150) / 2 = 33.
    const int origin = (m_side + 2 * cardMargin - symbol) / 2;
    for (int y = 0; y < m_moduleCount; ++y) {
        for (int x = 0; x < m_moduleCount; ++x) {
            // The grid is row-major, so row y starts at y × m_moduleCount.
            if (m_modules[static_cast<size_t>(y * m_moduleCount + x)])
                painter.fillRect(origin + x * module, origin + y * module, module, module,
                                 Qt::black);
        }
    }
}
