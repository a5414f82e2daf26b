#pragma once

#include "shared/widgets/material_dialog.h"

#include <QTime>

#include <qcoro/qcorotask.h>

#include <optional>

class QTimeEdit;

// The time picker: a large 24-hour HH:mm editor (arrow keys and the wheel step the hour or the
// minute under the cursor) with "Cancelar" and "OK". Finishes with the QTime, or null.
class TimePickerDialog : public MaterialDialog
{
    Q_OBJECT

public:
    TimePickerDialog(QWidget *context, const QTime &initial);

    QTime selectedTime() const;
    void setSelectedTime(const QTime &time);
    QTimeEdit *timeEdit() const;

    static QCoro::Task<std::optional<QTime>> pick(QWidget *context, QTime initial);

private:
    QTimeEdit *m_edit = nullptr;
};
