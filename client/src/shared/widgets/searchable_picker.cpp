/*
 * Builds the bottom-sheet content of a searchable list and filters it as the user types. The
 * constructor adds a header with a close button, a search TextField, and one ListRow per PickerRow
 * inside a scroll area; each ListRow is kept in m_rowWidgets at the same index as in m_rows.
 * Clicking a row closes the enclosing ModalOverlay with that row's index, while the close button
 * closes it with no index. Typing runs applyFilter, which shows only the rows that pass
 * pickerRowMatches, plus a "no result" line when nothing does.
 */
#include "shared/widgets/searchable_picker.h"

#include "app/theme/app_colors.h"
#include "app/theme/app_typography.h"
#include "app/theme/material_icon.h"
#include "shared/services/photo_uploader.h"
#include "shared/services/remote_image_loader.h"
#include "shared/utils/search_text.h"
#include "shared/widgets/bottom_sheet.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/list_row.h"
#include "shared/widgets/text_field.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kPictureSide = 36;
constexpr int kPictureRadius = 10;

// Lower case without accents: how the rows are compared with the typed search.
QString comparable(const QString &text)
{
    return stripDiacritics(text).toLower();
}

// Keeps only the digit characters: "12.3-4" gives "1234".
QString digitsOf(const QString &text)
{
    QString digits;
    for (const QChar c : text) {
        if (c.isDigit())
            digits.append(c);
    }
    return digits;
}

} // namespace

bool pickerRowMatches(const QString &typed, const PickerRow &row)
{
    // The same search term as every backend search, so a list filters here as it would there.
    const QString query = normalizeSearchTerm(typed).toLower();
    // Text that is empty once normalized shows every row.
    if (query.isEmpty())
        return true;
    if (comparable(row.label).contains(query) || comparable(row.subtitle).contains(query))
        return true;
    // The digits come from the raw typed text, not from the normalized query.
    const QString digits = digitsOf(typed);
    // With two or fewer digits only the text match counts. "123.456" gives "123456", which then
    // finds a label such as "123456".
    if (digits.size() <= 2)
        return false;
    return digitsOf(row.label).contains(digits) || digitsOf(row.subtitle).contains(digits);
}

SearchablePickerSheet::SearchablePickerSheet(const QString &title, const QString &searchLabel,
                                             QList<PickerRow> rows,
                                             const QString &imageFallbackAsset, QWidget *parent)
    : QWidget(parent)
    , m_rows(std::move(rows))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(24, 0, 12, 0);
    auto *titleLabel = new QLabel(title, this);
    titleLabel->setFont(AppTypography::font(TextStyle::TitleLarge));
    header->addWidget(titleLabel, 1);
    auto *close = new IconButton(QStringLiteral("close"), this);
    close->setToolTip(QStringLiteral("Fechar"));
    // If the sheet is not inside a ModalOverlay, nothing happens. Otherwise done is called with no
    // index.
    connect(close, &IconButton::clicked, this, [this] {
        if (ModalOverlay *sheet = ModalOverlay::of(this))
            sheet->done();
    });
    header->addWidget(close);
    layout->addLayout(header);

    m_search = new TextField(searchLabel, this);
    m_search->setLeadingIconName(QStringLiteral("search"));
    m_clear = m_search->addTrailingButton(QStringLiteral("close"), QStringLiteral("Limpar"));
    m_clear->hide();
    // Emptying the text fires textChanged, so applyFilter also shows every row again and hides
    // this button.
    connect(m_clear, &IconButton::clicked, m_search, [this] { m_search->setText(QString()); });
    connect(m_search, &TextField::textChanged, this, &SearchablePickerSheet::applyFilter);
    auto *searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(16, 0, 16, 0);
    searchRow->addWidget(m_search);
    layout->addLayout(searchRow);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The rows sit on the sheet's own surface.
    scroll->viewport()->setAutoFillBackground(false);
    auto *list = new QWidget(scroll);
    auto *listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(0);

    const QPixmap fallback = RemoteImageLoader::asset(imageFallbackAsset);
    const QPixmap check = MaterialIcon::pixmap(QStringLiteral("check"), QColor(AppColors::primary), 24);
    for (int i = 0; i < m_rows.size(); ++i) {
        const PickerRow &item = m_rows.at(i);
        // An empty second line keeps every row the same height.
        auto *row = new ListRow(item.label, item.subtitle.isEmpty() ? QStringLiteral(" ") : item.subtitle,
                                list);
        row->setDense(true);
        row->setClickable(true);
        row->setDividerVisible(true);
        // Only rows with a non-blank path get the fallback picture and a load. Rows without a path
        // have no leading picture.
        if (!item.imagePath.trimmed().isEmpty()) {
            row->setLeadingPicture(fallback, ListRow::PictureShape::Rounded, kPictureSide, kPictureRadius);
            // The load runs on its own, and the fallback stays until it is replaced.
            loadPicture(i, item.imagePath.trimmed());
        }
        if (item.selected) {
            auto *mark = new QLabel;
            mark->setPixmap(check);
            row->setTrailingWidget(mark);
        }
        // i is the row's index in m_rows, so the result names the same item even while the list is
        // filtered.
        connect(row, &ListRow::clicked, this, [this, i] {
            if (ModalOverlay *sheet = ModalOverlay::of(this))
                sheet->done(i);
        });
        listLayout->addWidget(row);
        m_rowWidgets.append(row);
    }
    m_empty = new QLabel(list);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    m_empty->setFont(AppTypography::font(TextStyle::BodyLarge));
    m_empty->setContentsMargins(24, 32, 24, 32);
    m_empty->hide();
    listLayout->addWidget(m_empty);
    // The stretch keeps a short list at the top of the scroll area.
    listLayout->addStretch(1);
    scroll->setWidget(list);
    // After setWidget, which turns the filling on.
    list->setAutoFillBackground(false);
    layout->addWidget(scroll, 1);

    // The sheet is shown after construction; the field takes the focus once it is on screen.
    QTimer::singleShot(0, m_search, [search = m_search] { search->lineEdit()->setFocus(); });
}

