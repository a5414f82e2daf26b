#pragma once

#include "shared/widgets/material_dialog.h"

#include <QDate>

#include <qcoro/qcorotask.h>

#include <optional>

class IconButton;
class MaterialCalendar;
class QLabel;
class TextField;

// The date picker: a calendar, or a dd/MM/yyyy field after the pencil button, with
// "Cancelar" and "OK". Finishes with the chosen QDate, or null when cancelled.
class DatePickerDialog : public MaterialDialog
{
    Q_OBJECT

public:
    DatePickerDialog(QWidget *context, const QDate &initial, const QDate &first = {},
                     const QDate &last = {});

    QDate selectedDate() const;
    void setSelectedDate(const QDate &date);
    MaterialCalendar *calendar() const;
    // Switches between the calendar and typing the date.
    void setInputMode(bool typing);

    // Validates a typed date; on success the dialog finishes with it.
    void accept();

    static QCoro::Task<std::optional<QDate>> pick(QWidget *context, QDate initial,
                                                  QDate first = {}, QDate last = {});

private:
    void updateHeadline();

    MaterialCalendar *m_calendar = nullptr;
    TextField *m_input = nullptr;
    QWidget *m_inputPage = nullptr;
    QLabel *m_headline = nullptr;
    IconButton *m_modeButton = nullptr;
    bool m_typing = false;
};
