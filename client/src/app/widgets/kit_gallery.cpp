/*
 * Builds a scrolling gallery of the shared widgets on the brand background, one elevated card per
 * section, each filled by a builder in the anonymous namespace. statesTable and examplesGrid lay
 * out the samples, and MaterialPaint preview states force hover, press and focus looks without a
 * pointer. The constructor calls addSection in order, recording each card under a name for section
 * and sectionNames. Overlays are made only on click: buildOverlayButtons adds one button per name
 * and openOverlay creates what that name asks for. dropdownsSection returns one field through an
 * out parameter for the menu overlay.
 */
#include "app/widgets/kit_gallery.h"

#include "app/app_assets.h"
#include "app/theme/app_colors.h"
#include "app/theme/app_typography.h"
#include "app/widgets/brand_background.h"
#include "shared/widgets/alert_dialog.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/badge.h"
#include "shared/widgets/bottom_sheet.h"
#include "shared/widgets/card.h"
#include "shared/widgets/check_box.h"
#include "shared/widgets/chip.h"
#include "shared/widgets/chip_row.h"
#include "shared/widgets/circular_progress.h"
#include "shared/widgets/date_picker_dialog.h"
#include "shared/widgets/date_range_picker_dialog.h"
#include "shared/widgets/dropdown_field.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/item_list.h"
#include "shared/widgets/linear_progress.h"
#include "shared/widgets/list_item_delegate.h"
#include "shared/widgets/list_row.h"
#include "shared/widgets/material_button.h"
#include "shared/widgets/material_calendar.h"
#include "shared/widgets/material_paint.h"
#include "shared/widgets/material_switch.h"
#include "shared/widgets/navigation_bar.h"
#include "shared/widgets/navigation_rail.h"
#include "shared/widgets/page_bar.h"
#include "shared/widgets/radio_button.h"
#include "shared/widgets/radio_list.h"
#include "shared/widgets/segmented_button.h"
#include "shared/widgets/snack_bar.h"
#include "shared/widgets/text_field.h"
#include "shared/widgets/text_label.h"
#include "shared/widgets/thumbnail_source.h"
#include "shared/widgets/time_picker_dialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace {

using MaterialPaint::PreviewState;
using Factory = std::function<QWidget *()>;

// One column of a states table: what it is called and how its controls are put in it.
struct StateColumn
{
    QString caption;
    // The look forced with setPreviewState; None leaves the control painting its real state.
    PreviewState preview;
    // False disables the control; the disabled column pairs it with PreviewState::None.
    bool enabled;
};

// Built once and shared. Its five columns are default, hover, pressed, focus and disabled, and
// statesTable uses them unless given its own list, as cardsSection does without the disabled one.
const QList<StateColumn> &interactionStates()
{
    static const QList<StateColumn> states = {
        {QStringLiteral("Padrão"), PreviewState::None, true},
        {QStringLiteral("Cursor sobre"), PreviewState::Hovered, true},
        {QStringLiteral("Pressionado"), PreviewState::Pressed, true},
        {QStringLiteral("Foco"), PreviewState::Focused, true},
        {QStringLiteral("Desativado"), PreviewState::None, false},
    };
    return states;
}

QLabel *caption(const QString &text)
{
    return makeTextLabel(text, TextStyle::LabelMedium, AppColors::onSurfaceVariant);
}

// Enabled is set for every column; a preview state only when one is asked for, so the default and
// disabled columns keep the widget's own painting.
QWidget *applyState(QWidget *widget, const StateColumn &state)
{
    widget->setEnabled(state.enabled);
    if (state.preview != PreviewState::None)
        MaterialPaint::setPreviewState(widget, state.preview);
    return widget;
}

// A table with the states across and one kind of control per row.
QWidget *statesTable(const QList<std::pair<QString, Factory>> &rows,
                     const QList<StateColumn> &states = interactionStates())
{
    auto *table = new QWidget;
    auto *grid = new QGridLayout(table);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(20);
    grid->setVerticalSpacing(12);
    // Row 0 holds the state captions, shifted one column right because column 0 holds each row's
    // name.
    for (int column = 0; column < states.size(); ++column)
        grid->addWidget(caption(states.at(column).caption), 0, column + 1);
    for (int row = 0; row < rows.size(); ++row) {
        grid->addWidget(caption(rows.at(row).first), row + 1, 0);
        for (int column = 0; column < states.size(); ++column) {
            // Each cell calls the row's factory again, so a row across five states makes five
            // separate widgets, each set to its own state.
            QWidget *control = applyState(rows.at(row).second(), states.at(column));
            grid->addWidget(control, row + 1, column + 1, Qt::AlignLeft | Qt::AlignVCenter);
        }
    }
    // The stretch goes on the column after the last state, so state columns keep their natural
    // width and spare width gathers on the right; with five states that is column 6.
    grid->setColumnStretch(states.size() + 1, 1);
    return table;
}

// Labelled examples flowing in a grid of `columns`.
QWidget *examplesGrid(const QList<std::pair<QString, QWidget *>> &examples, int columns,
                      int minimumWidth = 0)
{
    auto *grid = new QWidget;
    auto *layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setHorizontalSpacing(24);
    layout->setVerticalSpacing(8);
    // Cells flow row by row: with 3 columns, index 4 lands at row 4 / 3 = 1 and column 4 % 3 = 1.
    for (int i = 0; i < examples.size(); ++i) {
        auto *cell = new QWidget(grid);
        auto *cellLayout = new QVBoxLayout(cell);
        cellLayout->setContentsMargins(0, 0, 0, 8);
        cellLayout->setSpacing(4);
        cellLayout->addWidget(caption(examples.at(i).first));
        QWidget *example = examples.at(i).second;
        // A minimumWidth of 0 leaves each example's own minimum alone.
        if (minimumWidth > 0)
            example->setMinimumWidth(minimumWidth);
        cellLayout->addWidget(example);
        cellLayout->addStretch(1);
        layout->addWidget(cell, i / columns, i % columns);
    }
    // Equal stretch on every column shares the width evenly whatever the examples contain.
    for (int column = 0; column < columns; ++column)
        layout->setColumnStretch(column, 1);
    return grid;
}

