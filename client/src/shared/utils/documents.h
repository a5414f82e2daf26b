#pragma once

#include <QString>

#include <optional>

// Brazilian tax documents: CPF (people, 11 digits) and CNPJ (companies, 14 digits).

QString sanitizeDocument(const QString &text);
// The digits of a document in its mask: 11 as 000.000.000-00, 14 as 00.000.000/0000-00, any
// other count bare.
QString formatDocument(const QString &text);
bool isCpf(const QString &text);
bool isCnpj(const QString &text);
// None when the optional document is empty or a valid CPF or CNPJ; else the message to show.
std::optional<QString> validateSupplierDocument(const std::optional<QString> &text);
