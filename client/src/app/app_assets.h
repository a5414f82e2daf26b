#pragma once

#include "shared/utils/asset_names.h"

#include <QPixmap>
#include <QString>

// The pictures compiled into the program (brand pictures and placeholders), reached by the
// names the pages use: "assets/branding/vendimo_fundo_pc.png" and the like.
class AppAssets
{
public:
    static constexpr QLatin1String brandBackground = AssetNames::brandBackground;
    static constexpr QLatin1String splashPicture = AssetNames::splashPicture;
    static constexpr QLatin1String appIcon = AssetNames::appIcon;
    static constexpr QLatin1String productPlaceholder = AssetNames::productPlaceholder;
    static constexpr QLatin1String customerPlaceholder = AssetNames::customerPlaceholder;
    static constexpr QLatin1String supplierPlaceholder = AssetNames::supplierPlaceholder;
    static constexpr QLatin1String servicePlaceholder = AssetNames::servicePlaceholder;
    static constexpr QLatin1String receiptPlaceholder = AssetNames::receiptPlaceholder;

    // Registers the compiled-in resources; static libraries drop them unless asked for once.
    static void ensureLoaded();
    // The resource path of an asset name (":/assets/...").
    static QString path(const QString &asset);
    // The picture of an asset name, or a null pixmap when there is none.
    static QPixmap pixmap(const QString &asset);
};