// row and column place widgets without margins; row ends with a stretch so its widgets pack to the
// left, column adds none.
QWidget *row(const QList<QWidget *> &widgets, int spacing = 16,
             Qt::Alignment alignment = Qt::AlignVCenter)
{
    auto *container = new QWidget;
    auto *layout = new QHBoxLayout(container);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget *widget : widgets)
        layout->addWidget(widget, 0, alignment);
    layout->addStretch(1);
    return container;
}

QWidget *column(const QList<QWidget *> &widgets, int spacing = 16)
{
    auto *container = new QWidget;
    auto *layout = new QVBoxLayout(container);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget *widget : widgets)
        layout->addWidget(widget);
    return container;
}

// Shared by the buttons table and the overlay openers; an empty icon name is passed on as is.
MaterialButton *button(MaterialButton::Variant variant, const QString &text,
                       const QString &icon = {}, bool destructive = false)
{
    auto *result = new MaterialButton(variant, text);
    result->setIconName(icon);
    result->setDestructive(destructive);
    return result;
}

QWidget *buttonsSection()
{
    using V = MaterialButton::Variant;
    // Six rows across the five default states: thirty buttons, each made fresh by its lambda.
    return statesTable({
        {QStringLiteral("Preenchido"),
         [] {
             return button(V::Filled, QStringLiteral("Salvar"));
         }},
        {QStringLiteral("Com ícone"),
         [] {
             return button(V::Filled, QStringLiteral("Nova venda"), QStringLiteral("add"));
         }},
        {QStringLiteral("Tonal"),
         [] {
             return button(V::Tonal, QStringLiteral("Filtrar"), QStringLiteral("filter_list"));
         }},
        {QStringLiteral("Contornado"),
         [] {
             return button(V::Outlined, QStringLiteral("Exportar"), QStringLiteral("download"));
         }},
        {QStringLiteral("Texto"),
         [] {
             return button(V::Text, QStringLiteral("Cancelar"));
         }},
        {QStringLiteral("Destrutivo"),
         [] {
             return button(V::Filled, QStringLiteral("Excluir"), QStringLiteral("delete"), true);
         }},
    });
}

IconButton *iconButton(const QString &icon, const QString &tip)
{
    auto *result = new IconButton(icon);
    result->setToolTip(tip);
    return result;
}

QWidget *iconButtonsSection()
{
    // The icon buttons table has two rows; the badges follow under their own caption.
    QWidget *table = statesTable({
        {QStringLiteral("Padrão"),
         [] {
             return iconButton(QStringLiteral("search"), QStringLiteral("Buscar"));
         }},
        {QStringLiteral("Alternável ligado"),
         [] {
             // Checkable with a separate checked icon, so the star changes look when toggled; it
             // starts checked in the primary colour.
             IconButton *favourite
                 = iconButton(QStringLiteral("star_border"), QStringLiteral("Favorito"));
             favourite->setCheckable(true);
             favourite->setCheckedIconName(QStringLiteral("star"));
             favourite->setChecked(true);
             favourite->setIconColor(AppColors::primary);
             return favourite;
         }},
    });

    QList<QWidget *> badges;
    // Three bells show a badge with one digit, another digit and an overflow text. Each badge is
    // created with its bell as parent, so only the bells go into the row.
    for (const QString &text : {QStringLiteral("1"), QStringLiteral("9"), QStringLiteral("9+")}) {
        IconButton *bell
            = iconButton(QStringLiteral("notifications"), QStringLiteral("Notificações"));
        auto *badge = new Badge(bell);
        badge->setTextPixelSize(9);
        badge->setText(text);
        badges << bell;
    }
    return column({table, caption(QStringLiteral("Emblemas")), row(badges, 24)}, 12);
}

// An empty text leaves the field empty; the label may be empty too, as the compact search shows.
TextField *textField(const QString &labelText, const QString &text = {})
{
    auto *field = new TextField(labelText);
    field->setText(text);
    return field;
}

QWidget *textFieldsSection()
{
    TextField *empty = textField(QStringLiteral("Nome do produto"));
    empty->setHelperText(QStringLiteral("Como aparece no recibo"));
    TextField *filled = textField(QStringLiteral("E-mail"), QStringLiteral("maria@loja.com.br"));
    TextField *hovered = textField(QStringLiteral("Nome"), QStringLiteral("Mercadinho Bom Preço"));
    // Preview states are set once on these samples, so hover and focus show without a pointer or
    // keyboard.
    MaterialPaint::setPreviewState(hovered, PreviewState::Hovered);
    TextField *focused = textField(QStringLiteral("Observações"));
    focused->setPlaceholderText(QStringLiteral("Opcional"));
    MaterialPaint::setPreviewState(focused, PreviewState::Focused);
    TextField *error = textField(QStringLiteral("CPF"), QStringLiteral("123.456.789-00"));
    error->setErrorText(QStringLiteral("CPF inválido"));
    TextField *errorFocused = textField(QStringLiteral("Quantidade"), QStringLiteral("-2"));
    errorFocused->setErrorText(QStringLiteral("Informe uma quantidade positiva"));
    MaterialPaint::setPreviewState(errorFocused, PreviewState::Focused);
    TextField *disabled = textField(QStringLiteral("Código"), QStringLiteral("PRD-0042"));
    disabled->setHelperText(QStringLiteral("Gerado pelo sistema"));
    disabled->setEnabled(false);
    TextField *readOnly
        = textField(QStringLiteral("Criado em"), QStringLiteral("12/03/2025 14:30"));
    readOnly->setReadOnly(true);
    TextField *money = textField(QStringLiteral("Preço de venda"), QStringLiteral("1.234,56"));
    money->setPrefixText(QStringLiteral("R$ "));
    TextField *weight = textField(QStringLiteral("Peso"), QStringLiteral("0,750"));
    weight->setSuffixText(QStringLiteral("kg"));
    TextField *password = textField(QStringLiteral("Senha"), QStringLiteral("segredo123"));
    password->setPasswordMode(true);
    // No label: the dense search is shown with its leading icon, placeholder and clear button.
    TextField *search = textField(QString(), QStringLiteral("arroz"));
    search->setDense(true);
    search->setLeadingIconName(QStringLiteral("search"));
    search->setPlaceholderText(QStringLiteral("Buscar..."));
    search->addTrailingButton(QStringLiteral("close"), QStringLiteral("Limpar"));
    // Twelve examples in three columns make four rows, each field at least 220 pixels wide.
    return examplesGrid({{QStringLiteral("Vazio, com texto de apoio"), empty},
                         {QStringLiteral("Preenchido"), filled},
                         {QStringLiteral("Cursor sobre"), hovered},
                         {QStringLiteral("Foco, com dica"), focused},
                         {QStringLiteral("Erro"), error},
                         {QStringLiteral("Erro com foco"), errorFocused},
                         {QStringLiteral("Desativado"), disabled},
                         {QStringLiteral("Somente leitura"), readOnly},
                         {QStringLiteral("Prefixo"), money},
                         {QStringLiteral("Sufixo"), weight},
                         {QStringLiteral("Senha"), password},
                         {QStringLiteral("Busca compacta"), search}},
                        3, 220);
}

