#include "features/sales/pix_payload.h"

#include "shared/utils/exact_money.h"
#include "shared/utils/search_text.h"

namespace {

constexpr int merchantNameLimit = 25;
constexpr int cityLimit = 15;

// The letters the search table maps but the payload's table leaves alone (Å, Ñ, Ý and their
// lower case): dropped before the mapping, as they would be dropped for not being ASCII.
bool outsidePayloadTable(QChar c)
{
    switch (c.unicode()) {
    case 0xC5:
    case 0xE5:
    case 0xD1:
    case 0xF1:
    case 0xDD:
    case 0xFD:
        return true;
    default:
        return false;
    }
}

bool isPrintableAscii(QChar c)
{
    return c.unicode() >= 0x20 && c.unicode() <= 0x7E;
}

} // namespace

namespace pix {

QString tlv(const QString &id, const QString &value)
{
    return id + QStringLiteral("%1").arg(value.size(), 2, 10, QLatin1Char('0')) + value;
}

QString sanitize(const QString &text, int limit)
{
    QString kept = text;
    kept.removeIf(outsidePayloadTable);
    kept = stripDiacritics(kept);
    kept.removeIf([](QChar c) { return !isPrintableAscii(c); });
    kept = kept.trimmed();
    // A blank left at the cut stays: readers compare the name as written.
    return kept.left(limit);
}

QString formatAmount(double amount)
{
    // Rounded on the decimal value first, so 0.125 is 0.13 as the total shown beside the code.
    return QString::number(roundToCents(amount), 'f', 2);
}

quint16 crc16(const QString &text)
{
    quint16 crc = 0xFFFF;
    for (const QChar c : text) {
        crc ^= static_cast<quint16>(c.unicode() << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) != 0 ? static_cast<quint16>((crc << 1) ^ 0x1021)
                                      : static_cast<quint16>(crc << 1);
    }
    return crc;
}

} // namespace pix

QString buildPixPayload(std::optional<double> amount, const QString &key, const QString &city,
                        const QString &merchantName)
{
    using pix::tlv;
    // No point-of-initiation field (01): every code is the reusable static kind.
    QString payload
        = tlv(QStringLiteral("00"), QStringLiteral("01"))
          + tlv(QStringLiteral("26"), tlv(QStringLiteral("00"), QStringLiteral("BR.GOV.BCB.PIX"))
                                          + tlv(QStringLiteral("01"), key.trimmed()))
          + tlv(QStringLiteral("52"), QStringLiteral("0000"))
          + tlv(QStringLiteral("53"), QStringLiteral("986"));
    if (amount && *amount > 0)
        payload += tlv(QStringLiteral("54"), pix::formatAmount(*amount));
    payload += tlv(QStringLiteral("58"), QStringLiteral("BR"))
               + tlv(QStringLiteral("59"), pix::sanitize(merchantName, merchantNameLimit))
               + tlv(QStringLiteral("60"), pix::sanitize(city, cityLimit))
               // "***": a payment without a transaction id.
               + tlv(QStringLiteral("62"), tlv(QStringLiteral("05"), QStringLiteral("***")));
    // The checksum covers its own id and length.
    payload += QStringLiteral("6304");
    return payload
           + QStringLiteral("%1").arg(pix::crc16(payload), 4, 16, QLatin1Char('0')).toUpper();
}
