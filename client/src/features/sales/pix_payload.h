#pragma once

#include <QString>

#include <optional>

// The copy-and-paste text of a static PIX charge (the Central Bank's profile of the EMV
// merchant-presented QR format), built on the device: no call reaches a bank or the backend.
// Callers feed it from the receiving method's `pix_key` (PaymentMethod::pixKey), the session's
// organization name and either a sale's total or the amount typed on the payment-methods page.
//
// `amount`: written only when above 0; otherwise the payer types it (an open-amount code).
// `key`: trimmed of surrounding blanks, otherwise used unchanged.
// `merchantName` and `city`: sanitized to 25 and 15 characters (see pix::sanitize).
QString buildPixPayload(std::optional<double> amount, const QString &key, const QString &city,
                        const QString &merchantName);

namespace pix {

// One data object: two-digit id, two-digit value length, value.
QString tlv(const QString &id, const QString &value);

// What banking apps accept in the name and city fields: accented Portuguese letters become
// their base letter, everything else outside printable ASCII goes, blanks around are trimmed
// and the text is cut to `limit` characters. Case is kept.
QString sanitize(const QString &text, int limit);

// The amount field's value: two decimals after a point, no thousands separator ("1234.50").
QString formatAmount(double amount);

// CRC-16/CCITT-FALSE (initial 0xFFFF, polynomial 0x1021, no reflection, no final XOR) over the
// text's UTF-16 code units, of which only the low byte counts.
quint16 crc16(const QString &text);

} // namespace pix
