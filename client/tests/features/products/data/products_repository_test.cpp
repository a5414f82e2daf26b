/*
 * Runs ProductsRepository against the test backend as three signed-in members: an owner, the owner
 * of a separate organization, and a clerk joined to the owner's organization with only
 * view_products and register_sales. initTestCase creates the accounts. signIn gives each member
 * its own SupabaseClient with isolated session options, signs it in and reads its organization id
 * from get_session_context. The tests share these members and the owner's catalog, so products
 * created in one test also appear in later lists. Failures are compared through the user-facing
 * message that failureOf returns, where an empty string means the call succeeded.
 */
#include "features/products/data/products_repository.h"
#include "shared/data/supabase_auth_repository.h"
#include "shared/data/supabase_client.h"
#include "shared/errors/app_failure.h"
#include "shared/errors/map_error.h"

#include "support/failure_of.h"
#include "support/task_runner.h"
#include "support/test_accounts.h"
#include "support/test_backend_client.h"
#include "support/test_main.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QTemporaryDir>

#include <memory>

using testsupport::failureOf;
using testsupport::runTask;

namespace {

// Password for every account created here and for each sign-in.
const QString password = QStringLiteral("senha-certa-1");

// A signed-in client and the products repository over it.
struct Member
{
    // Declared before products, so products, built over client.get(), is destroyed first.
    std::unique_ptr<SupabaseClient> client;
    std::unique_ptr<ProductsRepository> products;
    // Read from get_session_context at sign-in; left empty when the reply lacks it.
    QString organizationId;
};

// Minimal product input; the price defaults to 10.
ProductInput named(const QString &name, const QString &unitId, double price = 10)
{
    ProductInput input;
    input.name = name;
    input.unitId = unitId;
    input.salePrice = price;
    return input;
}

const QString unitId = QStringLiteral("00000000-0000-4000-8000-000000000001");
// Second unit id, used for the product stocked with 2.5.
const QString kiloId = QStringLiteral("00000000-0000-4000-8000-000000000002");
// Message expected whenever a member lacks the permission for a write.
const QString denied = QStringLiteral("Você não tem permissão para esta operação.");
// Message expected when the product is absent or belongs to another organization.
const QString notFound = QStringLiteral("Registro não encontrado.");

} // namespace

// The products repository against the real backend: what it sends is what the backend
// stores, scoped to the caller's organization and refused without the permission.
class ProductsRepositoryTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void searchIgnoresAccentsAndTakesWildcardsLiterally();
    void barcodesAreUniquePerOrganization();
    void imagesAndSuppliersAreReplacedExactly();
    void deletionIsRefusedWithStockOrHistory();
    void priceChangesAreKeptNewestFirst();
    void memberWithoutPermissionChangesNothing();
    void anotherOrganizationSeesNothing();
    void lookupsListSystemUnitsFirst();

private:
    Member signIn(const QString &email, const QString &key);
    QString supplier(Member &member, const QString &name);

    QTemporaryDir m_sessions;
    Member m_owner;
    Member m_other;
    Member m_clerk;
};

// Order matters: the client is initialized before sign-in, and the repository is built afterwards
// over the signed-in client. Each key gives the member its own session under m_sessions.
Member ProductsRepositoryTest::signIn(const QString &email, const QString &key)
{
    Member member;
    member.client = std::make_unique<SupabaseClient>(
        testsupport::backendUrl(), testsupport::backendAnonKey(),
        testsupport::isolatedOptions(m_sessions.path(), key));
    runTask(member.client->initialize());
    runTask(SupabaseAuthRepository(member.client.get()).signInWithPassword(email, password));
    member.products = std::make_unique<ProductsRepository>(member.client.get());
    const QJsonValue context = runTask(member.client->rpc(QStringLiteral("get_session_context")));
    // Missing keys in the reply yield an empty string.
    member.organizationId =
        context.toObject().value(QLatin1String("organization")).toObject().value("id").toString();
    return member;
}

