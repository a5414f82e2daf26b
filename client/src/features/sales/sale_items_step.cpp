/*
 * Edits the shared cart in m_state.draft: barcode lookups, the product and service pickers, and
 * each line's minus, plus and discount buttons. Every edit ends in refresh(), which rebuilds all
 * rows from the cart, and a changed() signal. The barcode field's key presses go through
 * eventFilter, which counts printable keys in a KeystrokeDetector; each edit restarts a 120 ms
 * timer, and when it fires a scanner burst looks the code up, while hand-typed codes wait for
 * Enter. The form page calls takeTypedKey and takeBurstEnd from its own key handling, and
 * m_lookingUp keeps lookups one at a time.
 */
#include "features/sales/sale_items_step.h"

#include "app/theme/app_colors.h"
#include "app/theme/app_typography.h"
#include "features/sales/data/sales_repository.h"
#include "features/sales/sale_form_state.h"
#include "shared/errors/map_error.h"
#include "shared/utils/asset_names.h"
#include "shared/utils/formats.h"
#include "shared/utils/keystroke_detector.h"
#include "shared/widgets/card.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/material_button.h"
#include "shared/widgets/material_dialog.h"
#include "shared/widgets/searchable_picker.h"
#include "shared/widgets/snack_bar.h"
#include "shared/widgets/text_field.h"
#include "shared/widgets/text_label.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>

namespace {

// A scanner's code is whole once its keys stop for longer than they come.
constexpr int burstPauseMs = 120;
// Size of line glyphs and buttons; the detail row is also indented by it.
constexpr int iconSize = 20;

// Parts joined by " • "; a blank description is left out, leaving price and stock.
QString productSubtitle(const Product &product)
{
    QStringList parts;
    const QString description = product.description.value_or(QString()).trimmed();
    if (!description.isEmpty())
        parts << description;
    parts << formatMoney(product.salePrice)
          << QStringLiteral("estoque: ") + formatQty(product.currentStock);
    return parts.join(QStringLiteral(" • "));
}

QString serviceSubtitle(const Service &service)
{
    QStringList parts;
    const QString note = service.notes.value_or(QString()).trimmed();
    if (!note.isEmpty())
        parts << note;
    parts << formatMoney(service.salePrice) << QStringLiteral("serviço");
    return parts.join(QStringLiteral(" • "));
}

IconButton *lineButton(const QString &icon, const QString &toolTip, QWidget *parent)
{
    auto *button = new IconButton(icon, parent);
    button->setToolTip(toolTip);
    button->setIconSize(iconSize);
    return button;
}

// The discount of one line, typed in reais: the text as typed, or none when cancelled.
class LineDiscountDialog : public MaterialDialog
{
public:
    // A current discount is shown with two decimals and a comma; e.g. 2.5 becomes "2,50".
    LineDiscountDialog(QWidget *context, const QString &item, double current)
        : MaterialDialog(context, QStringLiteral("Desconto — ") + item)
    {
        m_field = new TextField(QStringLiteral("Desconto em R$"));
        m_field->setPrefixText(QStringLiteral("R$ "));
        m_field->lineEdit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        if (current > 0)
            m_field->setText(
                QString::number(current, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(',')));
        setContent(m_field);
        // Cancel ends with an invalid QVariant, which editLineDiscount reads as no change.
        addAction(QStringLiteral("Cancelar"), QVariant());
        MaterialButton *ok = addButton(QStringLiteral("OK"), MaterialButton::Variant::Filled);
        // OK and Return both end with the raw text; sale_pricing parses it.
        connect(ok, &MaterialButton::clicked, this, [this] { done(m_field->text()); });
        connect(m_field, &TextField::returnPressed, this, [this] { done(m_field->text()); });
        // Deferred to the event loop so the focus lands once the dialog is up.
        QTimer::singleShot(0, m_field, [field = m_field] { field->setFocus(); });
    }

private:
    TextField *m_field = nullptr;
};

} // namespace

