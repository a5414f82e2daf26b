/*
 * Runs the stock repository against a live test backend with three signed-in members: an owner, a
 * member of another organization, and a clerk in the owner's organization who holds only
 * view_stock and register_entries. initTestCase creates the accounts and one shared withdrawal
 * sector before any test. Each test then creates its own products through the owner, so every
 * stock and cost figure starts from known values. Results are read back both through the
 * repositories and through direct SQL with scalar and table. The concurrency tests start many
 * calls at once and gather every refusal message through outcomeOf and allOutcomes.
 */
#include "features/products/data/products_repository.h"
#include "features/stock/data/stock_repository.h"
#include "features/stock/payment_terms.h"
#include "shared/data/supabase_auth_repository.h"
#include "shared/data/supabase_client.h"

#include "support/failure_of.h"
#include "support/task_runner.h"
#include "support/test_accounts.h"
#include "support/test_backend_client.h"
#include "support/test_main.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QUuid>

#include <memory>
#include <vector>

using testsupport::failureOf;
using testsupport::runTask;
using testsupport::text;

namespace {

// Every account created here shares this password, and signIn uses it for each of them.
const QString password = QStringLiteral("senha-certa-1");
// Fixed unit ids for new products; kiloId carries the fractional 0,125 quantity case.
const QString unitId = QStringLiteral("00000000-0000-4000-8000-000000000001");
const QString kiloId = QStringLiteral("00000000-0000-4000-8000-000000000002");
// The refusal texts below are compared with the mapped error messages that failureOf and outcomeOf
// return.
const QString insufficient = QStringLiteral("Estoque insuficiente para esta venda.");
const QString invalidStatus = QStringLiteral("Status inválido.");
const QString denied = QStringLiteral("Você não tem permissão para esta operação.");
const QString notFound = QStringLiteral("Registro não encontrado.");

// A signed-in client with the repositories over it.
struct Member
{
    // The repositories are given client.get(), so the client must outlive them; declaring it first
    // means it is destroyed last.
    std::unique_ptr<SupabaseClient> client;
    std::unique_ptr<StockRepository> stock;
    std::unique_ptr<ProductsRepository> products;
    // Read from get_session_context right after sign-in.
    QString organizationId;
};

// One value of the operator's query: the first column of the first row.
QString scalar(const std::string &statement, const std::vector<std::string> &params)
{
    // Yields an empty QString when there is no row, no column or a SQL null, so these cases cannot
    // be told apart.
    const auto rows = vendimo::test::sql(statement, params);
    if (rows.empty() || rows.front().empty() || !rows.front().front())
        return {};
    return QString::fromStdString(*rows.front().front());
}

// Every row's columns as texts ("" for null), in the query's order.
QList<QStringList> table(const std::string &statement, const std::vector<std::string> &params)
{
    QList<QStringList> result;
    for (const auto &row : vendimo::test::sql(statement, params)) {
        QStringList columns;
        // A SQL null becomes a null QString, which compares equal to "" inside the QStringList
        // checks.
        for (const auto &value : row)
            columns.append(value ? QString::fromStdString(*value) : QString());
        result.append(columns);
    }
    return result;
}

// The message of a refusal, or empty when the call succeeded; for calls started together.
template <typename T> QCoro::Task<QString> outcomeOf(QCoro::Task<T> task)
{
    // Catches only std::exception-derived errors and turns them into the mapped message, so one
    // refusal becomes a value and does not abort the rest of the batch.
    try {
        co_await task;
    } catch (const std::exception &) {
        co_return mapError(std::current_exception()).message();
    }
    co_return QString();
}

QCoro::Task<QStringList> allOutcomes(std::vector<QCoro::Task<QString>> tasks)
{
    QStringList outcomes;
    // Outcomes are collected in the order the tasks were pushed, so index k always belongs to the
    // k-th call.
    for (QCoro::Task<QString> &task : tasks)
        outcomes.append(co_await task);
    co_return outcomes;
}

// Leaves the request id, effective time, supplier and notes unset, so they reach the procedure as
// nulls.
StockEntryInput received(const QString &productId, double quantity, double unitCost)
{
    StockEntryInput input;
    input.productId = productId;
    input.quantity = quantity;
    input.unitCost = unitCost;
    return input;
}

} // namespace

