#include "features/auth/data/policy_addresses.h"

#ifndef VENDIMO_PRIVACY_URL
#define VENDIMO_PRIVACY_URL ""
#endif
#ifndef VENDIMO_TERMS_URL
#define VENDIMO_TERMS_URL ""
#endif

PolicyAddresses PolicyAddresses::builtIn()
{
    return {QStringLiteral(VENDIMO_PRIVACY_URL), QStringLiteral(VENDIMO_TERMS_URL)};
}

PolicyAddresses PolicyAddresses::fromJson(const QJsonObject &row)
{
    PolicyAddresses addresses = builtIn();
    const QString privacy = row.value(QLatin1String("privacy_url")).toString().trimmed();
    const QString terms = row.value(QLatin1String("terms_url")).toString().trimmed();
    if (!privacy.isEmpty())
        addresses.privacyUrl = privacy;
    if (!terms.isEmpty())
        addresses.termsUrl = terms;
    return addresses;
}