SaleItemsStep::SaleItemsStep(SaleFormState &state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_keys(std::make_unique<KeystrokeDetector>())
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    // Desktops have no camera: codes come from the keyboard or a scanner that types.
    m_barcode = new TextField(QStringLiteral("Código de barras"), this);
    m_barcode->setLeadingIconName(QStringLiteral("qr_code_scanner"));
    m_barcode->lineEdit()->setInputMethodHints(Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    // Installed on the inner line edit so eventFilter sees each key before the edit does.
    m_barcode->lineEdit()->installEventFilter(this);
    column->addWidget(m_barcode);
    m_burstPause = new QTimer(this);
    m_burstPause->setSingleShot(true);
    m_burstPause->setInterval(burstPauseMs);
    // Fires 120 ms after the last edit; only a burst the detector judged a scanner's is looked up.
    connect(m_burstPause, &QTimer::timeout, this, [this] {
        if (m_keys->isScannerBurst())
            scanBarcode();
    });
    connect(m_barcode, &TextField::textEdited, this, [this] { m_burstPause->start(); });

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    m_productButton
        = new MaterialButton(MaterialButton::Variant::Tonal, QStringLiteral("Produto"), this);
    m_productButton->setIconName(QStringLiteral("search"));
    m_productButton->setToolTip(QStringLiteral("Adicionar produto (F2)"));
    connect(m_productButton, &MaterialButton::clicked, this, [this] { openProductPicker(); });
    m_serviceButton
        = new MaterialButton(MaterialButton::Variant::Tonal, QStringLiteral("Serviço"), this);
    m_serviceButton->setIconName(QStringLiteral("build"));
    m_serviceButton->setToolTip(QStringLiteral("Adicionar serviço (F3)"));
    connect(m_serviceButton, &MaterialButton::clicked, this, [this] { openServicePicker(); });
    buttons->addWidget(m_productButton, 1);
    buttons->addWidget(m_serviceButton, 1);
    column->addLayout(buttons);

    m_cart = new Card(Card::Variant::Outlined, this);
    m_cartLayout = new QVBoxLayout(m_cart);
    m_cartLayout->setContentsMargins(12, 4, 4, 4);
    m_cartLayout->setSpacing(0);
    column->addWidget(m_cart);

    auto *subtotalCard = new Card(Card::Variant::Filled, this);
    auto *subtotalRow = new QHBoxLayout(subtotalCard);
    subtotalRow->setContentsMargins(16, 12, 16, 12);
    subtotalRow->addWidget(makeTextLabel(QStringLiteral("Subtotal dos itens"),
                                         TextStyle::TitleSmall, QColor(AppColors::onSurface), {},
                                         subtotalCard),
                           1);
    m_subtotal = makeTextLabel(QString(), TextStyle::TitleMedium, QColor(AppColors::onSurface), {},
                               subtotalCard);
    subtotalRow->addWidget(m_subtotal);
    column->addWidget(subtotalCard);
    column->addStretch(1);
}

SaleItemsStep::~SaleItemsStep() = default;

QString SaleItemsStep::subtotalText() const
{
    return m_subtotal->text();
}

void SaleItemsStep::refresh()
{
    // Also disabled when the services read failed and left the list empty.
    m_serviceButton->setEnabled(!m_state.services.isEmpty());
    // Later: the cart may be redrawn by a click of one of its own buttons.
    while (QLayoutItem *item = m_cartLayout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // Hidden at once so the old rows vanish now; deleting the layout item frees only the
            // item.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    // Rebuilt in cart order, so row n is cart line n.
    m_lineRows.clear();
    const QList<sale_pricing::CartLine> &cart = m_state.draft.cart;
    if (cart.isEmpty()) {
        m_cartLayout->addWidget(makeTextLabel(QStringLiteral("Nenhum item na venda."),
                                              TextStyle::BodyMedium,
                                              QColor(AppColors::onSurfaceVariant), {}, m_cart));
        // The placeholder is the only item in the emptied layout, hence index 0.
        m_cartLayout->itemAt(0)->widget()->setContentsMargins(4, 12, 4, 12);
    }
    for (int index = 0; index < cart.size(); ++index) {
        // Dividers go between rows, never before the first.
        if (index > 0) {
            auto *divider = new QWidget(m_cart);
            divider->setFixedHeight(1);
            fillBackground(divider, QColor(AppColors::outlineVariant));
            m_cartLayout->addWidget(divider);
        }
        QWidget *row = buildLine(index);
        m_lineRows.append(row);
        m_cartLayout->addWidget(row);
    }
    m_subtotal->setText(formatMoney(sale_pricing::itemsSubtotal(cart)));
}

QWidget *SaleItemsStep::buildLine(int index)
{
    // The button lambdas capture index; every change redraws every row, so the index always
    // matches the line's cart position at click time.
    const sale_pricing::CartLine &line = m_state.draft.cart.at(index);
    auto *row = new QWidget(m_cart);
    auto *lines = new QVBoxLayout(row);
    lines->setContentsMargins(0, 8, 0, 4);
    lines->setSpacing(2);

    auto *first = new QHBoxLayout;
    first->setSpacing(12);
    first->addWidget(
        sale_form::iconLabel(line.service ? QStringLiteral("build") : QStringLiteral("inventory_2"),
                             iconSize, row),
        0, Qt::AlignTop);
    QLabel *name = makeTextLabel(line.name(), TextStyle::TitleSmall, QColor(AppColors::onSurface),
                                 LabelFlag::WordWrap, row);
    // Clamped to two lines; the tooltip carries the full name.
    name->setMaximumHeight(2 * QFontMetrics(name->font()).lineSpacing());
    name->setToolTip(line.name());
    first->addWidget(name, 1);
    // The line total uses the same function on a one-line list, so it agrees with the subtotal.
    first->addWidget(makeTextLabel(formatMoney(sale_pricing::itemsSubtotal({line})),
                                   TextStyle::TitleSmall, QColor(AppColors::onSurface), {}, row),
                     0, Qt::AlignTop);
    first->addSpacing(8);
    lines->addLayout(first);

    QString detail = formatMoney(line.unitPrice) + QStringLiteral(" cada");
    if (line.service)
        detail += QStringLiteral(" • serviço");
    // Checked against the time of drawing.
    if (sale_pricing::isPromotional(line, m_state.promotions, QDateTime::currentDateTime()))
        detail += QStringLiteral(" • promo");
    if (line.discount > 0)
        detail += QStringLiteral(" • desc. ") + formatMoney(line.discount);
    auto *second = new QHBoxLayout;
    // The icon width plus the first row's 12-pixel spacing lines the detail up under the name.
    second->setContentsMargins(iconSize + 12, 0, 0, 0);
    second->setSpacing(4);
    QLabel *detailLabel
        = makeTextLabel(detail, TextStyle::BodySmall, QColor(AppColors::onSurfaceVariant),
                        LabelFlag::WordWrap, row);
    second->addWidget(detailLabel, 1);
    IconButton *remove = lineButton(QStringLiteral("remove"), QStringLiteral("Remover um"), row);
    connect(remove, &IconButton::clicked, this, [this, index] {
        sale_pricing::changeQuantity(m_state.draft.cart, index, -1);
        refresh();
        emit changed();
    });
    second->addWidget(remove);
    QLabel *quantity = makeTextLabel(formatQty(line.quantity), TextStyle::TitleSmall,
                                     QColor(AppColors::onSurface), LabelFlag::Centred, row);
    quantity->setObjectName(QStringLiteral("quantity"));
    quantity->setMinimumWidth(28);
    second->addWidget(quantity);
    IconButton *add = lineButton(QStringLiteral("add"), sale_pricing::addOneHint(line), row);
    // Disabled when canAddOne refuses; addOneHint's tooltip tells why.
    add->setEnabled(sale_pricing::canAddOne(line));
    connect(add, &IconButton::clicked, this, [this, index] {
        sale_pricing::changeQuantity(m_state.draft.cart, index, 1);
        refresh();
        emit changed();
    });
    second->addWidget(add);
    IconButton *discount
        = lineButton(QStringLiteral("sell"), QStringLiteral("Desconto da linha"), row);
    connect(discount, &IconButton::clicked, this, [this, index] { editLineDiscount(index); });
    second->addWidget(discount);
    lines->addLayout(second);
    return row;
}

void SaleItemsStep::addProduct(const Product &product)
{
    const std::optional<QString> refusal = sale_pricing::addProduct(
        m_state.draft.cart, product, m_state.promotions, QDateTime::currentDateTime());
    // A refusal still redraws and signals, so the cart on view matches the draft.
    if (refusal)
        SnackBar::showMessage(this, *refusal);
    refresh();
    emit changed();
}

bool SaleItemsStep::takeTypedKey(QKeyEvent *event)
{
    // Only printable text without Ctrl, Alt or Meta is taken; Shift passes.
    if (event->text().isEmpty() || !event->text().at(0).isPrint()
        || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return false;
    QLineEdit *edit = m_barcode->lineEdit();
    edit->setFocus(Qt::OtherFocusReason);
    // A copy is sent synchronously to the line edit, through the event filter, so the first key is
    // typed and counted; the original stays with the page.
    QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text(),
                   event->isAutoRepeat(), static_cast<ushort>(event->count()));
    QCoreApplication::sendEvent(edit, &copy);
    return true;
}

bool SaleItemsStep::takeBurstEnd()
{
    // Declines unless a scanner burst left text in the field, so a plain Enter still moves the
    // form on.
    if (!m_keys->isScannerBurst() || m_barcode->text().trimmed().isEmpty())
        return false;
    scanBarcode();
    return true;
}

bool SaleItemsStep::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_barcode->lineEdit()) {
        if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
                && !m_barcode->text().trimmed().isEmpty()) {
                // The code is looked up here, so the Enter never reaches the page, where it
                // would move on to the payment. An empty field lets it go on.
                scanBarcode();
                return true;
            }
            // Only printable keys count towards a burst.
            if (!key->text().isEmpty() && key->text().at(0).isPrint())
                m_keys->registerKey();
        } else if (event->type() == QEvent::FocusOut) {
            // A burst cannot go on across a focus change.
            m_keys->reset();
        }
    }
    return QWidget::eventFilter(watched, event);
}