// Stock through the real backend: what each procedure does to stock, cost and money, what a
// cancellation gives back, and what many members working at once leave behind.
class StockRepositoryTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void entryOnPayablesStoresWhatTheTermsPagePreviewed();
    void entryWithoutPayablesBooksOnePaidOutflow();
    void costsFollowTheAverageOrTheOldestLayers();
    void exitAboveStockIsRefusedAndChangesNothing();
    void adjustmentSetsTheStockToTheCount();
    void cancellationsGiveBackStockCostAndMoneyOnce();
    void repeatedEntryRequestReceivesTheGoodsOnce();
    void concurrentExitsNeverTakeStockBelowZero();
    void entriesAndExitsAtOnceNeverDeadlock();
    void listsShowTheirOwnKindNewestFirst();
    void otherOrganizationsAndMissingPermissionsChangeNothing();

private:
    // Each key gives the member its own session storage under m_sessions, so the three sign-ins
    // stay active side by side.
    Member signIn(const QString &email, const QString &key);
    QString product(const QString &name, double openingStock = 0,
                    std::optional<double> purchasePrice = std::nullopt,
                    const QString &unit = unitId);
    QString withdrawalSector(const QString &name);
    double stockOf(const QString &productId);
    std::optional<double> averageCostOf(const QString &productId);

    QTemporaryDir m_sessions;
    Member m_owner;
    Member m_other;
    Member m_clerk;
    QString m_sector;
};

Member StockRepositoryTest::signIn(const QString &email, const QString &key)
{
    Member member;
    member.client = std::make_unique<SupabaseClient>(
        testsupport::backendUrl(), testsupport::backendAnonKey(),
        testsupport::isolatedOptions(m_sessions.path(), key));
    // The client is initialized before sign-in, and the session context is read only once the
    // password sign-in has completed.
    runTask(member.client->initialize());
    runTask(SupabaseAuthRepository(member.client.get()).signInWithPassword(email, password));
    member.stock = std::make_unique<StockRepository>(member.client.get());
    member.products = std::make_unique<ProductsRepository>(member.client.get());
    const QJsonValue context = runTask(member.client->rpc(QStringLiteral("get_session_context")));
    member.organizationId =
        context.toObject().value(QLatin1String("organization")).toObject().value("id").toString();
    return member;
}

// Every product is created by the owner with a sale price of 50; openingStock goes to create as
// the product's starting stock.
QString StockRepositoryTest::product(const QString &name, double openingStock,
                                     std::optional<double> purchasePrice, const QString &unit)
{
    ProductInput input;
    input.name = name;
    input.unitId = unit;
    input.salePrice = 50;
    input.purchasePrice = purchasePrice;
    return runTask(m_owner.products->create(input, openingStock));
}

QString StockRepositoryTest::withdrawalSector(const QString &name)
{
    // Inserted straight into the table under the owner's organization, returning the new id.
    return scalar("insert into public.withdrawal_sectors (organization_id, name) "
                  "values ($1, $2) returning id",
                  {text(m_owner.organizationId), text(name)});
}

// Both readers go through the owner's repository, whichever member made the change.
double StockRepositoryTest::stockOf(const QString &productId)
{
    return runTask(m_owner.products->getById(productId)).currentStock;
}

std::optional<double> StockRepositoryTest::averageCostOf(const QString &productId)
{
    return runTask(m_owner.products->getById(productId)).avgCost;
}

void StockRepositoryTest::initTestCase()
{
    // The accounts are created under this directory's path, so it must exist first.
    QVERIFY(m_sessions.isValid());
    testsupport::useTestBackend();
    const QString ownerEmail = testsupport::createAccount(m_sessions.path(), "estoquista", password);
    const QString otherEmail = testsupport::createAccount(m_sessions.path(), "outra-loja", password);
    m_owner = signIn(ownerEmail, QStringLiteral("owner"));
    m_other = signIn(otherEmail, QStringLiteral("other"));
    testsupport::AccountOptions clerk;
    // The clerk joins the owner's organization with only these two permissions, which the denial
    // checks rely on.
    clerk.joinOrganizationId = m_owner.organizationId;
    clerk.permissions = {QStringLiteral("view_stock"), QStringLiteral("register_entries")};
    m_clerk = signIn(testsupport::createAccount(m_sessions.path(), "repositor", password, clerk),
                     QStringLiteral("clerk"));
    // This single sector serves every exit in the tests.
    m_sector = withdrawalSector(QStringLiteral("Cozinha"));
}

