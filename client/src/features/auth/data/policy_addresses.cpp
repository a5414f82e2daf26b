/*
 * The built-in addresses come from build-time macros, which get a fallback literal when the build
 * does not define them.
 */
#include "features/auth/data/policy_addresses.h"

#include "shared/models/app_config.h"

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

PolicyAddresses PolicyAddresses::fromConfig(const AppConfig &config)
{
    PolicyAddresses addresses = builtIn();
    // Trimming first makes a value of only spaces count as blank, so "  " for privacy keeps the
    // built-in privacy address.
    const QString privacy = config.privacyUrl.trimmed();
    const QString terms = config.termsUrl.trimmed();
    if (!privacy.isEmpty())
        addresses.privacyUrl = privacy;
    if (!terms.isEmpty())
        addresses.termsUrl = terms;
    return addresses;
}