QCoro::Task<void> SaleItemsStep::scanBarcode()
{
    // Stopped first so a pending timeout cannot start a second lookup of the same text.
    m_burstPause->stop();
    m_keys->reset();
    const QString code = m_barcode->text().trimmed();
    // A call during a running lookup is dropped, and the text stays in the field.
    if (code.isEmpty() || m_lookingUp)
        co_return;
    QPointer<SaleItemsStep> self(this);
    m_lookingUp = true;
    std::optional<Product> found;
    try {
        const SalesRepository repository;
        found = co_await repository.findByBarcode(code);
    } catch (...) {
        // The text stays in the field so the code can be tried again.
        if (self) {
            m_lookingUp = false;
            SnackBar::showMessage(this, mapError(std::current_exception()).message());
        }
        co_return;
    }
    if (!self)
        co_return;
    m_lookingUp = false;
    // Not found also keeps the text for correction.
    if (!found) {
        SnackBar::showMessage(this, QStringLiteral("Produto não encontrado."));
        co_return;
    }
    addProduct(*found);
    // Cleared only after the product was added.
    m_barcode->setText(QString());
}

QCoro::Task<void> SaleItemsStep::openProductPicker()
{
    QPointer<SaleItemsStep> self(this);
    SearchablePickerOptions<Product> options;
    options.imageOf = [](const Product &product) {
        return product.coverPath().value_or(QString());
    };
    const std::function<QString(const Product &)> nameOf = [](const Product &product) {
        return product.name;
    };
    const std::function<QString(const Product &)> subtitleOf = productSubtitle;
    QList<Product> products = m_state.products;
    const std::optional<Product> picked = co_await showSearchablePicker<Product>(
        this, QStringLiteral("Buscar por nome ou descrição"), std::move(products), nameOf,
        subtitleOf, QStringLiteral("Adicionar produto"), std::move(options));
    // The page may be gone once the picker closes.
    if (self && picked)
        addProduct(*picked);
}

