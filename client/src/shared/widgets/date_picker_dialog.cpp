/*
 * Builds a date picker that switches between a MaterialCalendar and a typed TextField by showing
 * one and hiding the other. The calendar's selected date is the one source of truth. The headline
 * follows its selectionChanged signal. Entering typing mode copies the date into the field, and
 * leaving it writes back a typed date that parses. accept finishes with either the calendar date
 * or a checked typed date. pick wraps the dialog in a coroutine that yields nullopt for a null
 * result such as Cancelar's.
 */
#include "shared/widgets/date_picker_dialog.h"

#include "app/theme/app_colors.h"
#include "app/theme/app_typography.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/material_calendar.h"
#include "shared/widgets/picker_header.h"
#include "shared/widgets/text_field.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

const QString dateFormat = QStringLiteral("dd/MM/yyyy");

std::optional<QDate> parseTyped(const QString &text)
{
    const QString trimmed = text.trimmed();
    // The strict format is tried first, then the unpadded one: "05/03/2024" matches dd/MM/yyyy,
    // and "5/3/2024" matches d/M/yyyy.
    for (const QString &format : {dateFormat, QStringLiteral("d/M/yyyy")}) {
        const QDate date = QDate::fromString(trimmed, format);
        if (date.isValid())
            return date;
    }
    return std::nullopt;
}

} // namespace

DatePickerDialog::DatePickerDialog(QWidget *context, const QDate &initial, const QDate &first,
                                   const QDate &last)
    : MaterialDialog(context)
    , m_calendar(new MaterialCalendar(panel()))
    , m_input(new TextField(QStringLiteral("Data"), panel()))
    , m_inputPage(new QWidget(panel()))
{
    if (first.isValid())
        m_calendar->setMinimumDate(first);
    if (last.isValid())
        m_calendar->setMaximumDate(last);
    // An invalid initial date falls back to today.
    m_calendar->setSelectedDate(initial.isValid() ? initial : QDate::currentDate());

    PickerHeader header = PickerHeader::create(QStringLiteral("Selecionar data"), panel());
    m_headline = header.headline;
    m_modeButton = header.modeButton;
    bodyLayout()->insertWidget(0, header.widget);

    m_input->setPlaceholderText(QStringLiteral("dd/mm/aaaa"));
    // Ten characters is exactly the length of dd/MM/yyyy.
    m_input->lineEdit()->setMaxLength(10);
    auto *inputLayout = new QVBoxLayout(m_inputPage);
    inputLayout->setContentsMargins(0, 8, 0, 0);
    inputLayout->addWidget(m_input);
    setContent(m_calendar);
    setContent(m_inputPage);

    // Cancelar finishes with an invalid QVariant, which pick turns into nullopt.
    addAction(QStringLiteral("Cancelar"), QVariant());
    MaterialButton *ok = addButton(QStringLiteral("OK"));
    connect(ok, &MaterialButton::clicked, this, &DatePickerDialog::accept);
    // Return in the field runs the same validation as the OK button.
    connect(m_input, &TextField::returnPressed, this, &DatePickerDialog::accept);
    connect(m_calendar, &QCalendarWidget::selectionChanged, this, &DatePickerDialog::updateHeadline);
    connect(m_modeButton, &IconButton::clicked, this,
            [this] { setInputMode(!m_typing); });

    setPanelWidth(360);
    // Starts on the calendar. The field is still empty here, so nothing parses and the calendar
    // date is left as it is; this call only sets the button's icon and tooltip.
    setInputMode(false);
    updateHeadline();
}

QDate DatePickerDialog::selectedDate() const
{
    return m_calendar->selectedDate();
}

void DatePickerDialog::setSelectedDate(const QDate &date)
{
    m_calendar->setSelectedDate(date);
}

MaterialCalendar *DatePickerDialog::calendar() const
{
    return m_calendar;
}

void DatePickerDialog::setInputMode(bool typing)
{
    // Shown and hidden rather than stacked: a stack is as tall as the calendar even when typing.
    m_typing = typing;
    m_calendar->setVisible(!typing);
    m_inputPage->setVisible(typing);
    if (typing) {
        // Each switch to typing refills the field from the calendar and clears any earlier error.
        m_input->setText(selectedDate().toString(dateFormat));
        m_input->setErrorText({});
        m_input->setFocus();
        m_modeButton->setIconName(QStringLiteral("calendar_today"));
        m_modeButton->setToolTip(QStringLiteral("Mudar para calendário"));
    } else {
        // Text that does not parse is dropped without a message, and the calendar keeps its date.
        if (const std::optional<QDate> typed = parseTyped(m_input->text()))
            setSelectedDate(*typed);
        m_modeButton->setIconName(QStringLiteral("edit"));
        m_modeButton->setToolTip(QStringLiteral("Mudar para digitação"));
    }
}

void DatePickerDialog::accept()
{
    // In calendar mode the selected date is returned as it is, with no further checks.
    if (!m_typing) {
        done(selectedDate());
        return;
    }
    const std::optional<QDate> typed = parseTyped(m_input->text());
    if (!typed) {
        m_input->setErrorText(QStringLiteral("Formato inválido."));
        return;
    }
    // With no first or last date given, the calendar's own default limits apply here.
    if (*typed < m_calendar->minimumDate() || *typed > m_calendar->maximumDate()) {
        m_input->setErrorText(QStringLiteral("Fora do intervalo permitido."));
        return;
    }
    done(*typed);
}

void DatePickerDialog::updateHeadline()
{
    m_headline->setText(selectedDate().toString(dateFormat));
}

QCoro::Task<std::optional<QDate>> DatePickerDialog::pick(QWidget *context, QDate initial,
                                                         QDate first, QDate last)
{
    auto *dialog = new DatePickerDialog(context, initial, first, last);
    const QVariant value = co_await dialog->open();
    // An invalid result means the dialog was closed without OK, for example by Cancelar.
    if (!value.isValid())
        co_return std::nullopt;
    co_return value.toDate();
}
