#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// A named group: product sectors classify products, withdrawal sectors receive stock exits.
// Both tables share this record; the reader is told which one the row came from.
struct Sector
{
    QString id;
    QString name;
    QString status = QStringLiteral("active");
    bool isProductSector = true;

    static Sector fromJson(const QJsonObject &json, bool isProductSector);

    bool isActive() const { return status == QLatin1String("active"); }
};

// A unit of measure. System units come with the backend, are shared by every organization and
// cannot be changed.
struct Unit
{
    QString id;
    QString name;
    std::optional<QString> symbol;
    bool allowsDecimal = false;
    bool isSystem = false;
    QString status = QStringLiteral("active");

    static Unit fromJson(const QJsonObject &json);

    bool isActive() const { return status == QLatin1String("active"); }
    // "Quilograma (kg)", or the name alone without a symbol.
    QString label() const;
};

// A business or person goods are bought from.
struct Supplier
{
    QString id;
    QString name;
    std::optional<QString> tradeName;
    // CPF or CNPJ digits.
    std::optional<QString> document;
    std::optional<QString> phone;
    std::optional<QString> email;
    std::optional<QString> address;
    std::optional<QString> notes;
    std::optional<QString> photoPath;
    QString status = QStringLiteral("active");

    static Supplier fromJson(const QJsonObject &json);

    bool isActive() const { return status == QLatin1String("active"); }
};