// Every sample gets the same five units; current -1 is passed to setCurrentIndex for the samples
// with no choice.
DropdownField *dropdown(const QString &labelText, int current = -1)
{
    auto *field = new DropdownField(labelText);
    for (const char *unit :
         {"Unidade (un)", "Quilograma (kg)", "Litro (l)", "Caixa (cx)", "Pacote (pct)"})
        field->addItem(QString::fromUtf8(unit));
    field->setCurrentIndex(current);
    return field;
}

QWidget *dropdownsSection(DropdownField **menuDropdown)
{
    DropdownField *empty = dropdown(QStringLiteral("Unidade"));
    // Besides its own cell, this field is handed back through menuDropdown; the menu overlay
    // scrolls to it and opens its menu.
    DropdownField *chosen = dropdown(QStringLiteral("Unidade"), 1);
    *menuDropdown = chosen;
    DropdownField *emptyText = dropdown(QStringLiteral("Setor"));
    emptyText->setEmptyText(QStringLiteral("Selecionar"));
    emptyText->setHelperText(QStringLiteral("Opcional"));
    DropdownField *hovered = dropdown(QStringLiteral("Unidade"), 0);
    MaterialPaint::setPreviewState(hovered, PreviewState::Hovered);
    DropdownField *focused = dropdown(QStringLiteral("Unidade"), 2);
    MaterialPaint::setPreviewState(focused, PreviewState::Focused);
    DropdownField *error = dropdown(QStringLiteral("Unidade"));
    error->setErrorText(QStringLiteral("Escolha a unidade"));
    DropdownField *disabled = dropdown(QStringLiteral("Unidade"), 3);
    disabled->setEnabled(false);
    DropdownField *icon = dropdown(QStringLiteral("Forma de pagamento"));
    // Cleared first, so this field lists the payment methods instead of the units dropdown added.
    icon->clear();
    for (const char *method : {"Dinheiro", "Pix", "Cartão de crédito", "Cartão de débito"})
        icon->addItem(QString::fromUtf8(method));
    icon->setLeadingIconName(QStringLiteral("payments"));
    icon->setCurrentIndex(1);
    return examplesGrid({{QStringLiteral("Vazia"), empty},
                         {QStringLiteral("Com escolha"), chosen},
                         {QStringLiteral("Texto de vazio"), emptyText},
                         {QStringLiteral("Cursor sobre"), hovered},
                         {QStringLiteral("Foco"), focused},
                         {QStringLiteral("Erro"), error},
                         {QStringLiteral("Desativada"), disabled},
                         {QStringLiteral("Com ícone"), icon}},
                        3, 220);
}

QWidget *selectionSection()
{
    // Seven selection controls across the five default states: switches, check boxes (one in
    // error) and radio buttons.
    QWidget *table = statesTable({
        {QStringLiteral("Interruptor desligado"),
         [] {
             return new MaterialSwitch;
         }},
        {QStringLiteral("Interruptor ligado"),
         [] {
             auto *control = new MaterialSwitch;
             control->setChecked(true);
             return control;
         }},
        {QStringLiteral("Caixa desmarcada"),
         [] {
             return new CheckBox;
         }},
        {QStringLiteral("Caixa marcada"),
         [] {
             auto *control = new CheckBox;
             control->setChecked(true);
             return control;
         }},
        {QStringLiteral("Caixa com erro"),
         [] {
             auto *control = new CheckBox;
             control->setError(true);
             return control;
         }},
        {QStringLiteral("Opção livre"),
         [] {
             return new RadioButton;
         }},
        {QStringLiteral("Opção escolhida"),
         [] {
             auto *control = new RadioButton;
             control->setChecked(true);
             return control;
         }},
    });

    auto *payable = new MaterialSwitch(QStringLiteral("Criar conta a pagar"));
    payable->setChecked(true);
    auto *notify = new MaterialSwitch(QStringLiteral("Avisar quando o estoque acabar"));
    auto *keep = new CheckBox(QStringLiteral("Manter logado"));
    keep->setChecked(true);
    auto *remember = new CheckBox(QStringLiteral("Lembrar e-mail"));
    auto *terms = new CheckBox(QStringLiteral("Li e aceito os termos de uso"));
    terms->setError(true);
    auto *terms2 = new CheckBox(QStringLiteral("Opção indisponível"));
    terms2->setEnabled(false);
    auto *payment = new RadioList;
    for (const char *text : {"À vista", "A prazo", "Parcelado no cartão"})
        payment->addOption(QString::fromUtf8(text));
    payment->setCurrentIndex(1);
    // option(2) is the third option. Disabling it after setCurrentIndex(1) leaves the chosen
    // option enabled.
    payment->option(2)->setEnabled(false);

    auto *examples = new QWidget;
    auto *layout = new QHBoxLayout(examples);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(32);
    // Each group is top-aligned so groups of different heights line up at their captions; the
    // trailing stretch packs them to the left.
    layout->addWidget(
        column({caption(QStringLiteral("Interruptores com rótulo")), payable, notify}, 4), 0,
        Qt::AlignTop);
    layout->addWidget(
        column({caption(QStringLiteral("Caixas com rótulo")), keep, remember, terms, terms2}, 0), 0,
        Qt::AlignTop);
    layout->addWidget(column({caption(QStringLiteral("Lista de opções")), payment}, 4), 0,
                      Qt::AlignTop);
    layout->addStretch(1);
    return column({table, examples}, 24);
}