QCoro::Task<void> SearchablePickerSheet::loadPicture(int index, QString path)
{
    // The sheet may be closed and deleted while the picture loads. The result is then dropped.
    const QPointer<SearchablePickerSheet> self(this);
    try {
        const QImage picture = co_await RemoteImageLoader::load(PhotoUploader::publicUrl(path));
        // m_rowWidgets shares its indexes with m_rows, so index names the row that asked for the
        // picture.
        if (self)
            m_rowWidgets.at(index)->setLeadingPicture(QPixmap::fromImage(picture),
                                                      ListRow::PictureShape::Rounded, kPictureSide,
                                                      kPictureRadius);
    } catch (...) {
        // The fallback picture stays.
    }
}

void SearchablePickerSheet::applyFilter(const QString &typed)
{
    // The clear button shows only while there is typed text.
    m_clear->setVisible(!typed.isEmpty());
    int shown = 0;
    for (int i = 0; i < m_rows.size(); ++i) {
        const bool match = pickerRowMatches(typed, m_rows.at(i));
        m_rowWidgets.at(i)->setVisible(match);
        shown += match ? 1 : 0;
    }
    // Text of only spaces never shows the no-result line, even if no row is shown.
    const bool noResult = shown == 0 && !typed.trimmed().isEmpty();
    m_empty->setText(noResult ? QStringLiteral("Nenhum resultado para \"%1\".").arg(typed) : QString());
    m_empty->setVisible(noResult);
}

QList<int> SearchablePickerSheet::visibleRows() const
{
    QList<int> indexes;
    // isHidden rather than isVisible, so rows count even while the sheet itself is not on screen.
    for (int i = 0; i < m_rowWidgets.size(); ++i) {
        if (!m_rowWidgets.at(i)->isHidden())
            indexes.append(i);
    }
    return indexes;
}

ListRow *SearchablePickerSheet::row(int index) const
{
    return m_rowWidgets.value(index);
}

QString SearchablePickerSheet::emptyText() const
{
    // isHidden is used for the same reason as in visibleRows.
    return m_empty->isHidden() ? QString() : m_empty->text();
}

QCoro::Task<int> showSearchablePickerRows(QWidget *context, QString title, QString searchLabel,
                                          QList<PickerRow> rows, QString imageFallbackAsset)
{
    auto *sheet = new SearchablePickerSheet(title, searchLabel, std::move(rows), imageFallbackAsset);
    const QVariant chosen = co_await BottomSheet::showModal(context, sheet, 0.75);
    // When the sheet closes without an index, the QVariant is invalid and the result is -1.
    co_return chosen.isValid() ? chosen.toInt() : -1;
}