QCoro::Task<void> SaleItemsStep::openServicePicker()
{
    // Checked again because F3 reaches here even with the button disabled.
    if (m_state.services.isEmpty())
        co_return;
    QPointer<SaleItemsStep> self(this);
    SearchablePickerOptions<Service> options;
    options.imageOf = [](const Service &service) {
        return service.photoPath.value_or(QString());
    };
    options.imageFallbackAsset = AssetNames::servicePlaceholder;
    const std::function<QString(const Service &)> nameOf = [](const Service &service) {
        return service.name;
    };
    const std::function<QString(const Service &)> subtitleOf = serviceSubtitle;
    QList<Service> services = m_state.services;
    const std::optional<Service> picked = co_await showSearchablePicker<Service>(
        this, QStringLiteral("Buscar por nome"), std::move(services), nameOf, subtitleOf,
        QStringLiteral("Adicionar serviço"), std::move(options));
    if (!self || !picked)
        co_return;
    sale_pricing::addService(m_state.draft.cart, *picked);
    refresh();
    emit changed();
}

QCoro::Task<void> SaleItemsStep::editLineDiscount(int index)
{
    if (index < 0 || index >= m_state.draft.cart.size())
        co_return;
    QPointer<SaleItemsStep> self(this);
    // Copied, since the cart may change while the dialog is open.
    const sale_pricing::CartLine line = m_state.draft.cart.at(index);
    auto *dialog = new LineDiscountDialog(this, line.name(), line.discount);
    const QVariant typed = co_await dialog->open();
    // The cart may have shrunk meanwhile, so the index is checked again; an invalid value means
    // cancelled.
    if (!self || !typed.isValid() || index >= m_state.draft.cart.size())
        co_return;
    sale_pricing::editLineDiscount(m_state.draft.cart[index], typed.toString());
    refresh();
    emit changed();
}
