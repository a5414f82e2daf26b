/*
 * Builds the receipt heading record from the organization's settings JSON. It also derives the
 * label and printed form of the owner's CPF or CNPJ through the shared document helpers.
 */
#include "features/sales/data/store_data.h"

#include "shared/models/catalog_values.h"
#include "shared/utils/documents.h"

#include <QJsonObject>

StoreData StoreData::fromSettings(const QJsonValue &settings)
{
    const QJsonValue storeValue = settings.toObject().value(QLatin1String("store"));
    if (!storeValue.isObject())
        return {};
    const QJsonObject store = storeValue.toObject();
    // Absent text fields become empty strings. Only `logoPath` stays optional.
    const auto textOf = [&store](QLatin1String key) {
        return optionalText(store.value(key)).value_or(QString());
    };
    StoreData data;
    data.legalName = textOf(QLatin1String("legal_name"));
    data.cnpj = textOf(QLatin1String("cnpj"));
    data.phone = textOf(QLatin1String("phone"));
    data.email = textOf(QLatin1String("email"));
    data.logoPath = optionalText(store.value(QLatin1String("logo_path")));
    // `toBool(false)` yields true only for a JSON boolean true. A string "true" or a number leaves
    // custom receipts off.
    data.customReceipt = store.value(QLatin1String("custom_receipt")).toBool(false);
    return data;
}

// A path made only of blanks counts as no logo.
bool StoreData::hasLogo() const
{
    return logoPath && !logoPath->trimmed().isEmpty();
}

QString StoreData::documentLabel() const
{
    // The label follows the length of the sanitized document: 11 characters give "CPF", 14 give
    // "CNPJ", and any other length, empty included, gives "Documento".
    switch (sanitizeDocument(cnpj).size()) {
    case 11:
        return QStringLiteral("CPF");
    case 14:
        return QStringLiteral("CNPJ");
    default:
        return QStringLiteral("Documento");
    }
}

QString StoreData::formattedDocument() const
{
    return formatDocument(cnpj);
}
