/*
 * Checks, without a backend, how a sale turns into a receipt. StoreData is read from settings
 * JSON, and receipt::build turns a Sale, the organization name and an optional store into Content:
 * title, heading lines, info rows, item lines and totals. The tests also cover the file names and
 * share text, the PDF from ReceiptPdf::build and the PNG saved through ReceiptActions. Sales come
 * from saleJson and item in the detail read's shape and go through Sale::fromJson. PDF checks run
 * poppler's pdftotext and pdftoppm as outside processes and compare text with every blank removed.
 * Files go into a temporary directory that initTestCase requires to be valid.
 */
#include "features/sales/data/store_data.h"
#include "features/sales/receipt_actions.h"
#include "features/sales/receipt_content.h"
#include "features/sales/receipt_pdf.h"
#include "features/sales/receipt_view.h"

#include "shared/widgets/ui_test_main.h"
#include "support/render.h"

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// Passed to every build; the tests expect it as the title whenever the store's own heading is not
// used.
const QString organization = QStringLiteral("Mercadinho da Praça");

// The subtotal is derived as quantity × price − discount: item("Café Torrado 500 g", 2, 18.75, 2)
// gives 35.50 and item("Açúcar", 1, 18) gives 18.00.
QJsonObject item(const QString &name, double quantity, double price, double discount = 0)
{
    return {{"product", QJsonObject{{"name", name}}},
            {"quantity", quantity},
            {"unit_price", price},
            {"discount", discount},
            {"subtotal", quantity * price - discount}};
}

// A sale as the detail read returns it: a customer, a seller, a note and two lines, 10,00 off.
QJsonObject saleJson()
{
    // The lines' subtotals add to 35.50 + 18.00 = 53.50, which the body test expects as "Itens",
    // while "Total" is the fixture's own 45.5. The note carries outer blanks so trimming shows,
    // and installments_count 1 keeps the "Parcelas" row out.
    return {{"id", "1a2b3c4d-0000-4000-8000-000000000001"},
            {"customer", QJsonObject{{"name", "Dona Rosa"}}},
            {"seller", QJsonObject{{"name", "Carla"}}},
            {"total", 45.5},
            {"payment_method", "credit"},
            {"status", "completed"},
            {"notes", "  Entregar à tarde  "},
            {"sold_at", "2025-03-05T15:30:00-03:00"},
            {"discount", 10},
            {"gross_total", 55.5},
            {"installments_count", 1},
            {"sale_items", QJsonArray{item("Café Torrado 500 g", 2, 18.75, 2), item("Açúcar", 1, 18)}}};
}

Sale saleOf(const QJsonObject &json)
{
    return Sale::fromJson(json);
}

// fromSettings expects the store nested under a "store" key, so the bare store object is wrapped
// first.
StoreData storeOf(const QJsonObject &store)
{
    return StoreData::fromSettings(QJsonObject{{"store", store}});
}

// The PDF's pages in points, from their media boxes.
QList<QSizeF> pageSizes(const QByteArray &pdf)
{
    // Only media boxes whose origin is 0 0 are matched, capturing width and height; a page box
    // written with another origin would not be counted and the page count would fall short.
    // Static, so the pattern is compiled once.
    static const QRegularExpression box(
        QStringLiteral(R"(/MediaBox\s*\[\s*0\s+0\s+([\d.]+)\s+([\d.]+)\s*\])"));
    QList<QSizeF> sizes;
    // Latin-1 maps every byte to one character, so binary streams inside the PDF can't spoil the
    // decode; the pattern needs only the ASCII parts.
    auto match = box.globalMatch(QString::fromLatin1(pdf));
    while (match.hasNext()) {
        const QRegularExpressionMatch found = match.next();
        sizes << QSizeF(found.captured(1).toDouble(), found.captured(2).toDouble());
    }
    return sizes;
}

// Every page is 80 × 200 mm (226.77 × 566.93 points); the writer may round to whole points.
bool allThermalPages(const QList<QSizeF> &sizes, int pages)
{
    // A count that differs fails before any size is looked at, so `pages` asserts the exact number
    // of pages.
    if (sizes.size() != pages)
        return false;
    for (const QSizeF &size : sizes) {
        // 80 mm is 80 / 25.4 × 72 ≈ 226.77 points and 200 mm ≈ 566.93; the 0.5 tolerance also
        // accepts 227 × 567.
        if (qAbs(size.width() - 226.77) > 0.5 || qAbs(size.height() - 566.93) > 0.5)
            return false;
    }
    return true;
}