void StockRepositoryTest::entryOnPayablesStoresWhatTheTermsPagePreviewed()
{
    struct Case
    {
        double quantity;
        double unitCost;
        QString unit;
    };
    // 0,125 kg at 1,00: the page splits the unrounded 0,125 (0,06 + 0,07), not 0,13.
    const QList<Case> cases{{1, 100, unitId}, {0.125, 1, kiloId}, {3, 33.33, unitId}};
    for (const Case &c : cases) {
        // Each case gets its own product with no opening stock, so the final stock equals the
        // case's quantity.
        const QString productId = product(QStringLiteral("Parcelado %1").arg(c.quantity), 0,
                                          std::nullopt, c.unit);
        const QDate first(2025, 3, 5);
        // Monthly option 2 gives the offsets {0, 30, 60}, so each case stores three installments.
        const QList<int> days = payment_terms::offsets(PaymentFrequency::Monthly, 2, {});
        const StockEntry entry = runTask(m_owner.stock->createEntry(
            received(productId, c.quantity, c.unitCost), PayableTerms{first, days}));

        // The client-side preview is built from the same date, offsets, quantity and cost, and the
        // stored rows must match it row by row.
        const QList<Installment> previewed =
            payment_terms::installments(first, days, c.quantity, c.unitCost);
        const QList<QStringList> stored =
            table("select due_date::text, amount::text, series_index::text, status "
                  "from public.accounts_payable where stock_entry_id = $1 order by series_index",
                  {text(entry.id)});
        QCOMPARE(stored.size(), previewed.size());
        for (qsizetype k = 0; k < stored.size(); ++k) {
            QCOMPARE(stored.at(k).at(0), previewed.at(k).dueDate.toString(Qt::ISODate));
            QCOMPARE(stored.at(k).at(1).toDouble(), previewed.at(k).amount);
            // series_index counts from 1, while k counts from 0.
            QCOMPARE(stored.at(k).at(2), QString::number(k + 1));
            QCOMPARE(stored.at(k).at(3), QStringLiteral("pending"));
        }
        // Payables replace the outflow: no money left the till yet.
        QCOMPARE(scalar("select count(*) from public.financial_movements where reference_id = $1",
                        {text(entry.id)}),
                 QStringLiteral("0"));
        QCOMPARE(stockOf(productId), c.quantity);
    }
}

void StockRepositoryTest::entryWithoutPayablesBooksOnePaidOutflow()
{
    const QString productId = product(QStringLiteral("À vista"));
    StockEntryInput input = received(productId, 4, 12.5);
    input.effectiveAt = QDateTime(QDate(2025, 3, 5), QTime(10, 0));
    const StockEntry entry = runTask(m_owner.stock->createEntry(input));
    // 4 units at 12,50 give 50,00.
    QCOMPARE(entry.totalCost, 50.0);
    QCOMPARE(entry.productName, QStringLiteral("À vista"));

    const QList<QStringList> outflows =
        table("select movement_type, origin, status, amount::text from public.financial_movements "
              "where reference_id = $1",
              {text(entry.id)});
    // Exactly one row: a posted outflow of 50.00 tied to the entry.
    QCOMPARE(outflows, (QList<QStringList>{{"out", "stock_entry", "posted", "50.00"}}));

    // Free goods book no money at all.
    const StockEntry gift = runTask(m_owner.stock->createEntry(received(productId, 2, 0)));
    // With a unit cost of zero, no financial movement is written.
    QCOMPARE(scalar("select count(*) from public.financial_movements where reference_id = $1",
                    {text(gift.id)}),
             QStringLiteral("0"));
}

void StockRepositoryTest::costsFollowTheAverageOrTheOldestLayers()
{
    const QString average = product(QStringLiteral("Média"));
    runTask(m_owner.stock->createEntry(received(average, 10, 10)));
    runTask(m_owner.stock->createEntry(received(average, 10, 30)));
    // 10 at 10,00 plus 10 at 30,00 is 400,00 over 20 units, an average of 20.
    QCOMPARE(averageCostOf(average), std::optional<double>(20));

    const QString fifo = product(QStringLiteral("Primeiro a entrar"));
    // The cost method is switched before any entry, so both layers are kept under fifo.
    runTask(m_owner.products->setCostMethod(fifo, QStringLiteral("fifo")));
    runTask(m_owner.stock->createEntry(received(fifo, 10, 10)));
    runTask(m_owner.stock->createEntry(received(fifo, 10, 30)));
    StockExitInput exit;
    exit.productId = fifo;
    exit.quantity = 15;
    exit.withdrawalSectorId = m_sector;
    const StockMovement taken = runTask(m_owner.stock->createExit(exit));
    // Ten units of the first layer at 10,00 and five of the second at 30,00.
    QCOMPARE(scalar("select total_cost::text from public.stock_movements where id = $1",
                    {text(taken.id)}),
             QStringLiteral("250.00"));

    // The same exit under the average method costs the average.
    StockExitInput averageExit = exit;
    averageExit.productId = average;
    const StockMovement averaged = runTask(m_owner.stock->createExit(averageExit));
    // 15 units at the average of 20,00 built in the first part give 300,00.
    QCOMPARE(scalar("select total_cost::text from public.stock_movements where id = $1",
                    {text(averaged.id)}),
             QStringLiteral("300.00"));
}