QString ProductsRepositoryTest::supplier(Member &member, const QString &name)
{
    // Creates a supplier with only a name; every other parameter goes as JSON null. Returns the
    // new supplier's id.
    const QJsonValue created = runTask(member.client->rpc(
        QStringLiteral("create_supplier"),
        {{"p_name", name}, {"p_trade_name", QJsonValue()}, {"p_document", QJsonValue()},
         {"p_phone", QJsonValue()}, {"p_email", QJsonValue()}, {"p_address", QJsonValue()},
         {"p_notes", QJsonValue()}}));
    return created.toObject().value(QLatin1String("id")).toString();
}

void ProductsRepositoryTest::initTestCase()
{
    QVERIFY(m_sessions.isValid());
    testsupport::useTestBackend();
    const QString ownerEmail = testsupport::createAccount(m_sessions.path(), "dona", password);
    const QString otherEmail = testsupport::createAccount(m_sessions.path(), "vizinho", password);
    m_owner = signIn(ownerEmail, QStringLiteral("owner"));
    m_other = signIn(otherEmail, QStringLiteral("other"));
    testsupport::AccountOptions clerk;
    // The clerk joins the owner's organization instead of getting one of its own.
    clerk.joinOrganizationId = m_owner.organizationId;
    clerk.permissions = {QStringLiteral("view_products"), QStringLiteral("register_sales")};
    const QString clerkEmail =
        testsupport::createAccount(m_sessions.path(), "caixa", password, clerk);
    m_clerk = signIn(clerkEmail, QStringLiteral("clerk"));
}

void ProductsRepositoryTest::searchIgnoresAccentsAndTakesWildcardsLiterally()
{
    ProductsRepository &products = *m_owner.products;
    ProductInput bread = named(QStringLiteral("Pão de Queijo Mineiro"), unitId);
    bread.barcode = QStringLiteral("7891000100103");
    runTask(products.create(bread, 0));
    runTask(products.create(named(QStringLiteral("Leve 50% Sabão"), unitId), 0));
    runTask(products.create(named(QStringLiteral("Leve 500 Sabonetes"), unitId), 0));
    runTask(products.create(named(QStringLiteral("Caixa_Grande"), unitId), 0));
    runTask(products.create(named(QStringLiteral("Caixa Grande"), unitId), 0));

    // Lists with the search as the filter's second field and collects the names in returned order.
    const auto namesFor = [&](const QString &search) {
        QStringList names;
        for (const Product &product : runTask(products.list({{}, search, {}})))
            names.append(product.name);
        return names;
    };
    // Case and accents are ignored: "PAO" matches "Pão".
    QCOMPARE(namesFor(QStringLiteral("PAO de queijo")), QStringList{"Pão de Queijo Mineiro"});
    QCOMPARE(namesFor(QStringLiteral("sabão")),
             QStringList{"Leve 50% Sabão"});
    // "%" is taken literally: "50%" matches "Leve 50% Sabão" but not "Leve 500 Sabonetes".
    QCOMPARE(namesFor(QStringLiteral("50%")), QStringList{"Leve 50% Sabão"});
    // "_" is taken literally too, so "Caixa Grande" is not matched.
    QCOMPARE(namesFor(QStringLiteral("caixa_")), QStringList{"Caixa_Grande"});
    QCOMPARE(namesFor(QStringLiteral("7891000100103")), QStringList{"Pão de Queijo Mineiro"});
    // A barcode matches whole, never as a part.
    QCOMPARE(namesFor(QStringLiteral("78910001")), QStringList());
    // A search made only of spaces, a comma and parentheses filters nothing and returns the whole
    // list.
    QCOMPARE(namesFor(QStringLiteral(" ,() ")).size(), runTask(products.list({})).size());

    const std::optional<Product> found = runTask(products.findByBarcode("7891000100103"));
    QVERIFY(found.has_value());
    QCOMPARE(found->name, QStringLiteral("Pão de Queijo Mineiro"));
    // An unknown barcode gives nullopt, not a failure.
    QVERIFY(!runTask(products.findByBarcode("0000")).has_value());
}

void ProductsRepositoryTest::barcodesAreUniquePerOrganization()
{
    ProductInput first = named(QStringLiteral("Arroz 5 kg"), unitId);
    first.barcode = QStringLiteral("7896000000011");
    runTask(m_owner.products->create(first, 0));
    ProductInput second = named(QStringLiteral("Arroz integral"), unitId);
    second.barcode = first.barcode;
    // The second product reuses the first one's barcode in the same organization.
    QCOMPARE(failureOf(m_owner.products->create(second, 0)),
             QStringLiteral("Já existe um produto com este código de barras."));
    // Another shop may sell the same article under the same code.
    QCOMPARE(failureOf(m_other.products->create(second, 0)), QString());
}

