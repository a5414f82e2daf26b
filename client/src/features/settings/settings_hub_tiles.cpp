/*
 * Picks the hub's cards from the user's permissions, in a fixed order. Each tile is given as id,
 * icon name, title, subtitle and count key, in HubTile's field order; the id is what the hub
 * page's factory and open match on, and the count key is what the counts repository sums.
 */
#include "features/settings/settings_hub_tiles.h"

QList<HubTile> hubTiles(const ShellAccess &access)
{
    QList<HubTile> tiles;
    if (access.can(QStringLiteral("manage_sectors")))
        tiles.append({QStringLiteral("sectors"), QStringLiteral("category"),
                      QStringLiteral("Setores"), QStringLiteral("Produtos e áreas de retirada"),
                      QStringLiteral("sectors")});
    if (access.can(QStringLiteral("manage_units")))
        tiles.append({QStringLiteral("units"), QStringLiteral("straighten"),
                      QStringLiteral("Unidades"), QStringLiteral("Padrão e personalizadas"),
                      QStringLiteral("units")});
    // Customers appear for either of two permissions; a user holding both still gets one card, as
    // this is a single check.
    if (access.can(QStringLiteral("register_sales"))
        || access.can(QStringLiteral("view_financial")))
        tiles.append({QStringLiteral("customers"), QStringLiteral("people"),
                      QStringLiteral("Clientes"), QStringLiteral("Cadastro, edição e inativação"),
                      QStringLiteral("customers")});
    if (access.can(QStringLiteral("manage_suppliers")))
        tiles.append({QStringLiteral("suppliers"), QStringLiteral("local_shipping"),
                      QStringLiteral("Fornecedores"),
                      QStringLiteral("Cadastro, edição e inativação"),
                      QStringLiteral("suppliers")});
    if (access.can(QStringLiteral("change_sale_price")))
        tiles.append(
            {QStringLiteral("promotions"), QStringLiteral("sell"), QStringLiteral("Promoções"),
             QStringLiteral("Preços promocionais por produto"), QStringLiteral("promotions")});
    // Services and PIX pass an empty count key, so their cards never request or show a count.
    if (access.can(QStringLiteral("register_sales")))
        tiles.append({QStringLiteral("services"),
                      QStringLiteral("handyman"),
                      QStringLiteral("Serviços"),
                      QStringLiteral("Prestações com custo, preço e lucro"),
                      {}});
    // One permission yields two cards; the PIX card opens a dialog over the hub, not a page.
    if (access.can(QStringLiteral("manage_settings"))) {
        tiles.append({QStringLiteral("payments"), QStringLiteral("payments"),
                      QStringLiteral("Meios de pagamento"),
                      QStringLiteral("Criar, renomear e ativar formas de pagamento"),
                      QStringLiteral("payments")});
        tiles.append({QStringLiteral("pix"),
                      QStringLiteral("qr_code_2"),
                      QStringLiteral("Cadastrar PIX"),
                      QStringLiteral("Chave PIX para receber por QR Code"),
                      {}});
    }
    return tiles;
}
