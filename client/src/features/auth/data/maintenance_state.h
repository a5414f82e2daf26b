#pragma once

#include <QJsonObject>
#include <QString>

// The operator's maintenance switch as the signed-out gate reads it.
class MaintenanceState
{
public:
    // Absent values read as off and "".
    static MaintenanceState fromJson(const QJsonObject &row);

    bool enabled = false;
    QString message;
};
