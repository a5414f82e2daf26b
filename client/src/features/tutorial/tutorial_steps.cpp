/*
 * Holds the tour's fixed sequence of steps and turns a step's body into rich text. Each step names
 * the shell screen to show and the tour key of the control to highlight. Several steps share the
 * Home screen and point at shell controls, and the last step's empty target highlights nothing.
 * tutorialBodyHtml is where the bold markers are read.
 */
#include "features/tutorial/tutorial_steps.h"

const QList<TutorialStep> &tutorialSteps()
{
    // Built on the first call and shared by reference afterwards; the list order is the order of
    // the tour.
    static const QList<TutorialStep> steps{
        {QStringLiteral("home"), QStringLiteral("Início e Atalhos"),
         QStringLiteral("Aqui você visualiza indicadores rápidos e **atalhos editáveis** para as "
                        "funções do seu dia a dia."),
         TutorialScreen::Home, QStringLiteral("home.shortcuts")},
        {QStringLiteral("products"), QStringLiteral("Tela Produtos"),
         QStringLiteral("Cadastre produtos com fotos, preços e códigos de barras, e gere o "
                        "**catálogo em PDF** para compartilhar."),
         TutorialScreen::Products, QStringLiteral("products.tab")},
        {QStringLiteral("stock"), QStringLiteral("Tela Estoque"),
         QStringLiteral("Gerencie entradas, saídas e ajustes rápidos de estoque com total "
                        "rastreabilidade."),
         TutorialScreen::Stock, QStringLiteral("stock.tab")},
        {QStringLiteral("sales"), QStringLiteral("Tela Vendas"),
         QStringLiteral("O assistente de venda conduz o pedido passo a passo, aplica descontos e "
                        "emite **recibos**."),
         TutorialScreen::Sales, QStringLiteral("sales.tab")},
        {QStringLiteral("settingsHub"), QStringLiteral("Hub de Configurações (Mais)"),
         QStringLiteral("Em **Mais** você gerencia funcionários, meios de pagamento, dados da "
                        "empresa."),
         TutorialScreen::SettingsHub, QStringLiteral("settingsHub.tab")},
        {QStringLiteral("bell"), QStringLiteral("Notificações"),
         QStringLiteral("O sino exibe avisos importantes e atualizações da sua conta."),
         TutorialScreen::Home, QStringLiteral("shell.bell")},
        {QStringLiteral("avatar"), QStringLiteral("Meu Perfil"),
         QStringLiteral("Pelo avatar você acessa dados da conta, foto e preferências."),
         TutorialScreen::Home, QStringLiteral("shell.avatar")},
        {QStringLiteral("done"), QStringLiteral("Tudo pronto!"),
         QStringLiteral("Você já conhece o essencial do Vendimo. Bom trabalho e ótimas vendas!"),
         TutorialScreen::Home, QString()},
    };
    return steps;
}

QString tutorialBodyHtml(const QString &body)
{
    // Splitting on the marker puts the marked text at odd indices: "a **b** c" gives ["a ", "b", "
    // c"].
    const QStringList parts = body.split(QStringLiteral("**"));
    QString html;
    for (int i = 0; i < parts.size(); ++i) {
        // Each part is escaped before any tag is added, so angle brackets in a text never become
        // markup.
        const QString text = parts.at(i).toHtmlEscaped();
        const bool inside = i % 2 == 1;
        // An odd part is bold only when another part follows it, which means its closing marker
        // exists. "a **b" gives ["a ", "b"]; "b" is odd but last, so the opening marker is put
        // back and the output is "a **b".
        const bool closed = i + 1 < parts.size();
        if (inside && closed)
            html += QStringLiteral("<b>") + text + QStringLiteral("</b>");
        else if (inside)
            html += QStringLiteral("**") + text;
        else
            html += text;
    }
    return html;
}