// Text without its blanks: how far apart poppler sets words (and letter-spaced captions)
// depends on the layout, not on what the receipt says.
QString squeezed(QString text)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    // Every run of whitespace goes, so "Total R$ 45,50" becomes "TotalR$45,50"; expected strings
    // are squeezed the same way before any contains check.
    return text.remove(blanks);
}

// The text poppler reads from the PDF, in reading order, without blanks.
QString pdfText(const QString &path)
{
    QProcess process;
    // -layout keeps the page's visual order, which the cancelled test relies on when comparing
    // positions; "-" sends the text to standard output.
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    // A timeout, or a pdftotext that never started, gives an empty string, so every later contains
    // check fails instead of the test hanging.
    if (!process.waitForFinished(20000))
        return {};
    return squeezed(QString::fromUtf8(process.readAllStandardOutput()));
}

QString writeFile(const QString &directory, const QString &name, const QByteArray &bytes)
{
    const QString path = directory + QLatin1Char('/') + name;
    QFile file(path);
    // An empty path on a failed open or a short write makes the following pdftotext read nothing,
    // so the text checks fail.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

// Each page of the PDF as NAME-N.png in the render directory, for looking at.
bool renderPages(const QString &pdfPath, const QString &name)
{
    // The output goes under the shared render directory; only exit code 0 counts as success.
    const QString prefix = testsupport::renderDirectory() + QLatin1Char('/') + name;
    return QProcess::execute(QStringLiteral("pdftoppm"),
                             {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("150"),
                              pdfPath, prefix})
           == 0;
}

} // namespace

// The receipt's words and files without a backend: the store heading, the file names, the
// PDF's thermal-paper pages and the PNG at the sheet's width.
class ReceiptTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void storeDataReadsOnlyAnObject_data();
    void storeDataReadsOnlyAnObject();
    void headingFollowsTheCustomReceipt_data();
    void headingFollowsTheCustomReceipt();
    void bodySaysWhatTheSaleHolds();
    void fileNamesCarryCustomerAndDay_data();
    void fileNamesCarryCustomerAndDay();
    void pdfPagesAreThermalPaper();
    void longSaleContinuesOnASecondPage();
    void cancelledSaleSaysSoInThePdf();
    void pngHasTheSheetWidth();
    void pngOfAHiddenSheetIsRefused();
    void renderPictures();

private:
    // Holds the PDFs and the PNG written by the tests for the whole test case; it is removed with
    // the object.
    QTemporaryDir m_dir;
};

void ReceiptTest::initTestCase()
{
    // Every writeFile and PNG target below is built from this directory's path.
    QVERIFY(m_dir.isValid());
}

void ReceiptTest::storeDataReadsOnlyAnObject_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("legalName");
    QTest::addColumn<bool>("custom");
    QTest::addColumn<bool>("hasLogo");
    QTest::addColumn<QString>("document");

    // "null" settings and a store given as text both read as no store: empty legal name, no custom
    // heading, no logo and an empty number, so the joined label leaves "Documento " with its
    // trailing blank.
    QTest::newRow("null settings") << "null" << "" << false << false << "Documento ";
    QTest::newRow("store is text") << R"({"store": "x"})" << "" << false << false << "Documento ";
    // Fourteen digits are labelled CNPJ and formatted 11.222.333/0001-81; the flag and a non-blank
    // logo path are read as given.
    QTest::newRow("full store")
        << R"({"store": {"legal_name": "Praça Ltda", "cnpj": "11222333000181",
              "phone": "(11) 4000-1000", "email": "a@b.com", "logo_path": "o/brand/l.png",
              "custom_receipt": true}})"
        << "Praça Ltda" << true << true << "CNPJ 11.222.333/0001-81";
    // Eleven digits are labelled CPF and formatted 529.982.247-25 whether typed with punctuation
    // or bare; a logo path of blanks counts as no logo.
    QTest::newRow("cpf typed with punctuation, blank logo")
        << R"({"store": {"cnpj": "529.982.247-25", "logo_path": "  ", "custom_receipt": false}})"
        << "" << false << false << "CPF 529.982.247-25";
    QTest::newRow("cpf typed bare")
        << R"({"store": {"cnpj": "52998224725"}})" << "" << false << false << "CPF 529.982.247-25";
    // Four digits fit neither pattern and stay as typed under "Documento"; a null legal_name reads
    // as empty.
    QTest::newRow("four digits") << R"({"store": {"cnpj": "1234", "legal_name": null}})" << ""
                                 << false << false << "Documento 1234";
}

