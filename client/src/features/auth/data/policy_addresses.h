#pragma once

#include <QJsonObject>
#include <QString>

// The privacy and terms addresses the sign-in page links to: the built-in ones (build
// settings), each replaced by a non-empty value of the configuration row.
class PolicyAddresses
{
public:
    static PolicyAddresses builtIn();
    // The built-in addresses overridden by the row's `privacy_url` and `terms_url`.
    static PolicyAddresses fromJson(const QJsonObject &row);

    QString privacyUrl;
    QString termsUrl;
};
