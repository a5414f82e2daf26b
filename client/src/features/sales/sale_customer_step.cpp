/*
 * Builds the first step of the sale form, where the user picks an optional customer into the
 * shared SaleFormState. The dropdown rows follow state.customers in order, so an index chosen in
 * the field maps straight back into that list. choose writes the pick into state.customer and
 * calls refresh. refresh rebuilds the rows, reselects the chosen one and redraws the
 * chosen-customer row under the field. The new-customer button only emits a signal for the owner
 * to handle, and refresh must be called again once the state's customers change.
 */
#include "features/sales/sale_customer_step.h"

#include "app/theme/app_colors.h"
#include "app/theme/app_typography.h"
#include "features/sales/sale_form_state.h"
#include "shared/utils/asset_names.h"
#include "shared/widgets/material_button.h"
#include "shared/widgets/searchable_dropdown_field.h"
#include "shared/widgets/text_label.h"
#include "shared/widgets/user_avatar.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int photoRadius = 24;

// A customer with no document, or only whitespace, gives an empty string, which also leaves the
// document line out of the chosen row.
QString documentOf(const SaleCustomer &customer)
{
    return customer.document.value_or(QString()).trimmed();
}

} // namespace

SaleCustomerStep::SaleCustomerStep(SaleFormState &state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(makeTextLabel(QStringLiteral("Para quem é esta venda?"),
                                    TextStyle::TitleMedium, QColor(AppColors::onSurface), {},
                                    this));
    column->addWidget(makeTextLabel(QStringLiteral("O cliente é opcional. Sem cliente selecionado "
                                                   "a venda fica como consumidor final."),
                                    TextStyle::BodyMedium, QColor(AppColors::onSurfaceVariant),
                                    LabelFlag::WordWrap, this));

    m_field = new SearchableDropdownField(QStringLiteral("Cliente"), this);
    m_field->setEmptyChoiceText(QStringLiteral("Consumidor final"));
    m_field->setImageFallbackAsset(AssetNames::customerPlaceholder);
    connect(m_field, &SearchableDropdownField::chosen, this, &SaleCustomerStep::choose);
    column->addWidget(m_field);

    m_chosen = new QWidget(this);
    m_chosen->hide();
    column->addWidget(m_chosen);

    m_newCustomer = new MaterialButton(MaterialButton::Variant::Outlined,
                                       QStringLiteral("Cadastrar novo cliente"), this);
    m_newCustomer->setIconName(QStringLiteral("person_add"));
    connect(m_newCustomer, &MaterialButton::clicked, this, &SaleCustomerStep::newCustomerRequested);
    column->addWidget(m_newCustomer, 0, Qt::AlignLeft);
    column->addStretch(1);
}

void SaleCustomerStep::refresh()
{
    QList<PickerRow> rows;
    rows.reserve(m_state.customers.size());
    // Stays -1 when no customer is chosen or the chosen id is no longer among the customers, so no
    // row is made current.
    int current = -1;
    for (const SaleCustomer &customer : std::as_const(m_state.customers)) {
        const bool chosen = m_state.customer && m_state.customer->id == customer.id;
        // The index is taken before the append, so it points at the row about to be added.
        if (chosen)
            current = static_cast<int>(rows.size());
        rows.append(
            {customer.name, documentOf(customer), customer.photoPath.value_or(QString()), chosen});
    }
    m_field->setRows(rows);
    m_field->setCurrentIndex(current);
    showChosen();
}

void SaleCustomerStep::choose(int index)
{
    // Any index outside the list, such as a negative one, clears the customer, and the sale then
    // goes to the final consumer.
    if (index >= 0 && index < m_state.customers.size())
        m_state.customer = m_state.customers.at(index);
    else
        m_state.customer.reset();
    refresh();
}

void SaleCustomerStep::showChosen()
{
    // The chosen row is rebuilt from scratch on every call. The old layout and direct child
    // widgets are deleted first, because a widget holds only one layout and a second QHBoxLayout
    // would not be installed over the first.
    delete m_chosen->layout();
    qDeleteAll(m_chosen->findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
    m_chosen->setVisible(m_state.customer.has_value());
    if (!m_state.customer)
        return;
    auto *row = new QHBoxLayout(m_chosen);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(12);
    row->addWidget(new UserAvatar(m_state.customer->photoPath, photoRadius,
                                  QStringLiteral("person"), AssetNames::customerPlaceholder,
                                  m_chosen),
                   0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel *name = makeTextLabel(m_state.customer->name, TextStyle::TitleMedium,
                                 QColor(AppColors::onSurface), LabelFlag::WordWrap, m_chosen);
    // Limits the name to two lines of its own font, so a long name wraps once and is then cut
    // instead of growing the row.
    name->setMaximumHeight(2 * QFontMetrics(name->font()).lineSpacing());
    texts->addWidget(name);
    const QString document = documentOf(*m_state.customer);
    if (!document.isEmpty()) {
        texts->addWidget(makeTextLabel(document, TextStyle::BodyMedium,
                                       QColor(AppColors::onSurfaceVariant), {}, m_chosen));
    }
    texts->addStretch(1);
    row->addLayout(texts, 1);
}
