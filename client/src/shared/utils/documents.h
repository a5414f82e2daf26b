#pragma once

#include <QString>

#include <optional>

// Brazilian tax documents: CPF (people, 11 digits) and CNPJ (companies, 14 digits).

QString sanitizeDocument(const QString &text);
bool isCpf(const QString &text);
bool isCnpj(const QString &text);
// None when the optional document is empty or a valid CPF or CNPJ; else the message to show.
std::optional<QString> validateSupplierDocument(const std::optional<QString> &text);