QWidget *chipsSection()
{
    QWidget *table = statesTable({
        {QStringLiteral("Filtro"),
         [] {
             return new Chip(QStringLiteral("Ativos"));
         }},
        {QStringLiteral("Filtro marcado"),
         [] {
             auto *chip = new Chip(QStringLiteral("Ativos"));
             chip->setChecked(true);
             return chip;
         }},
        {QStringLiteral("Assistente"),
         [] {
             auto *chip = new Chip(QStringLiteral("Adicionar filtro"), Chip::Kind::Assist);
             chip->setIconName(QStringLiteral("add"));
             return chip;
         }},
        {QStringLiteral("Segmentado"),
         [] {
             // A segmented button goes through the same states as the chips; index 1 picks the
             // middle of its three segments.
             auto *segmented = new SegmentedButton;
             for (const char *text : {"Dia", "Semana", "Mês"})
                 segmented->addSegment(QString::fromUtf8(text));
             segmented->setCurrentIndex(1);
             return segmented;
         }},
    });
    auto *periods = new ChipRow;
    for (const char *text : {"Hoje", "Ontem", "7 dias", "15 dias", "30 dias", "Período"})
        periods->addChip(QString::fromUtf8(text));
    // Index 2 marks the third period chip as current.
    periods->setCurrentIndex(2);
    return column({table, caption(QStringLiteral("Linha de períodos")), periods}, 12);
}

Card *card(Card::Variant variant, const QString &title, const QString &value)
{
    auto *result = new Card(variant);
    auto *inner = new QVBoxLayout(result);
    inner->setContentsMargins(16, 12, 16, 12);
    inner->setSpacing(4);
    inner->addWidget(makeTextLabel(title, TextStyle::TitleSmall, AppColors::onSurfaceVariant));
    inner->addWidget(makeTextLabel(value, TextStyle::HeadlineSmall, AppColors::onSurface));
    // Keeps every card at least 168 pixels wide in the table, whatever its title and value.
    result->setMinimumWidth(168);
    return result;
}

QWidget *cardsSection()
{
    // The disabled column is left out, so the cards table has four state columns rather than five.
    const QList<StateColumn> states = {
        {QStringLiteral("Padrão"), PreviewState::None, true},
        {QStringLiteral("Cursor sobre"), PreviewState::Hovered, true},
        {QStringLiteral("Pressionado"), PreviewState::Pressed, true},
        {QStringLiteral("Foco"), PreviewState::Focused, true},
    };
    // Returns a factory, not a card: statesTable calls it once per state, so each cell gets its
    // own clickable card with the same title and value.
    const auto clickable = [](Card::Variant variant, const QString &title) {
        return [variant, title] {
            Card *result = card(variant, title, QStringLiteral("R$ 1.234,56"));
            result->setClickable(true);
            return static_cast<QWidget *>(result);
        };
    };
    return statesTable({{QStringLiteral("Elevado"),
                         clickable(Card::Variant::Elevated, QStringLiteral("Vendas hoje"))},
                        {QStringLiteral("Preenchido"),
                         clickable(Card::Variant::Filled, QStringLiteral("Estoque baixo"))},
                        {QStringLiteral("Contornado"),
                         clickable(Card::Variant::Outlined, QStringLiteral("A receber"))}},
                       states);
}

// Every sample row is clickable and shows a divider; the last row turns its divider off again.
ListRow *listRow(const QString &title, const QString &subtitle)
{
    auto *result = new ListRow(title, subtitle);
    result->setClickable(true);
    result->setDividerVisible(true);
    return result;
}

QWidget *listsSection()
{
    const QPixmap product = AppAssets::pixmap(AppAssets::productPlaceholder);
    const QPixmap customer = AppAssets::pixmap(AppAssets::customerPlaceholder);
    const QPixmap supplier = AppAssets::pixmap(AppAssets::supplierPlaceholder);
    const QPixmap service = AppAssets::pixmap(AppAssets::servicePlaceholder);
    const QPixmap receipt = AppAssets::pixmap(AppAssets::receiptPlaceholder);

    auto *list = new Card(Card::Variant::Outlined);
    auto *listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(0, 8, 0, 8);
    listLayout->setSpacing(0);

    ListRow *rice = listRow(QStringLiteral("Arroz tipo 1 — 5 kg"),
                            QStringLiteral("Código 7891234567890 · Estoque 42 un"));
    rice->setLeadingPicture(product, ListRow::PictureShape::Rounded, 56, 12);
    rice->setTrailingText(QStringLiteral("R$ 27,90"));
    ListRow *maria
        = listRow(QStringLiteral("Maria Aparecida Souza"), QStringLiteral("(11) 98765-4321"));
    // Only the picture is given here, so ListRow's default shape and size apply.
    maria->setLeadingPicture(customer);
    maria->setTrailingWidget(new IconButton(QStringLiteral("chevron_right")));
    ListRow *distributor = listRow(QStringLiteral("Distribuidora Central"),
                                   QStringLiteral("CNPJ 12.345.678/0001-90"));
    distributor->setLeadingPicture(supplier);
    auto *active = new MaterialSwitch;
    active->setChecked(true);
    distributor->setTrailingWidget(active);
    ListRow *haircut
        = listRow(QStringLiteral("Instalação de prateleira"), QStringLiteral("Serviço · 1 h"));
    haircut->setLeadingPicture(service, ListRow::PictureShape::Rounded, 40, 8);
    haircut->setTrailingWidget(new CheckBox);
    ListRow *selected = listRow(QStringLiteral("Venda nº 1024"), QStringLiteral("Selecionada"));
    selected->setLeadingPicture(receipt, ListRow::PictureShape::Rounded, 40, 8);
    selected->setSelected(true);
    selected->setTrailingText(QStringLiteral("R$ 58,40"));
    ListRow *hovered
        = listRow(QStringLiteral("Cursor sobre"), QStringLiteral("Linha com camada de estado"));
    hovered->setLeadingIconName(QStringLiteral("inventory_2"));
    MaterialPaint::setPreviewState(hovered, PreviewState::Hovered);
    ListRow *pressed = listRow(QStringLiteral("Pressionada"), QString());
    pressed->setLeadingIconName(QStringLiteral("touch_app"));
    MaterialPaint::setPreviewState(pressed, PreviewState::Pressed);
    ListRow *focused
        = listRow(QStringLiteral("Com foco"), QStringLiteral("Navegação pelo teclado"));
    focused->setLeadingIconName(QStringLiteral("keyboard"));
    MaterialPaint::setPreviewState(focused, PreviewState::Focused);
    ListRow *disabled = listRow(QStringLiteral("Desativada"), QStringLiteral("Sem permissão"));
    disabled->setLeadingPicture(product, ListRow::PictureShape::Rounded, 40, 8);
    disabled->setEnabled(false);
    disabled->setDividerVisible(false);
    // Rows go into the card in this order, with no spacing between them.
    for (ListRow *entry :
         {rice, maria, distributor, haircut, selected, hovered, pressed, focused, disabled})
        listLayout->addWidget(entry);

    auto *first = new PageBar;
    first->setPage(0, 3);
    auto *capped = new PageBar;
    capped->setPage(9, 10);
    capped->setCapped(true);
    auto *single = new PageBar;
    single->setPage(0, 1);
    return column({list, caption(QStringLiteral("Paginação")), first, capped, single}, 12);
}

