#pragma once

#include <QPixmap>
#include <QString>

// The pictures compiled into the program (brand pictures and placeholders), reached by the
// names the pages use: "assets/branding/vendimo_fundo_pc.png" and the like.
class AppAssets
{
public:
    static constexpr QLatin1String brandBackground{"assets/branding/vendimo_fundo_pc.png"};
    static constexpr QLatin1String splashPicture{"assets/branding/vendimo_abertura_pc.png"};
    static constexpr QLatin1String appIcon{"assets/branding/vendimo_icone.png"};
    static constexpr QLatin1String productPlaceholder{
        "assets/placeholders/placeholder_produto.png"};
    static constexpr QLatin1String customerPlaceholder{
        "assets/placeholders/placeholder_cliente.png"};
    static constexpr QLatin1String supplierPlaceholder{
        "assets/placeholders/placeholder_fornecedor.png"};
    static constexpr QLatin1String servicePlaceholder{
        "assets/placeholders/placeholder_servico.png"};
    static constexpr QLatin1String receiptPlaceholder{"assets/placeholders/placeholder_recibo.png"};

    // Registers the compiled-in resources; static libraries drop them unless asked for once.
    static void ensureLoaded();
    // The resource path of an asset name (":/assets/...").
    static QString path(const QString &asset);
    // The picture of an asset name, or a null pixmap when there is none.
    static QPixmap pixmap(const QString &asset);
};
