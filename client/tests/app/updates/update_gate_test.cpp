/*
 * Checks UpdateGate for each status. The gate wraps a child chain. For ForcedRequired it hides the
 * chain behind a blocked page. For FlexibleAvailable it shows an optional dialog once after being
 * shown. It also checks UpdateBlockedPage's link button or missing-link label, and saves pictures
 * of the blocked page and the optional dialog.
 */
#include "app/updates/update_blocked_page.h"
#include "app/updates/update_gate.h"
#include "shared/widgets/material_button.h"
#include "shared/widgets/material_dialog.h"

#include "shared/widgets/ui_test_main.h"
#include "support/render.h"

#include <QLabel>
#include <QPointer>

// Lets UpdateStatus be a QTest data column.
Q_DECLARE_METATYPE(UpdateStatus)

namespace {

// The texts come in findChildren order, which the dialog test compares as a list.
QStringList buttonTexts(const QWidget *root)
{
    QStringList texts;
    for (const MaterialButton *button : root->findChildren<MaterialButton *>())
        texts << button->text();
    return texts;
}

} // namespace

// What the first gate shows for each outcome of the version check.
class UpdateGateTest : public QObject
{
    Q_OBJECT

private slots:
    void showsTheChainOrTheBlockedPage_data();
    void showsTheChainOrTheBlockedPage();
    void blockedPageOffersTheLinkOrSaysItIsMissing_data();
    void blockedPageOffersTheLinkOrSaysItIsMissing();
    void optionalDialogIsOfferedOnce();
    void renderPictures();
};

void UpdateGateTest::showsTheChainOrTheBlockedPage_data()
{
    QTest::addColumn<UpdateStatus>("status");
    QTest::addColumn<bool>("blocked");
    QTest::addColumn<bool>("dialog");

    // Unknown lets the user in, like UpToDate. Only FlexibleAvailable offers the dialog, and only
    // ForcedRequired blocks.
    QTest::newRow("unknown-lets-in") << UpdateStatus::Unknown << false << false;
    QTest::newRow("up-to-date") << UpdateStatus::UpToDate << false << false;
    QTest::newRow("flexible-offers") << UpdateStatus::FlexibleAvailable << false << true;
    QTest::newRow("forced-blocks") << UpdateStatus::ForcedRequired << true << false;
}

void UpdateGateTest::showsTheChainOrTheBlockedPage()
{
    QFETCH(UpdateStatus, status);
    QFETCH(bool, blocked);
    QFETCH(bool, dialog);

    QWidget window;
    window.resize(900, 700);
    auto *chain = new QWidget;
    auto *gate
        = new UpdateGate(chain, status, QStringLiteral("https://example.com/v.exe"), &window);
    gate->resize(window.size());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Gives queued work a short time to run before the state is read.
    QTest::qWait(20);

    // The chain stays the gate's child even when blocked; it is only hidden.
    QCOMPARE(gate->child(), chain);
    QCOMPARE(chain->isVisible(), !blocked);
    QCOMPARE(gate->blockedPage() != nullptr, blocked);
    QCOMPARE(gate->optionalDialog() != nullptr, dialog);
}

void UpdateGateTest::blockedPageOffersTheLinkOrSaysItIsMissing_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("button");

    QTest::newRow("with-link") << "https://example.com/vendimo.exe" << true;
    QTest::newRow("without-link") << "" << false;
    // A link made only of spaces counts as missing.
    QTest::newRow("blank-link") << "   " << false;
}

void UpdateGateTest::blockedPageOffersTheLinkOrSaysItIsMissing()
{
    QFETCH(QString, link);
    QFETCH(bool, button);

    UpdateBlockedPage page(link);
    QCOMPARE(page.downloadButton() != nullptr, button);
    QCOMPARE(page.missingLinkLabel() != nullptr, !button);
    if (button)
        QCOMPARE(page.downloadButton()->text(), QStringLiteral("Baixar Nova Versão"));
    else
        QCOMPARE(page.missingLinkLabel()->text(),
                 QStringLiteral("Link de download ainda não configurado — contate o suporte."));
    // An immediately called lambda collects every label text on the page.
    const QStringList texts = [&] {
        QStringList all;
        for (const QLabel *label : page.findChildren<QLabel *>())
            all << label->text();
        return all;
    }();
    QVERIFY(texts.contains(QStringLiteral("Atualização necessária")));
}

void UpdateGateTest::optionalDialogIsOfferedOnce()
{
    QWidget window;
    window.resize(900, 700);
    auto *gate = new UpdateGate(new QWidget, UpdateStatus::FlexibleAvailable,
                                QStringLiteral("https://example.com/v.exe"), &window);
    gate->resize(window.size());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The dialog appears some time after the window is shown, so the check retries.
    QTRY_VERIFY(gate->optionalDialog());

    QPointer<MaterialDialog> dialog = gate->optionalDialog();
    QCOMPARE(dialog->title(), QStringLiteral("Nova versão disponível"));
    QCOMPARE(buttonTexts(dialog),
             (QStringList{QStringLiteral("Continuar"), QStringLiteral("Baixar Nova Versão")}));
    // The first button, "Continuar" by the order checked above, must close the dialog; the
    // QPointer becomes null once it is deleted.
    dialog->findChildren<MaterialButton *>().first()->click();
    QTRY_VERIFY(dialog.isNull());

    // Hiding and showing the gate again (a page pushed and popped) does not offer it again.
    gate->hide();
    gate->show();
    QTest::qWait(20);
    QVERIFY(!gate->optionalDialog());
}

void UpdateGateTest::renderPictures()
{
    QWidget window;
    window.resize(900, 640);
    auto *gate = new UpdateGate(new QWidget, UpdateStatus::ForcedRequired,
                                QStringLiteral("https://example.com/v.exe"), &window);
    gate->resize(window.size());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(testsupport::saveRender(&window, QStringLiteral("update_blocked")));

    QWidget second;
    second.resize(900, 640);
    auto *flexible = new UpdateGate(new QWidget, UpdateStatus::FlexibleAvailable,
                                    QStringLiteral("https://example.com/v.exe"), &second);
    flexible->resize(second.size());
    second.show();
    QVERIFY(QTest::qWaitForWindowExposed(&second));
    QTRY_VERIFY(flexible->optionalDialog());
    // Lets the dialog settle before the picture is saved.
    QTest::qWait(300);
    QVERIFY(testsupport::saveRender(&second, QStringLiteral("update_optional")));
}

VENDIMO_UI_TEST_MAIN(UpdateGateTest)
#include "update_gate_test.moc"
