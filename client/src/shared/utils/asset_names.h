#pragma once

#include <QLatin1String>

// Names of the pictures compiled into the program ("assets/..."), for every layer: the shared
// widgets show the placeholders, the app adds the brand pictures.
namespace AssetNames {

inline constexpr QLatin1String brandBackground{"assets/branding/vendimo_fundo_pc.png"};
inline constexpr QLatin1String splashPicture{"assets/branding/vendimo_abertura_pc.png"};
inline constexpr QLatin1String appIcon{"assets/branding/vendimo_icone.png"};
inline constexpr QLatin1String productPlaceholder{"assets/placeholders/placeholder_produto.png"};
inline constexpr QLatin1String customerPlaceholder{"assets/placeholders/placeholder_cliente.png"};
inline constexpr QLatin1String supplierPlaceholder{
    "assets/placeholders/placeholder_fornecedor.png"};
inline constexpr QLatin1String servicePlaceholder{"assets/placeholders/placeholder_servico.png"};
inline constexpr QLatin1String receiptPlaceholder{"assets/placeholders/placeholder_recibo.png"};

} // namespace AssetNames