void StockRepositoryTest::exitAboveStockIsRefusedAndChangesNothing()
{
    const QString productId = product(QStringLiteral("Pouco"), 3);
    StockExitInput exit;
    exit.productId = productId;
    exit.quantity = 4;
    exit.withdrawalSectorId = m_sector;
    // 4 is more than the opening stock of 3.
    QCOMPARE(failureOf(m_owner.stock->createExit(exit)), insufficient);
    QCOMPARE(stockOf(productId), 3.0);
    // The refused exit left no exit row behind.
    QCOMPARE(scalar("select count(*) from public.stock_movements where product_id = $1 "
                    "and type = 'exit'",
                    {text(productId)}),
             QStringLiteral("0"));
}

void StockRepositoryTest::adjustmentSetsTheStockToTheCount()
{
    const QString productId = product(QStringLiteral("Contado"), 10, 2);
    // The movement is the count minus the stock: 7 − 10 = −3.
    const StockMovement loss = runTask(m_owner.stock->createAdjustment(
        productId, 7, QStringLiteral("Quebra na prateleira"), std::nullopt));
    QCOMPARE(loss.quantity, -3.0);
    QCOMPARE(stockOf(productId), 7.0);

    // A count of zero is accepted and removes the remaining 7.
    const StockMovement toZero = runTask(m_owner.stock->createAdjustment(
        productId, 0, QStringLiteral("Vencidos"), QStringLiteral("descartados")));
    QCOMPARE(toZero.quantity, -7.0);
    QCOMPARE(stockOf(productId), 0.0);

    // A two-letter reason is refused, and the stock stays at zero.
    QCOMPARE(failureOf(m_owner.stock->createAdjustment(productId, 2, QStringLiteral("ab"),
                                                       std::nullopt)),
             QStringLiteral("Informe o motivo do cancelamento."));
    QCOMPARE(stockOf(productId), 0.0);
}

void StockRepositoryTest::cancellationsGiveBackStockCostAndMoneyOnce()
{
    const QString productId = product(QStringLiteral("Estornável"));
    // Three layers: 10 at 10,00, a paid 10 at 30,00, and 5 at 20,00 owed in two installments.
    runTask(m_owner.stock->createEntry(received(productId, 10, 10)));
    const StockEntry paid = runTask(m_owner.stock->createEntry(received(productId, 10, 30)));
    const StockEntry owed = runTask(m_owner.stock->createEntry(
        received(productId, 5, 20), PayableTerms{QDate(2025, 6, 1), {0, 30}}));

    runTask(m_owner.stock->cancelEntry(paid.id, QStringLiteral("Devolvido ao fornecedor")));
    QCOMPARE(stockOf(productId), 15.0);
    // What remains: ten units at 10,00 and five at 20,00.
    QCOMPARE(averageCostOf(productId).value_or(-1), 13.3333);
    // The paid entry's outflow is reversed rather than deleted.
    QCOMPARE(scalar("select status from public.financial_movements where reference_id = $1",
                    {text(paid.id)}),
             QStringLiteral("reversed"));

    runTask(m_owner.stock->cancelEntry(owed.id, QStringLiteral("Pedido errado")));
    // Canceling the owed entry removes its 5 units: 15 − 5 = 10.
    QCOMPARE(stockOf(productId), 10.0);
    // Both installments of the owed entry are canceled.
    QCOMPARE(scalar("select string_agg(status, ',') from public.accounts_payable "
                    "where stock_entry_id = $1",
                    {text(owed.id)}),
             QStringLiteral("canceled,canceled"));
    // A second cancellation is refused with the status message and gives nothing back again.
    QCOMPARE(failureOf(m_owner.stock->cancelEntry(owed.id, QStringLiteral("De novo"))),
             invalidStatus);
    QCOMPARE(stockOf(productId), 10.0);

    StockExitInput exit;
    exit.productId = productId;
    exit.quantity = 4;
    exit.withdrawalSectorId = m_sector;
    // This exit takes 4 of the 10 units left, which all cost 10,00.
    const StockMovement taken = runTask(m_owner.stock->createExit(exit));
    // A reason made only of spaces is refused like a missing one.
    QCOMPARE(failureOf(m_owner.stock->cancelExit(taken.id, QStringLiteral("  "))),
             QStringLiteral("Informe o motivo do cancelamento."));
    runTask(m_owner.stock->cancelExit(taken.id, QStringLiteral("Saída lançada em dobro")));
    QCOMPARE(stockOf(productId), 10.0);
    // The canceled exit returns its units at the cost they left with, so the average stays at 10.
    QCOMPARE(averageCostOf(productId).value_or(-1), 10.0);
    QCOMPARE(failureOf(m_owner.stock->cancelExit(taken.id, QStringLiteral("De novo"))),
             invalidStatus);
    QCOMPARE(stockOf(productId), 10.0);
}

