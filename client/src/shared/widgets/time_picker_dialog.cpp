/*
 * A modal time picker built on MaterialDialog, with a header, a large HH:mm QTimeEdit over "Hora"
 * and "Minuto" captions, and Cancelar and OK actions. OK ends the dialog with the edited time, and
 * Cancelar is added with an empty QVariant. pick awaits the dialog's result and turns an invalid
 * value into no time.
 */
#include "shared/widgets/time_picker_dialog.h"

#include "app/theme/app_colors.h"
#include "app/theme/app_typography.h"
#include "shared/widgets/picker_header.h"
#include "shared/widgets/text_label.h"

#include <QBoxLayout>
#include <QLabel>
#include <QTimeEdit>

TimePickerDialog::TimePickerDialog(QWidget *context, const QTime &initial)
    : MaterialDialog(context)
    , m_edit(new QTimeEdit(panel()))
{
    PickerHeader header = PickerHeader::create(QStringLiteral("Selecionar horário"), panel(), false);
    // Only the headline is hidden; the rest of the header stays above the body.
    header.headline->hide();
    // Index 0 puts the header before anything already in the body layout.
    bodyLayout()->insertWidget(0, header.widget);

    // Its look comes from the application stylesheet (by this object name); the size is set
    // here because it is part of the layout.
    m_edit->setObjectName(QStringLiteral("timePickerInput"));
    m_edit->setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    m_edit->setDisplayFormat(QStringLiteral("HH:mm"));
    m_edit->setButtonSymbols(QAbstractSpinBox::NoButtons);
    m_edit->setAlignment(Qt::AlignCenter);
    // Stepping past 23 hours or 59 minutes goes back to 0 instead of stopping.
    m_edit->setWrapping(true);
    QFont font = AppTypography::font(TextStyle::DisplaySmall);
    // The pixel size overrides the size that the DisplaySmall style gives.
    font.setPixelSize(48);
    m_edit->setFont(font);
    m_edit->setMinimumHeight(80);
    // An invalid initial time, such as a default QTime(), starts the edit at the current time.
    m_edit->setTime(initial.isValid() ? initial : QTime::currentTime());

    auto *captions = new QWidget(panel());
    auto *captionLayout = new QHBoxLayout(captions);
    captionLayout->setContentsMargins(0, 0, 0, 0);
    // Each caption gets stretch 1, so the two split the width evenly.
    for (const QString &text : {QStringLiteral("Hora"), QStringLiteral("Minuto")}) {
        captionLayout->addWidget(makeTextLabel(text, TextStyle::BodySmall,
                                               AppColors::onSurfaceVariant, LabelFlag::Centred,
                                               captions),
                                 1);
    }
    auto *content = new QWidget(panel());
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 8, 0, 0);
    contentLayout->setSpacing(4);
    contentLayout->addWidget(m_edit);
    contentLayout->addWidget(captions);
    setContent(content);

    addAction(QStringLiteral("Cancelar"), QVariant());
    MaterialButton *ok = addButton(QStringLiteral("OK"));
    // Ends the dialog with whatever time the edit holds when OK is clicked.
    connect(ok, &MaterialButton::clicked, this, [this] { done(selectedTime()); });

    setPanelWidth(328);
}

QTime TimePickerDialog::selectedTime() const
{
    return m_edit->time();
}

void TimePickerDialog::setSelectedTime(const QTime &time)
{
    m_edit->setTime(time);
}

QTimeEdit *TimePickerDialog::timeEdit() const
{
    return m_edit;
}

QCoro::Task<std::optional<QTime>> TimePickerDialog::pick(QWidget *context, QTime initial)
{
    auto *dialog = new TimePickerDialog(context, initial);
    const QVariant value = co_await dialog->open();
    // Any invalid result becomes std::nullopt, so the caller gets no time.
    if (!value.isValid())
        co_return std::nullopt;
    co_return value.toTime();
}
