// The shared long list with 10,000 rows: building the records alone, against putting the same
// records into the list and painting its first frame. Prints the median of a few rounds and
// their ratio, measured in one run, so the figure says what the list adds to what any page
// already pays for its data.
#include "app/theme/app_theme.h"
#include "shared/widgets/item_list.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QListView>
#include <QPainter>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int rowCount = 10'000;
constexpr int rounds = 7;

std::vector<ListItem> buildRows()
{
    std::vector<ListItem> rows;
    rows.reserve(rowCount);
    for (int number = 0; number < rowCount; ++number) {
        ListItem row;
        row.id = number;
        row.title = QStringLiteral("Produto %1 — 5 kg").arg(number);
        row.subtitle = QStringLiteral("Código 789%1 · Estoque %2 un")
                           .arg(number, 10, 10, QLatin1Char('0'))
                           .arg(number % 120);
        row.trailingText = QStringLiteral("R$ %1,90").arg(number % 90 + 3);
        row.iconName = QStringLiteral("inventory_2");
        if (number % 2 == 0)
            row.picturePath = QStringLiteral("produtos/%1.jpg").arg(number % 97);
        if (number % 9 == 0)
            row.chips << ListChip{QStringLiteral("Estoque baixo"), ListTone::Error};
        rows.push_back(std::move(row));
    }
    return rows;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AppTheme::applyLight(app);

    ItemList list;
    list.resize(900, 700);
    QImage frame(list.size(), QImage::Format_ARGB32_Premultiplied);
    // One warm-up round loads fonts and the icon font outside the measurement.
    list.setItems(buildRows());
    list.render(&frame);

    std::vector<double> build;
    std::vector<double> show;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        std::vector<ListItem> rows = buildRows();
        build.push_back(double(timer.nsecsElapsed()) / 1e6);

        list.setItems({});
        rows = buildRows();
        timer.restart();
        list.setItems(std::move(rows));
        list.view()->doItemsLayout();
        list.render(&frame);
        show.push_back(double(timer.nsecsElapsed()) / 1e6);
    }

    const double built = median(build);
    const double shown = median(show);
    std::printf("item_list  build %d rows %8.2f ms | set + first frame %8.2f ms | ratio %.2f\n",
                rowCount, built, shown, shown / built);
    return 0;
}