void ReceiptTest::storeDataReadsOnlyAnObject()
{
    QFETCH(QString, settings);
    QFETCH(QString, legalName);
    QFETCH(bool, custom);
    QFETCH(bool, hasLogo);
    QFETCH(QString, document);
    // Wrapping the text in an array lets a bare "null" parse, so fromSettings gets a JSON null
    // rather than an object.
    const QJsonDocument json = QJsonDocument::fromJson("[" + settings.toUtf8() + "]");
    const StoreData store = StoreData::fromSettings(json.array().first());
    QCOMPARE(store.legalName, legalName);
    QCOMPARE(store.customReceipt, custom);
    QCOMPARE(store.hasLogo(), hasLogo);
    // Label and number are joined with one blank, so an empty number leaves that blank at the end.
    QCOMPARE(store.documentLabel() + QLatin1Char(' ') + store.formattedDocument(), document);
}

void ReceiptTest::headingFollowsTheCustomReceipt_data()
{
    QTest::addColumn<QJsonObject>("store");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("logo");

    // The legal name carries outer blanks; the "custom receipt on" row expects it trimmed as the
    // title.
    const QJsonObject full{{"legal_name", "  Praça Comércio Ltda "},
                           {"cnpj", "11222333000181"},
                           {"phone", "(11) 4000-1000"},
                           {"email", "contato@praca.com"},
                           {"logo_path", "org/brand/logo.png"}};
    QJsonObject off = full;
    off.insert("custom_receipt", false);
    QJsonObject on = full;
    on.insert("custom_receipt", true);
    QJsonObject blankName = on;
    // A legal name of blanks, an empty phone and a null logo: the title falls back to the
    // organization, the phone line is dropped and no logo is set.
    blankName.insert("legal_name", "   ");
    blankName.insert("phone", "");
    blankName.insert("logo_path", QJsonValue());

    // Heading lines in order: formatted document, phone, email.
    const QStringList all{"CNPJ 11.222.333/0001-81", "(11) 4000-1000", "contato@praca.com"};
    // With custom_receipt false, neither the store's lines nor its logo appear, although the store
    // holds them.
    QTest::newRow("custom receipt off keeps the plain heading") << off << organization
                                                               << QStringList() << false;
    QTest::newRow("custom receipt on") << on << "Praça Comércio Ltda" << all << true;
    QTest::newRow("blank legal name keeps the organization name")
        << blankName << organization
        << QStringList{"CNPJ 11.222.333/0001-81", "contato@praca.com"} << false;
}

void ReceiptTest::headingFollowsTheCustomReceipt()
{
    QFETCH(QJsonObject, store);
    QFETCH(QString, title);
    QFETCH(QStringList, lines);
    QFETCH(bool, logo);
    const receipt::Content content
        = receipt::build(saleOf(saleJson()), organization, storeOf(store));
    QCOMPARE(content.title, title);
    QCOMPARE(content.headingLines, lines);
    QCOMPARE(content.logoPath.has_value(), logo);
}

