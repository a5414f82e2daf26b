#pragma once

#include "features/payment_methods/data/payment_methods_repository.h"

#include <QList>
#include <QMetaType>
#include <QString>

#include <variant>

Q_DECLARE_METATYPE(CreditConfig)

// The texts of one interest band as the credit dialog holds them.
struct BandTexts
{
    QString min;
    QString max;
    QString rate;

    friend bool operator==(const BandTexts &, const BandTexts &) = default;
};

// Everything the credit dialog shows, before it is read.
struct CreditDraft
{
    bool isCredit = false;
    QString maxInstallments;
    bool interestAbsorbedByStore = false;
    QList<BandTexts> bands;
};

// A rate as the dialog writes it: a whole number without a fraction, otherwise its shortest
// decimal form with a comma ("2", "2,49").
QString formatRate(double rate);

// The dialog's texts for a method.
CreditDraft creditDraftOf(const PaymentMethod &method);

// The band "Adicionar faixa" appends.
BandTexts newBand();

// What "Salvar" sends, or the message that keeps the dialog open. With credit off the maximum
// is 1 and there are no bands, whatever the fields hold; overlapping bands, bands beyond the
// maximum and negative rates pass.
std::variant<CreditConfig, QString> readCreditDraft(const CreditDraft &draft);
