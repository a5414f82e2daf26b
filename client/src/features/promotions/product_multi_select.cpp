/*
 * A modal picker over a given product list. Each product gets one row with a check box carrying
 * its elided name and its sale price, a text filter hides rows, and the confirm button shows how
 * many ids are ticked. The ticked ids live in m_selected, a set seeded from the ids passed in.
 * m_rowWidgets, m_order and m_names are parallel lists with one entry per product at the same
 * index, and both applyFilter and selectedIds rely on that. pick creates the dialog, awaits open
 * and turns its result into an optional list.
 */
#include "features/promotions/product_multi_select.h"

#include "app/theme/app_colors.h"
#include "app/theme/app_typography.h"
#include "shared/models/product.h"
#include "shared/utils/formats.h"
#include "shared/widgets/check_box.h"
#include "shared/widgets/text_field.h"
#include "shared/widgets/text_label.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int pickerWidth = 360;
// With the title, the filter and the buttons, the panel comes to 420 px.
constexpr int listHeight = 196;
// Names wider than this many pixels in BodyLarge are cut with an ellipsis; the tooltip keeps the
// full name.
constexpr int nameWidth = 180;

} // namespace

ProductMultiSelect::ProductMultiSelect(QWidget *context, const QList<Product> &products,
                                       const QStringList &selectedIds)
    : MaterialDialog(context, QStringLiteral("Produtos da promoção"))
    , m_selected(selectedIds.cbegin(), selectedIds.cend())
{
    setPanelWidth(pickerWidth);
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    m_filter = new TextField;
    m_filter->setPlaceholderText(QStringLiteral("Filtrar produto..."));
    m_filter->setLeadingIconName(QStringLiteral("search"));
    m_filter->setDense(true);
    layout->addWidget(m_filter);

    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFixedHeight(listHeight);
    auto *list = new QWidget;
    m_rows = new QVBoxLayout(list);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);

    const QFontMetrics metrics(AppTypography::font(TextStyle::BodyLarge));
    for (const Product &product : products) {
        auto *row = new QWidget;
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
        auto *check = new CheckBox(metrics.elidedText(product.name, Qt::ElideRight, nameWidth));
        check->setToolTip(product.name);
        // A product whose id was passed in starts ticked.
        check->setChecked(m_selected.contains(product.id));
        // Copied out and captured by value, because product is a reference into the loop's list.
        const QString id = product.id;
        connect(check, &CheckBox::toggled, this, [this, id](bool on) {
            if (on)
                m_selected.insert(id);
            else
                m_selected.remove(id);
            updateConfirmText();
        });
        line->addWidget(check, 1);
        line->addWidget(makeTextLabel(formatMoney(product.salePrice), TextStyle::BodyMedium,
                                      AppColors::onSurfaceVariant));
        m_rows->addWidget(row);
        // These three appends keep the parallel lists aligned with the rows, so index i names the
        // same product in each.
        m_rowWidgets.append(row);
        m_order.append(product.id);
        m_names.append(product.name);
    }
    // Sits after every row. It shows only when the filter hides all rows, and also from the start
    // when the product list is empty.
    m_empty = makeTextLabel(QStringLiteral("Nenhum produto encontrado."), TextStyle::BodyMedium,
                            AppColors::onSurfaceVariant, LabelFlag::Centred);
    m_rows->addWidget(m_empty);
    m_rows->addStretch(1);
    scroll->setWidget(list);
    // After setWidget, which turns the list's background on.
    scroll->viewport()->setAutoFillBackground(false);
    list->setAutoFillBackground(false);
    layout->addWidget(scroll);
    setContent(content);

    // Cancelling finishes with an invalid QVariant, which pick turns into std::nullopt.
    addAction(QStringLiteral("Cancelar"), QVariant());
    // Created with no text because updateConfirmText fills it in at the end of the constructor.
    m_confirm = addButton(QString(), MaterialButton::Variant::Filled);
    connect(m_confirm, &MaterialButton::clicked, this,
            [this] { done(QVariant(this->selectedIds())); });
    connect(m_filter, &TextField::textChanged, this, &ProductMultiSelect::applyFilter);
    // An empty filter shows every row, and the empty label is hidden unless there are no products.
    applyFilter(QString());
    updateConfirmText();
}

QList<CheckBox *> ProductMultiSelect::visibleChecks() const
{
    QList<CheckBox *> checks;
    for (QWidget *row : m_rowWidgets) {
        // isHidden is used instead of isVisible, so rows count as shown even while the dialog
        // itself is not on screen.
        if (!row->isHidden())
            checks.append(row->findChild<CheckBox *>());
    }
    return checks;
}

QStringList ProductMultiSelect::selectedIds() const
{
    // In the products' order, so the result does not depend on the order of the ticks.
    QStringList ids;
    for (const QString &id : m_order) {
        if (m_selected.contains(id))
            ids.append(id);
    }
    // Ids of products no longer active stay chosen until unticked elsewhere.
    for (const QString &id : m_selected) {
        if (!m_order.contains(id))
            ids.append(id);
    }
    return ids;
}

void ProductMultiSelect::applyFilter(const QString &text)
{
    const QString query = text.trimmed();
    int shown = 0;
    for (qsizetype i = 0; i < m_rowWidgets.size(); ++i) {
        // A blank filter matches every row. Otherwise it matches a case-insensitive substring of
        // the full name, not of the elided label.
        const bool match = query.isEmpty() || m_names.at(i).contains(query, Qt::CaseInsensitive);
        m_rowWidgets.at(i)->setHidden(!match);
        shown += match ? 1 : 0;
    }
    m_empty->setHidden(shown > 0);
}

void ProductMultiSelect::updateConfirmText()
{
    // The count includes chosen ids that have no row in the list.
    m_confirm->setText(QStringLiteral("Confirmar (%1)").arg(m_selected.size()));
}

QCoro::Task<std::optional<QStringList>>
ProductMultiSelect::pick(QWidget *context, QList<Product> products, QStringList selectedIds)
{
    auto *dialog = new ProductMultiSelect(context, products, selectedIds);
    const QVariant result = co_await dialog->open();
    // Esc, the scrim and "Cancelar" give an invalid result; an empty selection is valid.
    if (!result.isValid())
        co_return std::nullopt;
    co_return result.toStringList();
}