void ReceiptTest::bodySaysWhatTheSaleHolds()
{
    // Without a store the title is the organization name, as in the plain-heading row above.
    const receipt::Content content = receipt::build(saleOf(saleJson()), organization, std::nullopt);
    // The code is the id's first eight characters in upper case; the time is the machine's.
    QVERIFY2(content.codeLine(receipt::screenSeparator).startsWith("#1A2B3C4D • 05/03/2025 "),
             qPrintable(content.codeLine(receipt::screenSeparator)));
    // The print separator puts " · " between the code and the time, where the screen one uses " •
    // ".
    QVERIFY(content.codeLine(receipt::printSeparator).contains(QStringLiteral(" · ")));
    QVERIFY(!content.cancelled);
    QStringList info;
    for (const receipt::InfoRow &row : content.info)
        info << row.label + QStringLiteral(": ") + row.value;
    // One installment shows no "Parcelas" row; the note is trimmed.
    QCOMPARE(info, (QStringList{"Cliente: Dona Rosa", "Vendedor: Carla", "Pagamento: Crédito",
                                "Observação: Entregar à tarde"}));
    QCOMPARE(content.lines.size(), 2);
    // The line detail is quantity × unit price, then the line discount after the separator only
    // when there is one.
    QCOMPARE(content.lines.at(0).detail(receipt::printSeparator),
             QStringLiteral("2 × R$ 18,75 · desc. R$ 2,00"));
    QCOMPARE(content.lines.at(1).detail(receipt::screenSeparator), QStringLiteral("1 × R$ 18,00"));
    QStringList totals;
    for (const receipt::TotalRow &row : content.totals)
        totals << row.label + QStringLiteral(": ") + row.value;
    // The sale discount is shown with a leading minus.
    QCOMPARE(totals, (QStringList{"Itens: R$ 53,50", "Desconto: -R$ 10,00", "Total: R$ 45,50"}));

    // Interest, installments and a customer deleted since: the name the sale kept.
    QJsonObject credit = saleJson();
    // With no customer object, the test expects the snapshot name to fill the customer row.
    credit.remove("customer");
    credit.insert("customer_name_snapshot", "Cliente Antigo");
    credit.insert("installments_count", 3);
    credit.insert("interest_amount", 1.5);
    credit.insert("installment_total", 47);
    // The three amounts add to 15.67 + 15.67 + 15.66 = 47.00, matching installment_total; interest
    // 1.5 is 47 − 45.5.
    credit.insert("sale_installments",
                  QJsonArray{QJsonObject{{"installment_number", 1}, {"amount", 15.67},
                                         {"due_date", "2025-04-05T12:00:00-03:00"},
                                         {"status", "paid"}},
                             QJsonObject{{"installment_number", 2}, {"amount", 15.67},
                                         {"due_date", "2025-05-05T12:00:00-03:00"},
                                         {"status", "overdue"}},
                             QJsonObject{{"installment_number", 3}, {"amount", 15.66},
                                         {"due_date", "2025-06-05T12:00:00-03:00"},
                                         {"status", "renegotiated"}}});
    const receipt::Content installments = receipt::build(saleOf(credit), organization, std::nullopt);
    QCOMPARE(installments.info.first().value, QStringLiteral("Cliente Antigo"));
    // The Parcelas row comes fourth, after Cliente, Vendedor and Pagamento, and shows the count
    // with an "x".
    QCOMPARE(installments.info.at(3).label + installments.info.at(3).value,
             QStringLiteral("Parcelas3x"));
    // With installments the last totals row becomes "Total cobrado" at the installment total, in
    // bold.
    QCOMPARE(installments.totals.last().label, QStringLiteral("Total cobrado"));
    QCOMPARE(installments.totals.last().value, QStringLiteral("R$ 47,00"));
    QVERIFY(installments.totals.last().bold);
    QStringList schedule;
    for (const receipt::InstallmentRow &row : installments.installments)
        schedule << QStringList{row.number, row.dueDate, row.status, row.amount}.join('|');
    // Numbers are padded to two digits and dates shown as dd/MM/yyyy; paid and overdue are
    // translated, while an unknown status such as "renegotiated" passes through unchanged.
    QCOMPARE(schedule, (QStringList{"01|05/04/2025|pago|R$ 15,67", "02|05/05/2025|atrasada|R$ 15,67",
                                    "03|05/06/2025|renegotiated|R$ 15,66"}));
    QCOMPARE(receipt::installmentStatusWord("pending"), QStringLiteral("pendente"));
    QCOMPARE(receipt::installmentStatusWord("canceled"), QStringLiteral("cancelada"));
}

void ReceiptTest::fileNamesCarryCustomerAndDay_data()
{
    QTest::addColumn<QJsonValue>("customer");
    QTest::addColumn<QString>("baseName");
    // The base name is "Recibo", the customer's name and the sale day as dd-MM-yy in the sale's
    // local date (05-03-25 here).
    QTest::newRow("customer") << QJsonValue(QJsonObject{{"name", "Dona Rosa"}})
                              << "Recibo Dona Rosa 05-03-25";
    QTest::newRow("no customer") << QJsonValue() << "Recibo Cliente 05-03-25";
    QTest::newRow("characters a file name may not hold")
        << QJsonValue(QJsonObject{{"name", R"(Ana/Maria: "Bar" <Souza>?|*\)"}})
        << "Recibo AnaMaria Bar Souza 05-03-25";
    // A name with nothing left after removal falls back to "Cliente", as a missing customer does.
    QTest::newRow("nothing left of the name") << QJsonValue(QJsonObject{{"name", "//"}})
                                              << "Recibo Cliente 05-03-25";
}