void StockRepositoryTest::repeatedEntryRequestReceivesTheGoodsOnce()
{
    const QString productId = product(QStringLiteral("Repetido"));
    StockEntryInput input = received(productId, 6, 5);
    // A fresh request id; the second call with the same input returns the first entry instead of
    // creating another.
    input.requestId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const StockEntry first = runTask(m_owner.stock->createEntry(input));
    const StockEntry again = runTask(m_owner.stock->createEntry(input));
    QCOMPARE(again.id, first.id);
    QCOMPARE(stockOf(productId), 6.0);
    // Only one outflow exists, so the repeated request booked no second payment.
    QCOMPARE(scalar("select count(*) from public.financial_movements where reference_id = $1",
                    {text(first.id)}),
             QStringLiteral("1"));
}

void StockRepositoryTest::concurrentExitsNeverTakeStockBelowZero()
{
    // An opening stock of 5 against eight exits of 1 each: exactly five can succeed.
    const QString productId = product(QStringLiteral("Disputado"), 5, 3);
    std::vector<QCoro::Task<QString>> attempts;
    for (int i = 0; i < 8; ++i) {
        StockExitInput exit;
        exit.productId = productId;
        exit.quantity = 1;
        exit.withdrawalSectorId = m_sector;
        attempts.push_back(outcomeOf(m_owner.stock->createExit(exit)));
    }
    // All eight calls are already started before the gathering begins, so they compete on the
    // backend.
    const QStringList outcomes = runTask(allOutcomes(std::move(attempts)));
    QCOMPARE(outcomes.count(QString()), 5);
    QCOMPARE(outcomes.count(insufficient), 3);
    QCOMPARE(stockOf(productId), 0.0);
}

void StockRepositoryTest::entriesAndExitsAtOnceNeverDeadlock()
{
    // Both products start at 20; each round adds one and takes one from each, so both end at 20.
    const QString first = product(QStringLiteral("Par A"), 20, 1);
    const QString second = product(QStringLiteral("Par B"), 20, 1);
    std::vector<QCoro::Task<QString>> attempts;
    // Entries run first on the first product and then on the second, while the exits take the
    // opposite order, so the calls on the two products cross each other.
    for (int round = 0; round < 4; ++round) {
        attempts.push_back(outcomeOf(m_owner.stock->createEntry(received(first, 1, 2))));
        attempts.push_back(outcomeOf(m_clerk.stock->createEntry(received(second, 1, 2))));
        StockExitInput exit;
        exit.quantity = 1;
        exit.withdrawalSectorId = m_sector;
        exit.productId = second;
        attempts.push_back(outcomeOf(m_owner.stock->createExit(exit)));
        exit.productId = first;
        attempts.push_back(outcomeOf(m_owner.stock->createExit(exit)));
    }
    const QStringList outcomes = runTask(allOutcomes(std::move(attempts)));
    // Every call must succeed; any refusal message would break this equality.
    QCOMPARE(outcomes, QStringList(outcomes.size(), QString()));
    QCOMPARE(stockOf(first), 20.0);
    QCOMPARE(stockOf(second), 20.0);
}

