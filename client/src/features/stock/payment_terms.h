#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

// How a purchase's total is split into accounts payable, as the terms page previews it. The
// backend splits the same way, so what is stored is what the user saw.
enum class PaymentFrequency { AtOnce, Weekly, Fortnightly, Monthly, Custom };

struct Installment
{
    QDate dueDate;
    double amount = 0;
};

namespace payment_terms {

// Every frequency in the order the page offers them, with its label ("À vista", "Semanal", …).
QList<PaymentFrequency> frequencies();
QString frequencyLabel(PaymentFrequency frequency);

// The terms a frequency offers, each day offsets separated by "/" ("7/14/21"); none for
// paying at once or on picked dates.
QStringList options(PaymentFrequency frequency);
// The option a frequency starts on: the second (two installments) where there is a choice.
int defaultOptionIndex(PaymentFrequency frequency);
// How many installments an option text makes.
int installmentCount(const QString &option);

// Picked dates sorted, each once.
QList<QDate> distinctSortedDates(QList<QDate> dates);

// The day offsets from the first due date: 0 for the first installment. An option "30/60/90"
// gives 0, 30, 60; picked dates give the days from the earliest to each.
QList<int> offsets(PaymentFrequency frequency, int optionIndex, const QList<QDate> &customDates);

// The date the offsets count from: the earliest picked date in custom mode, else `firstDueDate`.
QDate firstDueDateUsed(PaymentFrequency frequency, const QDate &firstDueDate,
                       const QList<QDate> &customDates);

// quantity × unit cost in `count` installments: each but the last is the share rounded to
// cents, and the last takes what remains, so together they make the total to the cent.
QList<double> amounts(double quantity, double unitCost, int count);

// Due dates and amounts, in order.
QList<Installment> installments(const QDate &firstDueDateUsed, const QList<int> &offsets,
                                double quantity, double unitCost);

// A quantity as the installment lines show it: whole numbers plain ("3"), others with three
// decimals and a decimal comma ("2,500").
QString quantityText(double quantity);

} // namespace payment_terms
