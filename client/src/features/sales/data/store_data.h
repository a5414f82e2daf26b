#pragma once

#include <QJsonValue>
#include <QString>

#include <optional>

// What the organization prints at the top of its receipts, kept in `organizations.settings`
// under `store`. Only with `customReceipt` on do receipts use it instead of the plain name.
struct StoreData
{
    QString legalName;
    // A CNPJ or a CPF as the owner typed it, punctuation and all.
    QString cnpj;
    QString phone;
    QString email;
    // In the photos bucket.
    std::optional<QString> logoPath;
    bool customReceipt = false;

    // Reads `settings.store`; anything that is not an object there gives the empty record, so
    // a damaged setting never costs the receipt.
    static StoreData fromSettings(const QJsonValue &settings);

    bool hasLogo() const;
    // "CPF", "CNPJ" or "Documento", by the count of digits.
    QString documentLabel() const;
    // The digits in the CPF or CNPJ mask, else bare.
    QString formattedDocument() const;
};