void StockRepositoryTest::listsShowTheirOwnKindNewestFirst()
{
    const QString productId = product(QStringLiteral("Listado"), 5, 1);
    StockEntryInput older = received(productId, 1, 1);
    // A date in the past, while the other entry takes the current time, so the older one must list
    // below the recent one.
    older.effectiveAt = QDateTime(QDate(2024, 1, 10), QTime(8, 0));
    const StockEntry old = runTask(m_owner.stock->createEntry(older));
    const StockEntry recent = runTask(m_owner.stock->createEntry(received(productId, 1, 1)));
    StockExitInput exit;
    exit.productId = productId;
    exit.quantity = 1;
    exit.withdrawalSectorId = m_sector;
    const StockMovement taken = runTask(m_owner.stock->createExit(exit));
    // The stock is 5 + 1 + 1 − 1 = 6, and a count of 11 makes this adjustment +5.
    runTask(m_owner.stock->createAdjustment(productId, 11, QStringLiteral("Achados"), std::nullopt));

    const QList<StockEntry> entries = runTask(m_owner.stock->listEntries());
    qsizetype recentAt = -1;
    qsizetype oldAt = -1;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (entries.at(i).id == recent.id)
            recentAt = i;
        if (entries.at(i).id == old.id)
            oldAt = i;
    }
    // The recent entry must appear before the older one.
    QVERIFY(recentAt >= 0 && oldAt > recentAt);
    // The local time sent is read in the organization's zone.
    const QTimeZone zone(scalar("select time_zone from public.organizations where id = $1",
                                {text(m_owner.organizationId)})
                             .toUtf8());
    QCOMPARE(entries.at(oldAt).effectiveAt.toTimeZone(zone).toString(Qt::ISODate),
             QStringLiteral("2024-01-10T08:00:00-03:00"));

    const QList<StockMovement> exits = runTask(m_owner.stock->listExits());
    QVERIFY(!exits.isEmpty());
    // The newest exit is the one just made.
    QCOMPARE(exits.first().id, taken.id);
    QCOMPARE(exits.first().withdrawalSectorName, QStringLiteral("Cozinha"));
    // Every listed exit carries a sector name.
    for (const StockMovement &movement : exits)
        QVERIFY(movement.withdrawalSectorName.has_value());
    const QList<StockMovement> adjustments = runTask(m_owner.stock->listAdjustments());
    QVERIFY(!adjustments.isEmpty());
    // The newest adjustment is the +5 from the count above.
    QCOMPARE(adjustments.first().quantity, 5.0);
    // The adjustments list never includes the exit.
    for (const StockMovement &movement : adjustments)
        QVERIFY(movement.id != taken.id);
}

void StockRepositoryTest::otherOrganizationsAndMissingPermissionsChangeNothing()
{
    const QString productId = product(QStringLiteral("Alheio"), 5, 1);
    const StockEntry entry = runTask(m_owner.stock->createEntry(received(productId, 1, 1)));

    // To the other organization the owner's product does not exist, so it gets not-found rather
    // than a permission error.
    QCOMPARE(failureOf(m_other.stock->createEntry(received(productId, 1, 1))), notFound);
    QCOMPARE(failureOf(m_other.stock->cancelEntry(entry.id, QStringLiteral("Não é meu"))),
             notFound);
    // The other organization's entry list does not contain the owner's entry.
    for (const StockEntry &seen : runTask(m_other.stock->listEntries()))
        QVERIFY(seen.id != entry.id);

    // The clerk receives goods but neither takes them out nor books payables.
    StockExitInput exit;
    // The clerk's exit targets a product in the clerk's own organization, so only the missing
    // permission can refuse it.
    exit.productId = productId;
    exit.quantity = 1;
    exit.withdrawalSectorId = m_sector;
    // Without an exit permission, the clerk's exit is denied.
    QCOMPARE(failureOf(m_clerk.stock->createExit(exit)), denied);
    // The clerk may register entries without terms, as the deadlock test does, but booking
    // payables is denied.
    QCOMPARE(failureOf(m_clerk.stock->createEntry(received(productId, 1, 1),
                                                  PayableTerms{QDate(2025, 1, 1), {0}})),
             denied);
    // 5 opening units plus the owner's single entry; no refused call changed the stock.
    QCOMPARE(stockOf(productId), 6.0);
}

VENDIMO_TEST_MAIN(StockRepositoryTest, QCoreApplication)
#include "stock_repository_test.moc"