void ReceiptTest::fileNamesCarryCustomerAndDay()
{
    QFETCH(QJsonValue, customer);
    QFETCH(QString, baseName);
    QJsonObject json = saleJson();
    json.insert("customer", customer);
    QCOMPARE(receipt::fileBaseName(saleOf(json)), baseName);
    // The share text carries the id's first eight characters in lower case and the total, whatever
    // the customer.
    QCOMPARE(receipt::shareText(saleOf(json)), QStringLiteral("Recibo 1a2b3c4d — R$ 45,50"));
}

void ReceiptTest::pdfPagesAreThermalPaper()
{
    // With custom_receipt on and eleven digits in cnpj, the heading must read "CPF
    // 529.982.247-25".
    const QByteArray pdf = ReceiptPdf::build({}, organization, saleOf(saleJson()),
                                             storeOf({{"custom_receipt", true},
                                                      {"legal_name", "Praça Comércio Ltda"},
                                                      {"cnpj", "52998224725"}}));
    QVERIFY(pdf.startsWith("%PDF"));
    // 80 × 200 mm.
    QVERIFY(allThermalPages(pageSizes(pdf), 1));
    const QString path = writeFile(m_dir.path(), QStringLiteral("curto.pdf"), pdf);
    const QString text = pdfText(path);
    for (const char *expected :
         {"Praça Comércio Ltda", "CPF 529.982.247-25", "RECIBO DE VENDA", "#1A2B3C4D ·",
          "Café Torrado 500 g", "2 × R$ 18,75 · desc. R$ 2,00", "Total R$ 45,50",
          "Obrigado pela preferência!"}) {
        // Each expected string is squeezed like the PDF text, so only the characters and their
        // order are compared.
        QVERIFY2(text.contains(squeezed(expected)), qPrintable(QString::fromUtf8(expected) + "\n" + text));
    }
    // The cancelled banner must be absent for a completed sale; it is searched in its squeezed
    // form.
    QVERIFY(!text.contains(QStringLiteral("VENDACANCELADA")));
}