// Pictures for the long list without a backend: the compiled-in placeholders by their asset
// name, and a tile in a colour of its own for any other path. It answers at once, so the
// gallery's pictures show in its first frame; the list takes later answers as well.
class GalleryThumbnails : public ThumbnailSource
{
public:
    using ThumbnailSource::ThumbnailSource;

    // Answers synchronously by emitting loaded inside request. Paths under assets/ are read from
    // the compiled-in assets, and any other path gets a generated tile.
    void request(const QString &path) override
    {
        if (path.startsWith(QLatin1String("assets/"))) {
            emit loaded(path, AppAssets::pixmap(path).toImage());
            return;
        }
        QImage tile(96, 96, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&tile);
        // The hue comes from the path's hash, so within a run a path always gets the same tile.
        // The gradient ends 40 degrees further round, wrapping with % 360: hue 340 ends at 20.
        const int hue = int(qHash(path) % 360);
        QLinearGradient gradient(0, 0, 96, 96);
        gradient.setColorAt(0, QColor::fromHsl(hue, 150, 170));
        gradient.setColorAt(1, QColor::fromHsl((hue + 40) % 360, 120, 110));
        painter.fillRect(tile.rect(), gradient);
        painter.setBrush(QColor(255, 255, 255, 90));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPointF(60, 38), 22, 22);
        // The painter is ended before the image is emitted, so the tile is finished when receivers
        // get it.
        painter.end();
        emit loaded(path, tile);
    }
};

