/*
 * Derives the shell's navigation from the user's access and the window's width, and the bell
 * badge's text from a pending count.
 */
#include "features/shell/shell_destinations.h"

QList<ShellDestination> shellDestinations(const ShellAccess &access, int width)
{
    // Same threshold the shell uses for the rail, so the list and the layout switch together at
    // 800.
    const bool wide = width >= wideShellWidth;
    QList<ShellDestination> destinations;
    // Início always comes first and Mais always last; the permission-gated ones sit between them
    // in this fixed order. For example, a narrow window and a user with view_products and
    // view_financial gives Início, Produtos, Mais, because financial is dropped below 800.
    destinations.append(
        {QStringLiteral("Início"), QStringLiteral("home"), QStringLiteral("home.tab")});
    if (access.can(QStringLiteral("view_products")))
        destinations.append({QStringLiteral("Produtos"), QStringLiteral("inventory_2"),
                             QStringLiteral("products.tab")});
    if (access.can(QStringLiteral("view_stock")))
        destinations.append(
            {QStringLiteral("Estoque"), QStringLiteral("warehouse"), QStringLiteral("stock.tab")});
    if (access.can(QStringLiteral("register_sales")))
        destinations.append({QStringLiteral("Vendas"), QStringLiteral("point_of_sale"),
                             QStringLiteral("sales.tab")});
    if (wide && access.can(QStringLiteral("view_financial")))
        destinations.append({QStringLiteral("Financeiro"), QStringLiteral("account_balance"), {}});
    if (wide && access.can(QStringLiteral("view_history")))
        destinations.append({QStringLiteral("Histórico"), QStringLiteral("history"), {}});
    // Reports need no permission, only width: a wide window with no permissions still shows
    // Início, Relatórios, Mais.
    if (wide)
        destinations.append({QStringLiteral("Relatórios"), QStringLiteral("picture_as_pdf"), {}});
    destinations.append(
        {QStringLiteral("Mais"), QStringLiteral("apps"), QStringLiteral("settingsHub.tab")});
    return destinations;
}

QString pendingBadgeText(int count)
{
    // Zero and negative counts both give an empty badge; 9 gives "9", while 10 and beyond give
    // "9+".
    if (count <= 0)
        return {};
    return count < 10 ? QString::number(count) : QStringLiteral("9+");
}