void ReceiptTest::longSaleContinuesOnASecondPage()
{
    QJsonObject json = saleJson();
    QJsonArray lines;
    // Twenty lines of 1 × 1,00 don't fit on one 200 mm page; the test expects exactly two thermal
    // pages.
    for (int i = 1; i <= 20; ++i)
        lines.append(item(QStringLiteral("Produto número %1").arg(i), 1, 1));
    json.insert("sale_items", lines);
    const QByteArray pdf = ReceiptPdf::build({}, organization, saleOf(json), std::nullopt);
    QVERIFY2(allThermalPages(pageSizes(pdf), 2), qPrintable(QString::number(pageSizes(pdf).size())));
    const QString path = writeFile(m_dir.path(), QStringLiteral("longo.pdf"), pdf);
    const QString text = pdfText(path);
    // The first and last lines and the closing thanks all appear, so nothing is lost at the page
    // break.
    QVERIFY2(text.contains(QStringLiteral("Produtonúmero1R$1,00")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Produtonúmero20R$1,00")));
    QVERIFY(text.contains(QStringLiteral("Obrigadopelapreferência!")));
    // Writes PNGs of both pages for looking at.
    QVERIFY(renderPages(path, QStringLiteral("receipt_pdf_long")));
}

void ReceiptTest::cancelledSaleSaysSoInThePdf()
{
    QJsonObject json = saleJson();
    // "canceled" is the status that sets Content::cancelled.
    json.insert("status", "canceled");
    const Sale sale = saleOf(json);
    QVERIFY(receipt::build(sale, organization, std::nullopt).cancelled);
    const QString path = writeFile(m_dir.path(), QStringLiteral("cancelada.pdf"),
                                   ReceiptPdf::build({}, organization, sale, std::nullopt));
    const QString text = pdfText(path);
    // Under the first divider: after the code line, before the customer.
    const qsizetype cancelled = text.indexOf(QStringLiteral("VENDACANCELADA"));
    QVERIFY2(cancelled > text.indexOf(QStringLiteral("#1A2B3C4D")), qPrintable(text));
    QVERIFY(cancelled < text.indexOf(QStringLiteral("Cliente:")));
    QVERIFY(renderPages(path, QStringLiteral("receipt_pdf_cancelled")));
}

void ReceiptTest::pngHasTheSheetWidth()
{
    ReceiptView view(saleOf(saleJson()), organization, std::nullopt);
    view.resize(view.sizeHint());
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // The view's size hint must reach exactly ReceiptView::maxWidth for this sale.
    QCOMPARE(view.width(), ReceiptView::maxWidth);
    QString suggested;
    const QString target = m_dir.filePath(QStringLiteral("recibo.png"));
    // The callback stands in for the save dialog: it gets the parent, the suggested path and a
    // third string, and what it returns is the chosen path. Here it records the suggestion and
    // always picks `target`.
    ReceiptActions actions([&suggested, &target](QWidget *, const QString &path, const QString &) {
        suggested = path;
        return target;
    });
    const Sale sale = saleOf(saleJson());
    // savePng returns the path it wrote.
    QCOMPARE(actions.savePng(&view, &view, sale), target);
    QCOMPARE(QFileInfo(suggested).fileName(), QStringLiteral("Recibo Dona Rosa 05-03-25.png"));
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The suggestion lies in the documents location when the platform has one.
    if (!documents.isEmpty())
        QCOMPARE(QFileInfo(suggested).absolutePath(), QDir(documents).absolutePath());
    const QImage saved(target);
    QCOMPARE(saved.width(), 380);
    QCOMPARE(saved.height(), view.height());
    // The PNG's Description text carries the same share text as shareText.
    QCOMPARE(saved.text(QStringLiteral("Description")), QStringLiteral("Recibo 1a2b3c4d — R$ 45,50"));

    // Giving up in the dialog writes nothing.
    ReceiptActions cancelled([](QWidget *, const QString &, const QString &) { return QString(); });
    // An empty answer from the dialog makes savePdf return an empty path.
    QVERIFY(cancelled.savePdf(&view, QByteArray("%PDF"), sale).isEmpty());
}

void ReceiptTest::pngOfAHiddenSheetIsRefused()
{
    // The view is never shown, so it has nothing on screen to capture.
    ReceiptView view(saleOf(saleJson()), organization, std::nullopt);
    ReceiptActions actions([](QWidget *, const QString &, const QString &) { return QString(); });
    QString message;
    try {
        // If nothing is thrown, `message` stays empty and the comparison below fails.
        actions.savePng(nullptr, &view, saleOf(saleJson()));
    } catch (const ReceiptFailure &error) {
        message = error.message();
    }
    QCOMPARE(message, QStringLiteral("Recibo ainda não está pronto para compartilhar."));
}

void ReceiptTest::renderPictures()
{
    // Cancelled and in two installments with interest, so the pictures hold the banner, the
    // schedule and "Total cobrado" together.
    QJsonObject json = saleJson();
    json.insert("status", "canceled");
    json.insert("installments_count", 2);
    json.insert("interest_amount", 1);
    json.insert("installment_total", 46.5);
    json.insert("sale_installments",
                QJsonArray{QJsonObject{{"installment_number", 1}, {"amount", 23.25},
                                       {"due_date", "2025-04-05T12:00:00-03:00"},
                                       {"status", "paid"}},
                           QJsonObject{{"installment_number", 2}, {"amount", 23.25},
                                       {"due_date", "2025-05-05T12:00:00-03:00"},
                                       {"status", "pending"}}});
    const StoreData store = storeOf({{"custom_receipt", true},
                                     {"legal_name", "Praça Comércio Ltda"},
                                     {"cnpj", "11222333000181"},
                                     {"phone", "(11) 4000-1000"},
                                     {"email", "contato@praca.com"}});
    ReceiptView view(saleOf(json), organization, store);
    view.resize(view.sizeHint());
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // A picture of the on-screen sheet, saved next to the PDF pages.
    QVERIFY(view.toImage().save(testsupport::renderDirectory() + "/receipt_view.png"));
    const QString path = writeFile(m_dir.path(), QStringLiteral("parcelas.pdf"),
                                   ReceiptPdf::build({}, organization, saleOf(json), store));
    QVERIFY(renderPages(path, QStringLiteral("receipt_pdf")));
}

VENDIMO_UI_TEST_MAIN(ReceiptTest)
#include "receipt_test.moc"
