#pragma once

#include <QString>

class AppConfig;

// The privacy and terms addresses the sign-in page links to: the built-in ones (build
// settings), each replaced by a non-empty value of the configuration row.
class PolicyAddresses
{
public:
    static PolicyAddresses builtIn();
    // The built-in addresses overridden by the configuration's non-blank ones.
    static PolicyAddresses fromConfig(const AppConfig &config);

    QString privacyUrl;
    QString termsUrl;
};
