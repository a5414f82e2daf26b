// The products page over 10,000 products of the test backend: from the moment the response is
// in hand to the first frame of the page, against parsing that same response into products.
// Both are measured in one run (median of a few rounds) and printed with their ratio, so the
// figure says what the page adds to the parsing any reader of the response pays.
#include "app/theme/app_theme.h"
#include "features/products/products_page.h"
#include "shared/data/supabase_auth_repository.h"
#include "shared/data/supabase_bootstrap.h"
#include "shared/data/supabase_client.h"
#include "shared/data/supabase_session_repository.h"
#include "shared/models/product.h"
#include "shared/providers/session_provider.h"
#include "shared/widgets/item_list.h"

#include "support/task_runner.h"
#include "support/test_accounts.h"
#include "support/test_backend_client.h"
#include "test_backend.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QListView>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int productCount = 10'000;
constexpr int rounds = 7;
const QString password = QStringLiteral("senha-certa-1");

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// What the products read does with a response body.
QList<Product> parse(const QByteArray &body)
{
    const QJsonArray rows = QJsonDocument::fromJson(body).array();
    QList<Product> products;
    products.reserve(rows.size());
    for (const QJsonValue &row : rows)
        products.append(Product::fromJson(row.toObject()));
    return products;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AppTheme::applyLight(app);
    using testsupport::runTask;

    QTemporaryDir sessions;
    testsupport::useTestBackend();
    const QString email = testsupport::createAccount(sessions.path(), "bancada", password);
    testsupport::openBackend(sessions.path(), QStringLiteral("bench"));
    SupabaseAuthRepository auth;
    runTask(auth.signInWithPassword(email, password));
    SupabaseSessionRepository sessionRepository;
    SessionProvider session(sessionRepository, auth);
    runTask(session.load());
    if (!session.context()) {
        std::fprintf(stderr, "products_page_bench: no session\n");
        return 1;
    }
    // Seeded as the operator in one statement: ten thousand procedure calls would only time
    // the seeding.
    vendimo::test::sql(
        "insert into public.products (organization_id, name, unit_id, sale_price, current_stock, "
        "min_stock, barcode) "
        "select $1::uuid, 'Produto ' || lpad(g::text, 5, '0'), "
        "'00000000-0000-4000-8000-000000000001'::uuid, (g % 90) + 3.9, g % 40, 10, "
        "'789' || lpad(g::text, 10, '0') from generate_series(1, 10000) g",
        {testsupport::text(session.context()->organizationId())});

    const QJsonArray rows
        = runTask(SupabaseBootstrap::client()
                      .from(QStringLiteral("products"))
                      .select(QStringLiteral("*, product_images(image_path, sort_order)"))
                      .eq(QStringLiteral("status"), QStringLiteral("active"))
                      .order(QStringLiteral("name"))
                      .rows());
    if (rows.size() != productCount) {
        std::fprintf(stderr, "products_page_bench: %lld products read\n",
                     static_cast<long long>(rows.size()));
        return 1;
    }
    const QByteArray body = QJsonDocument(rows).toJson(QJsonDocument::Compact);

    ProductsPage page(session);
    page.resize(1000, 760);
    page.show();
    QImage frame(page.size(), QImage::Format_ARGB32_Premultiplied);
    // The page's own first load, and one warm-up round outside the measurement.
    QEventLoop wait;
    QObject::connect(&page, &ProductsPage::loaded, &wait, &QEventLoop::quit);
    wait.exec();
    page.setProducts(parse(body));
    page.render(&frame);

    std::vector<double> parsing;
    std::vector<double> showing;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        QList<Product> parsed = parse(body);
        parsing.push_back(double(timer.nsecsElapsed()) / 1e6);

        page.setProducts({});
        timer.restart();
        page.setProducts(parse(body));
        page.list()->view()->doItemsLayout();
        page.render(&frame);
        showing.push_back(double(timer.nsecsElapsed()) / 1e6);
    }

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double parsed = median(parsing);
    const double shown = median(showing);
    std::printf("products_page  parse %d products %8.2f ms | response to first frame %8.2f ms | "
                "ratio %.2f | peak memory %ld MiB\n",
                productCount, parsed, shown, shown / parsed, usage.ru_maxrss / 1024);
    return 0;
}
