#pragma once

#include <QList>
#include <QStringList>

namespace testsupport {

// The names of registers as a list reads them (services, suppliers, promotions...), in order.
template <typename Record> QStringList namesOf(const QList<Record> &records)
{
    QStringList names;
    for (const Record &record : records)
        names << record.name;
    return names;
}

} // namespace testsupport