void ProductsRepositoryTest::imagesAndSuppliersAreReplacedExactly()
{
    ProductsRepository &products = *m_owner.products;
    const QString id = runTask(products.create(named(QStringLiteral("Vaso de barro"), unitId), 0));
    const QStringList three = {QStringLiteral("products/c.jpg"), QStringLiteral("products/a.jpg"),
                               QStringLiteral("products/b.jpg")};
    runTask(products.setImages(id, three));
    // Paths come back in the order given, not sorted, and the cover is the first of them.
    QCOMPARE(runTask(products.getById(id)).imagePaths, three);
    QCOMPARE(runTask(products.list({{}, QStringLiteral("vaso de barro"), {}})).first().coverPath(),
             std::optional<QString>(three.first()));
    // Setting two paths drops the third and keeps the new order.
    runTask(products.setImages(id, {three.at(2), three.at(0)}));
    QCOMPARE(runTask(products.getById(id)).imagePaths, (QStringList{three.at(2), three.at(0)}));

    const QString clay = supplier(m_owner, QStringLiteral("Olaria Sul"));
    const QString paint = supplier(m_owner, QStringLiteral("Tintas Norte"));
    const QString glass = supplier(m_owner, QStringLiteral("Vidraçaria"));
    runTask(products.setSuppliers(id, {paint, clay}));
    // Sorted so the comparison ignores the order the links come back in.
    const auto supplierIds = [&] {
        QStringList ids;
        for (const ProductSupplier &linked : runTask(products.getById(id)).suppliers)
            ids.append(linked.id);
        ids.sort();
        return ids;
    };
    QStringList expected{paint, clay};
    expected.sort();
    QCOMPARE(supplierIds(), expected);
    runTask(products.setSuppliers(id, {glass}));
    QCOMPARE(supplierIds(), QStringList{glass});
    // An empty list removes every supplier link.
    runTask(products.setSuppliers(id, {}));
    QCOMPARE(supplierIds(), QStringList());
}

void ProductsRepositoryTest::deletionIsRefusedWithStockOrHistory()
{
    ProductsRepository &products = *m_owner.products;
    ProductInput stocked = named(QStringLiteral("Farinha"), kiloId);
    stocked.purchasePrice = 3.5;
    // Created with 2.5 in stock, which getById reports back.
    const QString withStock = runTask(products.create(stocked, 2.5));
    QCOMPARE(runTask(products.getById(withStock)).currentStock, 2.5);
    QCOMPARE(failureOf(products.remove(withStock)),
             QStringLiteral("Produto com estoque diferente de zero não pode ser excluído."));

    const QString priced = runTask(products.create(named(QStringLiteral("Fubá"), unitId), 0));
    // Only a price change is recorded, yet that history alone blocks deletion.
    runTask(products.updatePrice(priced, std::nullopt, 12));
    QCOMPARE(failureOf(products.remove(priced)),
             QStringLiteral("Produto com histórico não pode ser excluído. Use a inativação."));

    const QString plain = runTask(products.create(named(QStringLiteral("Polvilho"), unitId), 0));
    // A product with neither stock nor history is deleted, and a later read reports it as not
    // found.
    QCOMPARE(failureOf(products.remove(plain)), QString());
    QCOMPARE(failureOf(products.getById(plain)), notFound);
}

void ProductsRepositoryTest::priceChangesAreKeptNewestFirst()
{
    ProductsRepository &products = *m_owner.products;
    const QString id = runTask(products.create(named(QStringLiteral("Mel"), unitId, 20), 0));
    // updatePrice returns the price it replaced: first 20, then 22.5.
    QCOMPARE(runTask(products.updatePrice(id, QStringLiteral("Reajuste"), 22.5)), 20.0);
    QCOMPARE(runTask(products.updatePrice(id, std::nullopt, 21)), 22.5);
    const QList<PriceHistoryEntry> history = runTask(products.priceHistory(id));
    QCOMPARE(history.size(), 2);
    // Newest first: entry 0 is the 22.5→21 change, and entry 1 is the 20→22.5 change with its
    // reason.
    QCOMPARE(history.at(0).newPrice, 21.0);
    QCOMPARE(history.at(1).oldPrice, 20.0);
    QCOMPARE(history.at(1).reason, std::optional<QString>(QStringLiteral("Reajuste")));
    QCOMPARE(runTask(products.getById(id)).salePrice, 21.0);
}