// Ten thousand rows of a shop, mixed as the pages show them: products with and without a
// picture, chips on some, customers with a round picture, and debts in the error colour.
std::vector<ListItem> sampleRows()
{
    const QStringList names
        = {QStringLiteral("Arroz tipo 1"),       QStringLiteral("Feijão carioca"),
           QStringLiteral("Óleo de soja"),       QStringLiteral("Café torrado"),
           QStringLiteral("Açúcar cristal"),     QStringLiteral("Leite integral"),
           QStringLiteral("Macarrão espaguete"), QStringLiteral("Farinha de trigo"),
           QStringLiteral("Sabão em pó"),        QStringLiteral("Detergente neutro")};
    const QStringList sizes
        = {QStringLiteral("1 kg"), QStringLiteral("5 kg"), QStringLiteral("500 g"),
           QStringLiteral("900 ml"), QStringLiteral("1 l")};
    const QStringList people
        = {QStringLiteral("Maria Aparecida Souza"), QStringLiteral("João Pereira"),
           QStringLiteral("Ana Lima"), QStringLiteral("Carlos Eduardo Santos")};
    std::vector<ListItem> rows;
    rows.reserve(10'000);
    for (int number = 1; number <= 10'000; ++number) {
        ListItem row;
        row.id = number;
        // Every seventh number is a customer; the rest are products.
        if (number % 7 == 0) {
            // Number 14 gives people index 14 / 7 % 4 = 2, and being even it also gets the
            // customer placeholder picture.
            row.title = people.at(number / 7 % people.size());
            // The phone pairs 8000 + number % 1000 with the number zero-padded to four digits; for
            // 14 that gives 8014 and 0014.
            row.subtitle = QStringLiteral("Cliente · (11) 9%1-%2")
                               .arg(8000 + number % 1000)
                               .arg(number % 10'000, 4, 10, QLatin1Char('0'));
            row.iconName = QStringLiteral("person");
            row.pictureShape = ListItem::PictureShape::Circle;
            if (number % 2 == 0)
                row.picturePath = QString(AppAssets::customerPlaceholder);
            // Debts range from 20 to 319 (number % 300 + 20) and are painted in the error tone.
            row.trailingText = QStringLiteral("- R$ %1,00").arg(number % 300 + 20);
            row.trailingTone = ListTone::Error;
        } else {
            // Names and sizes cycle independently: number 1 takes names index 1 and sizes index 1.
            row.title = QStringLiteral("%1 — %2").arg(names.at(number % names.size()),
                                                      sizes.at(number % sizes.size()));
            // Numbers with remainder 1 by 4 are low stock with 0 to 4 units; the others get 10 to
            // 109. Number 1 is low with stock 1.
            const bool low = number % 4 == 1;
            const int stock = low ? number % 5 : 10 + number * 37 % 100;
            // The code is 789 followed by the number zero-padded to ten digits.
            row.subtitle = QStringLiteral("Código 789%1 · Estoque %2 un")
                               .arg(number, 10, 10, QLatin1Char('0'))
                               .arg(stock);
            row.iconName = QStringLiteral("inventory_2");
            // Two products in three get a path outside assets/, so GalleryThumbnails draws a tile
            // for it; number % 97 gives 97 distinct paths repeating over the list.
            if (number % 3 != 0)
                row.picturePath = QStringLiteral("produtos/%1.jpg").arg(number % 97);
            // The cents are number * 13 % 100, padded to two digits; number 1 reads 4,13.
            row.trailingText = QStringLiteral("R$ %1,%2")
                                   .arg(number % 90 + 3)
                                   .arg(number * 13 % 100, 2, 10, QLatin1Char('0'));
            if (low)
                row.chips << ListChip{QStringLiteral("Estoque baixo"), ListTone::Error};
            // Remainders 2 and 5 by 6 add the promotion chip, so a row can carry both chips:
            // number 5 has remainder 1 by 4 and 5 by 6.
            if (number % 6 == 2 || number % 6 == 5)
                row.chips << ListChip{QStringLiteral("Promoção"), ListTone::Tertiary};
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// The fixed height bounds the list inside the outlined card, so ten thousand rows scroll within
// it.
QWidget *framedList(ItemList *list, int height)
{
    auto *frame = new Card(Card::Variant::Outlined);
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 8, 0, 8);
    layout->addWidget(list);
    // Both the long list and the state samples go through here with their own heights.
    frame->setFixedHeight(height);
    return frame;
}

QWidget *longListSection()
{
    auto *search = new TextField;
    search->setDense(true);
    search->setLeadingIconName(QStringLiteral("search"));
    search->setPlaceholderText(QStringLiteral("Buscar produto ou cliente..."));
    auto *list = new ItemList;
    // Typing while the list has focus goes to this line edit, as the section caption tells the
    // user.
    list->setSearchBuddy(search->lineEdit());
    list->delegate()->setLeadingSize(48);
    list->setEmptyState(QStringLiteral("search_off"),
                        QStringLiteral("Nenhum item corresponde à busca."));
    // Parented to the list, so the thumbnail source is deleted with it.
    auto *thumbnails = new GalleryThumbnails(list);
    list->setThumbnailSource(thumbnails);
    // The full set is held in a shared pointer the filter lambda captures, so it lives as long as
    // the connection and every search starts again from all ten thousand rows rather than from
    // what is shown.
    const auto rows = std::make_shared<const std::vector<ListItem>>(sampleRows());
    list->setItems(*rows);
    // The page's own filter, as the business pages do it: the whole set again, narrowed.
    QObject::connect(search, &TextField::textChanged, list, [list, rows](const QString &text) {
        // A new vector is built for each keystroke and moved into the list.
        std::vector<ListItem> shown;
        for (const ListItem &row : *rows) {
            // Titles only, ignoring case; an empty text matches every row and brings the full list
            // back.
            if (row.title.contains(text, Qt::CaseInsensitive))
                shown.push_back(row);
        }
        list->setItems(std::move(shown));
    });
    // activated hands over the row's id, shown in a snack bar for the list.
    QObject::connect(list, &ItemList::activated, list, [list](const QVariant &id) {
        SnackBar::showMessage(list, QStringLiteral("Aberto: item %1").arg(id.toString()));
    });

    // The empty sample passes a third text to setEmptyState; the loading sample shows the list's
    // busy state.
    auto *empty = new ItemList;
    empty->setEmptyState(QStringLiteral("inventory_2"),
                         QStringLiteral("Nenhum produto cadastrado."),
                         QStringLiteral("Cadastrar produto"));
    auto *loading = new ItemList;
    loading->setLoading(true);
    QWidget *states = examplesGrid({{QStringLiteral("Lista vazia"), framedList(empty, 280)},
                                    {QStringLiteral("Carregando"), framedList(loading, 280)}},
                                   2);
    return column({caption(QStringLiteral("10.000 linhas; digitar na lista escreve na busca, "
                                          "Enter ou duplo clique abre")),
                   search, framedList(list, 520), states},
                  12);
}

QWidget *progressSection()
{
    auto *indeterminate = new CircularProgress;
    auto *determinate = new CircularProgress;
    determinate->setValue(0.65);
    auto *onBrand = new QWidget;
    // The seed-coloured 96 by 96 square shows a white indicator as it would sit on a branded
    // surface; its layout centres it.
    fillBackground(onBrand, AppColors::seed);
    auto *brandLayout = new QVBoxLayout(onBrand);
    auto *white = new CircularProgress(onBrand);
    white->setDiameter(48);
    white->setStrokeWidth(5);
    white->setColor(Qt::white);
    brandLayout->addWidget(white, 0, Qt::AlignCenter);
    onBrand->setFixedSize(96, 96);
    auto *disabledCircle = new CircularProgress;
    disabledCircle->setValue(0.3);
    // This circle is only coloured as disabled content and stays enabled, while the disabled
    // linear bar is actually disabled.
    disabledCircle->setColor(MaterialPaint::disabledContent());

    auto *linearIndeterminate = new LinearProgress;
    auto *linearHalf = new LinearProgress;
    linearHalf->setValue(0.4);
    auto *linearEmpty = new LinearProgress;
    linearEmpty->setValue(0.0);
    auto *linearFull = new LinearProgress;
    linearFull->setValue(1.0);
    auto *linearDisabled = new LinearProgress;
    linearDisabled->setValue(0.7);
    linearDisabled->setEnabled(false);
    QWidget *circles = row({column({caption(QStringLiteral("Indeterminado")), indeterminate}, 8),
                            column({caption(QStringLiteral("65 %")), determinate}, 8),
                            column({caption(QStringLiteral("Abertura")), onBrand}, 8),
                            column({caption(QStringLiteral("Desativado")), disabledCircle}, 8)},
                           32, Qt::AlignTop);
    return column(
        {circles, examplesGrid({{QStringLiteral("Linear indeterminado"), linearIndeterminate},
                                {QStringLiteral("Linear 40 %"), linearHalf},
                                {QStringLiteral("Linear 0 %"), linearEmpty},
                                {QStringLiteral("Linear 100 %"), linearFull},
                                {QStringLiteral("Linear desativado"), linearDisabled}},
                               3, 200)},
        24);
}

QWidget *navigationSection()
{
    auto *rail = new NavigationRail;
    auto *header = new QWidget;
    auto *headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    headerLayout->setSpacing(0);
    IconButton *bell = iconButton(QStringLiteral("notifications"), QStringLiteral("Notificações"));
    auto *bellBadge = new Badge(bell);
    bellBadge->setTextPixelSize(9);
    bellBadge->setText(QStringLiteral("9+"));
    headerLayout->addWidget(bell);
    headerLayout->addWidget(
        iconButton(QStringLiteral("account_circle"), QStringLiteral("Meu Perfil")));
    rail->setHeader(header);
    // Eight destinations for the rail; the bottom bar takes the first four and adds the apps
    // destination again as its fifth.
    const QList<std::pair<const char *, const char *>> destinations
        = {{"home", "Início"},
           {"inventory_2", "Produtos"},
           {"warehouse", "Estoque"},
           {"point_of_sale", "Vendas"},
           {"account_balance", "Financeiro"},
           {"history", "Histórico"},
           {"picture_as_pdf", "Relatórios"},
           {"apps", "Mais"}};
    for (const auto &[icon, text] : destinations)
        rail->addDestination(QString::fromLatin1(icon), QString::fromUtf8(text));
    rail->setCurrentIndex(1);
    // Index 1 is selected, 3 badged, 2 forced to hover and 5 disabled, so one rail shows all these
    // looks at once.
    rail->setBadgeText(3, QStringLiteral("2"));
    MaterialPaint::setPreviewState(rail->item(2), PreviewState::Hovered);
    rail->item(5)->setEnabled(false);

    auto *divider = new QWidget;
    // A one-pixel line in the outline variant colour between the rail and the bars.
    divider->setFixedWidth(1);
    fillBackground(divider, AppColors::outlineVariant);

    auto *back = new AppBar(QStringLiteral("Produtos"));
    back->setBackButton(AppBar::BackButton::Always);
    back->addAction(QStringLiteral("search"), QStringLiteral("Buscar"));
    back->addAction(QStringLiteral("more_vert"), QStringLiteral("Mais opções"));
    auto *plain = new AppBar(QStringLiteral("Configurações"));
    plain->addAction(QStringLiteral("notifications"), QStringLiteral("Notificações"));
    auto *bottom = new NavigationBar;
    for (const auto &[icon, text] : destinations.mid(0, 4))
        bottom->addDestination(QString::fromLatin1(icon), QString::fromUtf8(text));
    bottom->addDestination(QStringLiteral("apps"), QStringLiteral("Mais"));
    bottom->setCurrentIndex(0);
    bottom->setBadgeText(2, QStringLiteral("9+"));

    // These captions carry their own margins because the right column's layout has none.
    const auto indented = [](const QString &text) {
        QLabel *result = caption(text);
        result->setContentsMargins(16, 12, 16, 0);
        return result;
    };
    auto *right = new QWidget;
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(4);
    rightLayout->addWidget(indented(QStringLiteral("Barra superior com voltar e ações")));
    rightLayout->addWidget(back);
    rightLayout->addWidget(indented(QStringLiteral("Barra superior simples")));
    rightLayout->addWidget(plain);
    // The stretch pushes the bottom bar to the foot of the frame, below the two top bars.
    rightLayout->addStretch(1);
    rightLayout->addWidget(indented(QStringLiteral("Barra de navegação inferior")));
    rightLayout->addWidget(bottom);

    // A window-like frame: the shell's surface, on which rail and bars sit.
    auto *frame = new QWidget;
    fillBackground(frame, AppColors::surface);
    auto *layout = new QHBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(rail);
    layout->addWidget(divider);
    layout->addWidget(right, 1);
    frame->setMinimumHeight(660);
    return frame;
}

QWidget *sheetContent()
{
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 16);
    layout->setSpacing(0);
    auto *title = makeTextLabel(QStringLiteral("Forma de pagamento"), TextStyle::TitleLarge,
                                AppColors::onSurface);
    title->setContentsMargins(16, 0, 16, 12);
    layout->addWidget(title);
    const QList<std::pair<const char *, const char *>> methods
        = {{"payments", "Dinheiro"},
           {"qr_code_2", "Pix"},
           {"credit_card", "Cartão de crédito"},
           {"credit_card", "Cartão de débito"}};
    // Two methods share the credit_card icon. Each row ends the overlay that holds it, found
    // through ModalOverlay::of, passing its own text as the result.
    for (const auto &[icon, text] : methods) {
        auto *entry = new ListRow(QString::fromUtf8(text));
        entry->setLeadingIconName(QString::fromLatin1(icon));
        entry->setClickable(true);
        // The text is copied into the lambda, so each row reports its own choice.
        const QString choice = QString::fromUtf8(text);
        QObject::connect(entry, &ListRow::clicked, entry,
                         [entry, choice] { ModalOverlay::of(entry)->done(choice); });
        layout->addWidget(entry);
    }
    return content;
}

} // namespace

// m_scroll and m_content start without parents; the frame's layout and setWidget adopt them below.
KitGallery::KitGallery(QWidget *parent)
    : QWidget(parent)
    , m_scroll(new QScrollArea)
    , m_content(new QWidget)
{
    setWindowTitle(QStringLiteral("Vendimo — Galeria de componentes"));
    resize(1180, 860);

    auto *background = new BrandBackground(this);
    auto *frame = new QWidget;
    auto *frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    frameLayout->setSpacing(0);
    auto *bar = new AppBar(QStringLiteral("Galeria de componentes"));
    bar->setBackButton(AppBar::BackButton::Never);
    frameLayout->addWidget(bar);
    frameLayout->addWidget(m_scroll, 1);
    // The frame goes on the brand background, so the bar and scroll area sit on the picture.
    background->setChild(frame);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(background);

    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    // Without these two lines the viewport and content would fill a background over the brand
    // picture.
    m_scroll->viewport()->setAutoFillBackground(false);
    m_content->setAutoFillBackground(false);
    auto *contentLayout = new QVBoxLayout(m_content);
    contentLayout->setContentsMargins(24, 24, 24, 24);
    contentLayout->setSpacing(24);
    m_scroll->setWidget(m_content);

    addSection(QStringLiteral("buttons"), QStringLiteral("Botões"), buttonsSection());
    addSection(QStringLiteral("icon_buttons"), QStringLiteral("Botões de ícone e emblemas"),
               iconButtonsSection());
    addSection(QStringLiteral("text_fields"), QStringLiteral("Campos de texto"),
               textFieldsSection());
    // This call fills m_menuDropdown, which openOverlay's menu entry uses, so it runs here in the
    // constructor, before any overlay button can be clicked.
    addSection(QStringLiteral("dropdowns"), QStringLiteral("Listas suspensas"),
               dropdownsSection(&m_menuDropdown));
    addSection(QStringLiteral("selection"),
               QStringLiteral("Interruptores, caixas de seleção e opções"), selectionSection());
    addSection(QStringLiteral("chips"), QStringLiteral("Chips e botões segmentados"),
               chipsSection());
    addSection(QStringLiteral("cards"), QStringLiteral("Cartões"), cardsSection());
    addSection(QStringLiteral("lists"), QStringLiteral("Listas e paginação"), listsSection());
    addSection(QStringLiteral("long_list"), QStringLiteral("Lista longa"), longListSection());
    addSection(QStringLiteral("progress"), QStringLiteral("Progresso"), progressSection());
    addSection(QStringLiteral("navigation"), QStringLiteral("Navegação"), navigationSection());
    addSection(QStringLiteral("overlays"), QStringLiteral("Diálogos, folhas, menus e avisos"),
               buildOverlayButtons());
    // The final stretch keeps sections at their natural heights at the top when the window is
    // taller than the content.
    contentLayout->addStretch(1);
}

// Adds the title and the body, reparented to the card, and appends name and card in step, so
// m_names and m_sections share an index for each section.
void KitGallery::addSection(const QString &name, const QString &title, QWidget *body)
{
    auto *section = new Card(Card::Variant::Elevated, m_content);
    auto *layout = new QVBoxLayout(section);
    layout->setContentsMargins(24, 20, 24, 24);
    layout->setSpacing(16);
    layout->addWidget(makeTextLabel(title, TextStyle::TitleLarge, AppColors::onSurface));
    // The section card becomes the body's parent, so the body goes with the gallery.
    body->setParent(section);
    layout->addWidget(body);
    m_content->layout()->addWidget(section);
    m_names << name;
    m_sections << section;
}

QStringList KitGallery::sectionNames() const
{
    return m_names;
}

QWidget *KitGallery::section(const QString &name) const
{
    // An unknown name gives index -1 and so null; with duplicate names the first match wins.
    const qsizetype index = m_names.indexOf(name);
    return index < 0 ? nullptr : m_sections.at(index);
}

QWidget *KitGallery::content() const
{
    return m_content;
}

// The same eight names, in the same order, that buildOverlayButtons lists and openOverlay answers.
QStringList KitGallery::overlayNames()
{
    return {QStringLiteral("dialog"), QStringLiteral("sheet"),      QStringLiteral("menu"),
            QStringLiteral("date"),   QStringLiteral("date_input"), QStringLiteral("range"),
            QStringLiteral("time"),   QStringLiteral("snack")};
}

QWidget *KitGallery::buildOverlayButtons()
{
    using V = MaterialButton::Variant;
    const QList<std::tuple<QString, QString, QString>> entries = {
        {QStringLiteral("dialog"), QStringLiteral("Diálogo de confirmação"),
         QStringLiteral("delete")},
        {QStringLiteral("sheet"), QStringLiteral("Folha inferior"),
         QStringLiteral("vertical_align_top")},
        {QStringLiteral("menu"), QStringLiteral("Menu da lista suspensa"),
         QStringLiteral("arrow_drop_down")},
        {QStringLiteral("date"), QStringLiteral("Data"), QStringLiteral("calendar_today")},
        {QStringLiteral("date_input"), QStringLiteral("Data digitada"),
         QStringLiteral("edit_calendar")},
        {QStringLiteral("range"), QStringLiteral("Período"), QStringLiteral("date_range")},
        {QStringLiteral("time"), QStringLiteral("Horário"), QStringLiteral("schedule")},
        {QStringLiteral("snack"), QStringLiteral("Avisos em fila"), QStringLiteral("chat")},
    };
    QList<QWidget *> buttons;
    for (const auto &[name, text, icon] : entries) {
        MaterialButton *opener = button(V::Tonal, text, icon);
        // The name is captured by value, so each button opens its own overlay.
        connect(opener, &MaterialButton::clicked, this, [this, name] { openOverlay(name); });
        buttons << opener;
    }
    auto *container = new QWidget;
    auto *grid = new QGridLayout(container);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(12);
    // Four buttons per grid row, so eight entries make two rows; the stretch on column 4 packs
    // them to the left.
    for (int i = 0; i < buttons.size(); ++i)
        grid->addWidget(buttons.at(i), i / 4, i % 4);
    grid->setColumnStretch(4, 1);
    return container;
}

// Each overlay is created with the gallery as parent and opened without waiting for its result; a
// name it does not know does nothing.
void KitGallery::openOverlay(const QString &name)
{
    if (name == QLatin1String("dialog")) {
        auto *dialog = new AlertDialog(this, QStringLiteral("Excluir \"Cliente A\"?"),
                                       QStringLiteral("Vendas já realizadas ficarão com o nome do "
                                                      "cliente preservado no histórico. Esta ação "
                                                      "não pode ser desfeita."));
        dialog->addAction(QStringLiteral("Cancelar"), false);
        // addAction returns the button it adds, so the second action is made destructive in the
        // same statement.
        dialog->addAction(QStringLiteral("Excluir"), true, MaterialButton::Variant::Filled)
            ->setDestructive(true);
        dialog->open();
    } else if (name == QLatin1String("sheet")) {
        auto *sheet = new BottomSheet(this, sheetContent());
        connect(sheet, &BottomSheet::finished, this, [this](const QVariant &choice) {
            // Only a valid choice shows a message; otherwise the sheet closes silently.
            if (choice.isValid())
                SnackBar::showMessage(this, QStringLiteral("Escolhido: %1").arg(choice.toString()));
        });
        sheet->open();
    } else if (name == QLatin1String("menu")) {
        // Room under the field, so the menu opens below it.
        m_scroll->ensureWidgetVisible(m_menuDropdown, 0, 320);
        m_menuDropdown->openMenu();
    } else if (name == QLatin1String("date") || name == QLatin1String("date_input")) {
        auto *dialog = new DatePickerDialog(this, QDate(2025, 3, 12));
        // A fixed today keeps the calendar's today mark the same on every run.
        dialog->calendar()->setToday(QDate(2025, 3, 5));
        // One dialog type serves both names; date_input switches it to typed entry.
        dialog->setInputMode(name == QLatin1String("date_input"));
        dialog->open();
    } else if (name == QLatin1String("range")) {
        auto *dialog
            = new DateRangePickerDialog(this, DateRange{QDate(2025, 3, 10), QDate(2025, 3, 19)});
        dialog->calendar()->setToday(QDate(2025, 3, 5));
        dialog->open();
    } else if (name == QLatin1String("time")) {
        (new TimePickerDialog(this, QTime(14, 30)))->open();
    } else if (name == QLatin1String("snack")) {
        // Two messages sent back to back, the first with an action text, show how the snack bar
        // takes a second message while one is up.
        SnackBar::showMessage(this, QStringLiteral("Produto excluído."),
                              QStringLiteral("Desfazer"));
        SnackBar::showMessage(this, QStringLiteral("Estoque atualizado."));
    }
}