void ProductsRepositoryTest::memberWithoutPermissionChangesNothing()
{
    const QString id =
        runTask(m_owner.products->create(named(QStringLiteral("Queijo canastra"), unitId, 50), 0));
    ProductsRepository &clerk = *m_clerk.products;
    // Every member reads the catalog.
    QCOMPARE(runTask(clerk.getById(id)).name, QStringLiteral("Queijo canastra"));

    // Every write the clerk tries fails with the same permission message.
    QCOMPARE(failureOf(clerk.create(named(QStringLiteral("Intruso"), unitId), 0)), denied);
    QCOMPARE(failureOf(clerk.update(id, named(QStringLiteral("Renomeado"), unitId, 50))), denied);
    QCOMPARE(failureOf(clerk.setStatus(id, QStringLiteral("inactive"))), denied);
    QCOMPARE(failureOf(clerk.remove(id)), denied);
    QCOMPARE(failureOf(clerk.updatePrice(id, std::nullopt, 1)), denied);
    QCOMPARE(failureOf(clerk.setCostMethod(id, QStringLiteral("fifo"))), denied);
    QCOMPARE(failureOf(clerk.setCatalog(id, true)), denied);
    QCOMPARE(failureOf(clerk.setCreatePayable(id, true)), denied);
    QCOMPARE(failureOf(clerk.setImages(id, {QStringLiteral("products/x.jpg")})), denied);
    QCOMPARE(failureOf(clerk.setSuppliers(id, {})), denied);

    // The owner re-reads the product to prove nothing changed. Cost method "avg", catalog off and
    // no images are its values as created here.
    const Product unchanged = runTask(m_owner.products->getById(id));
    QCOMPARE(unchanged.name, QStringLiteral("Queijo canastra"));
    QCOMPARE(unchanged.salePrice, 50.0);
    QVERIFY(unchanged.isActive());
    QCOMPARE(unchanged.costMethod, QStringLiteral("avg"));
    QVERIFY(!unchanged.showInCatalog);
    QVERIFY(unchanged.imagePaths.isEmpty());
    QVERIFY(runTask(m_owner.products->priceHistory(id)).isEmpty());
}

void ProductsRepositoryTest::anotherOrganizationSeesNothing()
{
    const QString id =
        runTask(m_owner.products->create(named(QStringLiteral("Doce de leite"), unitId, 15), 0));
    ProductsRepository &other = *m_other.products;
    // Other organization's products are absent from the list, not merely flagged.
    for (const Product &product : runTask(other.list({})))
        QVERIFY2(product.id != id, "a product of another organization was listed");
    QCOMPARE(failureOf(other.getById(id)), notFound);
    // Writes on a foreign product report not found rather than denied.
    QCOMPARE(failureOf(other.updatePrice(id, std::nullopt, 1)), notFound);
    QCOMPARE(failureOf(other.remove(id)), notFound);
    // Price history of a foreign product comes back empty instead of failing.
    QVERIFY(runTask(other.priceHistory(id)).isEmpty());
    QCOMPARE(runTask(m_owner.products->getById(id)).salePrice, 15.0);
}

void ProductsRepositoryTest::lookupsListSystemUnitsFirst()
{
    const QList<Unit> units = runTask(m_clerk.products->listUnits());
    // The clerk sees at least 8 units, and the first 8 are system units.
    QVERIFY(units.size() >= 8);
    for (int i = 0; i < 8; ++i)
        QVERIFY(units.at(i).isSystem);
    // The separate organization has no product sectors.
    QVERIFY(runTask(m_other.products->listProductSectors()).isEmpty());
}

// Uses QCoreApplication because these tests create no widgets.
VENDIMO_TEST_MAIN(ProductsRepositoryTest, QCoreApplication)
#include "products_repository_test.moc"
